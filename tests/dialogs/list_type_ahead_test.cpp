// Type-ahead in a long list: the prefix typed in quick succession, a pause
// starting anew, and a real list box, name list or closed drop-down list
// choosing (and announcing) the entry the typed letters begin, the same
// letter stepping through its entries.
#include "editor/dialogs/list_type_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listbox.h>

#include "editor/dialogs/drop_down_list.h"
#include "editor/dialogs/name_list.h"
#include "support/gui/gui_environment.h"

using izav::dialogs::CTypeAhead;

namespace {

// The time is handed in with each key, so the test needs no waiting. The gap from 300 to 1200 ms
// is 900 ms and still continues the prefix; the one from 1200 to 2300 ms is 1100 ms and starts a
// new one.
TEST(TypeAhead, KeysInQuickSuccessionMakeAPrefixAndAPauseStartsAnew) {
    CTypeAhead typed;
    const auto t0 = CTypeAhead::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(typed.Type('v', t0), "v");
    EXPECT_EQ(typed.Type('o', t0 + std::chrono::milliseconds(300)), "vo");
    EXPECT_EQ(typed.Type('l', t0 + std::chrono::milliseconds(1200)), "vol")
        << "each key's pause counts from the one before";
    EXPECT_FALSE(typed.Repeats());
    EXPECT_EQ(typed.Type('m', t0 + std::chrono::milliseconds(2300)), "m");
    // The prefix keeps the letters as they were typed; only the test for a repeated letter ignores
    // case.
    EXPECT_EQ(typed.Type('M', t0 + std::chrono::milliseconds(2400)), "mM");
    EXPECT_TRUE(typed.Repeats()) << "the same letter, whatever its case";
    typed.Reset();
    EXPECT_EQ(typed.Prefix(), "");
}

// The kinds of list that take type-ahead.
enum class Kind { ListBox, NameList, DropDown };

// Runs the same tests on each kind of list. Events go in through the window pointer and choices
// are read through the item container, two views of one control, so the tests rarely need to know
// which kind they have.
class TypeAheadList : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        frame = new wxFrame(nullptr, wxID_ANY, "type-ahead");
        // A list box tells of a choice with wxEVT_LISTBOX; the drop-down list changes this to
        // wxEVT_COMBOBOX below.
        wxEventTypeTag<wxCommandEvent> toldAs = wxEVT_LISTBOX;
        if (GetParam() == Kind::ListBox) {
            auto* box = new wxListBox(frame, 1058, wxDefaultPosition, wxSize(200, 120));
            // The clock reads the fixture's time at each call, so a test makes a pause by moving
            // `now` on. The names are set after attaching, so the entries have to be looked up
            // when a key is typed.
            izav::dialogs::AttachTypeAhead(box, [this] { return now; });
            list = box;
            items = box;
            box->Set(wxArrayString(7, names));
        } else if (GetParam() == Kind::NameList) {
            auto* box = new izav::dialogs::CNameList(frame, 1058, wxSize(200, 120));
            izav::dialogs::AttachTypeAhead(box, [this] { return now; });
            list = box;
            items = box;
            box->Set(wxArrayString(7, names));
        } else {
            auto* drop = new izav::dialogs::CDropDownList(frame, 1056, wxSize(200, -1));
            izav::dialogs::AttachTypeAhead(drop, [this] { return now; });
            list = drop;
            items = drop;
            drop->Set(wxArrayString(7, names));
            toldAs = wxEVT_COMBOBOX;
        }
        list->Bind(toldAs,
                   [this](wxCommandEvent& e) { told.push_back(e.GetString().utf8_string()); });
        frame->Show();
        izav::test::PumpUntilIdle();
    }
    void TearDown() override {
        // TearDown also runs when SetUp ended before the frame was made. Destroy may put off the
        // deletion until the event loop is idle, hence the pumping after it.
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
            // ProcessEvent stands before the &&, so the remaining letters are still sent after one
            // has been refused.
            taken = list->GetEventHandler()->ProcessEvent(key) && taken;
        }
        return taken;
    }
    std::string Chosen() const { return items->GetStringSelection().utf8_string(); }

    CTypeAhead::Clock::time_point now = CTypeAhead::Clock::time_point{} + std::chrono::hours(1);
    // The order matters to the tests: the three entries with v are at 4, 5 and 6, and "power"
    // stands before "Power off". The count 7 is repeated where the lists are filled.
    const wxString names[7] = {"Mute", "power", "Power off", "Source", "Vol +", "Vol -", "Volume"};
    wxFrame* frame = nullptr;
    wxWindow* list = nullptr;
    wxItemContainerImmutable* items = nullptr;
    std::vector<std::string> told;
};

TEST_P(TypeAheadList, TheFirstLettersChooseTheEntryAndTellTheList) {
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
    // For "vvvv" the choice goes from "Vol +" to "Vol -" to "Volume" and round to "Vol +" again.
    // "power " with its space passes over "power", which is too short, and finds "Power off".
    for (const Case& c : cases) {
        // Two seconds is more than the 1100 ms that start a new prefix, so no letters are left
        // over from the case before.
        now += std::chrono::seconds(2);
        items->SetSelection(0);
        told.clear();
        // A space on its own and Delete are the list's (a list box takes
        // neither, a drop-down list may take a space for its own).
        const bool space = Type(" ");
        // The time does not move between these keys and the letters that follow, so a space or
        // Delete kept in the prefix would spoil the match.
        EXPECT_FALSE(Type("\x7f"));
        if (GetParam() != Kind::DropDown) {
            EXPECT_FALSE(space);
        }
        EXPECT_EQ(Chosen(), "Mute") << c.typed;
        EXPECT_TRUE(told.empty()) << c.typed;
        // The list takes the letters even if no entry begins with them, as with "x".
        EXPECT_TRUE(Type(c.typed)) << c.typed;
        EXPECT_EQ(Chosen(), c.chosen) << c.typed;
        if (std::string(c.chosen) != "Mute") {
            ASSERT_FALSE(told.empty()) << c.typed;
            // Several letters may bring several events, so only the last one is compared.
            EXPECT_EQ(told.back(), c.chosen) << "the list's handlers hear of it as of a click";
        } else {
            EXPECT_TRUE(told.empty()) << "nothing found: nothing chosen, nothing told";
        }
    }
}

// The entry at the start index is itself looked at, so "vol" from 5 gives 5. From 3, "MU" runs
// past the end and finds entry 0. An empty prefix matches nothing, although every name could be
// said to begin with it.
TEST_P(TypeAheadList, FindPrefixGoesRoundFromWhereItStarts) {
    EXPECT_EQ(izav::dialogs::FindPrefix(*items, "vol", 0), 4);
    EXPECT_EQ(izav::dialogs::FindPrefix(*items, "vol", 5), 5);
    EXPECT_EQ(izav::dialogs::FindPrefix(*items, "MU", 3), 0);
    EXPECT_EQ(izav::dialogs::FindPrefix(*items, "mu", 99), 0) << "a start past the end is the top";
    EXPECT_EQ(izav::dialogs::FindPrefix(*items, "q", 0), wxNOT_FOUND);
    EXPECT_EQ(izav::dialogs::FindPrefix(*items, "", 0), wxNOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Lists, TypeAheadList,
                         ::testing::Values(Kind::ListBox, Kind::NameList, Kind::DropDown),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, so it has to be
                             // unique and without spaces or punctuation.
                             return info.param == Kind::ListBox    ? "ListBox"
                                    : info.param == Kind::NameList ? "NameList"
                                                                   : "DropDown";
                         });

} // namespace
