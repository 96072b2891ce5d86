// The name list answers as a list box: its item container calls, choices by
// the program told to no one, and the user's choices from the keyboard (the
// arrow keys, Home and End, the first letters of a name) and the mouse told
// as wxEVT_LISTBOX with the row and its name, through the real toolkit.
#include "editor/dialogs/name_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "editor/dialogs/list_type_ahead.h"
#include "support/gui/gui_environment.h"

using izav::dialogs::CNameList;
using izav::test::PumpUntil;
using izav::test::PumpUntilIdle;

namespace {

constexpr int kNames = 5000;

// Row i is "Function i" but for a few named ones among them.
wxArrayString Names() {
    wxArrayString names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(wxString::Format("Function %d", i));
    names[2] = "Mute";
    names[3] = "Power";
    names[4000] = "Volume";
    return names;
}

class NameListTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        frame = new wxFrame(nullptr, wxID_ANY, "name list");
        // The keyboard starts on the button: a list taking it chooses its top row.
        auto* button = new wxButton(frame, wxID_OK);
        list = new CNameList(frame, 1058, wxSize(220, 160));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(button);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizerAndFit(sizer);
        list->Set(Names());
        list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
            told.push_back({e.GetInt(), e.GetString().utf8_string()});
        });
        ASSERT_TRUE(izav::test::ShowOnScreen(frame));
    }
    void TearDown() override {
        if (frame)
            frame->Destroy();
        PumpUntilIdle();
    }
    // The keyboard in the list, as a click or Tab would bring it there.
    ::testing::AssertionResult Focus() {
        frame->Raise();
        list->SetFocus();
        if (!PumpUntil([this] { return wxWindow::FindFocus() == list; }))
            return ::testing::AssertionFailure() << "the list has no keyboard focus";
        return ::testing::AssertionSuccess();
    }
    void Keys(const std::vector<int>& keys) {
        wxUIActionSimulator sim;
        for (const int key : keys) {
            sim.Char(key);
            PumpUntilIdle();
        }
    }

    struct Told {
        int row;
        std::string name;
        friend bool operator==(const Told&, const Told&) = default;
    };
    wxFrame* frame = nullptr;
    CNameList* list = nullptr;
    std::vector<Told> told;
};

TEST_F(NameListTest, AnswersAsAListBoxAndTellsNoOneOfTheProgramsChoices) {
    EXPECT_EQ(list->GetCount(), static_cast<unsigned>(kNames));
    EXPECT_EQ(list->GetString(3), "Power");
    EXPECT_EQ(list->GetString(kNames), "") << "past the end";
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND) << "filled, nothing chosen";
    EXPECT_EQ(list->FindString("volume"), 4000) << "without regard to case";
    EXPECT_EQ(list->FindString("volume", true), wxNOT_FOUND);
    EXPECT_TRUE(list->SetStringSelection("Volume"));
    EXPECT_EQ(list->GetSelection(), 4000);
    EXPECT_EQ(list->GetStringSelection(), "Volume");
    EXPECT_FALSE(list->SetStringSelection("Nothing"));
    list->SetString(4000, "Volume +");
    EXPECT_EQ(list->GetStringSelection(), "Volume +");
    list->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    list->SetSelection(kNames);
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND) << "a row past the end chooses none";
    list->SetSelection(3);
    list->Set(wxArrayString(2, std::vector<wxString>{"A", "B"}.data()));
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND) << "new names, nothing chosen";
    list->Clear();
    EXPECT_TRUE(list->IsEmpty());
    PumpUntilIdle();
    EXPECT_TRUE(told.empty()) << "the program's choices are not told";
}

TEST_F(NameListTest, TheKeysMoveTheChoiceFromTheChosenRowAndTellIt) {
    list->SetSelection(2);
    ASSERT_TRUE(Focus());
    Keys({WXK_DOWN});
    EXPECT_EQ(list->GetSelection(), 3) << "the keyboard goes on from the row the program chose";
    EXPECT_EQ(told, (std::vector<Told>{{3, "Power"}}));
    Keys({WXK_UP, WXK_UP});
    EXPECT_EQ(list->GetSelection(), 1);
    Keys({WXK_END});
    EXPECT_EQ(list->GetSelection(), kNames - 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), (Told{kNames - 1, "Function 4999"}));
    Keys({WXK_HOME});
    EXPECT_EQ(list->GetSelection(), 0);
    Keys({WXK_PAGEDOWN});
    EXPECT_GT(list->GetSelection(), 1) << "a page on";
    EXPECT_LT(list->GetSelection(), 20);
}

TEST_F(NameListTest, TypedLettersChooseTheNameTheyBegin) {
    izav::dialogs::AttachTypeAhead(list);
    list->SetSelection(0);
    ASSERT_TRUE(Focus());
    Keys({'v', 'o'});
    EXPECT_EQ(list->GetSelection(), 4000);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), (Told{4000, "Volume"})) << "told as a click is";
    const wxRect row = list->GetItemRect(list->RowItem(4000));
    EXPECT_TRUE(wxRect(list->GetClientSize()).Contains(row.GetTopLeft()))
        << "the chosen row is scrolled into view";
    Keys({WXK_DOWN});
    EXPECT_EQ(list->GetSelection(), 4001) << "the keyboard goes on from the typed row";
}

TEST_F(NameListTest, AClickOnARowChoosesAndTellsIt) {
    list->SetSelection(0);
    PumpUntilIdle();
    // The fourth row from the top, where the list draws it on the screen.
    const wxRect rect = list->GetItemRect(list->RowItem(3));
    ASSERT_FALSE(rect.IsEmpty());
    const wxPoint at =
        list->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    PumpUntilIdle();
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([this] { return list->GetSelection() == 3; }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), (Told{3, "Power"}));
}

} // namespace
