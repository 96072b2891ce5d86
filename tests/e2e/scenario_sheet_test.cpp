// The Properties window beside the configuration windows, as a new user
// meets it: real clicks in the layout, tabs brought to the front, the tree
// with the focus, the window closed and opened again.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

#include <wx/uiaction.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/shell_services.h"
#include "editor/docview/command_ids.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/properties/system_pages.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_context.h"
#include "editor/views/items/view_page.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/tree/tree_view.h"
#include "support/gui/gui_environment.h"

using namespace izav::test;

namespace {

CFolderPage* HomePage(CDocRIV4100& doc) {
    return dynamic_cast<CFolderPage*>(doc.GetFolder(1)->GetFolder(0));
}

// The home page open in the layout with one button on it.
CFolderPage* HomePageWithAButton(CDocRIV4100& doc) {
    CFrameBase* child = E2eSession::ChildOf(&doc);
    if (!child)
        return nullptr;
    child->Activate();
    PumpUntilIdle();
    SelectInTree(*child->GetTreeView(), "Home Page");
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ClickOnPage(*child);
    E2eSession::Send(ID_INSERT_BUTTON);
    CFolderPage* page = HomePage(doc);
    return page && page->GetNrOfWidgets() == 1 ? page : nullptr;
}

// A real press and release of the left button at a point of the canvas.
void RealClick(CLayoutCanvas& canvas, const wxPoint& at) {
    wxUIActionSimulator sim;
    sim.MouseMove(canvas.ClientToScreen(at));
    PumpUntilIdle();
    sim.MouseClick(wxMOUSE_BTN_LEFT);
    PumpUntilIdle();
}

// Two new configurations, the first with a button on its home page open in
// its layout.
struct TwoConfigurations {
    CDocRIV4100* a = nullptr;
    CDocRIV4100* b = nullptr;
    CFolderPage* pageA = nullptr;
    CFrameBase* childA = nullptr;
    CFrameBase* childB = nullptr;
};

void MakeTwoConfigurations(CModalDriver& modals, TwoConfigurations& two) {
    two.a = NewConfiguration(modals);
    ASSERT_NE(two.a, nullptr);
    two.b = NewConfiguration(modals);
    ASSERT_NE(two.b, nullptr);
    two.pageA = HomePageWithAButton(*two.a);
    ASSERT_NE(two.pageA, nullptr);
    two.childA = E2eSession::ChildOf(two.a);
    two.childB = E2eSession::ChildOf(two.b);
}

// With the Properties window open, a click on the page of the layout shows
// the page in the window but leaves the keyboard with the layout.
TEST_F(E2e, AClickInTheLayoutLeavesTheKeyboardWithTheLayout) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(HomePageWithAButton(*doc), nullptr);
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(MoveOnScreen(sheet, wxPoint(900, 600))); // away from the page
    ClickOnPage(*child);                                 // the sheet shows a page
    CLayoutCanvas& canvas = *child->GetCanvas();
    canvas.SetFocus();
    PumpUntilIdle();

    // The button: the sheet changes its tabs to the button's.
    const CRect button =
        child->GetLayoutView()->FindViewWidget(HomePage(*doc)->GetWidget(0))->GetScrnCoordinates();
    RealClick(canvas, wxPoint(button.left + 3, button.top + 3));
    EXPECT_EQ(sheet->GetSelection(), SET_BUTTON);
    const wxWindow* focus = wxWindow::FindFocus();
    EXPECT_EQ(focus, &canvas) << "the focus is in "
                              << (focus ? focus->GetName().utf8_string() : "nothing");
    EXPECT_FALSE(focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == sheet);

    // The free space of the page: the page's tab.
    const CRect page = child->GetLayoutView()->GetCurrentPageView()->GetScrnCoordinates();
    RealClick(canvas, wxPoint(page.right - 3, page.bottom - 3));
    EXPECT_EQ(sheet->GetSelection(), SET_HOME_PAGE);
    focus = wxWindow::FindFocus();
    EXPECT_FALSE(focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == sheet)
        << "the Properties window took the keyboard";
    CloseProperties();
    doc->SetModified(false);
}

// A second click on the selected button keeps it on the sheet.
TEST_F(E2e, AClickOnTheSelectedButtonKeepsItOnTheSheet) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CFolderPage* page = HomePageWithAButton(*doc);
    ASSERT_NE(page, nullptr);
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(MoveOnScreen(sheet, wxPoint(900, 600))); // away from the page
    const CRect button =
        child->GetLayoutView()->FindViewWidget(page->GetWidget(0))->GetScrnCoordinates();
    for (int click = 1; click <= 3; ++click) {
        RealClick(*child->GetCanvas(), wxPoint(button.left + 3, button.top + 3));
        EXPECT_EQ(sheet->GetSelection(), SET_BUTTON) << "click " << click;
    }
    for (int click = 1; click <= 2; ++click) {
        ClickInLayout(*child, page->GetWidget(0), false);
        EXPECT_EQ(sheet->GetSelection(), SET_BUTTON) << "click " << click;
    }
    CloseProperties();
    doc->SetModified(false);
}

// The sheet follows the configuration whose tab comes to the front: what
// its layout or its tree had selected, or nothing.
TEST_F(E2e, TheSheetShowsTheSelectionOfTheConfigurationBroughtToTheFront) {
    TwoConfigurations two;
    ASSERT_NO_FATAL_FAILURE(MakeTwoConfigurations(m_modals, two));
    const auto [a, b, pageA, childA, childB] = two;
    ClickInLayout(*childA, pageA->GetWidget(0), false);
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetSelection(), SET_BUTTON);
    const auto bringToFront = [](CFrameBase* child) {
        child->Activate();
        PumpUntilIdle();
    };

    // b's tree has its root selected since it was made.
    bringToFront(childB);
    EXPECT_EQ(sheet->GetSelection(), SET_HOME);
    EXPECT_EQ(sheet->GetDocument(), b);
    bringToFront(childA);
    EXPECT_EQ(sheet->GetSelection(), SET_BUTTON);
    EXPECT_EQ(sheet->GetButton(), pageA->GetWidget(0));
    EXPECT_EQ(sheet->GetDocument(), a);

    // b's home page picked in its tree, then a click beside every page.
    bringToFront(childB);
    SelectInTree(*childB->GetTreeView(), "Home Page");
    EXPECT_EQ(sheet->GetSelection(), SET_HOME_PAGE);
    bringToFront(childA);
    EXPECT_EQ(sheet->GetSelection(), SET_BUTTON);
    bringToFront(childB);
    EXPECT_EQ(sheet->GetSelection(), SET_HOME_PAGE);
    EXPECT_EQ(sheet->GetDocument(), b);
    ClickAt(*childB->GetCanvas(), CPoint{2, 2}, false);
    EXPECT_EQ(sheet->GetSelection(), SET_NOTHING);
    bringToFront(childA);
    EXPECT_EQ(sheet->GetSelection(), SET_BUTTON);
    bringToFront(childB);
    EXPECT_EQ(sheet->GetSelection(), SET_NOTHING);
    EXPECT_EQ(sheet->GetDocument(), nullptr);
    CloseProperties();
    a->SetModified(false);
    b->SetModified(false);
}

// The middle of the tab of the `index`th configuration window, in the
// coordinates of the main window's client window (GTK's notebook, asked
// through the toolkit loaded with the program).
wxPoint ConfigurationTabCentre(wxMDIParentFrame& frame, int index) {
    struct Allocation {
        int x, y, width, height;
    };
    using NthPage = void* (*)(void*, int);
    using TabLabel = void* (*)(void*, void*);
    using GetAllocation = void (*)(void*, Allocation*);
    static const auto nth =
        reinterpret_cast<NthPage>(::dlsym(RTLD_DEFAULT, "gtk_notebook_get_nth_page"));
    static const auto label =
        reinterpret_cast<TabLabel>(::dlsym(RTLD_DEFAULT, "gtk_notebook_get_tab_label"));
    static const auto allocation =
        reinterpret_cast<GetAllocation>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    wxWindow* client = frame.GetClientWindow();
    void* notebook = client ? client->GetHandle() : nullptr;
    void* page = nth && notebook ? nth(notebook, index) : nullptr;
    void* tab = label && page ? label(notebook, page) : nullptr;
    if (!tab || !allocation)
        return {-1, -1};
    Allocation book{}, at{};
    allocation(notebook, &book);
    allocation(tab, &at);
    return {at.x - book.x + at.width / 2, at.y - book.y + at.height / 2};
}

// `button` of `doc` is the selection whole: drawn with its outline, the
// selection the commands act on, and the open sheet's.
void ExpectTheSelectedButton(CDocRIV4100* doc, CWidget* button) {
    CCeSelection* selection = izav::views::TheSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(button->IsSelected());
    EXPECT_EQ(selection->GetSelection(), SEL_BUTTON);
    EXPECT_EQ(selection->GetDocument(), doc);
    EXPECT_EQ(selection->GetWidgetButton(), button);
    EXPECT_TRUE(E2eSession::Enabled(ID_EDIT_CUT_DOC));
    EXPECT_TRUE(E2eSession::Enabled(ID_EDIT_COPY_DOC));
    EXPECT_TRUE(E2eSession::Enabled(ID_EDIT_DELETE_DOC));
    if (CPropShtProperties* sheet = PropertiesSheet()) {
        EXPECT_EQ(sheet->GetSelection(), SET_BUTTON);
        EXPECT_EQ(sheet->GetButton(), button);
    }
}

// What is drawn as selected (its dashed outline) is what the commands and
// the sheet act on: a button selected in one configuration, then the other
// configuration brought to the front and back with the keys of the tabs, by
// a user who had the keyboard in the layout or in the tree.
TEST_F(E2e, ASwitchToTheOtherConfigurationAndBackKeepsTheSelectionWhole) {
    TwoConfigurations two;
    ASSERT_NO_FATAL_FAILURE(MakeTwoConfigurations(m_modals, two));
    const auto [a, b, pageA, childA, childB] = two;
    CWidget* button = pageA->GetWidget(0);
    ASSERT_NE(HomePageWithAButton(*b), nullptr);
    struct Case {
        bool byClick, sheetOpen, fromTree, selectInB;
    };
    std::vector<Case> cases;
    for (const bool byClick : {false, true})
        for (const bool sheetOpen : {true, false})
            for (const bool fromTree : {false, true})
                for (const bool selectInB : {false, true})
                    cases.push_back({byClick, sheetOpen, fromTree, selectInB});
    for (const Case& c : cases) {
        const bool byClick = c.byClick, sheetOpen = c.sheetOpen, fromTree = c.fromTree;
        {
            SCOPED_TRACE(testing::Message()
                         << (byClick ? "tabs clicked, " : "Ctrl+Tab, ")
                         << (sheetOpen ? "sheet open" : "sheet closed")
                         << (fromTree ? ", keyboard in the tree" : ", keyboard in the layout")
                         << (c.selectInB ? ", the other's page clicked" : ""));
            if (!sheetOpen)
                CloseProperties();
            childA->Activate();
            ASSERT_TRUE(PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == childA; }));
            PumpUntilIdle();
            ClickInLayout(*childA, button, false);
            CPropShtProperties* sheet = sheetOpen ? OpenProperties() : nullptr;
            ASSERT_EQ(sheetOpen, sheet != nullptr);
            wxWindow* keys = fromTree ? static_cast<wxWindow*>(childA->GetTreeView())
                                      : static_cast<wxWindow*>(childA->GetCanvas());
            E2eSession::Frame().Raise();
            keys->SetFocus();
            ASSERT_TRUE(PumpUntil([&] { return HasFocus(keys); }));
            PumpUntilIdle();
            const auto bringToFront = [&](CFrameBase* child, int tab) {
                if (byClick)
                    ClickOnScreen(E2eSession::Frame().GetClientWindow(),
                                  ConfigurationTabCentre(E2eSession::Frame(), tab));
                else
                    wxUIActionSimulator().Char(WXK_TAB, wxMOD_CONTROL);
                ASSERT_TRUE(
                    PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == child; }));
                PumpUntilIdle();
            };
            bringToFront(childB, 1);
            if (c.selectInB) {
                ClickOnPage(*childB);
                ASSERT_EQ(izav::views::TheSelection()->GetDocument(), b);
                if (fromTree)
                    childB->GetTreeView()->SetFocus();
                PumpUntilIdle();
            }
            bringToFront(childA, 0);

            ExpectTheSelectedButton(a, button);
        }
    }
    CloseProperties();
    a->SetModified(false);
    b->SetModified(false);
}

// A group undone gives its members back as free buttons, still drawn as
// selected: the two of them are the selection the commands act on, and a
// click on another button leaves them drawn as what they are, unselected.
TEST_F(E2e, AnUndoneGroupLeavesItsMembersTheSelectionTheyAreDrawnAs) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFolderPage* page = HomePageWithAButton(*doc);
    ASSERT_NE(page, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    for (int i = 0; i < 2; ++i) {
        ClickOnPage(*child);
        E2eSession::Send(ID_INSERT_BUTTON);
    }
    ASSERT_EQ(page->GetNrOfWidgets(), 3);
    CWidget* first = page->GetWidget(0);
    CWidget* second = page->GetWidget(1);
    CWidget* third = page->GetWidget(2);
    ClickInLayout(*child, first, false);
    ClickInLayout(*child, second, true);
    ASSERT_TRUE(E2eSession::Enabled(ID_LAYOUT_GROUP));
    E2eSession::Send(ID_LAYOUT_GROUP);
    ASSERT_EQ(page->GetNrOfWidgetFrames(), 1);
    child->GetCanvas()->SetFocus();
    PumpUntilIdle();
    wxUIActionSimulator().Char('Z', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return page->GetNrOfWidgetFrames() == 0; }));
    PumpUntilIdle();
    // The two buttons, still drawn as selected, are the selection: no
    // group any more, but the two of them, which the commands act on.
    CCeSelection* selection = izav::views::TheSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    EXPECT_EQ(selection->GetSelection(), SEL_SEVERAL);
    EXPECT_EQ(selection->GetDocument(), doc);
    EXPECT_TRUE(E2eSession::Enabled(ID_LAYOUT_GROUP));
    EXPECT_TRUE(E2eSession::Enabled(ID_EDIT_CUT_DOC));

    // A click on the third: it alone is the selection and drawn so.
    ClickInLayout(*child, third, false);
    EXPECT_EQ(selection->GetSelection(), SEL_BUTTON);
    EXPECT_EQ(selection->GetWidgetButton(), third);
    EXPECT_TRUE(third->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());
    EXPECT_EQ(first->IsGrouped(), GROUP_FREE);
    EXPECT_EQ(second->IsGrouped(), GROUP_FREE);
    doc->SetModified(false);
}

// View > Zoom, Insert > Button and Insert > Panel with the tree's page
// selected, its page open in the layout: opening the page made it the page
// the user works on, and the commands that act on the open page act on it.
TEST_F(E2e, ThePageCommandsAreOpenToAPageOfTheTreeThatIsOpenInTheLayout) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    tree.SetFocus();
    SelectInTree(tree, "Home Page");
    for (const int command :
         std::vector<int>{ID_ZOOM_IN, ID_VIEW_ZOOM200, ID_INSERT_BUTTON, ID_INSERT_PANEL})
        EXPECT_FALSE(E2eSession::Enabled(command)) << command << ": the page is not open";
    E2eSession::Send(ID_VIEW_OPENPAGE);
    ASSERT_NE(child->GetLayoutView()->GetCurrentPageView(), nullptr);
    PumpUntilIdle();
    EXPECT_TRUE(E2eSession::Enabled(ID_INSERT_BUTTON));
    EXPECT_TRUE(E2eSession::Enabled(ID_INSERT_PANEL));
    E2eSession::Send(ID_INSERT_BUTTON);
    CFolderPage* page = HomePage(*doc);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetNrOfWidgets(), 1);
    // The tree's page again (the inserted button was the selection).
    tree.SetFocus();
    SelectInTree(tree, "Vevarud");
    SelectInTree(tree, "Home Page");
    EXPECT_TRUE(E2eSession::Enabled(ID_ZOOM_IN));
    EXPECT_TRUE(E2eSession::Enabled(ID_VIEW_ZOOM200));
    E2eSession::Send(ID_VIEW_ZOOM200);
    EXPECT_EQ(doc->GetZoomFactor(), 2.0f);
    EXPECT_TRUE(E2eSession::Enabled(ID_INSERT_PANEL));
    E2eSession::Send(ID_INSERT_PANEL);
    EXPECT_EQ(page->GetNrOfWidgets(), 2);
    // Closed, the tree's page takes nothing more.
    E2eSession::Send(ID_VIEW_CLOSEALLPAGES);
    ASSERT_EQ(child->GetLayoutView()->GetCurrentPageView(), nullptr);
    EXPECT_FALSE(E2eSession::Enabled(ID_INSERT_BUTTON));
    EXPECT_FALSE(E2eSession::Enabled(ID_INSERT_PANEL));
    // The root is no page: no zoom, no insert.
    SelectInTree(tree, "Home");
    EXPECT_FALSE(E2eSession::Enabled(ID_ZOOM_IN));
    EXPECT_FALSE(E2eSession::Enabled(ID_INSERT_BUTTON));
    doc->SetModified(false);
}

// The sheet opens beside the tree the first time, and where it was left
// when it opens again; closed at once (before a window manager has framed
// and placed it), it keeps its place too.
TEST_F(E2e, ThePropertiesWindowOpensWhereItWasLeft) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    // A window manager places a window shown anew in its own time; until
    // then the toolkit reports other places.
    const auto opensAt = [](const wxPoint& place) {
        CPropShtProperties* sheet = OpenProperties();
        EXPECT_NE(sheet, nullptr);
        if (sheet)
            PumpUntil([&] { return sheet->GetPosition() == place; });
        return sheet ? sheet->GetPosition() : wxDefaultPosition;
    };
    // The place the sheet is put at when it opens first.
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    const wxPoint first = sheet->GetPosition();
    CloseProperties();
    EXPECT_EQ(opensAt(first), first);
    const wxRect tree = child->GetTreeView()->GetScreenRect();
    EXPECT_GE(first.x, tree.GetRight()) << "over the tree";

    // Closed where it opened first, it opens there again.
    CloseProperties();
    EXPECT_EQ(opensAt(first), first);

    sheet = PropertiesSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(MoveOnScreen(sheet, wxPoint(700, 420)));
    const wxPoint left = sheet->GetPosition();
    CloseProperties();
    EXPECT_EQ(opensAt(left), left);
    for (int round = 0; round < 5; ++round) {
        CloseProperties();
        OpenProperties();
    }
    CloseProperties();
    EXPECT_EQ(opensAt(left), left) << "after opening and closing at once";
    CloseProperties();
    doc->SetModified(false);
}

// The user drags the sheet by its title bar (the window manager's frame)
// until it stands at `to`; the sheet's place once the display holds it.
wxPoint DragByTitle(CPropShtProperties& sheet, const wxPoint& to) {
    EXPECT_TRUE(PumpUntilHeld(&sheet));
    const wxPoint grip = sheet.ClientToScreen(wxPoint(sheet.GetClientSize().x / 2, -8));
    const wxPoint before = sheet.GetPosition();
    const wxPoint by = to - before;
    wxUIActionSimulator sim;
    sim.MouseMove(grip);
    PumpUntilIdle();
    sim.MouseDown();
    PumpUntilIdle();
    for (int step = 1; step <= 4; ++step) {
        sim.MouseMove(grip + wxPoint(by.x * step / 4, by.y * step / 4));
        PumpUntilIdle();
    }
    sim.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return sheet.GetPosition() == to; }))
        << "dragged from " << before.x << "," << before.y << " to " << sheet.GetPosition().x << ","
        << sheet.GetPosition().y;
    PumpUntilIdle();
    return sheet.GetPosition();
}

// The Properties window stays where the user dragged it: a configuration
// opened, another brought to the front, a device deleted (the window is
// made anew for each) leave it there.
TEST_F(E2e, ThePropertiesWindowStaysWhereTheUserDraggedIt) {
    if (!WindowManagerRuns())
        GTEST_SKIP() << "a drag by the title bar needs a window manager";
    const auto [viz, zev] = MakeFilesToOpen(E2eSession::Workspace("sheet-place"));
    CDocRIV4100* doc = NewConfigurationWithDevice(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    const auto stays = [&](const wxPoint& place, const char* after) {
        CPropShtProperties* now = PropertiesSheet();
        ASSERT_NE(now, nullptr) << after;
        EXPECT_TRUE(PumpUntil([&] { return PumpUntilHeld(now) && now->GetPosition() == place; }))
            << after << ": at " << now->GetPosition().x << "," << now->GetPosition().y
            << ", left at " << place.x << "," << place.y;
    };

    wxPoint place = DragByTitle(*sheet, wxPoint(300, 150));
    m_modals.ChooseFile(viz).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    ASSERT_TRUE(PumpUntil([&] { return E2eSession::Documents().size() == 2; }));
    PumpUntilIdle();
    stays(place, "File > Open");

    place = DragByTitle(*PropertiesSheet(), wxPoint(420, 210));
    child->Activate();
    ASSERT_TRUE(PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == child; }));
    PumpUntilIdle();
    stays(place, "the other configuration");

    place = DragByTitle(*PropertiesSheet(), wxPoint(350, 120));
    CTreeViewRIV4100& tree = *child->GetTreeView();
    SelectInTree(tree, "New Device");
    tree.SetFocus();
    PumpUntilIdle();
    E2eSession::Send(ID_EDIT_DELETE_DOC);
    ASSERT_TRUE(PumpUntil([&] { return doc->GetNrOfFolders() == 2; }));
    PumpUntilIdle();
    stays(place, "the device deleted");
    CloseProperties();
    for (const CDocRIV4100* open : E2eSession::Documents())
        const_cast<CDocRIV4100*>(open)->SetModified(false);
}

// The General tab's size texts stand under its slider, within its ends.
TEST_F(E2e, TheSizesOfTheOptimisationSliderStandUnderIt) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    SelectInTree(*E2eSession::ChildOf(doc)->GetTreeView(), "Vevarud");
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetSelection(), SET_HOME);
    auto* general =
        dynamic_cast<CPropPgeZOR120General*>(sheet->GetPage(CPropShtProperties::PAGE_GENERAL));
    ASSERT_NE(general, nullptr);
    ShowTab(*sheet, CPropShtProperties::PAGE_GENERAL);
    PumpUntilIdle();
    // The texts and the slider share a parent: their places in it hold
    // whatever the window manager does with the sheet meanwhile.
    const wxRect slider = general->Slider()->GetRect();
    ASSERT_GT(slider.width, 100);
    int sizes = 0;
    for (wxWindow* child : general->Slider()->GetParent()->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (!text || !text->GetLabel().EndsWith("kB"))
            continue;
        ++sizes;
        const wxRect r = text->GetRect();
        EXPECT_GE(r.x, slider.x) << text->GetLabel();
        EXPECT_LE(r.GetRight(), slider.GetRight()) << text->GetLabel();
    }
    EXPECT_EQ(sizes, 7);
    CloseProperties();
    doc->SetModified(false);
}

// A button selected, then another configuration opened (File > Open or
// File > Import ZEV...) and the first one brought back by its tab or by
// Ctrl+Shift+Tab: the button is the selection again, whole, as it is drawn.
TEST_F(E2e, AConfigurationOpenedBesideKeepsTheOthersSelectionWhole) {
    const std::filesystem::path folder = E2eSession::Workspace("open-beside");
    const auto [viz, zev] = MakeFilesToOpen(folder);
    CDocRIV4100* a = NewConfiguration(m_modals);
    ASSERT_NE(a, nullptr);
    CFolderPage* page = HomePageWithAButton(*a);
    ASSERT_NE(page, nullptr);
    CFrameBase* childA = E2eSession::ChildOf(a);
    CWidget* button = page->GetWidget(0);
    for (const bool import : {false, true})
        for (const bool byClick : {false, true})
            for (const bool sheetOpen : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << (import ? "File > Import ZEV, " : "File > Open, ")
                             << (byClick ? "tab clicked, " : "Ctrl+Shift+Tab, ")
                             << (sheetOpen ? "sheet open" : "sheet closed"));
                if (!sheetOpen)
                    CloseProperties();
                childA->Activate();
                ASSERT_TRUE(
                    PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == childA; }));
                PumpUntilIdle();
                ClickInLayout(*childA, button, false);
                if (sheetOpen) {
                    ASSERT_NE(OpenProperties(), nullptr);
                }
                E2eSession::Frame().Raise();
                childA->GetCanvas()->SetFocus();
                PumpUntilIdle();
                const size_t before = E2eSession::Documents().size();
                if (import) {
                    m_modals.ChooseFile(zev).AnswerMessage(wxID_OK).Watch([](wxDialog*) {});
                    m_modals.Watch([](wxDialog*) {});
                    E2eSession::Send(ID_FILE_IMPORT_ZEV);
                } else {
                    m_modals.ChooseFile(viz).Watch([](wxDialog*) {});
                    E2eSession::Send(ID_FILE_OPEN_DOC);
                }
                ASSERT_TRUE(PumpUntil([&] {
                    return E2eSession::Documents().size() == before + 1 && m_modals.Pending() == 0;
                }));
                CFrameBase* opened = E2eSession::ChildOf(E2eSession::Documents().back());
                ASSERT_TRUE(
                    PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == opened; }));
                PumpUntilIdle();
                opened->GetTreeView()->SetFocus();
                PumpUntilIdle();
                if (byClick) {
                    ClickOnScreen(E2eSession::Frame().GetClientWindow(),
                                  ConfigurationTabCentre(E2eSession::Frame(), 0));
                } else {
                    wxUIActionSimulator().Char(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT);
                }
                ASSERT_TRUE(
                    PumpUntil([&] { return E2eSession::Frame().GetActiveChild() == childA; }));
                PumpUntilIdle();

                ExpectTheSelectedButton(a, button);
                // The one opened goes again: the next round opens it anew.
                E2eSession::Documents().back()->SetModified(false);
                opened->Close(true);
                ASSERT_TRUE(PumpUntil([&] { return E2eSession::Documents().size() == before; }));
            }
    CloseProperties();
    for (const CDocRIV4100* doc : E2eSession::Documents())
        const_cast<CDocRIV4100*>(doc)->SetModified(false);
}

// Whether a GTK combo box has a text field (asked through the toolkit
// loaded with the program).
bool HasTextField(wxWindow& box) {
    using HasEntry = int (*)(void*);
    static const auto hasEntry =
        reinterpret_cast<HasEntry>(::dlsym(RTLD_DEFAULT, "gtk_combo_box_get_has_entry"));
    return hasEntry && box.GetHandle() && hasEntry(box.GetHandle()) != 0;
}

// Whether the keyboard is in the GTK widgets of `box` (the toolkit gives it
// to a part of a list box that has no window of its own).
bool KeyboardIn(wxWindow& box) {
    using GetFocus = void* (*)(void*);
    using IsAncestor = int (*)(void*, void*);
    static const auto focusOf =
        reinterpret_cast<GetFocus>(::dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    static const auto isAncestor =
        reinterpret_cast<IsAncestor>(::dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor"));
    wxWindow* top = wxGetTopLevelParent(&box);
    void* focus = focusOf && top ? focusOf(top->GetHandle()) : nullptr;
    return focus &&
           (focus == box.GetHandle() || (isAncestor && isAncestor(focus, box.GetHandle())));
}

// The Label tab's size box is a list to choose from: it has no field that
// takes a caret and a typed size, and what it shows is what the button
// keeps.
TEST_F(E2e, TheFontSizeBoxIsAListThatShowsWhatTheButtonKeeps) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    CFolderPage* page = HomePageWithAButton(*doc);
    ASSERT_NE(page, nullptr);
    auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
    ASSERT_NE(button, nullptr);
    button->SetFontSize(12);
    ClickInLayout(*child, button, false);
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    sheet->Move(700, 500); // away from the page
    ShowTab(*sheet, CPropShtProperties::PAGE_LABEL);
    auto* label = dynamic_cast<CPropPgeLabel*>(sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(label, nullptr);
    wxControl* sizes = label->FontSizes();
    auto* list = dynamic_cast<wxItemContainerImmutable*>(sizes);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return sizes->IsShownOnScreen(); }));
    EXPECT_FALSE(HasTextField(*sizes)) << "the box has a field to type into";
    const wxSize field = label->LabelEdit()->GetClientSize();
    ClickOnScreen(label->LabelEdit(), wxPoint(field.x / 2, field.y / 2));
    ASSERT_TRUE(PumpUntil([&] { return HasFocus(label->LabelEdit()); }));
    const std::string name = button->GetLabel();
    wxUIActionSimulator sim;
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return KeyboardIn(*sizes); }));
    sim.Char('A', wxMOD_CONTROL);
    sim.Text("16");
    sim.Char(WXK_TAB);
    PumpUntilIdle();
    EXPECT_EQ(button->GetFontSize(), 12);
    EXPECT_EQ(list->GetStringSelection(), "12");
    EXPECT_EQ(button->GetLabel(), name) << "the keys went into the label";
    CloseProperties();
    doc->SetModified(false);
}

// A new configuration with a button on its home page, the button selected
// and the Properties window's Label tab shown away from the page.
struct LabelTab {
    CDocRIV4100* doc = nullptr;
    CFolderPage* page = nullptr;
    CWidgetButton* button = nullptr;
    CPropShtProperties* sheet = nullptr;
    CPropPgeLabel* label = nullptr;
};

void OpenLabelTab(CModalDriver& modals, LabelTab& tab) {
    tab.doc = NewConfiguration(modals);
    ASSERT_NE(tab.doc, nullptr);
    tab.page = HomePageWithAButton(*tab.doc);
    ASSERT_NE(tab.page, nullptr);
    tab.button = dynamic_cast<CWidgetButton*>(tab.page->GetWidget(0));
    ASSERT_NE(tab.button, nullptr);
    ClickInLayout(*E2eSession::ChildOf(tab.doc), tab.button, false);
    tab.sheet = OpenProperties();
    ASSERT_NE(tab.sheet, nullptr);
    tab.sheet->Move(700, 500); // away from the page
    ShowTab(*tab.sheet, CPropShtProperties::PAGE_LABEL);
    tab.label = dynamic_cast<CPropPgeLabel*>(tab.sheet->GetPage(CPropShtProperties::PAGE_LABEL));
    ASSERT_NE(tab.label, nullptr);
}

// With the keyboard in the Properties window's label field, the main
// window's menu keys still reach its menus (Ctrl+O opens a file), while the
// keys the field edits with stay in the field: letters, Ctrl+A, Ctrl+C.
TEST_F(E2e, TheMenuKeysReachTheMainMenusFromThePropertiesWindow) {
    const auto [viz, zev] = MakeFilesToOpen(E2eSession::Workspace("menu-keys"));
    LabelTab tab;
    ASSERT_NO_FATAL_FAILURE(OpenLabelTab(m_modals, tab));
    CFolderPage* page = tab.page;
    CWidgetButton* button = tab.button;
    CPropShtProperties* sheet = tab.sheet;
    wxTextCtrl* field = tab.label->LabelEdit();
    const wxSize size = field->GetClientSize();
    ClickOnScreen(field, wxPoint(size.x / 2, size.y / 2));
    ASSERT_TRUE(PumpUntil([&] { return HasFocus(field) && sheet->IsActive(); }));

    // The field's own keys: all selected, copied, typed over.
    wxUIActionSimulator sim;
    sim.Char('A', wxMOD_CONTROL);
    sim.Char('C', wxMOD_CONTROL);
    sim.Text("ab");
    PumpUntilIdle();
    EXPECT_EQ(button->GetLabel(), "ab");
    ASSERT_NE(izav::App(), nullptr);
    EXPECT_EQ(izav::App()->GetClipboardType(), CB_EMPTY) << "Ctrl+C copied the button";
    EXPECT_EQ(page->GetNrOfWidgets(), 1);

    // The main window's: File > Open.
    const size_t before = E2eSession::Documents().size();
    m_modals.ChooseFile(viz).Watch([](wxDialog*) {});
    sim.Char('O', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] {
        return E2eSession::Documents().size() == before + 1 && m_modals.Pending() == 0;
    })) << "Ctrl+O opened nothing";
    EXPECT_EQ(button->GetLabel(), "ab");
    CloseProperties();
    for (const CDocRIV4100* open : E2eSession::Documents())
        const_cast<CDocRIV4100*>(open)->SetModified(false);
}

// With the keyboard in the Properties window's label field, Alt and a menu's
// letter opens that menu of the configuration window's menu bar, as it does
// from the main window: the menu pops up, Escape closes it, and the letter
// never reaches the field.
TEST_F(E2e, AMenusLetterOpensTheMainMenuFromThePropertiesWindow) {
    LabelTab tab;
    ASSERT_NO_FATAL_FAILURE(OpenLabelTab(m_modals, tab));
    wxTextCtrl* field = tab.label->LabelEdit();
    const wxString text = field->GetValue();
    const wxSize size = field->GetClientSize();
    ClickOnScreen(field, wxPoint(size.x / 2, size.y / 2));
    ASSERT_TRUE(PumpUntil([&] { return HasFocus(field) && tab.sheet->IsActive(); }));

    wxMenuBar* bar = E2eSession::ChildOf(tab.doc)->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const int at = bar->FindMenu("Insert");
    ASSERT_NE(at, wxNOT_FOUND);
    wxMenu* insert = bar->GetMenu(static_cast<size_t>(at));
    int opened = 0;
    int closed = 0;
    const auto onOpen = [&](wxMenuEvent& event) {
        if (event.GetMenu() == insert)
            ++opened;
        event.Skip();
    };
    const auto onClose = [&](wxMenuEvent& event) {
        if (event.GetMenu() == insert)
            ++closed;
        event.Skip();
    };
    insert->Bind(wxEVT_MENU_OPEN, onOpen);
    insert->Bind(wxEVT_MENU_CLOSE, onClose);

    wxUIActionSimulator sim;
    sim.Char('I', wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return opened == 1; })) << "Alt+I opened no Insert menu";
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return closed == 1; })) << "Escape left the Insert menu open";
    PumpUntilIdle();
    insert->Unbind(wxEVT_MENU_OPEN, onOpen);
    insert->Unbind(wxEVT_MENU_CLOSE, onClose);
    EXPECT_EQ(field->GetValue(), text);
    EXPECT_EQ(tab.button->GetLabel(), text.utf8_string());
    EXPECT_EQ(tab.page->GetNrOfWidgets(), 1) << "the menu chose an item";
    CloseProperties();
    tab.doc->SetModified(false);
}

struct RefusalCase {
    const char* what;
    int page;    // the sheet's page of the field
    bool button; // the field is the button's, else the configuration's
    bool leave;  // the user leaves the sheet for the main window, else presses Enter
};

class RefusedValue : public E2e, public ::testing::WithParamInterface<RefusalCase> {};

// A value a page refuses: after its warning the keyboard is back in the
// refused field, whether the user pressed Enter or went to another window.
TEST_P(RefusedValue, TheWarningGivesTheKeyboardBackToTheField) {
    const RefusalCase c = GetParam();
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    CFolderPage* page = HomePageWithAButton(*doc);
    ASSERT_NE(page, nullptr);
    if (c.button)
        ClickInLayout(*child, page->GetWidget(0), false);
    else
        SelectInTree(*child->GetTreeView(), "Vevarud");
    CPropShtProperties* sheet = OpenProperties();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(MoveOnScreen(sheet, wxPoint(700, 500))); // away from the tree and the page
    ShowTab(*sheet, c.page);
    wxWindow* shown = sheet->GetPage(static_cast<CPropShtProperties::Page>(c.page));
    wxTextCtrl* field =
        c.button
            ? dynamic_cast<CPropPgeDimension*>(shown)->FieldCtrl(CPropPgeDimension::X)
            : dynamic_cast<CPropPgeZOR120Settings*>(shown)->FieldCtrl(CPropPgeZOR120Settings::LCD);
    ASSERT_NE(field, nullptr);
    const std::string before = field->GetValue().utf8_string();
    const wxSize size = field->GetClientSize();
    ClickOnScreen(field, wxPoint(size.x / 2, size.y / 2));
    ASSERT_TRUE(PumpUntil([&] { return HasFocus(field); }));

    bool warned = false;
    m_modals.Drive([&](wxDialog* box) {
        warned = true;
        // Shown, and given the keyboard where a window manager does that.
        PumpUntil(
            [&] { return box->IsShownOnScreen() && (box->IsActive() || !WindowManagerRuns()); });
        box->EndModal(wxID_OK);
    });
    wxUIActionSimulator sim;
    sim.Char(WXK_END);
    sim.Text("x");
    PumpUntilIdle();
    if (c.leave) {
        // The user turns to the configuration's window (a click on it gives
        // it the keyboard first, as a window manager does): the field loses it.
        child->GetTreeView()->SetFocus();
        wxGetTopLevelParent(child)->Raise();
    } else {
        sim.Char(WXK_RETURN);
    }
    ASSERT_TRUE(PumpUntil([&] { return warned; }));
    EXPECT_EQ(field->GetValue().utf8_string(), before);
    EXPECT_TRUE(PumpUntil([&] { return sheet->IsActive() && HasFocus(field); }))
        << "the focus is in "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName().utf8_string() : "nothing");
    CloseProperties();
    doc->SetModified(false);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RefusedValue,
    ::testing::Values(RefusalCase{"lcdenter", CPropShtProperties::PAGE_SETTINGS, false, false},
                      RefusalCase{"lcdleave", CPropShtProperties::PAGE_SETTINGS, false, true},
                      RefusalCase{"xenter", CPropShtProperties::PAGE_BUTTON_DIMENSION, true, false},
                      RefusalCase{"xleave", CPropShtProperties::PAGE_BUTTON_DIMENSION, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
