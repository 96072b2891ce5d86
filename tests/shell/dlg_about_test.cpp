// The About box and the credits: the version and build lines, the rule
// that opens the door to the credits, and the dialogs themselves under Xvfb
// (texts, colours, the bitmap OK button, the scrolling names).
#include <gtest/gtest.h>

#include <memory>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include "editor/documents/view_services.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/shell/dlg_about.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/selection/ce_selection.h"
#include "support/case_names.h"
#include "support/documents/fake_services.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"

using izav::test::PumpUntilIdle;

namespace {

// One row of the table below: the raw product version and the exact line it must become, compared
// whole, blanks included.
struct VersionCase {
    const char* productVersion;
    const char* line;
};

class VersionLine : public ::testing::TestWithParam<VersionCase> {};

// Blanks go on both sides of a comma as well as at the ends, and each comma becomes one dot: " 3 ,
// 1 " loses its blanks to give "3,1" and then reads "Version 3.1".
TEST_P(VersionLine, CommasBecomeDotsAndBlanksGo) {
    EXPECT_EQ(izav::FormatVersionLine(GetParam().productVersion), GetParam().line);
}

// The rows vary the spacing and the number of fields. "1,0" stays at two fields, so a short
// version is not padded to four.
INSTANTIATE_TEST_SUITE_P(Shell, VersionLine,
                         ::testing::Values(VersionCase{"2, 6, 3, 0", "Version 2.6.3.0"},
                                           VersionCase{"1, 0, 0, 0", "Version 1.0.0.0"},
                                           VersionCase{"1,0", "Version 1.0"},
                                           VersionCase{" 3 , 1 ", "Version 3.1"},
                                           VersionCase{"", "Version "}),
                         izav::test::CaseName);

TEST(BuildLine, NamesTheCompilersDateAndTime) {
    // The compiler's date pads a one-digit day with a second blank, as in "Dec  9". The formatter
    // must keep that blank and put blank, tab, blank between date and time.
    EXPECT_EQ(izav::FormatBuildLine("Dec  9 2026", "09:41:07"), "Built on Dec  9 2026 \t 09:41:07");
    // The real line changes with each compilation, so only its fixed parts can be checked: the
    // opening words and the separator.
    const std::string line = izav::BuildLine();
    EXPECT_TRUE(line.starts_with("Built on ")) << line;
    EXPECT_NE(line.find(" \t "), std::string::npos) << line;
}

// A page view holding the given items, as the layout view makes them.
struct PageWith {
    // The views get plain pointers to these widgets. Holding each widget by unique_ptr keeps its
    // address fixed when the vector grows, and declaring the widgets before the page means the
    // page is destroyed first, while they still exist.
    std::vector<std::unique_ptr<CWidgetButton>> buttons;
    std::unique_ptr<CWidgetPanel> panel;
    CViewPage page;
    void Button(const std::string& label) {
        buttons.push_back(std::make_unique<CWidgetButton>());
        buttons.back()->SetLabel(label);
        auto view = std::make_unique<CViewButton>();
        view->SetWidgetButton(buttons.back().get());
        page.AddWidget(std::move(view));
    }
    // Call it at most once for each PageWith: a second call would free the first panel while its
    // view still points to it.
    void Panel(const std::string& label) {
        panel = std::make_unique<CWidgetPanel>();
        panel->SetLabel(label);
        auto view = std::make_unique<CViewPanel>();
        view->SetWidgetPanel(panel.get());
        page.AddWidget(std::move(view));
    }
};

TEST(DevelopersRule, OnlyAPageWithTheTeamsOneButton) {
    const std::string team = izav::kDevelopersTeamName;
    // One row: the label names it in a failure, kind is the selection kind passed to the rule,
    // buttons are the labels to add in order, panel adds a panel carrying the team's name, and
    // shown is the expected answer.
    struct Case {
        const char* label;
        int kind;
        std::vector<std::string> buttons;
        bool panel;
        bool shown;
    };
    // Only the first row meets every condition. The others each break one: the count of items, the
    // label, its letter case, the type of the item, or the selection kind.
    for (const Case& c :
         {Case{"the team's button", SEL_PAGE, {team}, false, true},
          Case{"two items", SEL_PAGE, {team, "Power"}, false, false},
          Case{"another label", SEL_PAGE, {"Power"}, false, false},
          Case{"the label in other case", SEL_PAGE, {"team duvorud"}, false, false},
          Case{"a panel with the name", SEL_PAGE, {}, true, false},
          Case{"an empty page", SEL_PAGE, {}, false, false},
          Case{"the button selected instead", SEL_BUTTON, {team}, false, false},
          Case{"the page chosen in the tree", SEL_TREE_PAGE, {team}, false, false}}) {
        // A fresh page for each row, so that items of one case don't count in the next.
        PageWith p;
        for (const std::string& b : c.buttons)
            p.Button(b);
        if (c.panel)
            p.Panel(team);
        EXPECT_EQ(izav::ShowsDevelopersButton(c.kind, &p.page), c.shown) << c.label;
    }
    // The right selection kind is not enough by itself: without a page the answer is no.
    EXPECT_FALSE(izav::ShowsDevelopersButton(SEL_PAGE, nullptr));
}

// The application with the real selection, which the About box reads.
class SelectionApplication : public izav::test::FakeApplication {
public:
    // Hands out the member itself, so what a test sets through ceSelection is what a dialog reads
    // afterwards.
    ISelection* GetSelection() override { return &ceSelection; }
    CCeSelection ceSelection;
};

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
    // Google Test builds a new fixture for each test, so each one starts with a selection of its
    // own.
    SelectionApplication m_app;
};

TEST_F(AboutBox, ShowsTheVersionTextsOnItsColour) {
    CDlgAbout about(nullptr);
    EXPECT_EQ(about.GetVersionText(), "Version 1.0.0.0");
    EXPECT_TRUE(about.GetDateText().starts_with("Built on "));
    EXPECT_EQ(about.GetTitle(), "");
    auto text = [&](int id) {
        auto* label = dynamic_cast<wxStaticText*>(about.FindWindow(id));
        return label ? label->GetLabel().utf8_string() : std::string("<none>");
    };
    EXPECT_EQ(text(CDlgAbout::IDC_VERSION), "Version 1.0.0.0");
    EXPECT_EQ(text(CDlgAbout::IDC_DATE_TIME), about.GetDateText());
    EXPECT_EQ(text(CDlgAbout::IDC_COPYRIGHT), about.GetCopyrightText());
    EXPECT_EQ(text(CDlgAbout::IDC_NAME), "DuvorudIzav");
    // Name and comment are filled but never shown.
    EXPECT_FALSE(about.FindWindow(CDlgAbout::IDC_NAME)->IsShown());
    EXPECT_FALSE(about.FindWindow(CDlgAbout::IDC_COMMENT)->IsShown());

    const wxColour colour(193, 200, 203);
    EXPECT_EQ(about.GetBackgroundColour(), colour);
    // The labels are checked one by one, because a label has a background colour of its own
    // besides the dialog's.
    for (int id : {CDlgAbout::IDC_VERSION, CDlgAbout::IDC_DATE_TIME, CDlgAbout::IDC_COPYRIGHT})
        EXPECT_EQ(about.FindWindow(id)->GetBackgroundColour(), colour) << id;

    // OK is a bitmap button of 72 by 21 pixels with a look of its own when pressed.
    wxBitmapButton* ok = about.GetOkButton();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetId(), wxID_OK);
    EXPECT_EQ(ok->GetBitmapLabel().GetSize(), wxSize(72, 21));
    EXPECT_EQ(ok->GetBitmapPressed().GetSize(), wxSize(72, 21));
    EXPECT_FALSE(
        ok->GetBitmapPressed().ConvertToImage().IsSameAs(ok->GetBitmapLabel().ConvertToImage()));
    // This test selects nothing, so the rule says no. The button still exists as an object and is
    // only hidden.
    EXPECT_FALSE(about.GetDevelopersButton()->IsShown());

    if (std::getenv("DUVORUDIZAV_SHOTS")) {
        about.Show();
        izav::test::PumpUntil([&] { return about.IsShownOnScreen(); });
        izav::test::SaveImage(izav::test::CaptureWindow(&about), "about-box");
    }
}

TEST_F(AboutBox, TheTeamsButtonOnASelectedPageOpensTheCredits) {
    PageWith p;
    p.Button(izav::kDevelopersTeamName);
    // The rule needs both the page and the kind SEL_PAGE, and the selection receives them in two
    // separate calls.
    m_app.ceSelection.GetCtrlPage().SetViewPage(&p.page);
    m_app.ceSelection.SetSelection(SEL_PAGE, nullptr);
    {
        CDlgAbout about(nullptr);
        // The dialog has not been shown yet, so its constructor has already decided whether the
        // button is visible.
        EXPECT_TRUE(about.GetDevelopersButton()->IsShown());
        EXPECT_EQ(about.GetDevelopersButton()->GetLabel(), "Developers");
    }
    // A second item closes the door again.
    p.Button("Power");
    {
        // Kind and page are unchanged and only the item count went from one to two. A new dialog
        // is built to read the changed page.
        CDlgAbout about(nullptr);
        EXPECT_FALSE(about.GetDevelopersButton()->IsShown());
    }
    // The selection was given a pointer to p's page, and p, a local, is destroyed before m_app.
    // The selection is therefore cleared while p still exists.
    m_app.ceSelection.UnSelectAll();
}

TEST_F(AboutBox, TheCreditsScrollRedOnBlackFromTheRight) {
    CDlgDevelopers credits(nullptr);
    EXPECT_EQ(credits.GetTitle(), "Thanx to:");
    CScrollingText* text = credits.GetScrollingText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetId(), CDlgDevelopers::IDC_SCROLLING_TEXT);
    EXPECT_EQ(text->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(text->GetBackgroundColour(), *wxBLACK);
    EXPECT_TRUE(text->IsScrolling()); // at once, without waiting for a show
    // No events are pumped between here and the comparison, so the two Step calls alone move the
    // text. A falling offset means it moves to the left.
    const int start = text->GetOffset();
    text->Step();
    text->Step();
    EXPECT_LT(text->GetOffset(), start);

    if (std::getenv("DUVORUDIZAV_SHOTS")) {
        credits.Show();
        izav::test::PumpUntil([&] { return credits.IsShownOnScreen(); });
        for (int i = 0; i < 60; ++i)
            text->Step();
        // Only for the picture: the first frame of a new window needs the
        // display's time.
        izav::test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
        izav::test::SaveImage(izav::test::CaptureWindow(&credits), "credits");
    }
}

} // namespace
