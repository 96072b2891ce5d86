// The selection: what UnSelectAll leaves, which sheet call each kind makes,
// the references that may not outlive what they name, the label edit with
// its history entry, the multiple-selection tests and the tracker.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "editor/documents/drag_drop_data.h"
#include "editor/documents/undo_element.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/label_dialog.h"
#include "editor/views/layout/rect_tracker.h"
#include "editor/views/selection/selection_pages.h"
#include "support/case_names.h"
#include "support/gui/gui_environment.h"
#include "support/views/views_fixture.h"

namespace {

using izav::test::RecordingCanvas;
using izav::test::ViewsFixture;

// Drives the selection object through the fixture's application and checks what it tells the
// property sheet, the history and the canvas. The selection keeps one controller per kind of
// object, holding plain pointers to model objects and in part to their drawn views, next to the
// current kind and document. Tests fill the controllers first and then call SetSelection, because
// the kind decides which controller's object is passed to the sheet. Those pointers must be
// dropped when a document or a view goes and set again when the view is rebuilt. Later tests cover
// label editing with a scripted dialog, selections across groups, and the tracker's repaint areas.
class Selection : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }

    // Fills every controller with an object of the fixture's document (a
    // panel and a status field are added to its page).
    static void FillAll(ViewsFixture& f, CWidgetButton* button) {
        // Needs an open view whose first item is the button, since the drawn item is fetched by
        // index 0 and cast without a check. Each call adds a further panel and status field to the
        // page, which leaves the button's index alone. The frame controller is not filled.
        CCeSelection& s = f.app.views;
        s.GetCtrlButton().SetWidgetButton(button);
        s.GetCtrlButton().SetViewButton(static_cast<CViewButton*>(f.view->GetWidget(0)));
        auto panel = std::make_unique<CWidgetPanel>();
        panel->SetWidgetType(WIDGET_PANEL);
        // The plain pointer is taken before the page receives ownership, because panel is empty
        // after the move.
        CWidgetPanel* p = panel.get();
        f.page->AddWidget(std::move(panel));
        s.GetCtrlPanel().SetWidgetPanel(p);
        auto field = std::make_unique<CWidgetStatusField>();
        field->SetWidgetType(WIDGET_STATUSFIELD);
        CWidgetStatusField* sf = field.get();
        f.page->AddWidget(std::move(field));
        s.GetCtrlStatusField().SetWidgetStatusField(sf);
        s.GetCtrlPage().SetFolderPage(f.page);
        s.GetCtrlPage().SetViewPage(f.view.get());
        // The fixture's document has its root at folder 0 and a device at folder 1. The tests
        // below rely on the same two positions.
        s.GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(f.doc->GetFolder(1)));
        s.GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    }
    // Looks at the model pointers and the page view. The drawn button is not covered, so a caller
    // that cares about it checks it separately.
    static void ExpectEmpty(const CCeSelection& s) {
        EXPECT_EQ(s.GetWidgetButton(), nullptr);
        EXPECT_EQ(s.GetWidgetPanel(), nullptr);
        EXPECT_EQ(s.GetWidgetStatusField(), nullptr);
        EXPECT_EQ(s.GetWidgetFrame(), nullptr);
        EXPECT_EQ(s.GetFolderPage(), nullptr);
        EXPECT_EQ(s.GetFolderDevice(), nullptr);
        EXPECT_EQ(s.GetFolderHome(), nullptr);
        EXPECT_FALSE(s.HasViewPage());
    }
};

TEST_F(Selection, UnSelectAllAndKindZeroClearEveryController) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    f.OpenView();
    f.app.frame.OpenSheet(true);
    // Both ways of clearing must end in the same state, and the controllers are filled again
    // before each.
    for (bool viaKindZero : {false, true}) {
        FillAll(f, b);
        f.app.views.SetSelection(SEL_BUTTON, f.doc.get());
        // Selecting the button has already called the sheet. The log is emptied so that the
        // comparison below sees exactly the one call made by the clearing.
        f.app.log.Clear();
        if (viaKindZero)
            f.app.views.SetSelection(SEL_NONE, nullptr);
        else
            f.app.views.UnSelectAll();
        EXPECT_EQ(f.app.views.GetSelection(), SEL_NONE);
        EXPECT_EQ(f.app.views.GetDocument(), nullptr);
        ExpectEmpty(f.app.views);
        EXPECT_EQ(f.app.views.GetCtrlButton().GetViewButton(), nullptr);
        EXPECT_EQ(f.app.log.calls, std::vector<std::string>{"ClearSelection 0"});
    }
}

// The fixture starts without an open sheet, so neither selecting nor clearing may leave a call in
// the log.
TEST_F(Selection, WithoutASheetOnlyTheSelectionChanges) {
    ViewsFixture f;
    f.app.views.SetSelection(SEL_PAGE, f.doc.get());
    f.app.views.UnSelectAll();
    EXPECT_TRUE(f.app.log.calls.empty());
}

struct SheetCase {
    int kind;
    std::vector<std::string> calls;
};

// GoogleTest finds this overload through the argument's type and uses it to print the parameter in
// a failure message, in place of the raw bytes of the struct.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << "kind " << c.kind;
}

// Takes WithParamInterface rather than TestWithParam, because Selection already derives from Test
// and a second Test base would be ambiguous.
class SheetTable : public Selection, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SheetTable, KindToSheetCall) {
    const SheetCase c = GetParam();
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    f.OpenView();
    CCeSelection& s = f.app.views;
    // The panel controller is left empty on purpose, which is why the table expects "Sheet Panel
    // none" for that kind.
    s.GetCtrlButton().SetWidgetButton(b);
    s.GetCtrlPage().SetFolderPage(f.page);
    s.GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(f.doc->GetFolder(1)));
    s.GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    f.app.frame.OpenSheet(true);
    // Left without a value until the sheet calls back, so a call that did not happen differs from
    // one that ran with the flag down.
    std::optional<bool> flagDuringCall;
    // Runs while the sheet is being given its object, the one moment at which the flag can be seen
    // raised. It must be down again after SetSelection returns.
    f.app.frame.Sheet().whileSetting = [&](CDocBase* d) {
        flagDuringCall = d && d->IsUndoInProgress();
    };
    // Opening the sheet may log calls of its own, so the log is cleared right before the call
    // under test.
    f.app.log.Clear();
    s.SetSelection(c.kind, f.doc.get());
    EXPECT_EQ(f.app.log.calls, c.calls) << "kind " << c.kind;
    EXPECT_EQ(s.GetSelection(), c.kind);
    if (c.kind == SEL_BUTTON) {
        EXPECT_EQ(flagDuringCall, true) << "internal-update flag raised during the call";
        EXPECT_EQ(f.app.frame.Sheet().lastObject, b);
    }
    EXPECT_FALSE(f.doc->IsUndoInProgress());
}

// The kind's number becomes the test's name, and GoogleTest wants names to be unique, so a kind
// can have one row here. In the row for SEL_TREE_PROPERTIES both the home and the device
// controller are filled, and home is the one shown before tab 3 is activated.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetTable,
    ::testing::Values(
        SheetCase{SEL_BUTTON, {"Sheet Button"}}, SheetCase{SEL_PANEL, {"Sheet Panel none"}},
        SheetCase{SEL_PAGE, {"Sheet Page"}}, SheetCase{SEL_CAPTION, {"Sheet Page"}},
        SheetCase{SEL_DEVICE_TEMPLATE_PAGE, {"Sheet Page"}},
        SheetCase{SEL_OTHER_PAGE, {"Sheet Page"}}, SheetCase{SEL_TREE_PAGE, {"Sheet Page"}},
        SheetCase{SEL_TREE_PAGE_TEMPLATE, {"Sheet Page"}},
        SheetCase{SEL_SYSTEM_PAGE, {"Sheet Home"}}, SheetCase{SEL_TREE_ROOT, {"Sheet Home"}},
        SheetCase{SEL_TREE_SYSTEM_PAGE, {"Sheet Home"}},
        SheetCase{SEL_TREE_DEVICE, {"Sheet Device"}},
        SheetCase{SEL_TREE_HOME_DEVICE, {"Sheet Device"}},
        SheetCase{SEL_TREE_PROPERTIES, {"Sheet Home", "SetActiveTab 3"}},
        SheetCase{SEL_STATUS_FIELD, {"ClearSelection 0"}},
        SheetCase{SEL_CLOSE_BOX, {"ClearSelection 0"}}, SheetCase{SEL_GROUP, {"ClearSelection 0"}},
        SheetCase{SEL_SEVERAL, {"ClearSelection 0"}}),
    [](const auto& info) { return std::to_string(info.param.kind); });

TEST_F(Selection, PropertiesItemWithEmptyControllersOnlyActivatesTabThree) {
    ViewsFixture f;
    f.app.frame.OpenSheet(true);
    f.app.views.SetSelection(SEL_TREE_PROPERTIES, f.doc.get());
    EXPECT_EQ(f.app.log.calls, std::vector<std::string>{"SetActiveTab 3"});
    f.app.log.Clear();
    // With a device held and no home, the device is shown before the tab is switched. The table's
    // row with both filled shows that home comes first.
    f.app.views.GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(f.doc->GetFolder(1)));
    f.app.views.SetSelection(SEL_TREE_PROPERTIES, f.doc.get());
    EXPECT_EQ(f.app.log.calls, (std::vector<std::string>{"Sheet Device", "SetActiveTab 3"}));
}

TEST_F(Selection, SystemPageShowsTheRootOfItsOwnDocument) {
    ViewsFixture f;
    ViewsFixture other; // a second application replaces the first while it lives
    CCeSelection& s = other.app.views;
    // The home controller names the first document's root, while the selection is made for the
    // second document. The sheet must get folder 0 of the document passed to SetSelection, not the
    // controller's object.
    s.GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(f.doc->GetFolder(0)));
    other.app.frame.OpenSheet(true);
    s.SetSelection(SEL_SYSTEM_PAGE, other.doc.get());
    EXPECT_EQ(other.app.frame.Sheet().lastObject, other.doc->GetFolder(0));
}

TEST_F(Selection, AClosingDocumentClearsEveryReferenceIntoIt) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    f.OpenView();
    FillAll(f, b);
    f.app.views.SetSelection(SEL_BUTTON, f.doc.get());
    // Another document's device stays.
    ViewsFixture other;
    // This replaces the device FillAll had stored, so the controllers now point into two documents
    // at once.
    f.app.views.GetCtrlDevice().SetFolderDevice(
        dynamic_cast<CFolderDevice*>(other.doc->GetFolder(1)));
    // Calls the notification directly while the document still exists. Each controller is judged
    // by the document its object belongs to, so the device of the other document survives although
    // the selection itself is reset.
    f.app.views.OnDocumentDestroyed(f.doc.get());
    EXPECT_EQ(f.app.views.GetSelection(), SEL_NONE);
    EXPECT_EQ(f.app.views.GetDocument(), nullptr);
    EXPECT_EQ(f.app.views.GetWidgetButton(), nullptr);
    EXPECT_EQ(f.app.views.GetFolderHome(), nullptr);
    EXPECT_EQ(f.app.views.GetFolderPage(), nullptr);
    EXPECT_EQ(f.app.views.GetFolderDevice(), other.doc->GetFolder(1));
}

TEST_F(Selection, DestroyingADocumentClearsTheControllersNamingIt) {
    ViewsFixture f;
    CCeSelection& s = f.app.views;
    auto other = std::make_unique<CDocRIV4100>();
    other->SetDocTemplateName(kDocTypeNameRIV4100);
    // The page text given by the lambda is the same for each page, as this test does not look at
    // it.
    izav::test::FakeLayoutView layout{f.app.log, [](const CFolderPage*) { return "x"; }};
    izav::test::FakeTreeView tree{f.app.log};
    other->AddView(&layout);
    other->AddView(&tree);
    ASSERT_TRUE(other->OnNewDocument());
    // The tree left the other document's root and device behind, while the
    // selection itself is of the fixture's document.
    s.GetCtrlHome().SetFolderHome(dynamic_cast<CFolderHome*>(other->GetFolder(0)));
    s.GetCtrlDevice().SetFolderDevice(dynamic_cast<CFolderDevice*>(other->GetFolder(1)));
    s.GetCtrlPage().SetFolderPage(f.page);
    s.SetSelection(SEL_PAGE, f.doc.get());
    // Here the document is really destroyed, and its destruction has to reach the selection by
    // itself. The kind and the page stay because they belong to the fixture's document.
    other.reset();
    EXPECT_EQ(s.GetFolderHome(), nullptr);
    EXPECT_EQ(s.GetFolderDevice(), nullptr);
    EXPECT_EQ(s.GetFolderPage(), f.page);
    EXPECT_EQ(s.GetSelection(), SEL_PAGE);
}

TEST_F(Selection, DeletedDrawnItemsAndPageViewsLeaveTheControllers) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    f.OpenView();
    FillAll(f, b);
    // Destroying the page view destroys its drawn items as well, so both kinds of view pointer
    // must be cleared. The document is untouched, which is why the model button remains.
    f.view.reset();
    EXPECT_EQ(f.app.views.GetCtrlButton().GetViewButton(), nullptr);
    EXPECT_FALSE(f.app.views.HasViewPage());
    EXPECT_EQ(f.app.views.GetWidgetButton(), b) << "the model object stays selected";
}

TEST_F(Selection, RebuildReattachesTheSelectedDrawnItems) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    auto field = std::make_unique<CWidgetStatusField>();
    field->SetWidgetType(WIDGET_STATUSFIELD);
    CWidgetStatusField* sf = field.get();
    f.page->AddWidget(std::move(field));
    CWidgetButton* m = f.AddButton(60, 10, 40, 20);
    m->SetGrouped(GROUP_FRAME_MEMBER);
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(m);
    CWidgetFrame* fr = frame.get();
    f.page->AddWidgetFrame(std::move(frame));
    CCeSelection& s = f.app.views;
    // Just the model objects are stored, and no view has been built yet. AddAllWidgets has to find
    // the drawn counterpart of each one, whatever the current kind is.
    s.GetCtrlButton().SetWidgetButton(b);
    s.GetCtrlStatusField().SetWidgetStatusField(sf);
    s.GetCtrlFrame().SetWidgetFrame(fr);
    s.SetSelection(SEL_BUTTON, f.doc.get());
    f.view->AddAllWidgets();
    EXPECT_EQ(s.GetCtrlButton().GetViewButton(), f.view->GetWidget(0));
    EXPECT_EQ(s.GetCtrlStatusField().GetViewStatusField(), f.view->GetWidget(1));
    EXPECT_EQ(s.GetCtrlFrame().GetViewFrame(), f.view->GetViewFrameSet(0));
    // A second build replaces the drawn items, so a pointer kept from the first build would
    // dangle. The check compares with the item now at index 0.
    f.view->AddAllWidgets(); // the old items go; the new ones are attached
    EXPECT_EQ(s.GetCtrlButton().GetViewButton(), f.view->GetWidget(0));
}

// --- Label ---

class ScriptedLabelDialog : public ILabelDialog {
public:
    // An answer without a value stands for Cancel. The text shown goes to a string of the test,
    // which must outlive the dialog.
    ScriptedLabelDialog(std::optional<std::string> answer, std::string* shown)
        : m_answer(std::move(answer)), m_shown(shown) {}
    // The edit creates the dialog through the factory, so the test has no access to it. Copying
    // the text out is how the test learns what the user would have seen.
    void SetLabel(const std::string& label) override {
        m_label = label;
        *m_shown = label;
    }
    std::string GetLabel() const override { return m_label; }
    // Returns at once without opening a window. On Cancel the label stays as it was set, and
    // otherwise the answer takes its place before true is returned.
    bool DoModal() override {
        if (!m_answer)
            return false;
        m_label = *m_answer;
        return true;
    }

private:
    std::optional<std::string> m_answer;
    std::string* m_shown;
    std::string m_label;
};

class LabelEdit : public Selection {
protected:
    // Installs a factory for the rest of the test. It captures this in order to write to shown, so
    // it must not stay installed beyond the fixture's life.
    void Answer(std::optional<std::string> answer) {
        izav::views::SetLabelDialogFactory(
            [this, answer] { return std::make_unique<ScriptedLabelDialog>(answer, &shown); });
    }
    // The factory is set for the whole program, not per fixture. Removing it keeps later tests
    // from calling into a destroyed object, and the test without a dialog depends on there being
    // none.
    void TearDown() override { izav::views::SetLabelDialogFactory(nullptr); }
    std::string shown;
};

TEST_F(LabelEdit, WithoutADialogNothingIsEdited) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    f.app.views.GetCtrlButton().SetWidgetButton(b);
    // A button is held here, so the missing dialog is what makes the call return false. The panel
    // call below fails earlier, for want of a panel.
    EXPECT_FALSE(f.app.views.LabelButton());
    EXPECT_FALSE(f.app.views.LabelPanel()) << "no panel held";
}

TEST_F(LabelEdit, CancelKeepsTheLabel) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    b->SetLabel("Old");
    f.app.views.GetCtrlButton().SetWidgetButton(b);
    Answer(std::nullopt);
    EXPECT_FALSE(f.app.views.LabelButton());
    // The dialog was opened with the current label, which shows that the edit got as far as asking
    // before it was cancelled.
    EXPECT_EQ(shown, "Old");
    EXPECT_EQ(b->GetLabel(), "Old");
    // Cancel must leave no trace: neither a history entry that would undo nothing nor a modified
    // mark on the document.
    EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0);
    EXPECT_FALSE(f.doc->GetModified());
}

TEST_F(LabelEdit, OkStoresRecordsAndMarksThenUndoAndRedo) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    b->SetLabel("Old");
    f.app.views.GetCtrlButton().SetWidgetButton(b);
    Answer(std::string("New \xe9")); // model text is Windows-1252
    EXPECT_TRUE(f.app.views.LabelButton());
    // Pending events are run before the label, the modified mark and the logged layout update are
    // read.
    izav::test::PumpUntilIdle();
    EXPECT_EQ(b->GetLabel(), "New \xe9");
    EXPECT_TRUE(f.doc->GetModified());
    EXPECT_TRUE(f.app.log.Contains("Layout OnUpdate 103"));
    // The edit makes exactly one entry, so a single undo brings "Old" back and a single redo
    // restores the new text byte for byte.
    ASSERT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 1);
    f.doc->OnEditUndo();
    EXPECT_EQ(b->GetLabel(), "Old");
    f.doc->OnEditRedo();
    EXPECT_EQ(b->GetLabel(), "New \xe9");
}

TEST_F(LabelEdit, PanelLabelIsItsOwnEntry) {
    ViewsFixture f;
    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetWidgetType(WIDGET_PANEL);
    CWidgetPanel* p = panel.get();
    f.page->AddWidget(std::move(panel));
    // Set directly on the model and thus outside the history, so the undo below has just the
    // dialog's edit to take back.
    p->SetLabel("Old");
    f.app.views.GetCtrlPanel().SetWidgetPanel(p);
    Answer(std::string("Panel"));
    EXPECT_TRUE(f.app.views.LabelPanel());
    EXPECT_EQ(p->GetLabel(), "Panel");
    f.doc->OnEditUndo();
    EXPECT_EQ(p->GetLabel(), "Old");
}

TEST_F(LabelEdit, AnUnchangedTextIsStoredAndRecordsNothing) {
    ViewsFixture f;
    CWidgetButton* b = f.AddButton(10, 10, 40, 20);
    b->SetLabel("Same");
    f.app.views.GetCtrlButton().SetWidgetButton(b);
    Answer(std::string("Same"));
    // True means that the dialog was confirmed, not that the text changed. A caller that wants to
    // know about a change has to look at the history or the modified mark.
    EXPECT_TRUE(f.app.views.LabelButton());
    EXPECT_EQ(f.doc->GetUndoRedo().GetNrOfElements(false), 0);
    EXPECT_FALSE(f.doc->GetModified());
}

// --- Multiple selection ---

struct MultiCase {
    const char* what;
    // Per item: selected, and the group (0 none, 1 or 2) it is a member of;
    // groups list their members in item order.
    std::vector<std::pair<bool, int>> items;
    // The expected result of IsMultipleSelection, for which a group counts as one object however
    // many of its members are selected.
    bool multiple;
    // The expected result of SelectionHoldsGroupMember, for which one selected member of a group
    // is enough.
    bool holdsMember;
};

void PrintTo(const MultiCase& c, std::ostream* os) {
    *os << c.what;
}

class MultipleSelection : public Selection, public ::testing::WithParamInterface<MultiCase> {};

TEST_P(MultipleSelection, Cases) {
    const MultiCase c = GetParam();
    ViewsFixture f;
    // Both groups are created up front so that an item can join by number. One that stays empty is
    // not added to the page and ends with this array.
    std::unique_ptr<CWidgetFrame> groups[2] = {std::make_unique<CWidgetFrame>(),
                                               std::make_unique<CWidgetFrame>()};
    int x = 0;
    for (auto [selected, group] : c.items) {
        CWidgetButton* b = f.AddButton(x += 50, 10, 40, 20);
        b->SetSelection(selected);
        // Group 0 means none, so groups 1 and 2 map to the array's indexes 0 and 1.
        if (group) {
            b->SetGrouped(GROUP_FRAME_MEMBER);
            groups[group - 1]->AddWidget(b);
        } else if (selected) {
            // Reached just for a selected item outside the groups. A selected member keeps its
            // frame mark instead, since an item carries a single grouping value.
            b->SetGrouped(GROUP_MULTI_SELECTION);
        }
    }
    for (auto& g : groups)
        if (g->GetNrOfWidgets() > 0)
            f.page->AddWidgetFrame(std::move(g));
    EXPECT_EQ(izav::views::IsMultipleSelection(f.page), c.multiple) << c.what;
    EXPECT_EQ(izav::views::SelectionHoldsGroupMember(f.page), c.holdsMember) << c.what;
}

// A group counts through its first member. In the last case group 1 counts once for its two
// selected members, and group 2 does not count because its first member is unselected, so the
// total is 1 and the selection is not multiple. It still holds group members, so the second result
// is true.
INSTANTIATE_TEST_SUITE_P(
    Table, MultipleSelection,
    ::testing::Values(MultiCase{"nothing selected", {{false, 0}, {false, 0}}, false, false},
                      MultiCase{"one free item", {{true, 0}, {false, 0}}, false, false},
                      MultiCase{"two free items", {{true, 0}, {true, 0}}, true, false},
                      MultiCase{"two members of one group", {{true, 1}, {true, 1}}, false, true},
                      MultiCase{"a member and a free item", {{true, 1}, {true, 0}}, true, true},
                      MultiCase{"two groups by their first members",
                                {{true, 1}, {false, 1}, {true, 2}, {false, 2}},
                                true,
                                true},
                      MultiCase{"a later member does not select its group",
                                {{true, 1}, {true, 1}, {false, 2}, {true, 2}},
                                false,
                                true}),
    izav::test::CaseName);

TEST_F(Selection, NoCurrentPageIsNoMultipleSelection) {
    // Both functions accept a missing page and answer false, so a caller without a current page
    // needs no check of its own.
    EXPECT_FALSE(izav::views::IsMultipleSelection(nullptr));
    EXPECT_FALSE(izav::views::SelectionHoldsGroupMember(nullptr));
}

TEST_F(Selection, SelectionListsReferToItemsOnTheirOwnPage) {
    ViewsFixture f;
    CWidgetButton* a = f.AddButton(10, 10, 40, 20);
    CWidgetButton* b = f.AddButton(60, 10, 40, 20);
    CWidgetButton* c = f.AddButton(110, 10, 40, 20);
    a->SetSelection(true);
    c->SetSelection(true);
    b->SetGrouped(GROUP_FRAME_MEMBER);
    c->SetGrouped(GROUP_FRAME_MEMBER);
    auto frame = std::make_unique<CWidgetFrame>();
    // The frame's first member b is unselected and its second member c is selected.
    // IsMultipleSelection would not count this group, but filling a selection page must still
    // bring it along.
    frame->AddWidget(b);
    frame->AddWidget(c);
    CWidgetFrame* fr = frame.get();
    f.page->AddWidgetFrame(std::move(frame));

    // A selection page is a list of references. The items and the frame keep the model page as
    // owner and parent, which the last checks confirm.
    CSelectionPage scratch;
    izav::views::FillSelectionPage(scratch, f.page);
    ASSERT_EQ(scratch.GetNrOfWidgets(), 2);
    EXPECT_EQ(scratch.GetWidget(0), a);
    EXPECT_EQ(scratch.GetWidget(1), c);
    ASSERT_EQ(scratch.GetNrOfWidgetFrames(), 1) << "a later selected member brings its group";
    EXPECT_EQ(scratch.GetWidgetFrame(0), fr);

    CSelectionPage picked;
    // Items are listed in the order they were picked, so c comes before a although a stands first
    // on the page.
    izav::views::AddToSelectionPage(picked, c);
    izav::views::AddToSelectionPage(picked, a);
    EXPECT_EQ(picked.GetWidget(0), c);
    // Passing null empties the list instead of adding an entry.
    izav::views::AddToSelectionPage(picked, nullptr);
    EXPECT_EQ(picked.GetNrOfWidgets(), 0);
    EXPECT_EQ(f.page->GetNrOfWidgets(), 3) << "the items stay on their page";
    EXPECT_EQ(a->GetParentFolder(), f.page);
    EXPECT_EQ(fr->GetParentFolder(), f.page);
}

// --- Tracker ---

TEST_F(Selection, TrackerRectangles) {
    CCeRectTracker tracker;
    EXPECT_EQ(tracker.GetMinSize(), (CPoint{8, 8}));
    EXPECT_EQ(tracker.GetStyle(), CCeRectTracker::kDottedLine);
    tracker.SetRectTracker(CRect{30, 40, 10, 20}); // not normalised
    // The corners are first put in order, which gives 10, 20, 30, 40, and the rectangle is then
    // grown by one pixel on each side.
    EXPECT_EQ(tracker.GetRectTracker(), (CRect{9, 19, 31, 41}));
}

struct TrackerCase {
    const char* what;
    int kind;
    bool redraw;
    int invalidations; // old area, then new area
};

void PrintTo(const TrackerCase& c, std::ostream* os) {
    *os << c.what;
}

class TrackerInvalidation : public Selection, public ::testing::WithParamInterface<TrackerCase> {};

TEST_P(TrackerInvalidation, Areas) {
    const TrackerCase c = GetParam();
    ViewsFixture f;
    RecordingCanvas canvas;
    canvas.scroll = CPoint{5, 7};
    CCeRectTracker tracker;
    // Stands for the area drawn last time. It is overwritten by the draw call, yet its old value
    // must be the first one invalidated on a redraw.
    tracker.SetOrinalRectTracker(CRect{1, 2, 3, 4});
    // The tracker looks at the current selection's kind when it draws, so the kind has to be set
    // before the call.
    f.app.views.SetSelection(c.kind, f.doc.get());
    tracker.DrawRectTracker(CRect{100, 100, 140, 120}, &canvas, c.redraw);
    // The scroll offset of 5 and 7 is taken off before growing: left is 100 - 5 - 1 = 94, top 100
    // - 7 - 1 = 92, right 140 - 5 + 1 = 136 and bottom 120 - 7 + 1 = 114.
    const CRect now{94, 92, 136, 114}; // client coordinates, grown by 1
    // The new area is stored in each case, even when nothing is invalidated, so that a later
    // redraw knows what to clear.
    EXPECT_EQ(tracker.GetOrinalRectTracker(), now);
    std::vector<CRect> expected;
    if (c.redraw)
        expected.push_back(CRect{1, 2, 3, 4});
    // A group has its new area invalidated even without a redraw request. A button without one
    // leaves the list empty.
    if (c.redraw || c.kind == SEL_GROUP)
        expected.push_back(now);
    // The whole list is compared, so the order counts too: the old area comes first and is passed
    // on as stored, with no scrolling or growing applied.
    EXPECT_EQ(canvas.rects, expected) << c.what;
    tracker.DrawRectTracker(CRect{}, nullptr, true); // no view: nothing
}

// The four rows pair both values of redraw with a group and a button, because those two conditions
// alone decide which areas are expected.
INSTANTIATE_TEST_SUITE_P(Table, TrackerInvalidation,
                         ::testing::Values(TrackerCase{"button, silent", SEL_BUTTON, false, 0},
                                           TrackerCase{"group, new area only", SEL_GROUP, false, 1},
                                           TrackerCase{"button, redraw", SEL_BUTTON, true, 2},
                                           TrackerCase{"group, redraw", SEL_GROUP, true, 2}),
                         izav::test::CaseName);

} // namespace
