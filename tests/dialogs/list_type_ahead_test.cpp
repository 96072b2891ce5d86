// Type-ahead in a long list: the prefix typed in quick succession, a pause
// starting anew, and a real list box choosing (and announcing) the entry the
// typed letters begin, the same letter stepping through its entries.
#include "editor/dialogs/list_type_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listbox.h>

#include "support/gui/gui_environment.h"

using izav::dialogs::CTypeAhead;

namespace {

TEST(TypeAhead, KeysInQuickSuccessionMakeAPrefixAndAPauseStartsAnew) {
    CTypeAhead typed;
    const auto t0 = CTypeAhead::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(typed.Type('v', t0), "v");
    EXPECT_EQ(typed.Type('o', t0 + std::chrono::milliseconds(300)), "vo");
    EXPECT_EQ(typed.Type('l', t0 + std::chrono::milliseconds(1200)), "vol")
        << "each key's pause counts from the one before";
    EXPECT_FALSE(typed.Repeats());
    EXPECT_EQ(typed.Type('m', t0 + std::chrono::milliseconds(2300)), "m");
    EXPECT_EQ(typed.Type('M', t0 + std::chrono::milliseconds(2400)), "mM");
    EXPECT_TRUE(typed.Repeats()) << "the same letter, whatever its case";
    typed.Reset();
    EXPECT_EQ(typed.Prefix(), "");
}

class TypeAheadList : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        frame = new wxFrame(nullptr, wxID_ANY, "type-ahead");
        list = new wxListBox(frame, 1058, wxDefaultPosition, wxSize(200, 120));
        list->Set(wxArrayString(7, names));
        izav::dialogs::AttachTypeAhead(list, [this] { return now; });
        list->Bind(wxEVT_LISTBOX,
                   [this](wxCommandEvent& e) { told.push_back(e.GetString().utf8_string()); });
        frame->Show();
        izav::test::PumpUntilIdle();
    }
    void TearDown() override {
        if (frame)
            frame->Destroy();
        izav::test::PumpUntilIdle();
    }
    // Types the letters as the keyboard does, one character event each;
    // whether the list took every one of them.
    bool Type(const std::string& letters) {
        bool taken = true;
        for (char c : letters) {
            wxKeyEvent key(wxEVT_CHAR);
            key.SetEventObject(list);
            key.m_uniChar = static_cast<wxChar>(c);
            key.m_keyCode = static_cast<unsigned char>(c);
            taken = list->GetEventHandler()->ProcessEvent(key) && taken;
        }
        return taken;
    }
    std::string Chosen() const { return list->GetStringSelection().utf8_string(); }

    CTypeAhead::Clock::time_point now = CTypeAhead::Clock::time_point{} + std::chrono::hours(1);
    const wxString names[7] = {"Mute", "power", "Power off", "Source", "Vol +", "Vol -", "Volume"};
    wxFrame* frame = nullptr;
    wxListBox* list = nullptr;
    std::vector<std::string> told;
};

TEST_F(TypeAheadList, TheFirstLettersChooseTheEntryAndTellTheList) {
    struct Case {
        const char* typed;
        const char* chosen;
    };
    // Each case starts on the first entry, after a pause.
    const Case cases[] = {
        {"p", "power"},     {"POW", "power"},  {"power ", "Power off"}, {"vol -", "Vol -"},
        {"volu", "Volume"}, {"s", "Source"},   {"x", "Mute"},           {"vv", "Vol -"},
        {"vvv", "Volume"},  {"vvvv", "Vol +"}, // the same letter goes round
    };
    for (const Case& c : cases) {
        now += std::chrono::seconds(2);
        list->SetSelection(0);
        told.clear();
        EXPECT_FALSE(Type(" ")) << "a space on its own is the list's";
        EXPECT_FALSE(Type("\x7f")) << "and so is Delete";
        EXPECT_EQ(Chosen(), "Mute") << c.typed;
        EXPECT_TRUE(Type(c.typed)) << c.typed;
        EXPECT_EQ(Chosen(), c.chosen) << c.typed;
        if (std::string(c.chosen) != "Mute") {
            ASSERT_FALSE(told.empty()) << c.typed;
            EXPECT_EQ(told.back(), c.chosen) << "the list's handlers hear of it as of a click";
        } else {
            EXPECT_TRUE(told.empty()) << "nothing found: nothing chosen, nothing told";
        }
    }
}

TEST_F(TypeAheadList, FindPrefixGoesRoundFromWhereItStarts) {
    EXPECT_EQ(izav::dialogs::FindPrefix(*list, "vol", 0), 4);
    EXPECT_EQ(izav::dialogs::FindPrefix(*list, "vol", 5), 5);
    EXPECT_EQ(izav::dialogs::FindPrefix(*list, "MU", 3), 0);
    EXPECT_EQ(izav::dialogs::FindPrefix(*list, "mu", 99), 0) << "a start past the end is the top";
    EXPECT_EQ(izav::dialogs::FindPrefix(*list, "q", 0), wxNOT_FOUND);
    EXPECT_EQ(izav::dialogs::FindPrefix(*list, "", 0), wxNOT_FOUND);
}

} // namespace
