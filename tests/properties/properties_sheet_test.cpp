// The Properties sheet over a real network document, the real selection and
// the real layout view: which pages each selection shows, the refresh codes,
// the window's place, and the commits of the general, label, colour and
// dimension pages, each one history entry that undo takes back.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "editor/documents/undo_element.h"
#include "editor/docview/wx_text.h"
#include "editor/model/widget_panel.h"
#include "editor/properties/menu_bar_keys.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::test::CallLog;
using izav::test::FakeApplication;
using izav::test::FakeMainFrame;
using izav::test::LayoutFixture;

using izav::test::SheetFixture;
using izav::test::SheetFrame;

// Drives the Properties sheet the way a user would, through selections, tab changes, typed text
// and picked colours, and compares the sheet, the document and its undo history afterwards. Most
// tests build a SheetFixture, select an item, and only then fetch a page or set a tab, because the
// selection decides which pages are inserted. An edit made through a page should reach the item
// and add one history entry; an edit made directly on the item should show once the sheet is
// refreshed or a tab is chosen. SetUp applies the GUI requirement before a test body creates a
// window.
class PropertiesSheet : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(PropertiesSheet, EachSelectionShowsItsSetTabsAndCaption) {
    SheetFixture f;
    using Tabs = std::vector<std::string>;
    const Tabs button{"Actions", "Label", "Appearance", "Colors", "Dimensions"};
    const Tabs device{"Label", "Settings", "Hard buttons", "RF"};
    // These pages differ from f.page in the type given last to AddPage. The cases below show that
    // this type, and not only the kind of selection, decides what the sheet offers.
    CFolderPage* homePage = f.HomePage();
    CFolderPage* template5 = f.AddPage(f.device, 582, 468, 11);
    CFolderPage* type13 = f.AddPage(f.Home(), 582, 468, 13);
    CFolderPage* system = f.AddPage(f.Home(), 582, 468, 6);
    struct Case {
        const char* what;
        std::function<void()> select;
        int set;
        Tabs tabs;
        const char* caption;
    };
    // The cases run in order on one sheet, so each also checks the change from the set before it.
    // Button and template button share set 2 and the caption, yet on the page of type 11 the
    // Actions and Label tabs are gone.
    const std::vector<Case> cases = {
        {"nothing", [&] { f.Selection().UnSelectAll(); }, 0, {"No Properties"}, "Properties"},
        {"button", [&] { f.SelectButton(f.button, f.page); }, 2, button, "Button Properties"},
        {"template button",
         [&] { f.SelectButton(f.button, template5); },
         2,
         {"Appearance", "Colors", "Dimensions"},
         "Button Properties"},
        {"panel",
         [&] {
             f.Selection().GetCtrlPanel().SetWidgetPanel(f.panel);
             f.Selection().GetCtrlPage().SetFolderPage(f.page);
             f.Select(SEL_PANEL);
         },
         3,
         {"Label", "Appearance", "Colors", "Dimensions"},
         "Panel Properties"},
        {"page",
         [&] {
             f.Selection().GetCtrlPage().SetFolderPage(f.page);
             f.Select(SEL_TREE_PAGE);
         },
         5,
         {"Label"},
         "Page Properties"},
        {"home page",
         [&] {
             f.Selection().GetCtrlPage().SetFolderPage(homePage);
             f.Select(SEL_TREE_HOME_PAGE);
         },
         12,
         {"Label"},
         "Home Page Properties"},
        {"type 13",
         [&] {
             // The kind is SEL_TREE_PAGE, as for a plain page, but type 13 turns set 5 into 15 and
             // gives the home page's caption. The type 6 page below gets set 6 by the same kind.
             f.Selection().GetCtrlPage().SetFolderPage(type13);
             f.Select(SEL_TREE_PAGE);
         },
         15,
         {"Label"},
         "Home Page Properties"},
        {"system page",
         [&] {
             f.Selection().GetCtrlPage().SetFolderPage(system);
             f.Select(SEL_TREE_PAGE);
         },
         6,
         {"General", "Settings"},
         "System Properties"},
        {"device",
         [&] {
             f.Selection().GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(f.device));
             f.Select(SEL_TREE_DEVICE);
         },
         9, device, "Device Properties"},
        {"home device",
         [&] {
             // The home device has the same tabs and caption as any other device here; only the
             // set number, 107 in place of 9, tells them apart.
             f.Selection().GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(f.Home()));
             f.Select(SEL_TREE_HOME_DEVICE);
         },
         107, device, "Device Properties"},
        {"root",
         [&] {
             f.Selection().GetCtrlHome().SetFolderHome(
                 dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
             f.Select(SEL_TREE_ROOT);
         },
         104,
         {"General", "Settings"},
         "System Properties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        // GetSelection gives the sheet's set number and not the SEL_ kind: one kind,
        // SEL_TREE_PAGE, leads to 5, 15 and 6 in this table.
        EXPECT_EQ(f.sheet->GetSelection(), c.set);
        EXPECT_EQ(f.Tabs(), c.tabs);
        EXPECT_EQ(f.sheet->GetTitle().utf8_string(), c.caption);
        EXPECT_EQ(f.Active(), 0);
    }
}

TEST_F(PropertiesSheet, ButtonRebuildsOnlyWhenTheLayoutChanges) {
    SheetFixture f;
    // A button on a page of type 12 gets three tabs where one on f.page gets five, so moving
    // between the two forces a rebuild.
    CFolderPage* overview = f.AddPage(f.device, 582, 468, 12);
    f.SelectButton(f.button, f.page);
    // TAB_COLOR is a code, not a position. With the five button tabs, Colors comes fourth, hence
    // index 3.
    f.sheet->SetActiveTab(TAB_COLOR);
    EXPECT_EQ(f.Active(), 3);
    f.SelectButton(f.second, f.page); // a second button keeps the tab
    EXPECT_EQ(f.Active(), 3);
    EXPECT_EQ(f.sheet->GetButton(), f.second);
    // The button is the same one as before; only its page differs. The tabs drop from five to
    // three and the first becomes active. Going back to f.page brings five again, but the earlier
    // choice of Colors is not restored.
    f.SelectButton(f.button, overview);
    EXPECT_EQ(f.Tabs().size(), 3u);
    EXPECT_EQ(f.Active(), 0);
    f.SelectButton(f.button, f.page);
    EXPECT_EQ(f.Tabs().size(), 5u);
    EXPECT_EQ(f.Active(), 0);
    // Pages are kept, not remade.
    EXPECT_EQ(f.sheet->GetNotebook()->GetPage(1), f.sheet->GetPage(CPropShtProperties::PAGE_LABEL));
}

TEST_F(PropertiesSheet, TabsAndRefreshCodesTouchOnlyInsertedPages) {
    SheetFixture f;
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_DIMENSION);
    EXPECT_EQ(f.Active(), 4);
    // The codes are not tab positions: taken as an index, 3 would open Colors. A code without an
    // inserted page must leave Dimensions, at index 4, where it is.
    for (int code : {4, 9, 3, 6, 7, -1, 10, 99}) // not inserted, no page, or outside
        f.sheet->SetActiveTab(code);
    EXPECT_EQ(f.Active(), 4);
    // A removed page is not refreshed: its field keeps what it had.
    auto& panelDims = f.Page<CPropPgeDimension>(CPropShtProperties::PAGE_PANEL_DIMENSION);
    // ChangeValue sends no text event, so the marker is written without the page taking it for an
    // edit. The panel's page exists although a button is selected, which is what lets the test
    // look into it.
    panelDims.FieldCtrl(CPropPgeDimension::X)->ChangeValue("untouched");
    // The button is moved directly in the model, so the field can show 33 only if the refresh
    // reads the position again.
    f.button->SetPosition(33, 20, false);
    f.sheet->Refresh(4); // a move refreshes the dimension pages
    auto& dims = f.Page<CPropPgeDimension>(CPropShtProperties::PAGE_BUTTON_DIMENSION);
    EXPECT_EQ(dims.FieldCtrl(CPropPgeDimension::X)->GetValue(), "33");
    EXPECT_EQ(panelDims.FieldCtrl(CPropPgeDimension::X)->GetValue(), "untouched");
    const int before = f.Entries();
    // None of these codes may change the tabs, add a history entry or make the sheet send a code
    // back to the frame.
    for (int code : {8, 10, 11, 13, 14, 99})
        f.sheet->Refresh(code);
    EXPECT_EQ(f.Tabs().size(), 5u);
    EXPECT_EQ(f.Entries(), before);
    EXPECT_TRUE(f.sheetApp.sheetFrame.codes.empty());
}

TEST_F(PropertiesSheet, DeletingTheSelectedButtonClearsTheSheet) {
    SheetFixture f;
    f.SelectButton(f.button, f.page);
    // Clearing the selection must also make the sheet forget its button pointer; a sheet that kept
    // it could later read an item that is gone.
    f.Selection().UnSelectAll();
    EXPECT_EQ(f.sheet->GetSelection(), 0);
    EXPECT_EQ(f.sheet->GetButton(), nullptr);
    EXPECT_EQ(f.Tabs(), std::vector<std::string>{"No Properties"});
}

TEST(PropertiesSheetPlace, OffScreenPositionIsClampedAndCloseStoresIt) {
    // This test builds its own frame and sheet, because the stored position has to be in place
    // before the sheet is constructed. The temporary home comes first, so that the settings
    // written and read below belong to it.
    IZAV_REQUIRE_GUI();
    izav::test::TempHome home;
    CRegistry registry;
    izav::test::SetSetting("Properties_X", 90000);
    izav::test::SetSetting("Properties_Y", 70000);
    CallLog log;
    SheetFrame frame(log);
    auto* sheet = new CPropShtProperties(nullptr, &frame);
    frame.sheet = sheet;
    // The client area leaves out space taken by task bars. The stored 90000 and 70000 lie far
    // outside it, and the position is checked before Show, so the constructor itself must do the
    // clamping.
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(sheet->GetScreenRect().GetTopLeft()));
    EXPECT_LE(sheet->GetScreenRect().GetRight(), area.GetRight());
    sheet->Show();
    sheet->Move(40, 50);
    // A window manager may carry out a move later, so the test waits for it. Without the assertion
    // after it, a move that never happened would appear as a wrong stored position.
    izav::test::PumpUntil([&] { return sheet->GetPosition() == wxPoint(40, 50); });
    ASSERT_EQ(sheet->GetPosition(), wxPoint(40, 50));
    // Closing sends the single code 1, on which the frame lets go of the sheet, and writes the
    // last position, 40 and 50, over the values stored at the start.
    sheet->Close();
    izav::test::PumpUntilIdle();
    EXPECT_EQ(frame.codes, std::vector<int>{1});
    EXPECT_EQ(frame.sheet, nullptr);
    EXPECT_EQ(registry.GetRegistryValue("Properties_X"), 40u);
    EXPECT_EQ(registry.GetRegistryValue("Properties_Y"), 50u);
}

// --- Commits ---

TEST_F(PropertiesSheet, TypedLabelIsOneEntryPerKeystrokeAndCtrlZRestores) {
    SheetFixture f;
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_LABEL);
    auto& label = f.Page<CPropPgeLabel>(CPropShtProperties::PAGE_LABEL);
    wxTextCtrl* edit = label.LabelEdit();
    EXPECT_EQ(edit->GetValue(), "Play");
    EXPECT_EQ(f.Entries(), 0); // loading the field records nothing
    // The caret goes to the end so that the letters are added and do not replace selected text.
    // Each WriteText sends one text event and so makes one commit: Play, Playe, Player, two
    // entries.
    edit->SetInsertionPointEnd();
    for (const char* key : {"e", "r"}) // each keystroke as the field reports it
        edit->WriteText(key);
    ASSERT_EQ(edit->GetValue(), "Player");
    EXPECT_EQ(f.button->GetLabel(), "Player");
    EXPECT_EQ(f.Entries(), 2);
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_LABEL);
    EXPECT_TRUE(f.doc->GetModified());
    f.ExpectSound();
    // The key event is built by hand and given to the sheet, with the edit field as its source, as
    // if Ctrl+Z had been pressed while typing. It must undo one entry of the document, not the
    // field's whole text: Player becomes Playe and one entry remains.
    wxKeyEvent ctrlZ(wxEVT_CHAR_HOOK);
    ctrlZ.m_keyCode = 'Z';
    ctrlZ.m_controlDown = true;
    ctrlZ.SetEventObject(edit);
    f.sheet->GetEventHandler()->ProcessEvent(ctrlZ);
    EXPECT_EQ(f.button->GetLabel(), "Playe");
    EXPECT_EQ(edit->GetValue(), "Playe");
    EXPECT_EQ(f.Entries(), 1);
    f.ExpectSound();
}

// A page shows the item as it is when its tab is chosen: the label typed on
// the Label page is in the Colors page's previews, a size changed meanwhile
// in the Dimensions page's fields.
TEST_F(PropertiesSheet, EachTabShowsTheItemAsItIsWhenChosen) {
    SheetFixture f;
    f.SelectButton(f.button, f.page);
    f.sheet->Show();
    wxNotebook* book = f.sheet->GetNotebook();
    const auto choose = [&](CPropShtProperties::Page page) {
        // As a click on the tab: the book tells of the change.
        book->SetSelection(static_cast<size_t>(book->FindPage(f.sheet->GetPage(page))));
        izav::test::PumpUntilIdle();
    };
    choose(CPropShtProperties::PAGE_LABEL);
    auto& label = f.Page<CPropPgeLabel>(CPropShtProperties::PAGE_LABEL);
    label.LabelEdit()->SetInsertionPointEnd();
    label.LabelEdit()->WriteText("er");
    ASSERT_EQ(f.button->GetLabel(), "Player");
    choose(CPropShtProperties::PAGE_BUTTON_COLOR);
    auto& colours = f.Page<CPropPgeColor>(CPropShtProperties::PAGE_BUTTON_COLOR);
    // The two previews are found by window id. The cast gives null if the id belongs to another
    // kind of control, so the assertion has to come before the label is read.
    for (int id : {1073, 1074}) {
        auto* preview = dynamic_cast<wxStaticText*>(colours.FindWindow(id));
        ASSERT_NE(preview, nullptr) << id;
        EXPECT_EQ(preview->GetLabel(), "Player") << id;
    }
    // The size changes in the model with no Refresh call, so 51 and 27 can reach the fields only
    // through the choice of the tab.
    f.button->SetDimension(51, 27, false);
    choose(CPropShtProperties::PAGE_BUTTON_DIMENSION);
    auto& dims = f.Page<CPropPgeDimension>(CPropShtProperties::PAGE_BUTTON_DIMENSION);
    EXPECT_EQ(dims.FieldCtrl(CPropPgeDimension::W)->GetValue(), "51");
    EXPECT_EQ(dims.FieldCtrl(CPropPgeDimension::H)->GetValue(), "27");
    f.ExpectSound();
}

TEST_F(PropertiesSheet, TheSizeListOpensForTheLabelAsItIsNow) {
    SheetFixture f;
    f.SelectButton(f.button, f.page);
    auto& label = f.Page<CPropPgeLabel>(CPropShtProperties::PAGE_LABEL);
    // The size is set on the item after the page has loaded, so the page does not know of it until
    // the list is opened.
    f.button->SetFontSize(12);
    label.LabelEdit()->SetInsertionPointEnd();
    label.LabelEdit()->WriteText(izav::WxFromText("\x85")); // a symbol, pasted
    // Opening the list fills it again from the present label and size. The pasted symbol byte
    // takes 8 out of the offer, and the item's 12 is selected.
    label.OnDropDownFontsize();
    EXPECT_EQ(label.OfferedSizes(), (std::vector<int>{0, 10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(label.FontSizes()->GetStringSelection(), "12");
    // Stands for a list that is closed with nothing chosen: the selection must return to the
    // item's size and not stay empty.
    label.FontSizes()->SetSelection(wxNOT_FOUND);
    label.OnCloseUpFontsize();
    EXPECT_EQ(label.FontSizes()->GetStringSelection(), "12");
    // The first two letters are selected, then the size list gets the focus. The caret must end up
    // behind the last character, so that a symbol added next does not replace the selected
    // letters.
    label.LabelEdit()->SetSelection(0, 2);
    label.OnSetFocusFontsize();
    EXPECT_EQ(label.LabelEdit()->GetInsertionPoint(), label.LabelEdit()->GetLastPosition());
}

TEST_F(PropertiesSheet, LabelRulesForSizesSymbolsAndHiddenNames) {
    SheetFixture f;
    f.SelectButton(f.button, f.page);
    auto& label = f.Page<CPropPgeLabel>(CPropShtProperties::PAGE_LABEL);
    // The offered size 0 is the entry shown as None. It counts as a list position, so index 1 is
    // the first real size.
    EXPECT_EQ(label.OfferedSizes(), (std::vector<int>{0, 8, 10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(label.FontSizes()->GetString(0), "None");
    // Size 8 chosen in a symbol mode is stored as 10, and remembered.
    label.SetMode(2);
    EXPECT_EQ(label.OfferedSizes(), (std::vector<int>{0, 10, 12, 14, 16, 18, 20}));
    label.SetMode(0);
    // An index means different sizes in different modes: position 1 is 8 in this list but 10 in
    // the symbol list used further down. SetSelection sends no event, so the handler is called by
    // hand.
    label.FontSizes()->SetSelection(1); // "8"
    label.OnSelchangeFontsize();
    EXPECT_EQ(f.button->GetFontSize(), 8);
    label.SetMode(2); // switching to symbols while 8 is chosen makes it 10
    EXPECT_EQ(f.button->GetFontSize(), 10);
    // The switch of mode changed the item itself, so it has to be in the history like a size the
    // user picks.
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_FONTSIZE);
    label.SetMode(3);
    label.FontSizes()->SetSelection(1); // "10" in this list
    label.OnSelchangeFontsize();
    EXPECT_EQ(f.button->GetFontSize(), 10);
    // The remembered size is the one stored on the button, 10, and not the 8 that was chosen
    // earlier in letter mode.
    EXPECT_EQ(CRegistry().GetRegistryValue("Label-Font Size"), 10u);
    // A label holding a symbol byte offers no 8 even with letters.
    label.SetMode(0);
    label.LabelEdit()->SetInsertionPointEnd(); // the page selects the whole text
    label.OnSymbol(0);                         // "1"
    label.SetMode(2);
    label.LabelEdit()->SetInsertionPointEnd();
    label.OnSymbol(0);
    label.SetMode(0);
    EXPECT_EQ(label.OfferedSizes(), (std::vector<int>{0, 10, 12, 14, 16, 18, 20}));
    // The same key gives a different character in each mode: key 0 adds 1 in mode 0 and the byte
    // 0x85 in mode 2, so Play becomes Play1 and then Play1 with the symbol behind it.
    EXPECT_EQ(f.button->GetLabel(), std::string("Play1\x85"));
    // Keys are counted from 0, so key 6 carries the 7. In mode 1 it shows an ampersand, which a wx
    // button label must double, or it would mark a shortcut letter.
    EXPECT_EQ(label.Key(6)->GetLabel(), "7");
    label.SetMode(1);
    EXPECT_EQ(label.Key(6)->GetLabel(), "&&");
    // A hidden page is named without brackets and stored with them.
    f.page->SetFolderName("[Hall]");
    // The brackets are part of the stored name, and the page is marked hidden as well. Both are
    // set before the page is selected, since the field is filled at that moment.
    f.page->SetHidden(true);
    f.Selection().GetCtrlPage().SetFolderPage(f.page);
    f.Select(SEL_TREE_PAGE);
    EXPECT_EQ(label.LabelEdit()->GetValue(), "Hall");
    // The page that edits button labels also edits page names; the font size list is switched off
    // for a page.
    EXPECT_FALSE(label.FontSizes()->IsEnabled());
    const int before = f.Entries();
    label.LabelEdit()->SetInsertionPointEnd();
    label.LabelEdit()->WriteText("s");
    // The letter is typed into Hall, yet it must land inside the brackets: Halls in the field is
    // [Halls] in the model. Undo brings back the stored form, and the field again leaves the
    // brackets out.
    EXPECT_EQ(f.page->GetFolderName(), "[Halls]");
    EXPECT_EQ(f.Entries(), before + 1);
    EXPECT_EQ(f.TopType(), UNDO_PAGE_NAME);
    f.doc->OnEditUndo();
    EXPECT_EQ(f.page->GetFolderName(), "[Hall]");
    EXPECT_EQ(label.LabelEdit()->GetValue(), "Hall");
    f.ExpectSound();
}

TEST_F(PropertiesSheet, ColourChangeRecordsAllFourColours) {
    SheetFixture f;
    // The four values all differ, so a history entry that mixed up the two states, or text and
    // background, would show in the checks below.
    f.button->SetColor(0, 0x000001);
    f.button->SetColor(1, 0x000002);
    f.button->SetColorText(0, 0x000003);
    f.button->SetColorText(1, 0x000004);
    f.SelectButton(f.button, f.page);
    auto& colours = f.Page<CPropPgeColor>(CPropShtProperties::PAGE_BUTTON_COLOR);
    wxColourPickerCtrl* picker = colours.Picker(1, true);
    picker->SetColour(wxColour(0x10, 0x20, 0x30));
    // Setting a picker's colour from code sends no event, so the event of a user's choice is built
    // and sent by hand. Without it nothing would be committed.
    wxColourPickerEvent event(picker, picker->GetId(), picker->GetColour());
    picker->GetEventHandler()->ProcessEvent(event);
    // The picker takes red, green, blue, while a COLORREF holds blue in the high byte: 0x10, 0x20,
    // 0x30 becomes 0x302010.
    EXPECT_EQ(f.button->GetColorText(1), 0x302010u);
    EXPECT_EQ(f.sheetApp.sheetFrame.codes, std::vector<int>{6});
    auto e = f.doc->GetUndoRedo().GetElement(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetElementType(), UNDO_BUTTON_COLORS);
    // The entry holds the colours from before the change, including the three that were not
    // touched. The first argument chooses text or background, the second the state; the last check
    // therefore expects 4 and not 0x302010.
    EXPECT_EQ(e->GetButtonColors(false, 0), 0x000001u);
    EXPECT_EQ(e->GetButtonColors(false, 1), 0x000002u);
    EXPECT_EQ(e->GetButtonColors(true, 0), 0x000003u);
    EXPECT_EQ(e->GetButtonColors(true, 1), 0x000004u);
    // GetElement took the entry out of the history to look at it. It has to go back on the same
    // side, or the undo below would not find it.
    f.doc->GetUndoRedo().AddElement(std::move(e), false, true);
    f.doc->OnEditUndo();
    EXPECT_EQ(f.button->GetColorText(1), 0x000004u);
    // The stored 0x000004 has only its low byte set, which is red, hence wxColour(4, 0, 0). The
    // picker must show it without the page being selected again.
    EXPECT_EQ(colours.Picker(1, true)->GetColour(), wxColour(4, 0, 0));
    f.ExpectSound();
}

// Every item the Colors page shows: the page reads the colours the item is
// drawn and saved with, and a colour picked there is the item's colour, one
// history entry that undo takes back and redo gives again.
TEST_F(PropertiesSheet, TheColorsPageEditsTheColoursTheItemIsDrawnWith) {
    SheetFixture f;
    CFolderPage* overview = f.AddPage(f.device, 582, 468, 11);
    CWidgetButton* templateButton = f.AddItem(overview, 10, 20, 60, 40);
    // The accessors the view draws with and the writer saves.
    struct Drawn {
        std::function<COLORREF()> back, text;
        std::function<void(COLORREF, COLORREF)> set;
    };
    const auto ofButton = [](CWidgetButton* b) {
        // The pointer is captured by value, because these functions are called long after ofButton
        // has returned and its parameter is gone.
        return Drawn{[b] { return b->GetColor(BUTTON_ACTIVE_RELEASED); },
                     [b] { return b->GetColorText(BUTTON_ACTIVE_RELEASED); },
                     [b](COLORREF back, COLORREF text) {
                         b->SetColor(BUTTON_ACTIVE_RELEASED, back);
                         b->SetColorText(BUTTON_ACTIVE_RELEASED, text);
                     }};
    };
    // There is only one panel, and both panel cases below use it; each case sets its own start
    // colours first.
    const Drawn ofPanel{[&] { return f.panel->GetColor(); },
                        [&] { return f.panel->GetColorText(); },
                        [&](COLORREF back, COLORREF text) {
                            f.panel->SetColor(back);
                            f.panel->SetColorText(text);
                        }};
    const auto selectPanel = [&] {
        f.Selection().GetCtrlPanel().SetWidgetPanel(f.panel);
        f.Selection().GetCtrlPage().SetFolderPage(f.page);
        f.Select(SEL_PANEL);
    };
    struct Case {
        const char* what;
        Drawn drawn;
        std::function<void()> select;
        CPropShtProperties::Page page;
        COLORREF back, text;
    };
    const std::vector<Case> cases = {
        {"button", ofButton(f.button), [&] { f.SelectButton(f.button, f.page); },
         CPropShtProperties::PAGE_BUTTON_COLOR, 0xC0C0C0, 0x000000},
        {"template button", ofButton(templateButton),
         [&] { f.SelectButton(templateButton, overview); }, CPropShtProperties::PAGE_BUTTON_COLOR,
         0x404040, 0xFFFFFF},
        {"new white panel", ofPanel, selectPanel, CPropShtProperties::PAGE_PANEL_COLOR, 0xFFFFFF,
         0x000000},
        {"imported grey panel", ofPanel, selectPanel, CPropShtProperties::PAGE_PANEL_COLOR,
         0x555555, 0xAAAAAA},
    };
    const COLORREF yellow = 0x00FFFF; // 0x00BBGGRR
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The colours are set directly on the item, without a history entry, and before the
        // selection, because the page loads them when the item is selected.
        c.drawn.set(c.back, c.text);
        c.select();
        auto& colours = f.Page<CPropPgeColor>(c.page);
        // GetRGB gives the colour as 0x00BBGGRR, the same layout as COLORREF, so the value can be
        // compared directly. Picker 0 is the state that the accessors above read.
        const auto shown = [&](bool text) {
            return static_cast<COLORREF>(colours.Picker(0, text)->GetColour().GetRGB());
        };
        EXPECT_EQ(shown(false), c.back);
        EXPECT_EQ(shown(true), c.text);
        const int before = f.Entries();
        wxColourPickerCtrl* picker = colours.Picker(0, false);
        picker->SetColour(wxColour(static_cast<unsigned long>(yellow)));
        wxColourPickerEvent event(picker, picker->GetId(), picker->GetColour());
        picker->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(c.drawn.back(), yellow);
        // Only the background was picked. The page commits text and background together, so the
        // text colour must come through unchanged here and after undo.
        EXPECT_EQ(c.drawn.text(), c.text);
        EXPECT_EQ(f.Entries(), before + 1);
        f.doc->OnEditUndo();
        EXPECT_EQ(c.drawn.back(), c.back);
        EXPECT_EQ(c.drawn.text(), c.text);
        EXPECT_EQ(shown(false), c.back);
        f.doc->OnEditRedo();
        EXPECT_EQ(c.drawn.back(), yellow);
        EXPECT_EQ(shown(false), yellow);
        f.ExpectSound();
    }
}

TEST_F(PropertiesSheet, DimensionRules) {
    SheetFixture f;
    // The notifier collects the messages for rejected values so the test can read them. It is
    // declared before the object that installs it, and so is destroyed after it; the installed
    // pointer never outlives its target.
    izav::test::ScriptedNotifier notifier;
    izav::CScopedNotifier install(&notifier);
    f.SelectButton(f.button, f.page);
    auto& dims = f.Page<CPropPgeDimension>(CPropShtProperties::PAGE_BUTTON_DIMENSION);
    const int pw = f.page->GetDimension(false).GetWidth();
    const int ph = f.page->GetDimension(false).GetHeight();
    using F = CPropPgeDimension::Field;
    struct Case {
        F field;
        std::string value;
        bool accepted;
    };
    // The rows build on each other. The button is 60 wide, so on a page of width 582 the largest X
    // would be 522, and 523 would be refused. The full page height is accepted only because the
    // row before has moved Y to 0; with Y above 0 the lower edge would pass the page.
    const std::vector<Case> cases = {
        {F::X, std::to_string(pw - 60), true},
        {F::X, std::to_string(pw - 60 + 1), false},
        {F::X, "-1", false},
        {F::X, "12a", false},
        {F::W, "0", false},
        {F::Y, "0", true},
        {F::H, std::to_string(ph), true},
        {F::H, std::to_string(ph + 1), false},
        {F::W, "60", true}, // the same value typed back still commits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + "=" + c.value);
        notifier.Clear();
        // The snapshot covers more than the edited field: a refused value must leave the model
        // exactly as it was, with no history entry and the old text back in the field.
        const std::string before = izav::test::ModelSnapshot(*f.doc);
        const int entries = f.Entries();
        const wxString old = dims.FieldCtrl(c.field)->GetValue();
        dims.FieldCtrl(c.field)->SetValue(c.value); // the user's edit
        EXPECT_EQ(dims.Commit(c.field), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(f.Entries(), entries + 1);
            // The comparison relies on the order of the Field values, with X and Y before W and H.
            // A new field put in between would break this choice of entry type.
            EXPECT_EQ(f.TopType(), c.field <= F::Y ? UNDO_BUTTON_POSITION : UNDO_BUTTON_DIMENSION);
            EXPECT_TRUE(notifier.Texts().empty());
        } else {
            EXPECT_EQ(f.Entries(), entries);
            EXPECT_EQ(izav::test::ModelSnapshot(*f.doc), before);
            EXPECT_EQ(dims.FieldCtrl(c.field)->GetValue(), old);
            EXPECT_EQ(notifier.Texts(),
                      std::vector<std::string>{"The given dimensions are not correct"});
        }
        f.ExpectSound();
    }
    // What is left after the table are the accepted values: X at the right-hand limit and the full
    // page height. The refused rows in between have left no trace.
    EXPECT_EQ(f.button->GetPosition(false).x, pw - 60);
    EXPECT_EQ(f.button->GetDimension(false).GetHeight(), ph);
    f.doc->OnEditUndo(); // the width
    f.doc->OnEditUndo(); // the height
    EXPECT_EQ(f.button->GetDimension(false).GetHeight(), 40);
    EXPECT_EQ(dims.FieldCtrl(F::H)->GetValue(), "40");
    // A bitmap item keeps its size fields read-only.
    EXPECT_TRUE(dims.FieldCtrl(F::W)->IsEditable());
    // The bitmap is set directly on the button, so the page learns of it only through the refresh;
    // then both size fields must be locked.
    f.button->SetBitmap(1, 0, CDimension(40, 60));
    f.sheet->Refresh(5);
    EXPECT_FALSE(dims.FieldCtrl(F::W)->IsEditable());
    EXPECT_FALSE(dims.FieldCtrl(F::H)->IsEditable());
}

TEST_F(PropertiesSheet, ToolsOffLaysTheOpenPageOutAtItsNewWidth) {
    SheetFixture f;
    // The General page belongs to the root selection, so the home folder is selected before the
    // page is used.
    f.Selection().GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    f.Select(SEL_TREE_ROOT);
    auto& general = f.Page<CPropPgeZOR120General>(CPropShtProperties::PAGE_GENERAL);
    // Setting the choice from code sends no event, so the handler that commits it is called
    // directly.
    general.ToolsDisabled()->SetValue(true);
    general.OnToolsDisabled();
    // GetDimension(true) and GetDimension(false) are different measures of the page. The open view
    // must match the first; the fixed width of 628 is checked on the second.
    EXPECT_EQ(f.PageView(f.page)->GetScrnCoordinates().Width(),
              f.page->GetDimension(true).GetWidth());
    EXPECT_EQ(f.page->GetDimension(false).GetWidth(), 628);
}

TEST_F(PropertiesSheet, ToolsOffWidensEveryPageAndUndoNarrowsThem) {
    SheetFixture f;
    f.Selection().GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    f.Select(SEL_TREE_ROOT);
    auto& general = f.Page<CPropPgeZOR120General>(CPropShtProperties::PAGE_GENERAL);
    EXPECT_FALSE(general.Protected()->IsShown());
    EXPECT_FALSE(general.Slider()->IsEnabled()); // don't optimise by default
    // Collects the widths of the pages of both devices in a fixed order, so that the lists from
    // before the change and after the undo can be compared as a whole.
    const auto widths = [&] {
        std::vector<int> w;
        for (CFolder* top : {f.Home(), f.device}) {
            for (int k = 0; k < top->GetNrOfFolders(); ++k)
                w.push_back(top->GetFolder(k)->GetDimension(false).GetWidth());
        }
        return w;
    };
    const std::vector<int> narrow = widths();
    general.ToolsDisabled()->SetValue(true);
    general.OnToolsDisabled();
    EXPECT_EQ(f.doc->GetSystemProperties().GetZODSegHeader().GetToolsRadioStatus(), 0);
    for (int w : widths())
        EXPECT_EQ(w, 628);
    // Widening the pages must not move what lies on them: the button keeps its X of 10.
    EXPECT_EQ(f.button->GetPosition(false).x, 10);
    EXPECT_EQ(f.doc->GetPageWidth(), 628);
    EXPECT_EQ(f.TopType(), UNDO_DEVICE_VERSION);
    // A keystroke in the comment is its own entry; it leaves widths alone.
    general.VersionEdit()->WriteText("v");
    // The change of tools and all the page widths that go with it make up one entry; the typed
    // letter is the second. The two undo calls below therefore take back the letter first and then
    // the tools with the widths.
    EXPECT_EQ(f.Entries(), 2);
    f.doc->OnEditUndo();
    f.doc->OnEditUndo();
    EXPECT_EQ(f.doc->GetSystemProperties().GetZODSegHeader().GetToolsRadioStatus(), 1);
    EXPECT_EQ(widths(), narrow);
    EXPECT_TRUE(general.ToolsEnabled()->GetValue());
    f.doc->OnEditRedo(); // the whole header goes forward again
    EXPECT_EQ(f.doc->GetSystemProperties().GetZODSegHeader().GetToolsRadioStatus(), 0);
    // Only one of the two undone steps is redone, the older one. It must widen the pages again and
    // not merely set the status in the header.
    EXPECT_EQ(widths()[0], 628);
    // The slider commits on every change, and optimisation enables it.
    general.Optimize()->SetValue(true);
    general.OnOptimize();
    EXPECT_TRUE(general.Slider()->IsEnabled());
    // SetValue moves the slider without an event, so the event is built by hand. Its source is set
    // as it would be for a real move, since a handler may ask for it.
    general.Slider()->SetValue(7);
    wxCommandEvent moved(wxEVT_SLIDER, general.Slider()->GetId());
    moved.SetEventObject(general.Slider());
    general.Slider()->GetEventHandler()->ProcessEvent(moved);
    // The header has two slider values with nearly the same name. After a move to 7, GetSliderPosn
    // gives 7 while GetSliderPos gives 1, so one cannot stand in for the other.
    EXPECT_EQ(f.doc->GetSystemProperties().GetZODSegHeader().GetSliderPosn(), 7);
    EXPECT_EQ(f.doc->GetSystemProperties().GetZODSegHeader().GetSliderPos(), 1);
    f.ExpectSound();
}

} // namespace

namespace {

// Saves the sheet on each of its pages when IZAV_SHEET_SHOTS names a folder
// (to look at the layout); otherwise only checks that every page is shown.
TEST_F(PropertiesSheet, EveryPageIsShownOnScreen) {
    // The result is null when the variable is not set; in that case the test makes the same checks
    // but saves no picture.
    const char* folder = std::getenv("IZAV_SHEET_SHOTS");
    // A fresh sheet for each look: the screen copy shows a window's first paint.
    const auto shoot = [&](const std::string& name,
                           const std::function<void(SheetFixture&)>& show) {
        SheetFixture f;
        show(f);
        f.sheet->Update();
        izav::test::PumpUntilIdle();
        wxWindow* shown = f.sheet->GetNotebook()->GetCurrentPage();
        // A failed assertion in a lambda leaves only the lambda, so the remaining pages are still
        // tried. It is needed here because the next line uses the pointer.
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->IsShownOnScreen()) << name;
        if (folder)
            izav::test::SaveScreenshot(std::string(folder) + "/" + name + ".png");
    };
    for (int tab : {TAB_LABEL, TAB_COLOR, TAB_BUTTON_DIMENSION})
        shoot("button-" + std::to_string(tab), [tab](SheetFixture& f) {
            f.SelectButton(f.button, f.page);
            f.sheet->SetActiveTab(tab);
        });
    shoot("general", [](SheetFixture& f) {
        f.Selection().GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
        f.Select(SEL_TREE_ROOT);
    });
    // The configuration's pages, the system page's with them (advanced mode).
    for (auto page : {CPropShtProperties::PAGE_SETTINGS, CPropShtProperties::PAGE_SYSTEM})
        shoot(page == CPropShtProperties::PAGE_SETTINGS ? "settings" : "system",
              [page](SheetFixture& f) {
                  // The mode and the added pages have to be there before the root is selected,
                  // because the selection is what makes the sheet choose its tabs.
                  CRegistry().SaveRegistryValue("Advanced Mode", 1);
                  for (int type : {11, 12, 6})
                      f.AddPage(f.doc->GetFolder(0), 582, 468, type);
                  f.Selection().GetCtrlHome().SetFolderHome(
                      dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
                  f.Select(SEL_TREE_ROOT);
                  // ActivatePage takes the page itself, where SetActiveTab takes a TAB_ code.
                  f.sheet->ActivatePage(f.sheet->GetPage(page));
              });
    shoot("empty", [](SheetFixture& f) { f.Selection().UnSelectAll(); });
}

// Every page has the room it asks for inside the shown window: nothing at
// its bottom edge is cut.
TEST_F(PropertiesSheet, EveryPageHasItsWholeHeight) {
    SheetFixture f;
    // The pages' sizes hold once the window manager has sized the sheet.
    ASSERT_TRUE(izav::test::ShowOnScreen(f.sheet));
    // The loop goes over every page the sheet owns, including those not inserted for the present
    // selection. The room is measured on the page now shown, since the pages take turns in the
    // same area of the notebook.
    for (int p = 0; p < CPropShtProperties::kNrOfPages; ++p) {
        CPropPage* page = f.sheet->GetPage(static_cast<CPropShtProperties::Page>(p));
        const wxSize room = f.sheet->GetNotebook()->GetCurrentPage()->GetSize();
        EXPECT_GE(room.y, page->GetBestSize().y) << page->GetTitle();
        EXPECT_GE(room.x, page->GetBestSize().x) << page->GetTitle();
    }
}

// The sheet of the fixture's button, shown on the screen on `tab`.
void ShowButtonOnTab(SheetFixture& f, int tab) {
    // The selection has to come first: SetActiveTab ignores a code whose page is not inserted. A
    // failure to show the window is only recorded, so the calling test goes on.
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(tab);
    EXPECT_TRUE(izav::test::ShowOnScreen(f.sheet));
}

// The size fields of a bitmap item look read-only: the page's background in
// place of an edit field's, and a tool tip that says why.
TEST_F(PropertiesSheet, ReadOnlySizeFieldsLookIt) {
    SheetFixture f;
    ShowButtonOnTab(f, TAB_BUTTON_DIMENSION);
    auto& dims = f.Page<CPropPgeDimension>(CPropShtProperties::PAGE_BUTTON_DIMENSION);
    wxTextCtrl* w = dims.FieldCtrl(CPropPgeDimension::W);
    // A pixel right of the number: the field's own background.
    const auto background = [w] {
        // The field is captured anew at each call, so the same function serves before and after
        // the bitmap is set. The point lies 6 pixels from the right edge at half height, clear of
        // the short number at the left.
        const wxImage shown = izav::test::CaptureWindow(w);
        return izav::test::PixelAt(shown, shown.GetWidth() - 6, shown.GetHeight() / 2);
    };
    // Taken while the field can still be edited. The test compares two captures of one field and
    // no fixed colour, so it does not depend on the desktop's theme.
    const wxColour editable = background();
    EXPECT_TRUE(w->GetToolTipText().empty());
    f.button->SetBitmap(1, 0, CDimension(40, 60));
    f.sheet->Refresh(5);
    // Without this assertion a field that stayed editable would show up only as two equal colours,
    // which hides the real cause.
    ASSERT_FALSE(w->IsEditable());
    const wxColour readOnly = background();
    EXPECT_NE(readOnly, editable);
    EXPECT_EQ(w->GetToolTipText(), "The size follows the bitmap.");
}

// A state with a bitmap says on the Colors page that its bitmap covers the
// background colour (a colour picked for it shows only in the preview).
TEST_F(PropertiesSheet, TheColorsPageSaysWhenABitmapCoversTheBackground) {
    SheetFixture f;
    ShowButtonOnTab(f, TAB_COLOR);
    auto& colours = f.Page<CPropPgeColor>(CPropShtProperties::PAGE_BUTTON_COLOR);
    // Neither state has a bitmap at first, so both notes are empty; the text seen later must come
    // from the bitmap set below.
    EXPECT_EQ(colours.BitmapNote(0)->GetLabel(), "");
    EXPECT_EQ(colours.BitmapNote(1)->GetLabel(), "");
    f.button->SetBitmap(0, 0, CDimension(40, 60));
    f.sheet->Refresh(2);
    // The Colors page is left and then chosen again through the notebook, as by a click. Choosing
    // the tab that is already open would be no change and would not make the page load again.
    f.sheet->SetActiveTab(TAB_BUTTON_DIMENSION);
    f.sheet->GetNotebook()->SetSelection(
        static_cast<size_t>(f.sheet->GetNotebook()->FindPage(&colours)));
    izav::test::PumpUntilIdle();
    EXPECT_TRUE(colours.BitmapNote(0)->IsShownOnScreen());
    EXPECT_EQ(colours.BitmapNote(0)->GetLabel(), "The bitmap covers\nthe background color.");
    // The note belongs to one state only: the state without a bitmap must stay without a text.
    EXPECT_EQ(colours.BitmapNote(1)->GetLabel(), "");
}

// Alt and a letter opens a main menu from the Properties window only where
// no control shown there has that letter: its own letters stay its own.
TEST(PropertiesSheetKeys, AWindowHoldsTheLettersOfItsShownEnabledControlsOnly) {
    IZAV_REQUIRE_GUI();
    // The buttons are children of the panel and the panel of the frame, so destroying the frame at
    // the end removes them all.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "letters");
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxButton(panel, wxID_ANY, "&Apply"));
    // In a wx label a doubled ampersand is a plain character and a single one marks the letter
    // after it. This button therefore holds C and not F; the next one holds no letter.
    sizer->Add(new wxButton(panel, wxID_ANY, "Fish && &Chips"));
    sizer->Add(new wxButton(panel, wxID_ANY, "Salt && Pepper"));
    auto* hidden = new wxButton(panel, wxID_ANY, "&Hidden");
    auto* disabled = new wxButton(panel, wxID_ANY, "&Disabled");
    sizer->Add(hidden);
    sizer->Add(disabled);
    // Hidden and Disabled have proper shortcut letters, so H and D below can be refused only
    // because of the controls' state.
    hidden->Hide();
    disabled->Disable();
    panel->SetSizer(sizer);
    // The controls count only while shown, so the frame has to be on the screen before the letters
    // are asked for.
    ASSERT_TRUE(izav::test::ShowOnScreen(frame));
    // Upper and lower case count as the same letter. P and S guard against reading the doubled
    // ampersand as a mark, Z belongs to no control, and 0 and F5 are not letters at all.
    const struct {
        int key;
        bool held;
    } cases[] = {{'A', true},  {'a', true},  {'C', true},  {'P', false}, {'S', false},
                 {'H', false}, {'D', false}, {'Z', false}, {0, false},   {WXK_F5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(izav::properties::HoldsMnemonic(*frame, c.key), c.held) << c.key;
    // Destroy on a top-level window puts off the deletion until idle time, so the events are
    // pumped to have the frame gone before the next test.
    frame->Destroy();
    izav::test::PumpUntilIdle();
}

} // namespace
