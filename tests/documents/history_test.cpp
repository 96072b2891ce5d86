/*
 * Checks the undo and redo history of a document by making an edit directly on the model,
 * recording an entry as the matching editor would, and then running Undo and Redo through the
 * document. Text snapshots of the model show whether a step gives back exactly what was there, a
 * link check follows most steps, and the log of the fake application shows which views and tabs
 * were told. The big table drives one round trip for each row; the tests after it cover questions
 * about linked items, places in the z-order, zoom, ownership of kept objects, failing steps and
 * tree moves. An entry must hold the state from before the edit, and objects taken out of the
 * model belong to the entry until a step puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/documents/commands.h"
#include "editor/documents/history_engine.h"
#include "editor/model/hardkey.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
#include "support/case_names.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/documents/history_checks.h"
#include "support/scripted_notifier.h"

namespace {

using izav::MsgAnswer;
using izav::test::CheckLinkInvariant;
using izav::test::ModelSnapshot;

// A network document with a device "TV" (pages "Main" and "Extra"): on Main a
// button "Power" with bitmaps, a button "Vol" that jumps to Extra, a panel
// with a bitmap and a status field; on Extra a button "Target" that Main's
// "Link" button links to.
class HistoryTest : public ::testing::Test {
public:
    // The order of the calls fixes the indexes the tests write as plain numbers. On Main: Power 0,
    // Vol 1, Link 2, the panel 3, the status field 4. Adding a widget in between would break the
    // delete and frame tests.
    HistoryTest() {
        // Has to come first, because Doc() dereferences the document pointer of the fixture.
        f.NewDocument();
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetFolderName("TV");
        tv = device.get();
        // TV lands at folder index 2 and Radio, added last, at 3. Tests pass these numbers
        // straight to DetachFolder, SetFolderIndex and the watch device entries.
        Doc().AddFolder(std::move(device));
        main = AddPage(tv, "Main");
        extra = AddPage(tv, "Extra");

        power = AddButton(main, "Power", 40, 30);
        // SetBitmap of the document returns the index the button stores; the argument is the
        // resource to load. Passing the button's own dimension leaves its size at 40 by 30.
        power->SetBitmap(0, Doc().SetBitmap(1), power->GetDimension(false));
        power->SetBitmap(1, Doc().SetBitmap(2), power->GetDimension(false));
        power->SetTransparency(1);
        power->SetTransparentColorIndex(3);
        target = AddButton(extra, "Target", 30, 20);
        vol = AddButton(main, "Vol", 30, 20);
        // Together with the link below and Radio's jump this gives Extra three incoming aliases
        // and Target one. Tests on link counts start from these numbers.
        AddAlias(vol, ALIAS_JUMP, tv, extra, nullptr);
        link = AddButton(main, "Link", 30, 20);
        AddAlias(link, ALIAS_BUTTON, tv, extra, target);
        auto panel = std::make_unique<CWidgetPanel>();
        panel->SetWidgetType(WIDGET_PANEL);
        panel->SetLabel("Panel");
        panel->SetDimension(100, 50, false);
        panel->SetFontSize(10);
        // The local variable hides the member of the same name, so this-> is needed. The raw
        // pointer is saved before the move, which leaves the local one empty.
        this->panel = panel.get();
        main->AddWidget(std::move(panel));
        this->panel->SetBitmap(Doc().SetBitmap(3), this->panel->GetDimension(false));
        auto field = std::make_unique<CWidgetStatusField>();
        field->SetWidgetType(WIDGET_STATUSFIELD);
        field->SetStatusFieldType(STATUS_TIME);
        this->field = field.get();
        main->AddWidget(std::move(field));
        this->field->SetBitmap(0, Doc().SetBitmap(4), CDimension(12, 24));
        // A second device whose button jumps into TV.
        radio = NewDeviceIn("Radio");
        CFolderPage* tuner = AddPage(radio, "Tuner");
        CWidgetButton* go = AddButton(tuner, "Go", 20, 20);
        go->SetBitmap(0, Doc().SetBitmap(7), go->GetDimension(false));
        // A link that crosses devices: taking Radio out has to lower the counts of TV and Extra,
        // and taking TV out has to remove an action from Radio.
        AddAlias(go, ALIAS_JUMP, tv, extra, nullptr);
        // With the sheet open, the steps also send Refresh and SetActiveTab; with it closed, those
        // calls stay away.
        f.app.frame.OpenSheet(true);
        // Yes is the standing answer, so a test that wants a refusal has to script No itself.
        notifier.AnswerAlways(MsgAnswer::Yes);
        // Drops the calls logged while the model was built, so a test starts with an empty log.
        f.app.log.Clear();
    }

    CDocRIV4100& Doc() { return *f.doc; }
    // The document takes ownership; the returned pointer is just a way to reach the device and
    // stays valid as long as the document or a history entry keeps it.
    CFolderDevice* NewDeviceIn(const std::string& name) {
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetFolderName(name);
        CFolderDevice* raw = device.get();
        Doc().AddFolder(std::move(device));
        return raw;
    }
    CUndoRedo& History() { return Doc().GetUndoRedo(); }

    // Appends the page to the device, so the order of the calls gives the page index: Main is 0
    // and Extra is 1.
    CFolderPage* AddPage(CFolderDevice* device, const std::string& name) {
        auto page = std::make_unique<CFolderPage>();
        page->SetFolderType(FOLDER_PAGE);
        page->SetFolderName(name);
        CFolderPage* raw = page.get();
        device->AddFolder(std::move(page));
        return raw;
    }
    // Appends to the page and returns a pointer that does not own. Bitmaps are set by the caller
    // afterwards, once the button is on its page.
    CWidgetButton* AddButton(CFolderPage* page, const std::string& label, int w, int h) {
        auto button = std::make_unique<CWidgetButton>();
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetLabel(label);
        button->SetDimension(w, h, false);
        button->SetFontSize(12);
        CWidgetButton* raw = button.get();
        page->AddWidget(std::move(button));
        return raw;
    }
    // A counted alias, as the editors make one: the targets' counts go up.
    void AddAlias(CWidgetButton* owner, int type, CFolderDevice* d, CFolderPage* p,
                  CWidgetButton* b) {
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        alias->SetAliasType(type);
        alias->SetFolderDevice(d);
        alias->SetFolderPage(p);
        // The alias does not raise these counts here by being given its targets, so the caller
        // does it, once for each target named. Leaving one out would make ExpectInvariant fail.
        d->IncreaseLink();
        p->IncreaseLink();
        // A jump has no button and passes null; a link to a button counts on three targets:
        // device, page and button.
        if (b) {
            alias->SetWidgetButton(b);
            b->IncreaseLink();
        }
        owner->AddAction(std::move(alias));
    }

    // Groups Power and Vol (indexes 0 and 1) into a frame of Main.
    void Group() {
        auto frame = std::make_unique<CWidgetFrame>();
        // The casts give the braced list a single element type, which the loop needs to work with
        // pointers to two widgets of a mixed set.
        for (CWidget* w : {static_cast<CWidget*>(power), static_cast<CWidget*>(vol)}) {
            // The mark on the widget and the membership in the frame are two separate facts, and
            // both have to be set. The frame lists the widget; the page still owns it.
            w->SetGrouped(GROUP_FRAME_MEMBER);
            frame->AddWidget(w);
        }
        main->AddWidgetFrame(std::move(frame));
    }

    // Puts the entry on the undo stack first and returns a reference for filling it in. The
    // history owns the entry, so the reference is good until a step or a full stack takes the
    // entry away. With keepRedo false, recording also ends the redo history, as a real edit does;
    // a zoom passes true.
    CUndoRedoElement& Record(int code, bool keepRedo = false) {
        auto entry = std::make_unique<CUndoRedoElement>();
        entry->SetElementType(code);
        CUndoRedoElement* raw = entry.get();
        History().AddElement(std::move(entry), false, keepRedo);
        return *raw;
    }

    // The calls the views and the sheet received, without the tree view's
    // copy of every hint.
    std::vector<std::string> Calls() {
        // Reading also empties the log, so each call returns what happened since the one before. A
        // bare Calls() statement is used to throw away what a test does not want to compare.
        std::vector<std::string> out;
        // rfind with position 0 tests for a prefix: a line is left out if it starts with one of
        // the two texts, not if it merely contains it.
        for (const auto& line : f.app.log.calls)
            if (line.rfind("Tree OnUpdate", 0) != 0 && line.rfind("SetSelection", 0) != 0)
                out.push_back(line);
        f.app.log.Clear();
        return out;
    }

    // Compares the counts with the aliases that exist and reports the problems as text. It uses
    // EXPECT, so the steps after a broken count still run and show where the damage spreads.
    void ExpectInvariant() {
        const auto problems = CheckLinkInvariant(Doc());
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }

    // Declared first and therefore destroyed last, after the notifier and the resources.
    izav::test::DocFixture f;
    izav::test::FakeResources resources;
    izav::test::ScriptedNotifier notifier;
    // These pointers do not own anything. They survive a delete followed by Undo, because the
    // entry keeps the same object and puts that one back instead of a copy; they dangle once the
    // entry that keeps the object is freed.
    CFolderDevice* tv = nullptr;
    CFolderDevice* radio = nullptr;
    CFolderPage* main = nullptr;
    CFolderPage* extra = nullptr;
    CWidgetButton* power = nullptr;
    CWidgetButton* vol = nullptr;
    CWidgetButton* link = nullptr;
    CWidgetButton* target = nullptr;
    CWidgetPanel* panel = nullptr;
    CWidgetStatusField* field = nullptr;
};

// ---- The round trip of every code: edit, Undo, Redo, Undo ----

struct RoundTrip {
    const char* name;
    // Makes the edit as its editor does and records the entry.
    std::function<void(HistoryTest&)> edit;
    // Compared exactly, in order and in number, against the filtered log of the first Undo.
    std::vector<std::string> undoCalls;
    // Kept apart from the undo list because several codes send different hints in the two
    // directions, such as 302 and 301 for a deleted button.
    std::vector<std::string> redoCalls;
    bool grouped = false;  // Power and Vol form a frame before the edit
    bool selected = false; // Power and Vol are both selected before the edit
};

// GoogleTest finds this by argument lookup and prints the name in failures. Without it the struct
// would be shown as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

// The result becomes part of the test name, so the names in the table must be unique and made of
// letters, digits and underscores.
std::string PrintName(const ::testing::TestParamInfo<RoundTrip>& info) {
    return info.param.name;
}

class HistoryRoundTrip : public HistoryTest, public ::testing::WithParamInterface<RoundTrip> {
public:
    using HistoryTest::AddButton;
    using HistoryTest::AddPage;
    using HistoryTest::Doc;
    using HistoryTest::Group;
    using HistoryTest::Record;
};

TEST_P(HistoryRoundTrip, UndoRedoUndoGivesTheSnapshotsBack) {
    const RoundTrip& c = GetParam();
    if (c.grouped)
        Group();
    if (c.selected) {
        // Gives Undo of a grouping a state to return to that differs from ungrouped: the two
        // widgets must come back as selected.
        power->SetGrouped(GROUP_MULTI_SELECTION);
        vol->SetGrouped(GROUP_MULTI_SELECTION);
    }
    ExpectInvariant();
    // Taken after the grouping or selection above, so that this preparation belongs to the state
    // Undo has to restore and not to the edit.
    const std::string before = ModelSnapshot(Doc());
    c.edit(*this);
    const std::string after = ModelSnapshot(Doc());
    ExpectInvariant();
    // An edit without effect would make the comparisons below pass without proving anything, so
    // the test stops here.
    ASSERT_NE(before, after) << "the edit changed nothing";
    // Throws away the calls the edit itself caused; the next comparison is about Undo alone.
    Calls();

    // Goes through the command routing and not straight to OnEditUndo, so the command id is
    // covered too.
    Doc().OnCommand(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(ModelSnapshot(Doc()), before);
    EXPECT_EQ(Calls(), c.undoCalls);
    ExpectInvariant();
    // The step moves one entry across: the undo stack goes from 1 to 0 and the redo stack from 0
    // to 1.
    EXPECT_EQ(History().GetNrOfElements(false), 0);
    EXPECT_EQ(History().GetNrOfElements(true), 1);
    EXPECT_TRUE(Doc().GetModified());

    Doc().OnCommand(ID_EDIT_REDO_DOC);
    EXPECT_EQ(ModelSnapshot(Doc()), after);
    EXPECT_EQ(Calls(), c.redoCalls);
    ExpectInvariant();
    EXPECT_EQ(History().GetNrOfElements(false), 1);
    EXPECT_EQ(History().GetNrOfElements(true), 0);

    // The entry used here was built by Redo, not by the edit. It must hold as much as the first
    // one did, which a single Undo and Redo would not show.
    Doc().OnCommand(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(ModelSnapshot(Doc()), before);
    ExpectInvariant();
}

using Calls = std::vector<std::string>;

// Builds the usual three calls of a property step in their order: the layout hint, the refresh of
// the sheet, then the tab brought up. Sheet(305, 3, 0) gives "Layout OnUpdate 305", "Refresh 3",
// "SetActiveTab 0".
Calls Sheet(int hint, int refresh, int tab) {
    return {"Layout OnUpdate " + std::to_string(hint), "Refresh " + std::to_string(refresh),
            "SetActiveTab " + std::to_string(tab)};
}

// Gives up ownership on return, so the caller must wrap the pointer again at once, as the
// DeviceAdded row does.
CFolderDevice* NewDevice(const std::string& name) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(FOLDER_DEVICE);
    device->SetFolderName(name);
    return device.release();
}

// In a row that changes a property, the old value is read into the entry before the setter runs.
// In a row that adds something, the entry comes after, since it names the new object and its
// index. In a row that deletes, the entry becomes the owner. A new row must follow the pattern of
// its kind, or the first Undo cannot find the state before the edit.
const RoundTrip kRoundTrips[] = {
    {"ButtonLabel",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_LABEL);
         e.SetWidgetButton(t.power);
         e.SetButtonLabel(t.power->GetLabel());
         t.power->SetLabel("On/Off");
     },
     Sheet(305, 3, 0), Sheet(305, 3, 0)},
    {"ButtonFontSize",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_FONTSIZE);
         e.SetWidgetButton(t.power);
         e.SetButtonFontSize(t.power->GetFontSize());
         t.power->SetFontSize(18);
     },
     Sheet(305, 3, 0), Sheet(305, 3, 0)},
    {"ButtonPosition",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_POSITION);
         e.SetWidgetButton(t.power);
         // false asks for coordinates without zoom. The history keeps those, so an entry stays
         // right if the zoom changes before Undo.
         const CPoint p = t.power->GetPosition(false);
         e.SetButtonPosition(p.x, p.y);
         t.power->SetPosition(50, 60, false);
     },
     Sheet(306, 5, 8), Sheet(306, 5, 8)},
    {"StatusFieldPosition",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_STATUSFIELD_POSITION);
         e.SetWidgetStatusField(t.field);
         const CPoint p = t.field->GetPosition(false);
         e.SetStatusFieldPosition(p.x, p.y);
         t.field->SetPosition(7, 9, false);
     },
     {"Layout OnUpdate 307"},
     {"Layout OnUpdate 307"}},
    {"ButtonDimension",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_DIMENSION);
         e.SetWidgetButton(t.power);
         e.SetButtonDimension(t.power->GetDimension(false));
         t.power->SetDimension(90, 70, false);
     },
     Sheet(308, 5, 8), Sheet(308, 5, 8)},
    {"ButtonColors",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_COLORS);
         e.SetWidgetButton(t.power);
         // Both states get their own old and new colours. Adding s makes the new values differ by
         // one, 0x112233 and 0x112234 for the text, so a step that mixed up the states would
         // change the snapshot.
         for (int s : {0, 1}) {
             e.SetButtonColors(true, s, t.power->GetColorText(s));
             e.SetButtonColors(false, s, t.power->GetColor(s));
             t.power->SetColorText(s, 0x112233u + s);
             t.power->SetColor(s, 0x445566u + s);
         }
     },
     Sheet(309, 6, 5), Sheet(309, 6, 5)},
    {"ButtonBitmapPressedRemoved",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_BITMAP_PRESSED);
         e.SetWidgetButton(t.power);
         // The bitmap object is put into the entry while the document still has it at this index.
         // After RemoveBitmap the index may no longer lead to it.
         e.SetButtonBitmap(1, t.f.doc->GetBitmap(t.power->GetBitmap(1)));
         e.SetTransparentIndex(t.power->GetTransparency(), t.power->GetTransparentColorIndex());
         t.f.doc->RemoveBitmap(t.power->GetBitmap(1));
         // -1 stands for no bitmap. It is set after RemoveBitmap, because that call still reads
         // the old index from the button.
         t.power->SetBitmap(1, -1, t.power->GetDimension(false));
         t.power->SetTransparency(0);
     },
     Sheet(305, 2, 1), Sheet(310, 2, 1)},
    {"ButtonBitmapReleasedReplaced",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_BITMAP_RELEASED);
         e.SetWidgetButton(t.power);
         e.SetButtonBitmap(0, t.f.doc->GetBitmap(t.power->GetBitmap(0)));
         // The new bitmap brings its own dimension along further down, so the size of the button
         // has to be kept as well. The row for the pressed bitmap passes the current dimension and
         // can do without.
         e.SetButtonDimension(t.power->GetDimension(false));
         e.SetTransparentIndex(t.power->GetTransparency(), t.power->GetTransparentColorIndex());
         t.f.doc->RemoveBitmap(t.power->GetBitmap(0));
         const int index = t.f.doc->SetBitmap(9);
         t.power->SetBitmap(0, index, t.f.doc->GetBitmapDimension(index));
     },
     Sheet(310, 2, 1), Sheet(310, 2, 1)},
    {"ButtonTransparency",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_TRANSPARENCY);
         e.SetWidgetButton(t.power);
         // Keeps 1 and 3, which the edit replaces by 2 and 7. The expected calls show the value in
         // force after the step: UpdateTransparency 1 for Undo and 2 for Redo.
         e.SetTransparentIndex(t.power->GetTransparency(), t.power->GetTransparentColorIndex());
         t.power->SetTransparency(2);
         t.power->SetTransparentColorIndex(7);
     },
     {"Layout OnUpdate 311", "ButtonBitmap UpdateTransparency 1", "Refresh 5", "SetActiveTab 1"},
     {"Layout OnUpdate 305", "ButtonBitmap UpdateTransparency 2", "Refresh 5", "SetActiveTab 1"}},
    {"ButtonBitmapsAll",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_BITMAPS);
         e.SetWidgetButton(t.power);
         for (int s = 0; s < 4; ++s) {
             e.SetButtonBitmap(s, t.f.doc->GetBitmap(t.power->GetBitmap(s)));
             // The fixture gave Power bitmaps for states 0 and 1. A negative index means that
             // there is no use to give back, so nothing is removed for such a state.
             if (t.power->GetBitmap(s) >= 0)
                 t.f.doc->RemoveBitmap(t.power->GetBitmap(s));
             t.power->SetBitmap(s, t.f.doc->SetBitmap(10 + s), t.f.doc->GetBitmapDimension(10));
         }
         // These are the size and transparency the fixture gave Power, written out by hand because
         // the loop has already changed the button. They must follow if the fixture changes.
         e.SetButtonDimension(CDimension(30, 40));
         e.SetTransparentIndex(1, 3);
     },
     Sheet(305, 2, 1), Sheet(305, 2, 1)},
    {"ButtonActions",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_ACTIONS);
         e.SetWidgetButton(t.vol);
         // The copy of the actions must be made before RemoveAllActions. Function id and GID
         // travel separately, as the entry has its own fields for them.
         e.CreateCopyWidgetButton(*t.vol);
         e.SetFunctionID(t.vol->GetFunctionID());
         e.SetGID(t.vol->GetGID());
         t.vol->RemoveAllActions(); // the jump goes, lowering its targets
         auto beep = std::make_unique<CActionBeep>();
         beep->SetActionType(ACTION_BEEP);
         beep->SetDuration(3);
         t.vol->AddAction(std::move(beep));
         t.vol->SetGID(12);
     },
     {"Refresh 12", "SetActiveTab 2"},
     {"Refresh 12", "SetActiveTab 2"}},
    {"PanelLabel",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_LABEL);
         e.SetWidgetPanel(t.panel);
         e.SetPanelLabel(t.panel->GetLabel());
         t.panel->SetLabel("Info");
     },
     Sheet(403, 3, 0), Sheet(403, 3, 0)},
    {"PanelFontSize",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_FONTSIZE);
         e.SetWidgetPanel(t.panel);
         e.SetPanelFontSize(t.panel->GetFontSize());
         t.panel->SetFontSize(22);
     },
     Sheet(403, 3, 0), Sheet(403, 3, 0)},
    {"PanelPosition",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_POSITION);
         e.SetWidgetPanel(t.panel);
         // The fixture does not place the panel, so its old position is written as 0, 0 and not
         // read from it.
         e.SetPanelPosition(0, 0);
         t.panel->SetPosition(11, 12, false);
     },
     Sheet(404, 5, 8), Sheet(404, 5, 8)},
    {"PanelDimension",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_DIMENSION);
         e.SetWidgetPanel(t.panel);
         e.SetPanelDimension(t.panel->GetDimension(false));
         t.panel->SetDimension(120, 80, false);
     },
     Sheet(405, 5, 8), Sheet(405, 5, 8)},
    {"PanelColors",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_COLORS);
         e.SetWidgetPanel(t.panel);
         e.SetPanelColors(true, t.panel->GetColorText());
         e.SetPanelColors(false, t.panel->GetColor());
         t.panel->SetColorText(0xffu);
         t.panel->SetColor(0xff00u);
     },
     Sheet(406, 6, 5), Sheet(406, 6, 5)},
    {"PanelBitmap",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_BITMAP);
         e.SetWidgetPanel(t.panel);
         // The same order as for a button: keep the object, remove the document's use, then clear
         // the index. The size is kept because the last statement of this edit shrinks the panel
         // to 10 by 10.
         e.SetPanelBitmap(t.f.doc->GetBitmap(t.panel->GetPanelBitmap()));
         e.SetPanelDimension(t.panel->GetDimension(false));
         e.SetTransparentIndex(t.panel->GetTransparency(), t.panel->GetTransparentColorIndex());
         t.f.doc->RemoveBitmap(t.panel->GetPanelBitmap());
         t.panel->SetBitmap(-1, t.panel->GetDimension(false));
         t.panel->SetDimension(10, 10, false);
     },
     Sheet(407, 2, 1), Sheet(407, 2, 1)},
    {"PanelTransparency",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PANEL_TRANSPARENCY);
         e.SetWidgetPanel(t.panel);
         e.SetTransparentIndex(t.panel->GetTransparency(), t.panel->GetTransparentColorIndex());
         t.panel->SetTransparency(1);
         t.panel->SetTransparentColorIndex(4);
     },
     {"Layout OnUpdate 408", "PanelBitmap UpdateTransparency 0", "Refresh 5", "SetActiveTab 1"},
     {"Layout OnUpdate 408", "PanelBitmap UpdateTransparency 1", "Refresh 5", "SetActiveTab 1"}},
    {"ButtonAdded",
     [](HistoryTest& t) {
         CWidgetButton* b = t.AddButton(t.main, "New", 30, 30);
         // Two buttons now use the same resource. Undo may take away the use of the new button,
         // but Power must still have its picture afterwards.
         b->SetBitmap(0, t.f.doc->SetBitmap(1), b->GetDimension(false)); // shared with Power
         t.AddAlias(b, ALIAS_JUMP, t.tv, t.extra, nullptr);
         // Recorded after the button has its bitmap and its jump, so Undo meets a complete button:
         // it has to take the bitmap use and the counts on TV and Extra out with it.
         auto& e = t.Record(UNDO_BUTTON_ADD);
         e.SetWidgetButton(b);
         e.SetFolderPage(t.main);
         e.SetWidgetIndex(t.main->GetWidgetIndex(b));
     },
     {"Layout OnUpdate 301"},
     {"Layout OnUpdate 302"}},
    {"ButtonDeleted",
     [](HistoryTest& t) {
         // The delete command: the button's own jump leaves the counts with it.
         const int index = t.main->GetWidgetIndex(t.vol);
         auto& e = t.Record(UNDO_BUTTON_DELETE);
         // The entry becomes the owner of the detached button. It gets the document too, since the
         // bitmaps of the button move from the document's store into the entry's own.
         e.KeepWidget(t.main->DetachWidget(index), t.f.doc.get());
         e.SetFolderPage(t.main);
         e.SetWidgetIndex(index);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 302"},
     {"Layout OnUpdate 301"}},
    {"ButtonWithBitmapsDeleted",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_BUTTON_DELETE);
         // Index 0 is Power, with two bitmaps and a transparency but no link to others: this row
         // is about moving pictures out and back, the one before about link counts.
         e.KeepWidget(t.main->DetachWidget(0), t.f.doc.get());
         e.SetFolderPage(t.main);
         e.SetWidgetIndex(0);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 302"},
     {"Layout OnUpdate 301"}},
    {"StatusFieldDeleted",
     [](HistoryTest& t) {
         // Read before the widget is detached; afterwards the page would answer -1.
         const int index = t.main->GetWidgetIndex(t.field);
         auto& e = t.Record(UNDO_STATUSFIELD_DELETE);
         e.KeepWidget(t.main->DetachWidget(index), t.f.doc.get());
         e.SetFolderPage(t.main);
         e.SetWidgetIndex(index);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 304", "Refresh 14"},
     {"Layout OnUpdate 303", "Refresh 14"}},
    {"PanelAdded",
     [](HistoryTest& t) {
         auto panel = std::make_unique<CWidgetPanel>();
         panel->SetWidgetType(WIDGET_PANEL);
         CWidgetPanel* raw = panel.get();
         const int index = t.main->AddWidget(std::move(panel));
         // The panel is on the page before it gets its picture, and the dimension passed is
         // whatever a new panel has.
         raw->SetBitmap(t.f.doc->SetBitmap(5), raw->GetDimension(false));
         auto& e = t.Record(UNDO_PANEL_ADD);
         e.SetWidgetPanel(raw);
         e.SetFolderPage(t.main);
         e.SetWidgetIndex(index);
     },
     {"Layout OnUpdate 401"},
     {"Layout OnUpdate 402"}},
    {"PanelDeleted",
     [](HistoryTest& t) {
         const int index = t.main->GetWidgetIndex(t.panel);
         auto& e = t.Record(UNDO_PANEL_DELETE);
         e.KeepWidget(t.main->DetachWidget(index), t.f.doc.get());
         e.SetFolderPage(t.main);
         e.SetWidgetIndex(index);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 401"},
     {"Layout OnUpdate 401"}},
    {"PageAdded",
     [](HistoryTest& t) {
         CFolderPage* page = t.AddPage(t.tv, "New page");
         // The page comes with a button and a bitmap, so Undo has to clear out content below the
         // page and Redo has to bring it back.
         t.AddButton(page, "B", 10, 10)->SetBitmap(0, t.f.doc->SetBitmap(6), CDimension(12, 26));
         auto& e = t.Record(UNDO_PAGE_ADD);
         e.SetFolderPage(page);
         e.SetFolderDevice(t.tv);
         e.SetFolderIndex(t.tv->FindSubFolder(page));
     },
     {"Layout OnUpdate 602", "ResetData"},
     {"Layout OnUpdate 603", "ResetData"}},
    {"PageDeleted",
     [](HistoryTest& t) {
         // The tree's delete: Main holds a jump and a link into Extra, and
         // bitmaps shared with nobody.
         auto& e = t.Record(UNDO_PAGE_DELETE);
         e.KeepFolder(t.tv->DetachFolder(0), t.f.doc.get());
         e.SetFolderDevice(t.tv);
         e.SetFolderIndex(0);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 603", "ResetData"},
     {"Layout OnUpdate 602", "ResetData"}},
    {"PageName",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PAGE_NAME);
         e.SetFolderPage(t.extra);
         e.SetFolderPageName(t.extra->GetFolderName());
         t.extra->SetFolderName("More");
     },
     Sheet(601, 3, 0), Sheet(601, 3, 0)},
    {"PageHidden",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_PAGE_SHOWHIDE);
         e.SetFolderPage(t.extra);
         // The entry holds the old state, not hidden, but not the old name. Undo therefore has to
         // get "Extra" back out of "[Extra]", and Redo has to put the brackets on again.
         e.SetFolderPageShowHide(false);
         t.extra->SetHidden(true);
         t.extra->SetFolderName("[Extra]");
     },
     {"Layout OnUpdate 110", "Layout OnUpdate 601"},
     {"Layout OnUpdate 110", "Layout OnUpdate 601"}},
    {"DeviceAdded",
     [](HistoryTest& t) {
         // The document then has two devices called Radio. The entry names the device by pointer
         // and index, so the equal names do no harm.
         const int index = t.f.doc->AddFolder(std::unique_ptr<CFolder>(NewDevice("Radio")));
         auto& e = t.Record(UNDO_DEVICE_ADD);
         e.SetFolderDevice(static_cast<CFolderDevice*>(t.f.doc->GetFolder(index)));
         e.SetFolderIndex(index);
     },
     {"Layout OnUpdate 702", "ResetData"},
     {"Layout OnUpdate 703", "ResetData"}},
    {"DeviceDeleted",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_DELETE);
         // Index 3 is Radio, whose button jumps into TV. The kept folder is the device itself, so
         // unlike a page delete no owner device is named.
         e.KeepFolder(t.f.doc->DetachFolder(3), t.f.doc.get());
         e.SetFolderIndex(3);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 703", "ResetData"},
     {"Layout OnUpdate 702", "ResetData"}},
    {"DeviceName",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_NAME);
         e.SetFolderDevice(t.tv);
         e.SetFolderDeviceName("TV");
         t.tv->SetFolderName("Television");
     },
     Sheet(701, 3, 0), Sheet(701, 3, 0)},
    {"DeviceVersion",
     [](HistoryTest& t) {
         auto& props = t.f.doc->GetSystemProperties();
         auto& e = t.Record(UNDO_DEVICE_VERSION);
         // This is a copy. The old string goes into the entry first, and the change takes effect
         // when the header is set back at the end.
         ZODSegHeader header = props.GetZODSegHeader();
         e.SetCFSegHeaderVersionString(header.GetVersionString());
         header.SetVersionString("v2");
         props.SetZODSegHeader(header);
     },
     {"Refresh 7", "SetActiveTab 7"},
     {"Refresh 7", "SetActiveTab 7"}},
    {"SettingsTimeouts",
     [](HistoryTest& t) {
         auto& props = t.f.doc->GetSystemProperties();
         auto& e = t.Record(UNDO_SETTINGS_TIMEOUTS);
         // A copy as well: both time-outs are changed in it and written back together, so a single
         // entry covers the pair.
         ZODSettings settings = props.GetZODSettings();
         e.SetCFSettingLCDTimeout(settings.GetLCDTimeOut());
         e.SetCFSettingLCDBacklightTimeout(settings.GetBackLightTimeOut());
         settings.SetLCDTimeOut(60);
         settings.SetBackLightTimeOut(30);
         props.SetZODSettings(settings);
     },
     {"Refresh 8", "SetActiveTab 6"},
     {"Refresh 8", "SetActiveTab 6"}},
    {"DeviceHidden",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_SHOWHIDE);
         e.SetFolderDevice(t.tv);
         e.SetFolderDeviceShowHide(false);
         t.tv->SetHidden(true);
         t.tv->SetFolderName("[TV]");
     },
     {"Layout OnUpdate 107", "Layout OnUpdate 701", "Refresh 9", "SetActiveTab 6"},
     {"Layout OnUpdate 107", "Layout OnUpdate 701", "Refresh 9", "SetActiveTab 6"}},
    {"DeviceTemplate",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_TEMPLATE);
         e.SetFolderDevice(t.tv);
         // The entry names the device and no old value. For a flag with two states the step can
         // turn over what it finds, which also serves Redo.
         t.tv->SetDeviceTemplate(true);
     },
     Sheet(108, 9, 6), Sheet(108, 9, 6)},
    {"FileProtected",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_FILE_PROTECTED);
         e.SetFolderDevice(t.tv);
         // The flag belongs to the document, so the device named in the entry holds no old value
         // of it; again the step has the current state to go by.
         t.f.doc->SetProtected(true);
     },
     Sheet(109, 7, 7), Sheet(109, 7, 7)},
    {"DeviceRF",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_RF);
         e.SetFolderDevice(t.tv);
         CExtendedData data = t.tv->GetExtendedData();
         // This form keeps just the channel and the extender, which is enough for a change of the
         // channel. The RF tab, 9, comes up.
         e.SetDeviceRF(data.GetChannelId().GetChannelID(), data.GetExtenderId().GetExtenderID());
         CChannelID channel;
         channel.SetChannelID(4);
         data.SetChannelId(channel);
         t.tv->SetExtendedData(data);
     },
     Sheet(704, 10, 9), Sheet(704, 10, 9)},
    // A settings-page choice keeps the whole extended data: ids, signal
    // type, host name, channel and extender come back in one step, and the
    // settings tab comes up.
    {"DeviceExtendedDataIds",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_RF);
         e.SetFolderDevice(t.tv);
         // Keeps the old data as a whole, since the edit below changes the ids, channel, extender,
         // signal type and host name together.
         e.SetDeviceExtendedData(t.tv->GetExtendedData());
         CExtendedData data = t.tv->GetExtendedData();
         CDeviceID device;
         device.SetDeviceId(102);
         CBrandID brand;
         brand.SetBrandId(301);
         CCodeSetID codeSet;
         codeSet.SetCodeSetId(9002);
         CChannelID channel;
         channel.SetChannelID(6);
         CExtenderID extender;
         extender.SetExtenderID(2);
         data.SetDeviceId(device);
         data.SetBrandId(brand);
         data.SetCodeSetId(codeSet);
         data.SetChannelId(channel);
         data.SetExtenderId(extender);
         data.SetSignalType(1);
         data.SetHostName("hub-7.lan");
         t.tv->SetExtendedData(data);
     },
     Sheet(704, 10, 6), Sheet(704, 10, 6)},
    // An extender change: the RF tab.
    {"DeviceExtendedDataHost",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_RF);
         e.SetFolderDevice(t.tv);
         // Recorded like the row above, but device, brand and code set ids stay as they are in
         // this edit. The expected tab is 9 and not 6, so the step has to look at what differs.
         e.SetDeviceExtendedData(t.tv->GetExtendedData());
         CExtendedData data = t.tv->GetExtendedData();
         data.SetSignalType(1);
         data.SetHostName("hubbo");
         t.tv->SetExtendedData(data);
     },
     Sheet(704, 10, 9), Sheet(704, 10, 9)},
    {"DeviceActions",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_DEVICE_ACTIONS);
         e.SetFolderDevice(t.tv);
         // Must run before any action, GID or hard key is touched: this one call keeps the state
         // of the device and of its keys for the whole edit below.
         e.SetDeviceActions(*t.tv);
         auto alias = std::make_unique<CActionAlias>();
         alias->SetActionType(ACTION_ALIAS);
         alias->SetAliasType(ALIAS_JUMP);
         alias->SetFolderDevice(t.tv);
         alias->SetFolderPage(t.main);
         // The alias is built by hand here, as AddAlias works on a button. The counts of the
         // device and the page therefore have to be raised by hand too.
         t.tv->IncreaseLink();
         t.main->IncreaseLink();
         t.tv->AddAction(std::move(alias));
         t.tv->SetGID(5);
         // The same step keeps the hard keys: a link on one, a GID and a
         // function on others, a key emptied.
         CHardkey* volUp = t.tv->GetHardkey(0);
         CHardkey* mute = t.tv->GetHardkey(4);
         auto link = std::make_unique<CActionAlias>();
         link->SetActionType(ACTION_ALIAS);
         link->SetAliasType(ALIAS_BUTTON);
         link->SetFolderDevice(t.tv);
         link->SetFolderPage(t.main);
         link->SetWidgetButton(t.power);
         // One link to a button counts on the device, the page and the button. With the jump
         // above, TV and Main go up by two and Power by one, and Undo has to take exactly that
         // back.
         t.tv->IncreaseLink();
         t.main->IncreaseLink();
         t.power->IncreaseLink();
         volUp->AddAction(std::move(link));
         volUp->SetFunctionID(CFunctionID(17));
         mute->SetGID(9);
         // Emptying a key covers the other direction, where Undo has to add actions instead of
         // removing them.
         t.tv->GetHardkey(1)->RemoveAllActions();
     },
     Sheet(705, 12, 3), Sheet(705, 12, 3)},
    {"WatchDevice",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_WATCH_DEVICE);
         // -1 means that no device was watched before; 2 is the index of TV.
         e.SetWatchDeviceIndexes(-1, 2);
         t.tv->SetWatchDevice(true);
     },
     {"Layout OnUpdate 111", "Refresh 9", "SetActiveTab 6"},
     {"Layout OnUpdate 111", "Refresh 9", "SetActiveTab 6"}},
    {"FrameGroup",
     [](HistoryTest& t) {
         t.Group();
         // Recorded after the grouping. The entry holds the page and one member, so the step has
         // to find the frame from Power.
         auto& e = t.Record(UNDO_FRAME_GROUP);
         e.SetFolderPage(t.main);
         e.SetWidgetButton(t.power);
     },
     {"Layout OnUpdate 501"},
     {"Layout OnUpdate 501"},
     false,
     true},
    {"FrameUngroup",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_FRAME_UNGROUP);
         // DeleteFromGroup takes the frame off the page and hands it over, while the members stay
         // on the page. The entry needs to own nothing but the frame.
         e.KeepFrame(t.main->DeleteFromGroup(t.main->GetWidgetFrame(0)));
         e.SetFolderPage(t.main);
     },
     {"Layout OnUpdate 501"},
     {"Layout OnUpdate 501"},
     true},
    {"FrameDeleted",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_FRAME_DELETE);
         std::unique_ptr<CWidgetFrame> frame = t.main->DeleteFromGroup(t.main->GetWidgetFrame(0));
         // The indexes must be taken while the members are still on Main, as a detached widget has
         // none.
         e.SetFrameWidgetIndexes(*frame, *t.main);
         // A copy of the member list, because DetachAllMembers empties the frame and the loop
         // below still needs the widgets. The frame is emptied before it is kept, and the members
         // are handed over one by one after it.
         const std::vector<CWidget*> members = frame->GetMembers().Items();
         frame->DetachAllMembers();
         e.KeepFrame(std::move(frame));
         // The index is looked up anew for each member, since taking one out moves the rest down:
         // once Power has left place 0, Vol is at 0 and no longer at 1.
         for (CWidget* m : members)
             e.KeepFrameMember(t.main->DetachWidget(t.main->GetWidgetIndex(m)), t.f.doc.get());
         e.SetFolderPage(t.main);
         e.SetDocBase(t.f.doc.get());
     },
     {"Layout OnUpdate 501"},
     {"Layout OnUpdate 501"},
     true},
    {"FrameAdded",
     [](HistoryTest& t) {
         auto frame = std::make_unique<CWidgetFrame>();
         for (const char* label : {"P1", "P2"}) {
             CWidgetButton* b = t.AddButton(t.main, label, 10, 10);
             b->SetBitmap(0, t.f.doc->SetBitmap(8), b->GetDimension(false));
             b->SetGrouped(GROUP_FRAME_MEMBER);
             frame->AddWidget(b);
         }
         // Saved before the move so that the entry can still name the frame. It does not own it;
         // the page does until Undo takes it out.
         CWidgetFrame* raw = frame.get();
         t.main->AddWidgetFrame(std::move(frame));
         auto& e = t.Record(UNDO_FRAME_ADD);
         e.SetWidgetFrame(raw);
         e.SetFolderPage(t.main);
     },
     {"Layout OnUpdate 501"},
     {"Layout OnUpdate 501"}},
    {"FramePosition",
     [](HistoryTest& t) {
         CWidgetFrame* frame = t.main->GetWidgetFrame(0);
         auto& e = t.Record(UNDO_FRAME_POSITION);
         e.SetWidgetFrame(frame);
         // Reads the positions of the members from the frame, so it has to come before the two
         // moves.
         e.SetFrameWidgetPositions(*frame);
         t.power->SetPosition(100, 100, false);
         t.vol->SetPosition(140, 100, false);
     },
     {"Layout OnUpdate 503"},
     {"Layout OnUpdate 503"},
     true},
    {"SelectionAdded",
     [](HistoryTest& t) {
         auto frame = std::make_unique<CWidgetFrame>();
         std::vector<CWidget*> widgets;
         for (const char* label : {"S1", "S2"}) {
             CWidgetButton* b = t.AddButton(t.main, label, 10, 10);
             b->SetBitmap(0, t.f.doc->SetBitmap(11), b->GetDimension(false));
             b->SetGrouped(GROUP_FRAME_MEMBER);
             frame->AddWidget(b);
             widgets.push_back(b);
         }
         // One of the two new buttons jumps into Extra, so the counts change with the selection
         // when it is taken out and put back.
         t.AddAlias(static_cast<CWidgetButton*>(widgets[0]), ALIAS_JUMP, t.tv, t.extra, nullptr);
         CWidgetFrame* raw = frame.get();
         t.main->AddWidgetFrame(std::move(frame));
         auto& e = t.Record(UNDO_SELECTION_ADD);
         e.SetFolderPage(t.main);
         e.SetSelection(widgets, {raw});
     },
     {"Layout OnUpdate 552"},
     {"Layout OnUpdate 552"}},
    {"SelectionDeleted",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_SELECTION_DELETE);
         e.SetFolderPage(t.main);
         e.SetDocBase(t.f.doc.get());
         // The panel and the field lie at the top of the page, and each is handed to the entry as
         // it is detached. The casts give the list one element type.
         for (CWidget* w : {static_cast<CWidget*>(t.panel), static_cast<CWidget*>(t.field)})
             e.KeepSelectionWidget(t.main->DetachWidget(t.main->GetWidgetIndex(w)), t.f.doc.get());
     },
     {"Layout OnUpdate 552"},
     {"Layout OnUpdate 552"}},
    {"SelectionPosition",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_SELECTION_POSITION);
         e.SetFolderPage(t.main);
         e.SetSelection({t.power, t.vol}, {});
         // Takes no argument: it reads the positions from the widgets named just before, so
         // SetSelection must come first and the moves after.
         e.SetSelectionPositions();
         t.power->SetPosition(5, 5, false);
         t.vol->SetPosition(50, 5, false);
     },
     {"Layout OnUpdate 551"},
     {"Layout OnUpdate 551"}},
    {"ZOrder",
     [](HistoryTest& t) {
         auto& e = t.Record(UNDO_ZORDER);
         e.SetFolderPage(t.main);
         // Keeps the whole order of the page and not a single index, because moving the field to
         // the front shifts the widgets before it.
         e.SetWidgetSet(t.main->GetWidgetSet());
         t.main->SetFirstWidget(t.field);
     },
     {"Layout OnUpdate 800"},
     {"Layout OnUpdate 800"}},
};

INSTANTIATE_TEST_SUITE_P(EveryCode, HistoryRoundTrip, ::testing::ValuesIn(kRoundTrips), PrintName);

// ---- Questions, selection, order ----

TEST_F(HistoryTest, UndoOfAddingALinkedButtonAsksAndNoKeepsEverything) {
    // "Target" is linked from "Link"; its addition is undone.
    auto& add = Record(UNDO_BUTTON_ADD);
    // No button is added here. The entry claims that the fixture's Target was just added, so Undo
    // means taking out a button that Link still links to.
    add.SetWidgetButton(target);
    add.SetFolderPage(extra);
    add.SetWidgetIndex(0);
    // Gives the redo stack one entry, so that the check below for 0 shows that the refused step
    // has ended the redo history.
    History().AddElement(std::make_unique<CUndoRedoElement>(), true, false); // some redo
    notifier.AnswerAlways(MsgAnswer::No);
    const std::string before = ModelSnapshot(Doc());

    Doc().OnEditUndo();
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{izav::LoadString(izav::IDS_BUTTON_LINKED)});
    EXPECT_EQ(ModelSnapshot(Doc()), before);
    EXPECT_EQ(History().GetNrOfElements(false), 1); // the entry is back on top
    EXPECT_EQ(History().GetNrOfElements(true), 0);  // and the redo history ended
    ExpectInvariant();

    notifier.AnswerAlways(MsgAnswer::Yes);
    // The same entry is tried again, which works because the refusal put it back.
    Doc().OnEditUndo();
    EXPECT_EQ(extra->GetNrOfWidgets(), 0);
    EXPECT_EQ(link->GetNrOfActions(), 0); // the alias naming it went
    ExpectInvariant();
    Doc().OnEditRedo();
    EXPECT_EQ(extra->GetWidget(0), target);
    EXPECT_EQ(target->IsLinked(), 1); // the link the removal took came back
    ExpectInvariant();
}

// Taking a linked button, page or device out removes the links to it (after
// the question); the step back gives them back, in their places, counted,
// and the step forward takes them out again.
struct LinkedRemoval {
    const char* name;
    int code;
    // Fills in the fields that the code needs: the item, the folder it lies in and its index.
    std::function<void(HistoryTest&, CUndoRedoElement&)> name_it;
};

void PrintTo(const LinkedRemoval& c, std::ostream* os) {
    *os << c.name;
}

class HistoryLinkedRemoval : public HistoryTest,
                             public ::testing::WithParamInterface<LinkedRemoval> {};

TEST_P(HistoryLinkedRemoval, TheRemovedLinksComeBackAndGoAgain) {
    // The entry says that the item was added, so the first Undo removes it together with the links
    // to it. Two rounds follow because from then on each step works with the entry the step before
    // has made.
    const LinkedRemoval& c = GetParam();
    // More links, one of them before the alias that names the target, so
    // that the places matter: Link holds a beep, then its link.
    auto beep = std::make_unique<CActionBeep>();
    beep->SetActionType(ACTION_BEEP);
    // Link now holds the beep at 0 and the link at 1. If the link came back at the front or on top
    // of a beep's place, the snapshot would differ.
    link->GetActionSet().InsertAction(0, std::move(beep));
    // A second alias names Target, from another button, so more than one owner loses an action.
    AddAlias(power, ALIAS_BUTTON, tv, extra, target);
    const std::string linked = ModelSnapshot(Doc());
    auto& add = Record(c.code);
    c.name_it(*this, add);
    Doc().OnEditUndo(); // the removal; Yes to the question
    // One question for the whole step, however many links go.
    EXPECT_EQ(notifier.Texts().size(), 1u);
    const std::string removed = ModelSnapshot(Doc());
    // Stops here if the step removed nothing, since the rounds would then compare equal texts.
    ASSERT_NE(removed, linked);
    ExpectInvariant();
    for (int round = 0; round < 2; ++round) {
        Doc().OnEditRedo();
        EXPECT_EQ(ModelSnapshot(Doc()), linked) << round;
        ExpectInvariant();
        Doc().OnEditUndo();
        EXPECT_EQ(ModelSnapshot(Doc()), removed) << round;
        ExpectInvariant();
    }
}

// The indexes are those of the fixture: Target is widget 0 of Extra, Extra is page 1 of TV, TV is
// folder 2.
INSTANTIATE_TEST_SUITE_P(Targets, HistoryLinkedRemoval,
                         ::testing::Values(LinkedRemoval{"Button", UNDO_BUTTON_ADD,
                                                         [](HistoryTest& t, CUndoRedoElement& e) {
                                                             e.SetWidgetButton(t.target);
                                                             e.SetFolderPage(t.extra);
                                                             e.SetWidgetIndex(0);
                                                         }},
                                           LinkedRemoval{"Page", UNDO_PAGE_ADD,
                                                         [](HistoryTest& t, CUndoRedoElement& e) {
                                                             e.SetFolderPage(t.extra);
                                                             e.SetFolderDevice(t.tv);
                                                             e.SetFolderIndex(1);
                                                         }},
                                           LinkedRemoval{"Device", UNDO_DEVICE_ADD,
                                                         [](HistoryTest& t, CUndoRedoElement& e) {
                                                             // The jump from Radio is the link that comes from
                                                             // outside. The others lie within TV itself and leave
                                                             // and return with it.
                                                             e.SetFolderDevice(t.tv);
                                                             e.SetFolderIndex(2);
                                                         }},
                                           LinkedRemoval{"Selection", UNDO_SELECTION_ADD,
                                                         [](HistoryTest& t, CUndoRedoElement& e) {
                                                             e.SetFolderPage(t.extra);
                                                             // The same button as in the first case, but reached
                                                             // through a selection with one widget and no frame.
                                                             e.SetSelection({t.target}, {});
                                                         }}),
                         [](const ::testing::TestParamInfo<LinkedRemoval>& info) {
                             return info.param.name;
                         });

TEST_F(HistoryTest, RedoOfRemovingALinkedButtonAsksAndNoKeepsTheRedoEntry) {
    auto& add = Record(UNDO_BUTTON_ADD);
    add.SetWidgetButton(target);
    add.SetFolderPage(extra);
    add.SetWidgetIndex(0);
    Doc().OnEditUndo(); // Yes: the link goes, the button leaves
    Doc().OnEditRedo(); // back, unlinked
    // A fresh link makes sure that the next removal has something to ask about.
    AddAlias(link, ALIAS_BUTTON, tv, extra, target);
    // The entry now on the undo stack is a 101 again; undo and redo once more.
    notifier.AnswerAlways(MsgAnswer::No);
    notifier.Clear();
    Doc().OnEditUndo();
    EXPECT_EQ(notifier.Texts().size(), 1u);
    // The refusal must stop the step before it touches the page, and the entry must still be there
    // for another try.
    EXPECT_EQ(extra->GetWidget(0), target);
    EXPECT_TRUE(History().CanUndo());
    ExpectInvariant();
}

TEST_F(HistoryTest, RedoOfARemovedSelectedButtonClearsTheSelection) {
    auto& add = Record(UNDO_BUTTON_ADD);
    add.SetWidgetButton(power);
    add.SetFolderPage(main);
    add.SetWidgetIndex(0);
    Doc().OnEditUndo();
    Doc().OnEditRedo();
    // Selected after the button is back on its page. The next Undo takes it off again, and a
    // selection left on it would point to an item outside the document.
    f.app.selection.button = power;
    f.app.selection.SetSelection(SEL_BUTTON, &Doc());
    Doc().OnEditUndo(); // the 101 again: the button leaves the page
    EXPECT_EQ(f.app.selection.GetSelection(), SEL_NONE);
    // -1 is the answer for a widget that is not on the page.
    EXPECT_EQ(main->GetWidgetIndex(power), -1);
}

TEST_F(HistoryTest, RedoOfADeleteReAddsOnTopUndoAtTheKeptIndex) {
    auto& add = Record(UNDO_BUTTON_ADD);
    add.SetWidgetButton(vol);
    add.SetFolderPage(main);
    add.SetWidgetIndex(1);
    Doc().OnEditUndo();
    EXPECT_EQ(main->GetWidgetIndex(vol), -1);
    Doc().OnEditRedo();
    // The entry kept 1, but this direction appends: with five widgets Vol ends up at 4, the top of
    // the z-order.
    EXPECT_EQ(main->GetWidgetIndex(vol), main->GetNrOfWidgets() - 1);
    ExpectInvariant();

    auto& del = Record(UNDO_BUTTON_DELETE);
    del.KeepWidget(main->DetachWidget(main->GetWidgetIndex(vol)), &Doc());
    del.SetFolderPage(main);
    // Differs from the place Vol was just taken from, which was 4. Undo of a delete must go by
    // this number, so Vol lands at 1.
    del.SetWidgetIndex(1);
    del.SetDocBase(&Doc());
    Doc().OnEditUndo();
    EXPECT_EQ(main->GetWidgetIndex(vol), 1);
    ExpectInvariant();
}

TEST_F(HistoryTest, AStaleIndexNeverLeavesEmptySlots) {
    auto& del = Record(UNDO_BUTTON_DELETE);
    del.KeepWidget(main->DetachWidget(0), &Doc());
    del.SetFolderPage(main);
    // Far past the end: four widgets are left, so the item must join them at a valid place instead
    // of leaving a gap up to 40.
    del.SetWidgetIndex(40);
    del.SetDocBase(&Doc());
    // Counted after the detach, so the expected result is this number plus one.
    const int count = main->GetNrOfWidgets();
    Doc().OnEditUndo();
    EXPECT_EQ(main->GetNrOfWidgets(), count + 1);
    for (int i = 0; i < main->GetNrOfWidgets(); ++i)
        EXPECT_NE(main->GetWidget(i), nullptr);
}

TEST_F(HistoryTest, ThreeUndosThenRedosReplayNewestFirst) {
    for (const char* label : {"A", "B", "C"}) {
        auto& e = Record(UNDO_BUTTON_LABEL);
        e.SetWidgetButton(power);
        // The three entries keep "Power", "A" and "B". Undo applies them from the last, ending at
        // "Power"; the first Redo then gives "A" and the third "C".
        e.SetButtonLabel(power->GetLabel());
        power->SetLabel(label);
    }
    Doc().OnEditUndo();
    Doc().OnEditUndo();
    Doc().OnEditUndo();
    EXPECT_EQ(power->GetLabel(), "Power");
    Doc().OnEditRedo();
    EXPECT_EQ(power->GetLabel(), "A");
    EXPECT_EQ(History().GetNrOfElements(true), 2);
    Doc().OnEditRedo();
    Doc().OnEditRedo();
    EXPECT_EQ(power->GetLabel(), "C");
    EXPECT_FALSE(History().CanRedo());
}

TEST_F(HistoryTest, ANewEditAfterUndoEndsRedoButAZoomDoesNot) {
    // The label kept does not matter here; the entry just has to give Redo something to hold.
    auto& e = Record(UNDO_BUTTON_LABEL);
    e.SetWidgetButton(power);
    e.SetButtonLabel("Old");
    Doc().OnEditUndo();
    ASSERT_TRUE(History().CanRedo());
    // Passing true for keepRedo is what spares the redo history. The label entry recorded next
    // uses the default and ends it.
    Record(UNDO_ZOOM, true).SetZoomFactor(1.0f);
    EXPECT_TRUE(History().CanRedo());
    Record(UNDO_BUTTON_LABEL).SetWidgetButton(power);
    EXPECT_FALSE(History().CanRedo());
}

// ---- The mends ----

TEST_F(HistoryTest, UndoOfADeletedButtonAtZoomTwoKeepsItsRealSize) {
    ASSERT_TRUE(Doc().SetZoomFactor(2.0f));
    // Setting the zoom does not spare the caller this: the zoomed values are worked out for the
    // button itself, giving 60 and 80 from 30 and 40.
    power->RecalculateZoomedCoord();
    ASSERT_EQ(power->GetDimension(true), CDimension(60, 80));
    auto& del = Record(UNDO_BUTTON_DELETE);
    del.KeepWidget(main->DetachWidget(0), &Doc());
    del.SetFolderPage(main);
    del.SetWidgetIndex(0);
    del.SetDocBase(&Doc());
    Doc().OnEditUndo();
    ASSERT_EQ(main->GetWidget(0), power);
    // The button was made with 40 and 30, and CDimension takes the two numbers the other way
    // round. If the step took the zoomed size for the real one, 60 and 80 would turn up here.
    EXPECT_EQ(power->GetDimension(false), CDimension(30, 40));
    EXPECT_EQ(power->GetDimension(true), CDimension(60, 80));
}

// At any zoom a deleted item, page or device comes back with the bitmaps,
// sizes and zoomed sizes it had, and Redo takes it out again.
TEST_F(HistoryTest, DeletesAtZoomTwoComeBackAsTheyWere) {
    ASSERT_TRUE(Doc().SetZoomFactor(2.0f));
    // Brings the zoomed values of the widgets on the pages in line with the new zoom before the
    // first snapshot. An empty folder slot ends the inner loop, and a folder that is not a page is
    // skipped by the cast.
    for (int d = 0; d < Doc().GetNrOfFolders(); ++d)
        for (int p = 0; Doc().GetFolder(d) && p < Doc().GetFolder(d)->GetNrOfFolders(); ++p)
            if (auto* page = dynamic_cast<CFolderPage*>(Doc().GetFolder(d)->GetFolder(p)))
                for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                    page->GetWidget(w)->RecalculateZoomedCoord();
    // Each function records and carries out one delete. They run one after the other on the same
    // document, so each relies on the one before having been undone completely.
    const std::function<void()> deletes[] = {
        [&] {
            auto& e = Record(UNDO_BUTTON_DELETE);
            e.KeepWidget(main->DetachWidget(0), &Doc());
            e.SetFolderPage(main);
            e.SetWidgetIndex(0);
            e.SetDocBase(&Doc());
        },
        [&] {
            const int index = main->GetWidgetIndex(panel);
            auto& e = Record(UNDO_PANEL_DELETE);
            e.KeepWidget(main->DetachWidget(index), &Doc());
            e.SetFolderPage(main);
            e.SetWidgetIndex(index);
            e.SetDocBase(&Doc());
        },
        [&] {
            auto& e = Record(UNDO_PAGE_DELETE);
            e.KeepFolder(tv->DetachFolder(0), &Doc());
            e.SetFolderDevice(tv);
            e.SetFolderIndex(0);
            e.SetDocBase(&Doc());
        },
        [&] {
            auto& e = Record(UNDO_DEVICE_DELETE);
            // Radio sits at index 3 of the document itself, so the entry needs the index but no
            // device around it.
            e.KeepFolder(Doc().DetachFolder(3), &Doc());
            e.SetFolderIndex(3);
            e.SetDocBase(&Doc());
        },
    };
    for (size_t i = 0; i < std::size(deletes); ++i) {
        const std::string before = ModelSnapshot(Doc());
        deletes[i]();
        const std::string after = ModelSnapshot(Doc());
        Doc().OnEditUndo();
        EXPECT_EQ(ModelSnapshot(Doc()), before) << "delete " << i;
        Doc().OnEditRedo();
        EXPECT_EQ(ModelSnapshot(Doc()), after) << "delete " << i;
        Doc().OnEditUndo();
        EXPECT_EQ(ModelSnapshot(Doc()), before) << "delete " << i;
        ExpectInvariant();
        // The last Undo left its entry on the redo stack and emptied the undo stack. Clearing it
        // lets the next delete start with both stacks empty.
        History().RemoveAllElements(true);
    }
}

TEST_F(HistoryTest, UndoOfADeviceDeleteAddsNoSecondSetOfKeys) {
    // Fixes the starting number, so that the same number after Undo means that the keys which came
    // with the device were kept and no new set was added.
    ASSERT_EQ(radio->GetNrOfHardkeys(), 5);
    auto& del = Record(UNDO_DEVICE_DELETE);
    del.KeepFolder(Doc().DetachFolder(3), &Doc());
    del.SetFolderIndex(3);
    del.SetDocBase(&Doc());
    Doc().OnEditUndo();
    ASSERT_EQ(Doc().GetFolder(3), radio);
    EXPECT_EQ(radio->GetNrOfHardkeys(), 5);
    ExpectInvariant();
}

TEST_F(HistoryTest, KeptItemsMoveTheirBitmapsOutOfTheDocumentAndBack) {
    // Noted now because the button's own index is changed when its picture moves into the store of
    // the entry.
    const int released = power->GetBitmap(0);
    auto& del = Record(UNDO_BUTTON_DELETE);
    del.KeepWidget(main->DetachWidget(0), &Doc());
    del.SetFolderPage(main);
    del.SetWidgetIndex(0);
    del.SetDocBase(&Doc());
    EXPECT_EQ(Doc().GetBitmap(released), nullptr); // its only user left the document
    // An index means something only together with its store, so the button has to switch its store
    // pointer in the same move as its indexes.
    EXPECT_EQ(power->GetBitmapStore(), &del.GetOwnBitmaps());
    EXPECT_NE(del.GetOwnBitmaps().GetBitmap(power->GetBitmap(0)), nullptr);
    Doc().OnEditUndo();
    EXPECT_EQ(power->GetBitmapStore(), Doc().GetBitmapSet());
    ASSERT_NE(Doc().GetBitmap(power->GetBitmap(0)), nullptr);
    // One user, Power itself. A count of 2 would mean that the way back added a use without the
    // entry giving up its own.
    EXPECT_EQ(Doc().GetBitmap(power->GetBitmap(0))->GetRef(), 1);
}

TEST_F(HistoryTest, ActionUndoKeepsTheCountsOfTheKeptAndTheReplacedAliases) {
    // The new actions hold a link; the kept ones a jump.
    auto& e = Record(UNDO_BUTTON_ACTIONS);
    e.SetWidgetButton(vol);
    // The kept copy holds a jump to Extra and the button soon a link to Target. Each step
    // exchanges the two sets, so the counts of Target go up and down with it.
    e.CreateCopyWidgetButton(*vol);
    vol->RemoveAllActions();
    AddAlias(vol, ALIAS_BUTTON, tv, extra, target);
    ExpectInvariant();
    // Repeated because a count that is off by one in a single exchange adds up over several.
    for (int i = 0; i < 3; ++i) {
        Doc().OnEditUndo();
        ExpectInvariant();
        Doc().OnEditRedo();
        ExpectInvariant();
    }
    // After the last Redo the new actions are in force: one link from Vol and one from the button
    // Link.
    EXPECT_EQ(target->IsLinked(), 2);
}

// One beep rule everywhere: the tenths keep their fraction in the history too.
TEST_F(HistoryTest, ACopyOfABeepKeepsItsTenths) {
    auto beep = std::make_unique<CActionBeep>();
    beep->SetActionType(ACTION_BEEP);
    beep->SetDuration(2.7f);
    power->AddAction(std::move(beep));
    CUndoRedoElement e;
    e.CreateCopyWidgetButton(*power);
    ASSERT_EQ(e.GetNrOfActions(), 1);
    // The value is carried over unchanged, so an exact comparison is right here. A copy kept in
    // whole numbers would give 2.
    EXPECT_EQ(izav::AsBeep(e.GetAction(0))->GetDuration(), 2.7f);
}

TEST(HistoryEntry, FrameIndexesAndPositionsAreRangeChecked) {
    CFolderPage page;
    auto member = std::make_unique<CWidgetButton>();
    CWidgetButton foreign;
    CWidgetFrame frame;
    frame.AddWidget(member.get());
    // A member of the frame that is not put on the page. It has no index there, so -1 must be
    // stored at its place and the members after it must not move up.
    frame.AddWidget(&foreign);
    page.AddWidget(std::move(member));
    CUndoRedoElement e;
    e.SetFrameWidgetIndexes(frame, page);
    EXPECT_EQ(e.GetFrameWidgetIndex(0), 0);
    EXPECT_EQ(e.GetFrameWidgetIndex(1), -1);
    // Past the two stored members: the answer is -1, or a zero point for a position, and no access
    // outside the list.
    EXPECT_EQ(e.GetFrameWidgetIndex(7), -1);
    EXPECT_EQ(e.GetFrameWidgetPosition(3), CPoint{});
    // The frame lists widgets it does not own, and these are local objects here, so the list is
    // emptied before they go.
    frame.DetachAllMembers();
}

// A group whose member order is not its members' page order (the z-order
// changed after grouping, or the file had it so): deleting it and undoing
// gives every member its own place back, and the group its member order.
class HistoryFrameOrder : public HistoryTest,
                          public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(HistoryFrameOrder, DeleteUndoRedoUndoGivesThePageBack) {
    // The position in this array equals the place on Main, so the numbers in a parameter are both
    // choices and page places.
    CWidget* items[] = {power, vol, link, panel};
    auto frame = std::make_unique<CWidgetFrame>();
    for (int i : GetParam()) {
        items[i]->SetGrouped(GROUP_FRAME_MEMBER);
        frame->AddWidget(items[i]);
    }
    main->AddWidgetFrame(std::move(frame));
    const std::string before = ModelSnapshot(Doc());

    // The delete command's entry.
    auto& e = Record(UNDO_FRAME_DELETE);
    std::unique_ptr<CWidgetFrame> taken = main->DeleteFromGroup(main->GetWidgetFrame(0));
    // Follows the member order of the frame, not the page order: for {2, 0} the kept indexes are 2
    // for Link and then 0 for Power.
    e.SetFrameWidgetIndexes(*taken, *main);
    const std::vector<CWidget*> members = taken->GetMembers().Items();
    taken->DetachAllMembers();
    e.KeepFrame(std::move(taken));
    for (CWidget* m : members)
        e.KeepFrameMember(main->DetachWidget(main->GetWidgetIndex(m)), &Doc());
    e.SetFolderPage(main);
    e.SetDocBase(&Doc());
    const std::string after = ModelSnapshot(Doc());

    Doc().OnEditUndo();
    EXPECT_EQ(ModelSnapshot(Doc()), before);
    ASSERT_EQ(main->GetNrOfWidgetFrames(), 1);
    // Compares pointers in order, so both the same objects and the same member order are required.
    EXPECT_EQ(main->GetWidgetFrame(0)->GetMembers().Items(), members);
    ExpectInvariant();
    Doc().OnEditRedo();
    EXPECT_EQ(ModelSnapshot(Doc()), after);
    Doc().OnEditUndo();
    EXPECT_EQ(ModelSnapshot(Doc()), before);
    ExpectInvariant();
}

// Takes {2, 1, 0} as an example: Panel and Field remain. Inserting Link at 2, Vol at 1 and Power
// at 0 in member order gives Power, Panel, Vol, Field, Link. Inserting by rising index gives the
// true order, Power, Vol, Link, Panel, Field, so the step must not simply follow the member order.
INSTANTIATE_TEST_SUITE_P(MemberOrders, HistoryFrameOrder,
                         ::testing::Values(std::vector<int>{0, 2}, std::vector<int>{2, 0},
                                           std::vector<int>{2, 1, 0}, std::vector<int>{1, 3, 0}),
                         izav::test::CaseName);

// ---- Ownership of entries leaving the history ----

TEST_F(HistoryTest, EntriesDroppedFromAFullStackFreeWhatTheyKeep) {
    // A small limit, so the third entry already pushes the first one out.
    History().SetMaxUndo(2);
    // Two kept buttons with a jump into Extra each.
    for (int i = 0; i < 2; ++i) {
        CWidgetButton* b = AddButton(main, "Gone", 10, 10);
        AddAlias(b, ALIAS_JUMP, tv, extra, nullptr);
        auto& del = Record(UNDO_BUTTON_DELETE);
        del.KeepWidget(main->DetachWidget(main->GetWidgetIndex(b)), &Doc());
        del.SetFolderPage(main);
        del.SetDocBase(&Doc());
    }
    // The kept buttons have left the page, but their jumps are still listed at Extra. The number
    // therefore tells whether the buttons inside the entries still exist.
    const int aliases = extra->GetAliasLinks().Size();
    Record(UNDO_BUTTON_LABEL).SetWidgetButton(power); // drops the oldest
    EXPECT_EQ(extra->GetAliasLinks().Size(), aliases - 1);
    // Frees the second kept button with its entry, which takes the other jump out of the list.
    History().RemoveAllElements(false);
    EXPECT_EQ(extra->GetAliasLinks().Size(), aliases - 2);
    ExpectInvariant();
}

TEST_F(HistoryTest, RedoEntriesEndedByANewEditFreeWhatTheyKeep) {
    auto& add = Record(UNDO_BUTTON_ADD);
    add.SetWidgetButton(vol);
    add.SetFolderPage(main);
    add.SetWidgetIndex(1);
    Doc().OnEditUndo(); // the redo entry keeps Vol and its jump
    const int aliases = extra->GetAliasLinks().Size();
    // Recording ends the redo history. The entry there was the owner of Vol, so Vol and its jump
    // are freed; the pointer vol must not be used after this.
    Record(UNDO_BUTTON_LABEL).SetWidgetButton(power);
    EXPECT_EQ(extra->GetAliasLinks().Size(), aliases - 1);
    ExpectInvariant();
}

TEST_F(HistoryTest, AnEntryNamingAFreedKeptObjectGoesWithIt) {
    auto& label = Record(UNDO_BUTTON_LABEL);
    // This entry refers to Vol without owning it. That is fine while Vol is on Main, or while Main
    // is kept by another entry.
    label.SetWidgetButton(vol);
    auto& del = Record(UNDO_PAGE_DELETE);
    del.KeepFolder(tv->DetachFolder(0), &Doc()); // Main, with Vol
    del.SetFolderDevice(tv);
    del.SetFolderIndex(0);
    del.SetDocBase(&Doc());
    History().AddElement(std::make_unique<CUndoRedoElement>(), true, false);
    // The page's entry leaves; the label entry must not outlive Vol.
    std::unique_ptr<CUndoRedoElement> top = History().GetElement(false);
    EXPECT_EQ(top.get(), &del);
    History().AddElement(std::move(top), true, false);
    // Frees Main and with it Vol. The label entry still on the undo stack would then point at a
    // freed button, so the history has to drop it as well, leaving 0.
    History().RemoveAllElements(true);
    EXPECT_EQ(History().GetNrOfElements(false), 0);
}

TEST_F(HistoryTest, AnEntryThatOnlyRefersToAKeptButtonTakesItFromItsKeeper) {
    // A drag move: removed from Main (kept by the entry made for the drop's
    // undo), the source entry only refers to it.
    auto& source = Record(UNDO_BUTTON_DELETE);
    source.SetWidgetButton(vol);
    source.SetFolderPage(main);
    source.SetWidgetIndex(1);
    // Says that this entry does not own the button it names. The owner is the holder below.
    source.SetKeepObjects(true);
    auto holder = std::make_unique<CUndoRedoElement>();
    holder->SetElementType(UNDO_BUTTON_DELETE);
    // Index 1 is Vol. Ownership goes to the holder, which waits on the redo stack.
    holder->KeepWidget(main->DetachWidget(1), &Doc());
    History().AddElement(std::move(holder), true, false);
    // The step must find the entry that owns Vol and take it from there; otherwise page and holder
    // would both believe they own it.
    Doc().OnEditUndo();
    EXPECT_EQ(main->GetWidget(1), vol);
    ExpectInvariant();
}

TEST_F(HistoryTest, UndoOfAddingALinkedPageAsksAndYesRemovesTheLinks) {
    auto& add = Record(UNDO_PAGE_ADD);
    add.SetFolderPage(extra);
    add.SetFolderDevice(tv);
    add.SetFolderIndex(1);
    History().AddElement(std::make_unique<CUndoRedoElement>(), true, false);
    notifier.AnswerAlways(MsgAnswer::No);
    Doc().OnEditUndo();
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{izav::LoadString(izav::IDS_PAGE_LINKED)});
    // The refusal leaves the page at its index, keeps the entry for another try, and still ends
    // the redo history.
    EXPECT_EQ(tv->GetFolder(1), extra);
    EXPECT_FALSE(History().CanRedo());
    EXPECT_TRUE(History().CanUndo());

    notifier.AnswerAlways(MsgAnswer::Yes);
    Doc().OnEditUndo();
    // Main alone is left. The jump on Vol pointed into Extra, so it had to go too, or it would
    // name a page outside the document.
    EXPECT_EQ(tv->GetNrOfFolders(), 1);
    EXPECT_EQ(vol->GetNrOfActions(), 0); // the jump into it went
    ExpectInvariant();
    Doc().OnEditRedo();
    EXPECT_EQ(tv->GetFolder(1), extra);
    ExpectInvariant();
}

TEST_F(HistoryTest, UndoOfAddingALinkedDeviceAsks) {
    auto& add = Record(UNDO_DEVICE_ADD);
    add.SetFolderDevice(tv);
    // 2 is the index of TV. Radio's jump and the links inside TV are what makes it count as
    // linked.
    add.SetFolderIndex(2);
    notifier.AnswerAlways(MsgAnswer::No);
    Doc().OnEditUndo();
    EXPECT_EQ(notifier.Texts(),
              std::vector<std::string>{izav::LoadString(izav::IDS_DEVICE_LINKED)});
    EXPECT_EQ(Doc().GetFolder(2), tv);
}

TEST_F(HistoryTest, TimeOutsChangeNothingElseOfTheSettings) {
    auto& props = Doc().GetSystemProperties();
    ZODSettings settings = props.GetZODSettings();
    // Two settings that have nothing to do with the time-outs. They show that the step changes the
    // current settings in place and does not write back a whole old or empty set.
    settings.SetFlag(2, 1);
    settings.SetValue(3, 77);
    props.SetZODSettings(settings);
    auto& e = Record(UNDO_SETTINGS_TIMEOUTS);
    e.SetCFSettingLCDTimeout(30);
    e.SetCFSettingLCDBacklightTimeout(20);
    Doc().OnEditUndo();
    const ZODSettings now = props.GetZODSettings();
    EXPECT_EQ(now.GetLCDTimeOut(), 30);
    EXPECT_EQ(now.GetBackLightTimeOut(), 20);
    EXPECT_EQ(now.GetFlag(2), 1);
    EXPECT_EQ(now.GetValue(3), 77);
}

TEST_F(HistoryTest, RedoOnAFullUndoStackDropsTheOldestAndKeepsTheObjects) {
    // 50 is the limit in force here. The added button makes 51, so label "0" drops out; Undo
    // leaves 49, and the zoom entry fills the stack again.
    for (int i = 0; i < 50; ++i) {
        auto& e = Record(UNDO_BUTTON_LABEL);
        e.SetWidgetButton(power);
        e.SetButtonLabel(std::to_string(i));
    }
    auto& add = Record(UNDO_BUTTON_ADD);
    add.SetWidgetButton(vol);
    add.SetFolderPage(main);
    add.SetWidgetIndex(1);
    Doc().OnEditUndo();
    Record(UNDO_ZOOM, true).SetZoomFactor(1.0f); // the undo stack is full again
    ASSERT_EQ(History().GetNrOfElements(false), 50);
    // The push of the counter entry finds a full stack, so the oldest label entry leaves. The room
    // has to be made without freeing the button that is on its way back to the page.
    Doc().OnEditRedo(); // Vol comes back; the oldest label entry goes
    EXPECT_EQ(History().GetNrOfElements(false), 50);
    EXPECT_EQ(main->GetWidgetIndex(vol), main->GetNrOfWidgets() - 1);
    EXPECT_EQ(vol->GetLabel(), "Vol");
    ExpectInvariant();
}

// A view that notes, for each hint, whether the page is still in its device.
class PageWatchingView : public IDocView {
public:
    explicit PageWatchingView(CFolderDevice* device) : m_device(device) {}
    void OnUpdate(IDocView*, const CUpdateHint& hint) override {
        // Packs two facts into one number: the hint code times ten, plus 1 if the device still
        // lists the page. 6021 means hint 602 with the page present, 6020 the same hint too late.
        if (hint.folder)
            seen.push_back(hint.code * 10 + (m_device->FindSubFolder(hint.folder) >= 0 ? 1 : 0));
    }
    bool PostCloseFrame() override { return false; }
    std::vector<int> seen;

private:
    CFolderDevice* m_device;
};

TEST_F(HistoryTest, ThePageLeavingHintComesWhileThePageIsStillThere) {
    PageWatchingView view(tv);
    // The document holds a plain pointer to a local object, so the view must be removed again
    // before the test ends.
    Doc().AddView(&view);
    auto& add = Record(UNDO_PAGE_ADD);
    add.SetFolderPage(main);
    add.SetFolderDevice(tv);
    add.SetFolderIndex(0);
    Doc().OnEditUndo();
    Doc().OnEditRedo();
    Doc().RemoveView(&view);
    // For the leaving page the hint must be sent before it is detached, for the returning page
    // after it is inserted. A view can look the page up in its device both times.
    EXPECT_EQ(view.seen, (std::vector<int>{6021, 6031}));
}

// ---- The command frame ----

// A view whose repaint fails.
class ThrowingView : public IDocView {
public:
    // Stands for a fault in the middle of a step, since the views are told before the step has
    // pushed its counter entry.
    void OnUpdate(IDocView*, const CUpdateHint&) override { throw std::runtime_error("paint"); }
    bool PostCloseFrame() override { return false; }
};

TEST_F(HistoryTest, AFailingStepIsAnErrorTheUserIsToldOfAndTheNextCommandWorks) {
    const auto path = f.home.Root() / "trace.log";
    ASSERT_TRUE(GetTraceLog().Open(path, TRACE_ERROR)); // error lines only
    ThrowingView view;
    // Two entries, because the failing Undo uses one up. The other shows that the next command
    // works normally.
    auto& first = Record(UNDO_BUTTON_LABEL);
    first.SetWidgetButton(power);
    first.SetButtonLabel("One");
    auto& second = Record(UNDO_BUTTON_LABEL);
    second.SetWidgetButton(power);
    second.SetButtonLabel("Two");
    notifier.Clear();

    Doc().AddView(&view);
    // Cleared first, so that a set mark afterwards comes from the step: it failed, but it may
    // already have changed the model.
    Doc().SetModified(false);
    Doc().OnEditUndo();
    EXPECT_FALSE(History().CanRedo()); // the step ended before its push
    EXPECT_TRUE(Doc().GetModified());
    EXPECT_EQ(notifier.Texts().size(), 1u);
    Doc().RemoveView(&view);

    // The view is gone, so this step succeeds and the number of messages stays at 1. It also
    // leaves the entry that the failing Redo below needs.
    Doc().OnEditUndo();
    EXPECT_EQ(power->GetLabel(), "One");
    EXPECT_EQ(notifier.Texts().size(), 1u);

    Doc().AddView(&view);
    Doc().SetModified(false);
    Doc().OnEditRedo();
    EXPECT_TRUE(Doc().GetModified());
    EXPECT_EQ(notifier.Texts().size(), 2u);
    Doc().RemoveView(&view);

    // Closed before reading, so that what was written is in the file and the file is free to be
    // opened.
    GetTraceLog().Close();
    std::ifstream in(path);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line has to name the method, the step and the text of the exception, here "paint" from
    // the view.
    EXPECT_NE(text.find("CDocBase::OnEditUndo (Undo Buttonlabel failed): paint"), std::string::npos)
        << text;
    EXPECT_NE(text.find("CDocBase::OnEditRedo (Redo Buttonlabel failed): paint"), std::string::npos)
        << text;
}

TEST_F(HistoryTest, NothingHappensWithoutAMainWindowOrAnEntry) {
    Doc().SetModified(false);
    Doc().OnEditUndo();
    Doc().OnEditRedo();
    EXPECT_FALSE(Doc().GetModified());
    Record(UNDO_BUTTON_LABEL).SetWidgetButton(power);
    // Without a main window the command must return before it takes the entry off the stack.
    f.app.hasMainFrame = false;
    Doc().OnEditUndo();
    EXPECT_TRUE(History().CanUndo());
    // Whether the command is offered depends on the stack alone, so it stays enabled without a
    // main window. Redo is off because nothing was undone.
    EXPECT_EQ(Doc().OnUpdateCommand(ID_EDIT_UNDO_DOC), std::optional<bool>(true));
    EXPECT_EQ(Doc().OnUpdateCommand(ID_EDIT_REDO_DOC), std::optional<bool>(false));
}

// An entry whose step names nothing changes nothing: the modified mark
// stays as it was, whichever it was. A tree move's step swaps what it names
// even so; an entry recorded outside a commit leads to no numbered
// configuration, so that one marks the document.
TEST_F(HistoryTest, AStepThatNamesNothingLeavesTheModifiedMarkAsItWas) {
    // marks tells whether the step may set the modified mark although nothing is named. 999 is a
    // code without a step of its own and must pass without effect too.
    const struct {
        int code;
        bool marks;
    } cases[] = {{UNDO_ZOOM, false},        {UNDO_BUTTON_LABEL, false},
                 {UNDO_BUTTON_ADD, false},  {UNDO_PAGE_DELETE, false},
                 {UNDO_FRAME_GROUP, false}, {UNDO_ZORDER, false},
                 {UNDO_TREE_MOVEUP, true},  {999, false}};
    for (const auto& c : cases) {
        for (const bool modified : {false, true}) {
            for (const bool redo : {false, true}) {
                // Just the code is set; items, pages and indexes stay as a new entry has them.
                // Each step therefore has to check what it is about to use.
                auto entry = std::make_unique<CUndoRedoElement>();
                entry->SetElementType(c.code);
                History().AddElement(std::move(entry), redo, true);
                Doc().SetModified(false);
                Doc().SetModified(modified);
                const std::string before = ModelSnapshot(Doc());
                if (redo)
                    Doc().OnEditRedo();
                else
                    Doc().OnEditUndo();
                // A mark that was set must not be cleared and one that was clear must not be set,
                // except by the tree move: with modified false it still ends up true.
                EXPECT_EQ(Doc().GetModified(), modified || c.marks)
                    << c.code << (redo ? " redo" : " undo");
                EXPECT_EQ(ModelSnapshot(Doc()), before) << c.code;
                // A step can leave an entry on the opposite stack, so both are emptied before the
                // next combination.
                History().RemoveAllElements(false);
                History().RemoveAllElements(true);
            }
        }
    }
}

TEST_F(HistoryTest, WithTheSheetClosedNothingIsSentToIt) {
    f.app.frame.OpenSheet(false);
    auto& e = Record(UNDO_BUTTON_TRANSPARENCY);
    e.SetWidgetButton(power);
    Doc().OnEditUndo();
    // With the sheet open the same code is followed by UpdateTransparency, Refresh and
    // SetActiveTab; here the hint to the layout is the one call left.
    EXPECT_EQ(Calls(), std::vector<std::string>{"Layout OnUpdate 311"});
    // The mark for a running step has to be taken back on this shorter way as well.
    EXPECT_FALSE(Doc().IsUndoInProgress());
}

TEST_F(HistoryTest, ZoomIsNotAnEditAndPushesWithoutALayoutView) {
    CDocBase plain; // a document without a layout view
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(UNDO_ZOOM);
    entry->SetZoomFactor(2.0f);
    plain.GetUndoRedo().AddElement(std::move(entry), false, true);
    plain.OnEditUndo();
    EXPECT_FALSE(plain.GetModified());
    // The counter entry is pushed even though there was no view to apply the factor to, so the
    // zoom step is not lost from the history.
    EXPECT_EQ(plain.GetUndoRedo().GetNrOfElements(true), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(HistoryTest, ZoomAppliesTheKeptFactorToEveryOpenPage) {
    // The zoom step works on the pages open in the layout view, so the document needs its view
    // pointers first.
    ASSERT_TRUE(Doc().SetViewPointers());
    f.layout.OpenPage(main, true);
    f.layout.OpenPage(extra, true);
    // Throws away the calls that opening the two pages has logged.
    Calls();
    Record(UNDO_ZOOM, true).SetZoomFactor(2.0f);
    Doc().OnEditUndo();
    // One call for each open page and a single refresh after the last.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ZoomPage 2.000000", "ZoomPage 2.000000",
                                                 "RefreshLayout"}));
    std::unique_ptr<CUndoRedoElement> counter = History().GetElement(true);
    EXPECT_EQ(counter->GetElementType(), UNDO_ZOOM);
    // The counter entry has to hold the factor that was in force before the step, or Redo would
    // have nothing to go back to.
    EXPECT_EQ(counter->GetZoomFactor(), 1.0f);
}

// from and to go into the recorded entry; backFrom and backTo are what the counter entry must hold
// to reverse the move.
struct DropCase {
    int code, from, to, backFrom, backTo;
};

class HistoryTreeDrop : public HistoryTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(HistoryTreeDrop, TheCounterEntryMovesItBack) {
    ASSERT_TRUE(Doc().SetViewPointers());
    const DropCase c = GetParam();
    auto& e = Record(c.code);
    if (c.code == UNDO_TREE_DROP_PAGE)
        e.SetTreeDropPageIndexes(2, c.from, c.to);
    else
        e.SetTreeDropDeviceIndexes(c.from, c.to);
    Doc().OnEditUndo();
    std::unique_ptr<CUndoRedoElement> counter = History().GetElement(true);
    ASSERT_TRUE(counter);
    int device = -1, from = -1, to = -1;
    if (c.code == UNDO_TREE_DROP_PAGE) {
        counter->GetTreeDropPageIndexes(device, from, to);
        // The page form also carries the device, 2 for TV, and hands it on unchanged.
        EXPECT_EQ(device, 2);
    } else {
        counter->GetTreeDropDeviceIndexes(from, to);
    }
    EXPECT_EQ(from, c.backFrom);
    EXPECT_EQ(to, c.backTo);
}

// The numbers fit a target that means "behind this item". Moving 2 behind 5 leaves the item at 5,
// and it returns to 2 by going behind 1: 5, 1. Moving 5 behind 2 leaves it at 3, while the old
// item 4 is now at 5, so the way back is 3, 5. Swapping from and to would be wrong in both cases.
INSTANTIATE_TEST_SUITE_P(Moves, HistoryTreeDrop,
                         ::testing::Values(DropCase{UNDO_TREE_DROP_DEVICE, 2, 5, 5, 1},
                                           DropCase{UNDO_TREE_DROP_DEVICE, 5, 2, 3, 5},
                                           DropCase{UNDO_TREE_DROP_PAGE, 2, 5, 5, 1},
                                           DropCase{UNDO_TREE_DROP_PAGE, 5, 2, 3, 5}),
                         izav::test::CaseName);

TEST_F(HistoryTest, TreeMovesSwapAndSelectTheKeptItem) {
    ASSERT_TRUE(Doc().SetViewPointers());
    auto& e = Record(UNDO_TREE_MOVEUP);
    e.SetIndex(2, 1);
    e.SetTreeItem(77);
    Doc().OnEditUndo();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SwapWithPrevItem 2 1", "SelectItem 77"}));
    // Redo makes the same call as Undo, with the indexes in the same order, because swapping two
    // neighbours twice restores them. The kept item is selected after the swap.
    Doc().OnEditRedo();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SwapWithPrevItem 2 1", "SelectItem 77"}));
}

TEST_F(HistoryTest, AWatchChangeFromNoneTogglesOnlyTheNewDevice) {
    auto& e = Record(UNDO_WATCH_DEVICE);
    // From no device to folder 3, Radio. The step turns over the flag of each device it can find,
    // and -1 leads to none.
    e.SetWatchDeviceIndexes(-1, 3);
    Doc().OnEditUndo();
    EXPECT_TRUE(radio->GetWatchDevice());
    EXPECT_FALSE(tv->GetWatchDevice());
}

TEST_F(HistoryTest, HidingRewritesTheNameOnlyWhenTheStateChanges) {
    auto& e = Record(UNDO_PAGE_SHOWHIDE);
    e.SetFolderPage(extra);
    // The page is already shown, so state and name must both be left alone. Its name has no
    // brackets to take off, and rewriting it anyway could damage it.
    e.SetFolderPageShowHide(false); // already shown
    Doc().OnEditUndo();
    EXPECT_EQ(extra->GetFolderName(), "Extra");
}

} // namespace
