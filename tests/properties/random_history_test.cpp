// The net under the one history: long random sequences of the edits a user
// makes, each driven through the producer the program uses (the layout view's
// commands, keys, clicks and mouse drags, the tree's commands and drags, also
// to and from a second configuration, the Properties pages' handlers with the
// dialogs of the action lists, a paste from the second configuration), then
// every step undone back to the start and redone to the end. At each step the
// whole model (support/documents/history_checks.h, DeepModelDump: every value
// and every order) must be what it was at that point of the history, the link
// counts must hold, the modified mark must say whether the history stands
// at the saved point, both trees must show their documents (the tree's
// commands find their folders through the items' indexes) and no wx
// assertion may fire.
//
// A model setter that some producer calls without recording it through a
// CCommit shows here as a model that Undo does not give back. The sequences
// come from fixed seeds (see RandomHistoryShare below for the ones CI runs and
// the variables that run others); a failing one is shrunk to the shortest
// sequence that still fails, printed as a table to keep below as a named
// regression case.
#include <gtest/gtest.h>

// Before any wx header: wx defines UNICODE, which would make the fixture's
// ODBC calls the wide ones.
#include "support/gallery/ir_code_db_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <wx/clrpicker.h>
#include <wx/debug.h>
#include <wx/frame.h>

#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/documents/commands.h"
#include "editor/documents/settings_names.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/gallery/ce_database.h"
#include "editor/model/action.h"
#include "editor/model/folder.h"
#include "editor/model/widget_frame.h"
#include "editor/properties/action_pages.h"
#include "editor/properties/bitmap_pages.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/dlg_add_ircode.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/system_pages.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/tree/tree_view.h"
#include "support/gui/modal_driver.h"
#include "support/image_fixtures.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"

namespace {

using izav::test::DeepModelDump;

// One user action; `a` and `b` choose among what exists when it runs (an
// item by index modulo the page's items, a value), so that any subsequence of
// a sequence is a sequence too.
enum class Op {
    InsertButton,
    InsertPanel,
    ClickItem,      // select one item (a group member selects its group)
    SelectAll,      // every item of the page: a multiple selection
    Move,           // an arrow key on the selection
    PageKey,        // Page Up / Page Down: scrolls, records nothing
    Delete,         // the Delete command on the selection
    Cut,            // cut the selection
    CopyPaste,      // copy the selection, then paste it onto the page
    Paste,          // paste what the clipboard holds onto the page
    Group,          // select all, then Group
    Ungroup,        // select a group, then Ungroup
    Center,         // centre the selection vertically or horizontally
    ZOrder,         // one of the four z-order commands
    Label,          // type a character into the Label page
    Resize,         // a new width or height on the Dimensions page
    Place,          // a new x or y on the Dimensions page
    Colour,         // a colour on the Colors page
    Zoom,           // a zoom level of the layout view
    HideDevice,     // the device page's Hidden box
    Template,       // the device page's Template box
    Save,           // the document is saved: its saved point moves here
    PasteFromOther, // copy a button of another configuration, paste it here
    FontSize,       // a size from the Label page's list
    WatchDevice,    // the device page's Watch box
    General,        // a change on the General page (tools, optimisation, slider, comment)
    TimeOut,        // an LCD or backlight time-out on the Settings page
    TreeMove,       // Move Up or Move Down on an item picked in the tree
    TreeHide,       // the tree's Show/Hide Device on a device picked in it
    TreeInsert,     // the tree's Insert Page or Insert Device
    Bitmap,         // a picture imported on the Bitmap page, or one removed
    Action,         // a beep or a delay added on the Actions page of the button
    KeyAction,      // a beep or a delay added to a hard button of the home device
    GroupSome,      // click one item, Ctrl+click another, then Group
    DeleteSome,     // click one item, Ctrl+click another, then Delete or Cut
    DeleteAll,      // select all, then Delete
    CutAll,         // select all, then Cut
    CopyAll,        // select all, Copy, then Paste onto the page
    LayoutDrag,     // an item dragged with the mouse to another place of the page (Ctrl: a copy)
    TreeDelete,     // the tree's Delete on an item picked in it
    TreeCut,        // the tree's Cut on an item picked in it
    TreeCopy,       // the tree's Copy on an item picked in it
    TreePaste,      // the tree's Paste onto an item picked in it
    TreeDrop,       // a page or device dragged onto another item of the tree (Ctrl: a copy)
    TreeDropOther,  // a page or device dragged between this configuration and the other one
    ActionEdit,     // Delete, Move Up, Move Down or an edit (double click) in an action list
    IRCode,         // an IR code added to a key or a button: from the database or typed in
    Jump,           // a jump added through its dialog
    DeviceLink,     // a link added through its dialog
    DeviceType,     // the Settings page's device type, brand or code set
    Extender,       // the RF page: infrared, the extender, or a letter of its host name
    kCount
};

const char* NameOf(Op op) {
    static const char* names[] = {"InsertButton",  "InsertPanel", "ClickItem",      "SelectAll",
                                  "Move",          "PageKey",     "Delete",         "Cut",
                                  "CopyPaste",     "Paste",       "Group",          "Ungroup",
                                  "Center",        "ZOrder",      "Label",          "Resize",
                                  "Place",         "Colour",      "Zoom",           "HideDevice",
                                  "Template",      "Save",        "PasteFromOther", "FontSize",
                                  "WatchDevice",   "General",     "TimeOut",        "TreeMove",
                                  "TreeHide",      "TreeInsert",  "Bitmap",         "Action",
                                  "KeyAction",     "GroupSome",   "DeleteSome",     "DeleteAll",
                                  "CutAll",        "CopyAll",     "LayoutDrag",     "TreeDelete",
                                  "TreeCut",       "TreeCopy",    "TreePaste",      "TreeDrop",
                                  "TreeDropOther", "ActionEdit",  "IRCode",         "Jump",
                                  "DeviceLink",    "DeviceType",  "Extender"};
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(Op::kCount));
    return names[static_cast<int>(op)];
}

struct Step {
    Op op;
    int a = 0;
    int b = 0;
};

std::string Describe(const std::vector<Step>& steps) {
    std::ostringstream out;
    for (const Step& s : steps)
        out << "    {Op::" << NameOf(s.op) << ", " << s.a << ", " << s.b << "},\n";
    return out.str();
}

// The kinds a sequence draws from: every kind, or every kind but Group and
// Ungroup; never those IZAV_HISTORY_WITHOUT="GroupSome, Cut" names (to look
// past a known fault).
std::vector<Op> RandomKinds(bool groups) {
    std::string without = ",";
    if (const char* text = std::getenv("IZAV_HISTORY_WITHOUT"))
        for (const char* c = text; *c; ++c)
            if (*c != ' ')
                without += *c;
    without += ",";
    std::vector<Op> kinds;
    for (int k = 0; k < static_cast<int>(Op::kCount); ++k) {
        const Op op = static_cast<Op>(k);
        if ((groups || (op != Op::Group && op != Op::Ungroup)) &&
            without.find("," + std::string(NameOf(op)) + ",") == std::string::npos)
            kinds.push_back(op);
    }
    return kinds;
}

// A sequence is made of rounds, each of every kind once in a shuffled order:
// every seed meets every edit the walk knows, a few times over, in any order.
std::vector<Step> RandomSteps(std::uint32_t seed, int count, const std::vector<Op>& kinds) {
    std::mt19937 random(seed);
    std::vector<Step> steps;
    std::vector<Op> round;
    for (int i = 0; i < count; ++i) {
        if (round.empty()) {
            round = kinds;
            // Fisher-Yates with the engine alone: the same rounds from every
            // standard library.
            for (size_t k = round.size(); k > 1; --k)
                std::swap(round[k - 1], round[random() % k]);
        }
        Step s;
        s.op = round.back();
        round.pop_back();
        s.a = static_cast<int>(random() % 1000);
        s.b = static_cast<int>(random() % 1000);
        steps.push_back(s);
    }
    return steps;
}

// What a walk starts from and may do beyond the random mix.
struct WalkOptions {
    // The second button links to the first (a button alias), so deletes
    // and cuts of the first remove links.
    bool linked = true;
    // The Colors page of a panel as well as of a button.
    bool panelColours = true;
    // Moving, centring, deleting or cutting a selected group.
    bool groupEdits = true;
    // What the random walks start from and aim at, beyond the kept
    // sequences' start: two buttons whose one action is a jump (to the
    // device's second page and to the other device's page) and two groups
    // on the page, so that a tree edit of a page takes a button's last
    // action and a delete of a group is one among groups in a single step;
    // and a third of the tree's drags move a page a jump names onto another
    // device.
    bool aimed = false;
};

// The random walks' options.
constexpr WalkOptions kRandomWalk{.aimed = true};

// One walk: a fresh document, the sequence, all undone, all redone. Answers
// the first difference found, empty when the history held.
class HistoryWalk {
public:
    explicit HistoryWalk(WalkOptions options = {}) : m_options(options) {}

    std::string Run(const std::vector<Step>& steps) {
        // A wx assertion on the way (an item the tree no longer has, an index
        // out of range) is a fault of the sequence like a model that differs:
        // it is said where it happened, so that the sequence shrinks.
        struct CatchAssertions {
            wxAssertHandler_t previous;
            CatchAssertions() : previous(wxSetAssertHandler(&HistoryWalk::OnAssert)) {
                Assertion().clear();
            }
            ~CatchAssertions() { wxSetAssertHandler(previous); }
        } catchAssertions;
        // A small IR code database, for the IR codes and the Settings page.
        izav::test::IrCodeDbFixture db;
        if (!db.Create({{5, "Power"}, {6, "Vol +"}, {7, "Mute"}}))
            return "the IR code database could not be made";
        CCeDatabase database;
        izav::test::SheetFixture f;
        m_f = &f;
        f.sheetApp.openDatabase = [&database](const std::string& connect) {
            return database.OpenDatabase(connect);
        };
        f.sheetApp.closeDatabase = [&database] { database.CloseDatabase(); };
        Other other(f);
        m_other = &other;
        // The configuration's tree, as the window shows it beside the layout.
        izav::test::SheetTree tree(f);
        m_tree = tree.tree;
        // The layout's canvas, as the window has it: the mouse's drags go
        // through the editor's drag manager to the view.
        wxFrame* layout =
            new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(560, 0), wxSize(720, 720));
        m_canvas = new CLayoutCanvas(layout, f.view.get());
        m_canvas->SetSize(0, 0, 700, 700);
        layout->Show();
        izav::CDragManager& drags = izav::CDragManager::Get();
        drags.SetCaptureEnabled(false);
        drags.SetWindowFinder([this](const wxPoint&) -> wxWindow* { return m_canvas; });
        struct CloseLayout {
            wxFrame* frame;
            izav::CDragManager& drags;
            ~CloseLayout() {
                drags.Cancel();
                drags.SetWindowFinder({});
                drags.SetCaptureEnabled(true);
                TreeDragState().Clear();
                frame->Destroy();
                izav::test::PumpUntilIdle();
            }
        } closeLayout{layout, drags};
        // As the program makes them: every item has a font size (the model
        // refuses to set none again) and a device the size of its pages (the
        // width of the tools setting goes to both).
        for (CWidget* item : {static_cast<CWidget*>(f.button), static_cast<CWidget*>(f.second),
                              static_cast<CWidget*>(f.panel), static_cast<CWidget*>(other.button)})
            item->SetFontSize(12);
        f.device->SetDimension(f.doc->GetPageWidth(), 468, false);
        // A second page and a second device, so that the tree has moves to make.
        CFolderPage* secondPage = f.AddPage(f.device, f.doc->GetPageWidth(), 468);
        CFolder* secondDevice = f.AddDevice(1, f.doc->GetPageWidth(), 468);
        secondDevice->SetDimension(f.doc->GetPageWidth(), 468, false);
        if (m_options.aimed)
            AddTargets(secondPage, secondDevice);
        // Saved where the suite's home keeps it: a save writes the file.
        f.doc->SetFileName((f.home.Root() / "walk.viz").string());
        f.doc->SetUntitled(false);
        // Three pictures to import: sizes that fit, and one larger.
        for (int i = 0; i < 3; ++i) {
            const int w = 12 + 18 * i, h = 10 + 9 * i;
            m_pictures[i] = f.home.Root() / ("picture" + std::to_string(i) + ".bmp");
            izav::test::WriteBytes(
                m_pictures[i],
                izav::test::MakeBmp(w, h, 24,
                                    std::vector<std::uint32_t>(w * h, 0x102030u * (i + 1))));
        }
        // The home device has the remote's hard keys, the other device a page
        // with a jump and a link to aim at.
        if (f.Home()->GetNrOfHardkeys() == 0)
            CFolderSet::AddHardkeysRIV4100(f.Home());
        // Neither device the action lists edit has a code set yet, as a
        // configuration read from a file may have it: the home device none of
        // the ids, the page's device a type and brand but no code set. The
        // first database code on a key or a button gives its device the
        // code set in the same step of the history. (A new device's own ids
        // are those of this database's code set: taking it would show no
        // change to give back.)
        for (CFolder* folder : {f.Home(), f.device}) {
            auto* device = dynamic_cast<CFolderDevice*>(folder);
            CExtendedData data = device->GetExtendedData();
            CCodeSetID codeSet;
            codeSet.SetCodeSetId(-1);
            data.SetCodeSetId(codeSet);
            if (folder == f.Home()) {
                CDeviceID type;
                type.SetDeviceId(-1);
                data.SetDeviceId(type);
                CBrandID brand;
                brand.SetBrandId(-1);
                data.SetBrandId(brand);
            }
            device->SetExtendedData(data);
        }
        m_tree->OnInitialUpdate();
        m_tree->ExpandAll();
        m_page = f.page;
        if (m_options.linked)
            Link(f.second, f.button);
        izav::test::ScriptedNotifier notifier;
        notifier.AnswerAlways(izav::MsgAnswer::Yes);
        f.doc->GetUndoRedo().SetMaxUndo(10000);
        f.doc->GetUndoRedo().SetMaxRedo(10000);
        izav::settings::WriteAdvancedMode(true); // the Template box is offered
        f.doc->SetModified(false);
        m_position = 0;
        m_saved = 0;
        // The model at each depth of the undo stack, and where the history
        // stood (in edits, zoom steps not counted) there.
        std::map<int, std::string> dumps{{0, DeepModelDump(*f.doc)}};
        std::map<int, int> positions{{0, 0}};
        std::string problem = Check("the start");
        for (size_t i = 0; i < steps.size() && problem.empty(); ++i) {
            const int before = Depth();
            Apply(steps[i]);
            const std::string where =
                "after step " + std::to_string(i) + " (" + NameOf(steps[i].op) + ")";
            const int after = Depth();
            if (std::getenv("IZAV_HISTORY_VERBOSE"))
                std::cout << where << ": depth " << after << " top " << TopType(false) << " items "
                          << Page()->GetNrOfWidgets() << " selection "
                          << F().Selection().GetSelection() << "\n";
            if (after < before) {
                problem = where + ": the undo stack shrank from " + std::to_string(before) +
                          " to " + std::to_string(after);
                break;
            }
            if (after > before) {
                if (TopType(false) != UNDO_ZOOM) {
                    // A saved point in an ended redo history is out of reach.
                    if (m_saved > m_position)
                        m_saved = kNever;
                    m_position += after - before;
                }
                // The redo history ended: what lay above is gone.
                dumps.erase(dumps.upper_bound(before), dumps.end());
                positions.erase(positions.upper_bound(before), positions.end());
                dumps[after] = DeepModelDump(*f.doc);
                positions[after] = m_position;
                if (after > before + 1)
                    problem = where + ": one action recorded " + std::to_string(after - before) +
                              " history entries";
            }
            if (m_savePending) {
                m_saved = m_position;
                m_savePending = false;
            }
            if (problem.empty())
                problem = Check(where);
        }
        const int end = Depth();
        const std::string endDump = DeepModelDump(*f.doc);
        // Back to the start, one step at a time.
        while (problem.empty() && Depth() > 0) {
            const int depth = Depth();
            const bool zoom = TopType(false) == UNDO_ZOOM;
            f.doc->OnCommand(ID_EDIT_UNDO_DOC);
            if (Depth() != depth - 1) {
                problem = "undo at depth " + std::to_string(depth) + " did not take one entry";
                break;
            }
            if (!zoom)
                --m_position;
            problem = Compare(dumps, depth - 1, "undo to depth " + std::to_string(depth - 1));
            if (problem.empty())
                problem = Check("undo to depth " + std::to_string(depth - 1));
        }
        if (problem.empty() && DeepModelDump(*f.doc) != dumps[0])
            problem = "undoing everything did not give the start back";
        // And forward to the end.
        while (problem.empty() && Depth() < end) {
            const int depth = Depth();
            const bool zoom = TopType(true) == UNDO_ZOOM;
            f.doc->OnCommand(ID_EDIT_REDO_DOC);
            if (Depth() != depth + 1) {
                problem = "redo at depth " + std::to_string(depth) + " did not add one entry";
                break;
            }
            if (!zoom)
                ++m_position;
            problem = Compare(dumps, depth + 1, "redo to depth " + std::to_string(depth + 1));
            if (problem.empty())
                problem = Check("redo to depth " + std::to_string(depth + 1));
        }
        if (problem.empty() && DeepModelDump(*f.doc) != endDump)
            problem = "redoing everything did not give the end back";
        if (problem.empty() && !Assertion().empty())
            problem = "at the end: " + Assertion();
        m_f = nullptr;
        m_other = nullptr;
        m_tree = nullptr;
        m_canvas = nullptr;
        m_page = nullptr;
        return problem;
    }

private:
    izav::test::SheetFixture& F() { return *m_f; }
    int Depth() { return F().doc->GetUndoRedo().GetNrOfElements(false); }
    int TopType(bool redo) {
        auto e = F().doc->GetUndoRedo().GetElement(redo);
        if (!e)
            return -1;
        const int type = e->GetElementType();
        F().doc->GetUndoRedo().AddElement(std::move(e), redo, true);
        return type;
    }

    std::string Compare(const std::map<int, std::string>& dumps, int depth,
                        const std::string& where) {
        const auto it = dumps.find(depth);
        if (it == dumps.end())
            return std::string();
        const std::string now = DeepModelDump(*F().doc);
        if (now == it->second)
            return std::string();
        if (std::getenv("IZAV_HISTORY_VERBOSE"))
            std::cout << "EXPECTED\n" << it->second << "ACTUAL\n" << now;
        return where + ": the model differs\n" + FirstDifference(it->second, now);
    }

    static std::string FirstDifference(const std::string& expected, const std::string& actual) {
        std::istringstream e(expected), a(actual);
        std::string le, la;
        for (int line = 1;; ++line) {
            const bool he = static_cast<bool>(std::getline(e, le));
            const bool ha = static_cast<bool>(std::getline(a, la));
            if (!he && !ha)
                return "(same lines)";
            if (!he || !ha || le != la)
                return "line " + std::to_string(line) + "\n  expected: " + (he ? le : "(end)") +
                       "\n  actual:   " + (ha ? la : "(end)");
        }
    }

    // The first wx assertion of the walk; empty while there was none.
    static std::string& Assertion() {
        static std::string first;
        return first;
    }
    static void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
        if (Assertion().empty())
            Assertion() = "wx assertion " + cond.utf8_string() + " in " + func.utf8_string() +
                          " (" + file.utf8_string() + ":" + std::to_string(line) +
                          "): " + msg.utf8_string();
    }

    // Whether a tree shows its document: the root and every device in the
    // document's order, under each its properties item and then its pages in
    // order, each item with the index of its folder. Empty when it does.
    static std::string TreeShows(CTreeViewRIV4100& tree, CDocRIV4100& doc, const char* which) {
        std::ostringstream out;
        wxTreeItemId top = tree.FirstTopItem();
        for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
            CFolder* folder = doc.GetFolder(t);
            if (!folder)
                continue;
            const int type = folder->GetFolderType();
            if (type != FOLDER_ROOT && type != FOLDER_DEVICE && type != FOLDER_HOME_DEVICE)
                continue;
            if (!top.IsOk()) {
                out << which << " tree has no item for folder " << t;
                return out.str();
            }
            if (tree.GetIndex(top) != t) {
                out << which << " tree's item of folder " << t << " has index "
                    << tree.GetIndex(top);
                out << " (items:";
                for (wxTreeItemId i = tree.FirstTopItem(); i.IsOk(); i = tree.GetNextSibling(i))
                    out << " \"" << tree.GetItemText(i).utf8_string() << "\" " << tree.GetIndex(i);
                out << "; folders:";
                for (int k = 0; k < doc.GetNrOfFolders(); ++k)
                    out << " \"" << (doc.GetFolder(k) ? doc.GetFolder(k)->GetFolderName() : "")
                        << "\"";
                out << ")";
                return out.str();
            }
            if (type != FOLDER_ROOT) {
                std::vector<long> shown, held;
                wxTreeItemIdValue cookie;
                for (wxTreeItemId c = tree.GetFirstChild(top, cookie); c.IsOk();
                     c = tree.GetNextChild(top, cookie))
                    if (tree.GetItemImage(c) != TREE_IMG_PROPERTIES)
                        shown.push_back(tree.GetIndex(c));
                for (int p = 0; p < folder->GetNrOfFolders(); ++p)
                    held.push_back(p);
                if (shown != held) {
                    out << which << " tree shows " << shown.size() << " pages of folder " << t
                        << " (indexes";
                    for (long i : shown)
                        out << " " << i;
                    out << "), it has " << held.size();
                    return out.str();
                }
            }
            top = tree.GetNextSibling(top);
        }
        if (top.IsOk())
            return std::string(which) + " tree has an item past the document's folders";
        return std::string();
    }

    std::string Check(const std::string& where) {
        if (!Assertion().empty())
            return where + ": " + Assertion();
        for (const std::string& shown : {TreeShows(*m_tree, *F().doc, "the"),
                                         TreeShows(*m_other->realTree, *m_other->doc, "the other")})
            if (!shown.empty())
                return where + ": " + shown;
        const auto links = izav::test::CheckLinkInvariant(*F().doc);
        if (!links.empty())
            return where + ": " + links.front();
        const bool expected = m_position != m_saved;
        if (F().doc->GetModified() != expected)
            return where + ": modified is " + std::to_string(F().doc->GetModified()) +
                   ", the history stands " + std::to_string(m_position - m_saved) +
                   " edits from the saved point";
        if (F().doc->GetTitle().Utf8().ends_with(" *") != expected)
            return where + ": the title's mark disagrees with the modified flag";
        return std::string();
    }

    // A second configuration open beside the first, under the same
    // application (one selection, one clipboard): a page with a button that
    // has a picture of its own, to copy from.
    struct Other {
        izav::test::CallLog log;
        izav::test::FakeTreeView tree{log};
        izav::test::RecordingLayoutCanvas canvas;
        std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
        std::unique_ptr<CScrollViewRIV4100> view = std::make_unique<CScrollViewRIV4100>();
        CFolderPage* page = nullptr;
        CWidgetButton* button = nullptr;

        wxFrame* frame = nullptr;
        CTreeViewRIV4100* realTree = nullptr; // owned by its frame

        explicit Other(izav::test::SheetFixture& f) {
            doc->SetDocTemplateName(kDocTypeNameRIV4100);
            view->SetCanvas(&canvas);
            view->SetDocument(doc.get());
            doc->AddView(&tree);
            doc->OnNewDocument();
            page = dynamic_cast<CFolderPage*>(doc->GetFolder(1)->GetFolder(0));
            auto b = std::make_unique<CWidgetButton>();
            b->SetWidgetType(WIDGET_BUTTON);
            b->SetButtonType(BUTTON_TYPE_ORDINARY);
            b->SetLabel("Elsewhere");
            button = b.get();
            page->AddWidget(std::move(b));
            button->SetDimension(30, 20, false);
            button->SetPosition(5, 5, false);
            const std::filesystem::path picture = f.home.Root() / "other.bmp";
            izav::test::WriteBytes(
                picture,
                izav::test::MakeBmp(30, 20, 24, std::vector<std::uint32_t>(600, 0x336699)));
            button->SetBitmap(BUTTON_ACTIVE_RELEASED, doc->SetBitmap(picture),
                              button->GetDimension(false));
            view->OnInitialUpdate();
            view->OpenPage(page, true);
            // Its tree, shown beside the first one's: tree drags go between them.
            frame = new wxFrame(nullptr, wxID_ANY, "other tree", wxPoint(300, 0), wxSize(260, 600));
            realTree = new CTreeViewRIV4100(frame);
            doc->RemoveView(&tree);
            realTree->SetDocument(doc.get());
            doc->SetViewPointers();
            realTree->OnInitialUpdate();
            realTree->ExpandAll();
            frame->Show();
        }
        ~Other() {
            TreeDragState().Clear();
            doc->AddView(&tree);
            doc->SetViewPointers();
            frame->Destroy();
            izav::test::PumpUntilIdle();
            view.reset();
            doc->RemoveView(&tree);
        }
    };

    // The aimed walks' start: buttons with a jump as their one action, to
    // each of the two pages, and two groups of two among the page's items.
    void AddTargets(CFolderPage* secondPage, CFolder* secondDevice) {
        Jump(F().button, dynamic_cast<CFolderDevice*>(secondDevice),
             dynamic_cast<CFolderPage*>(secondDevice->GetFolder(0)));
        CWidgetButton* jumper = F().AddItem(F().page, 200, 20, 40, 30);
        jumper->SetLabel("Jumper");
        Jump(jumper, dynamic_cast<CFolderDevice*>(F().device), secondPage);
        CWidget* grouped[] = {F().AddItem(F().page, 10, 200, 40, 30),
                              F().AddItem(F().page, 60, 200, 40, 30),
                              F().AddItem(F().page, 10, 260, 40, 30),
                              F().AddItem<CWidgetPanel>(F().page, 60, 260, 40, 30)};
        for (CWidget* item : grouped)
            item->SetFontSize(12);
        jumper->SetFontSize(12);
        F().Group(F().page, {grouped[0], grouped[1]});
        F().Group(F().page, {grouped[2], grouped[3]});
        F().view->ClosePage(F().page);
        F().view->OpenPage(F().page, true);
    }

    // A jump from `from` to the page of the device, counted as the action
    // editors count it.
    static void Jump(CWidgetButton* from, CFolderDevice* device, CFolderPage* page) {
        auto jump = std::make_unique<CActionAlias>();
        jump->SetActionType(ACTION_ALIAS);
        jump->SetAliasType(ALIAS_JUMP);
        jump->SetFolderDevice(device);
        jump->SetFolderPage(page);
        device->IncreaseLink();
        page->IncreaseLink();
        from->AddAction(std::move(jump));
    }

    // A button alias from `from` to `to`, counted as the action editors count it.
    void Link(CWidgetButton* from, CWidgetButton* to) {
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        alias->SetAliasType(ALIAS_BUTTON);
        alias->SetFolderDevice(dynamic_cast<CFolderDevice*>(F().device));
        alias->SetFolderPage(Page());
        alias->SetWidgetButton(to);
        F().device->IncreaseLink();
        Page()->IncreaseLink();
        to->IncreaseLink();
        from->AddAction(std::move(alias));
    }

    // --- What the user does ---

    // The page the walk edits: the fixture's while the document holds it,
    // else the first page there is (a tree edit may have taken it away),
    // shown in the layout view; its device.
    CFolderPage* Page() { return m_page; }
    CFolderDevice* Device() {
        for (int t = 0; t < F().doc->GetNrOfFolders(); ++t)
            if (CFolder* top = F().doc->GetFolder(t))
                for (int p = 0; p < top->GetNrOfFolders(); ++p)
                    if (top->GetFolder(p) == m_page)
                        return dynamic_cast<CFolderDevice*>(top);
        return nullptr;
    }
    void FindPage() {
        CFolderPage* first = nullptr;
        bool held = false;
        for (int t = 0; t < F().doc->GetNrOfFolders(); ++t)
            if (CFolder* top = F().doc->GetFolder(t))
                for (int p = 0; p < top->GetNrOfFolders(); ++p)
                    if (auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p))) {
                        held = held || page == F().page;
                        if (!first && dynamic_cast<CFolderDevice*>(top))
                            first = page;
                    }
        m_page = held ? F().page : first;
        if (m_page && !F().PageView(m_page))
            F().view->OpenPage(m_page, true);
    }
    std::vector<CWidget*> Items() {
        std::vector<CWidget*> items;
        for (int i = 0; i < Page()->GetNrOfWidgets(); ++i)
            if (CWidget* w = Page()->GetWidget(i))
                items.push_back(w);
        return items;
    }
    void SelectPage() {
        auto& s = F().Selection();
        s.UnSelectAll();
        s.GetCtrlPage().SetFolderPage(Page());
        s.GetCtrlPage().SetViewPage(F().PageView(Page()));
        s.SetSelection(SEL_PAGE, F().doc.get());
    }
    // A click inside the item, as the mouse gives it (with Ctrl: `extend`).
    bool Click(int which, bool extend = false) {
        const std::vector<CWidget*> items = Items();
        if (items.empty())
            return false;
        CWidget* item = items[static_cast<size_t>(which) % items.size()];
        const CViewWidget* drawn = F().view->FindViewWidget(item);
        if (!drawn)
            return false;
        const CRect r = F().view->RecalculateRect(drawn->GetScrnCoordinates());
        F().view->OnLButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2, extend);
        return true;
    }
    // A click on one of the page's buttons (`which` among them).
    void ClickButton(int which) {
        const std::vector<CWidget*> items = Items();
        std::vector<int> buttons;
        for (size_t i = 0; i < items.size(); ++i)
            if (dynamic_cast<CWidgetButton*>(items[i]))
                buttons.push_back(static_cast<int>(i));
        if (!buttons.empty())
            Click(buttons[static_cast<size_t>(which) % buttons.size()]);
    }
    // A mouse event on the layout's canvas at a client point.
    void Mouse(wxEventType type, const wxPoint& at, bool left, bool ctrl = false) {
        wxMouseEvent event(type);
        event.SetEventObject(m_canvas);
        event.SetPosition(at);
        event.m_leftDown = left;
        event.m_controlDown = ctrl;
        m_canvas->ProcessWindowEvent(event);
    }
    // Every item of a tree, the root first, depth first.
    static std::vector<wxTreeItemId> TreeItems(wxTreeCtrl& tree) {
        std::vector<wxTreeItemId> items;
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& at) {
            items.push_back(at);
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree.GetFirstChild(at, cookie); c.IsOk();
                 c = tree.GetNextChild(at, cookie))
                walk(c);
        };
        if (tree.GetRootItem().IsOk())
            walk(tree.GetRootItem());
        return items;
    }
    // The items of a tree that stand for a folder (the root, the devices and
    // their pages) and are of a kind `keep` takes.
    static std::vector<wxTreeItemId> Folders(CTreeViewRIV4100& tree,
                                             const std::function<bool(SelectionKind)>& keep) {
        std::vector<wxTreeItemId> folders;
        for (const wxTreeItemId& item : TreeItems(tree)) {
            const SelectionKind kind = TreeDropKind(tree.GetImage(item));
            if (kind != SEL_NONE && keep(kind))
                folders.push_back(item);
        }
        return folders;
    }
    static bool DeviceOrPage(SelectionKind kind) { return kind != SEL_TREE_ROOT; }
    // A press on a device or page of one tree (`source` picks it), which arms
    // the drag, the drag-over of the other tree at an item that takes it
    // (`target` picks among those) and the drop there.
    static void TreeDrag(CTreeViewRIV4100& from, int source, CTreeViewRIV4100& to, int target,
                         bool ctrl) {
        const std::vector<wxTreeItemId> sources = Folders(from, DeviceOrPage);
        if (sources.empty())
            return;
        const wxTreeItemId item = sources[static_cast<size_t>(source) % sources.size()];
        const SelectionKind kind = TreeDropKind(from.GetImage(item));
        const std::vector<wxTreeItemId> targets =
            Folders(to, [kind](SelectionKind target) { return TreeDropAccepted(kind, target); });
        if (targets.empty())
            return;
        TreeDrag(from, item, to, targets[static_cast<size_t>(target) % targets.size()], ctrl);
    }
    static void TreeDrag(CTreeViewRIV4100& from, const wxTreeItemId& source, CTreeViewRIV4100& to,
                         const wxTreeItemId& target, bool ctrl) {
        from.EnsureVisible(source);
        wxRect rect;
        if (from.GetBoundingRect(source, rect, true)) {
            from.OnLButtonDown(rect.GetLeftTop() + wxPoint(3, 3), ctrl);
            if (TreeDragState().armed && to.OnDragOver(target, ctrl))
                to.OnDrop();
        }
        TreeDragState().Clear();
        izav::CDragManager::Get().Cancel();
    }
    // A page of this configuration that a jump names, dragged onto another
    // device or onto a page of another device (`s` picks which); false when
    // no such page or target is there.
    bool DragNamedPage(const Step& s) {
        CTreeViewRIV4100& tree = *m_tree;
        const auto isPage = [](SelectionKind kind) {
            return kind == SEL_TREE_PAGE || kind == SEL_TREE_HOME_PAGE;
        };
        std::vector<wxTreeItemId> pages;
        for (const wxTreeItemId& item : Folders(tree, isPage)) {
            CFolder* device =
                F().doc->GetFolder(static_cast<int>(tree.GetIndex(tree.GetItemParent(item))));
            auto* page = device ? dynamic_cast<CFolderPage*>(
                                      device->GetFolder(static_cast<int>(tree.GetIndex(item))))
                                : nullptr;
            if (page && page->IsLinked() > 0)
                pages.push_back(item);
        }
        if (pages.empty())
            return false;
        const wxTreeItemId source = pages[static_cast<size_t>(s.a) % pages.size()];
        const wxTreeItemId own = tree.GetItemParent(source);
        const SelectionKind kind = TreeDropKind(tree.GetImage(source));
        std::vector<wxTreeItemId> targets =
            Folders(tree, [kind](SelectionKind target) { return TreeDropAccepted(kind, target); });
        std::erase_if(targets, [&](const wxTreeItemId& target) {
            return target == own || tree.GetItemParent(target) == own;
        });
        if (targets.empty())
            return false;
        TreeDrag(tree, source, tree, targets[static_cast<size_t>(s.b / 3) % targets.size()], false);
        return true;
    }
    // The action list a step works on: the selected button's, or (for an odd
    // `b`) that of a hard key of the home device; null when none is offered.
    CPropPgeActionList* ActionList(const Step& s) {
        if (s.b % 2) {
            SelectDevice(dynamic_cast<CFolderDevice*>(F().Home()));
            F().sheet->SetActiveTab(TAB_HARDKEYS);
            auto& keys = F().Page<CPropPgeRIV4100Hardkeys>(CPropShtProperties::PAGE_HARDKEYS);
            if (!keys.IsInserted())
                return nullptr;
            keys.OnKey(s.a % CPropPgeRIV4100Hardkeys::kNrOfKeys);
            return &keys;
        }
        if (F().Selection().GetSelection() != SEL_BUTTON)
            return nullptr;
        F().sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
        auto& page = F().Page<CPropPgeButtonActions>(CPropShtProperties::PAGE_BUTTON_ACTIONS);
        return page.IsInserted() ? &page : nullptr;
    }
    // Selects the item of a target tree that `pick` names among those with
    // one of the images (a page to jump to, a button or key to link to);
    // mostly, for a few among all of them.
    static void ChooseIn(wxTreeCtrl& tree, int pick, std::initializer_list<int> images) {
        std::vector<wxTreeItemId> items = TreeItems(tree);
        if (pick % 8 != 0)
            std::erase_if(items, [&](const wxTreeItemId& item) {
                return std::find(images.begin(), images.end(), tree.GetItemImage(item)) ==
                       images.end();
            });
        if (!items.empty())
            tree.SelectItem(items[static_cast<size_t>(pick) % items.size()]);
    }
    // Every dialog an action list opens is answered with OK; `pick` chooses
    // what it offers: the target of a jump or a link, a function of the
    // database or a learned code typed in, a beep's pitch.
    static void AnswerActionDialogs(izav::test::CModalDriver& modals, int pick) {
        modals.Drive([&modals, pick](wxDialog* dialog) {
            bool ok = false;
            if (auto* beep = dynamic_cast<CDlgAddBeep*>(dialog)) {
                beep->FrequencyEdit()->ChangeValue(std::to_string(200 + 100 * (pick % 20)));
                ok = beep->OnOK();
            } else if (auto* delay = dynamic_cast<CDlgAddDelay*>(dialog)) {
                ok = delay->OnOK();
            } else if (auto* jump = dynamic_cast<CDlgCreateJump*>(dialog)) {
                ChooseIn(*jump->Tree(), pick,
                         {CDlgCreateJump::IMG_PAGE, CDlgCreateJump::IMG_HIDDEN_PAGE,
                          CDlgCreateJump::IMG_CURRENT_PAGE});
                ok = jump->OnOK();
            } else if (auto* link = dynamic_cast<CDlgCreateLink*>(dialog)) {
                ChooseIn(*link->Tree(), pick,
                         {CDlgCreateLink::IMG_BUTTON, CDlgCreateLink::IMG_CURRENT_BUTTON,
                          CDlgCreateLink::IMG_HARDKEY, CDlgCreateLink::IMG_CURRENT_HARDKEY});
                ok = link->OnOK();
            } else if (auto* code = dynamic_cast<CDlgAddIRCodeRIV4100*>(dialog)) {
                if (pick % 3 == 0) {
                    modals.Drive([pick](wxDialog* inner) {
                        auto* edit = dynamic_cast<CDlgEditIRCode*>(inner);
                        if (!edit) {
                            inner->EndModal(wxID_CANCEL);
                            return;
                        }
                        char text[40];
                        std::snprintf(text, sizeof text, "5000 0000 0000 0001 0005 %04x",
                                      pick / 3 % 64);
                        edit->Edit()->ChangeValue(text);
                        bool same = false;
                        const bool valid = edit->OnOK(same);
                        edit->EndModal(valid && !same ? wxID_OK : wxID_CANCEL);
                    });
                    code->OnEditIr();
                } else if (code->Functions()->IsEnabled() && code->Functions()->GetCount() > 0) {
                    code->Functions()->SetSelection(
                        static_cast<int>(pick % code->Functions()->GetCount()));
                    code->OnSelchangeFunctions();
                }
                if (code->OnOK())
                    code->EndModal(wxID_OK);
                else
                    code->OnCancel();
                return;
            }
            dialog->EndModal(ok ? wxID_OK : wxID_CANCEL);
        });
    }
    void Command(int command) {
        if (F().view->IsCommandEnabled(command).value_or(true))
            F().view->DoCommand(command);
    }
    void DocCommand(int command) {
        if (F().doc->OnUpdateCommand(command).value_or(true))
            F().doc->OnCommand(command);
    }
    bool ButtonOrPanelSelected() {
        const int kind = F().Selection().GetSelection();
        return kind == SEL_BUTTON || kind == SEL_PANEL;
    }
    // The Label tab, brought to the front.
    CPropPgeLabel& LabelPage() {
        F().sheet->SetActiveTab(TAB_LABEL);
        return F().Page<CPropPgeLabel>(CPropShtProperties::PAGE_LABEL);
    }
    void SelectRoot() {
        F().Selection().UnSelectAll();
        F().Selection().GetCtrlHome().SetFolderHome(
            dynamic_cast<CFolderHome*>(F().doc->GetFolder(0)));
        F().Select(SEL_TREE_ROOT);
    }
    void SelectDevice(CFolderDevice* device = nullptr) {
        F().Selection().UnSelectAll();
        F().Selection().GetCtrlDevice().SetFolderDevice(device ? device : Device());
        F().Select(SEL_TREE_DEVICE);
    }

    // An action on items picks one first, as a user clicks before acting,
    // unless `b` says to act on what is selected already (a group, several).
    static bool PicksAnItem(Op op) {
        switch (op) {
        case Op::Move:
        case Op::PageKey:
        case Op::Delete:
        case Op::Cut:
        case Op::CopyPaste:
        case Op::Center:
        case Op::ZOrder:
        case Op::Label:
        case Op::Resize:
        case Op::Place:
        case Op::Colour:
        case Op::Bitmap:
        case Op::Action:
        case Op::LayoutDrag:
        case Op::ActionEdit:
        case Op::IRCode:
        case Op::Jump:
        case Op::DeviceLink:
            return true;
        default:
            return false;
        }
    }

    void Apply(const Step& s) {
        using F_ = CPropPgeDimension::Field;
        FindPage();
        if (PicksAnItem(s.op) && s.b % 4 != 0)
            Click(s.a / 7);
        const bool framed =
            s.op == Op::Move || s.op == Op::Center || s.op == Op::Delete || s.op == Op::Cut;
        if (framed && !m_options.groupEdits && F().Selection().GetSelection() == SEL_GROUP)
            return;
        switch (s.op) {
        case Op::InsertButton:
            SelectPage();
            Command(ID_INSERT_BUTTON);
            break;
        case Op::InsertPanel:
            SelectPage();
            Command(ID_INSERT_PANEL);
            break;
        case Op::ClickItem:
            Click(s.a);
            break;
        case Op::SelectAll:
            SelectPage();
            F().view->OnEditSelectAll();
            break;
        case Op::Move: {
            static const int keys[] = {WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN};
            F().view->OnKeyDown(keys[s.a % 4], 0);
            break;
        }
        case Op::PageKey:
            F().view->OnKeyDown(s.a % 2 ? WXK_PAGEUP : WXK_PAGEDOWN, 0);
            break;
        case Op::Delete:
            Command(ID_EDIT_DELETE_DOC);
            break;
        case Op::Cut:
            Command(ID_EDIT_CUT_DOC);
            break;
        case Op::CopyPaste:
            Command(ID_EDIT_COPY_DOC);
            SelectPage();
            Command(ID_EDIT_PASTE_DOC);
            break;
        case Op::Paste:
            SelectPage();
            Command(ID_EDIT_PASTE_DOC);
            break;
        case Op::Group:
            SelectPage();
            F().view->OnEditSelectAll();
            Command(ID_LAYOUT_GROUP);
            break;
        case Op::Ungroup:
            for (size_t i = 0; i < Items().size(); ++i)
                if (Click(static_cast<int>(i)) && F().Selection().GetSelection() == SEL_GROUP)
                    break;
            Command(ID_LAYOUT_UNGROUP);
            break;
        case Op::Center:
            Command(s.a % 2 ? ID_LAYOUT_CENTER_VERTICAL : ID_LAYOUT_CENTER_HORIZONTAL);
            break;
        case Op::ZOrder: {
            static const int commands[] = {ID_LAYOUT_BRING_TO_FRONT, ID_LAYOUT_BRING_FORWARD,
                                           ID_LAYOUT_SEND_BACKWARD, ID_LAYOUT_SEND_TO_BACK};
            Command(commands[s.a % 4]);
            break;
        }
        case Op::Label: {
            if (!ButtonOrPanelSelected())
                break;
            auto& label = LabelPage();
            wxTextCtrl* edit = label.LabelEdit();
            edit->SetInsertionPointEnd();
            const char text[2] = {static_cast<char>('a' + s.b % 26), 0};
            edit->WriteText(text);
            break;
        }
        case Op::Resize:
        case Op::Place: {
            const int kind = F().Selection().GetSelection();
            if (kind != SEL_BUTTON && kind != SEL_PANEL)
                break;
            auto& dims = F().Page<CPropPgeDimension>(
                kind == SEL_BUTTON ? CPropShtProperties::PAGE_BUTTON_DIMENSION
                                   : CPropShtProperties::PAGE_PANEL_DIMENSION);
            const F_ field =
                s.op == Op::Resize ? (s.a % 2 ? F_::W : F_::H) : (s.a % 2 ? F_::X : F_::Y);
            if (!dims.FieldCtrl(field)->IsEditable())
                break;
            dims.FieldCtrl(field)->SetValue(std::to_string(1 + s.b % 200));
            dims.Commit(field);
            break;
        }
        case Op::Colour: {
            const int kind = F().Selection().GetSelection();
            if (kind != SEL_BUTTON && !(kind == SEL_PANEL && m_options.panelColours))
                break;
            auto& colours =
                F().Page<CPropPgeColor>(kind == SEL_BUTTON ? CPropShtProperties::PAGE_BUTTON_COLOR
                                                           : CPropShtProperties::PAGE_PANEL_COLOR);
            wxColourPickerCtrl* picker =
                colours.Picker(kind == SEL_BUTTON ? s.a % 2 : 0, (s.a / 2) % 2 == 1);
            if (!picker)
                break;
            picker->SetColour(wxColour(s.b % 256, (s.b * 7) % 256, (s.b * 13) % 256));
            wxColourPickerEvent event(picker, picker->GetId(), picker->GetColour());
            picker->GetEventHandler()->ProcessEvent(event);
            break;
        }
        case Op::Zoom: {
            static const int levels[] = {ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200,
                                         ID_VIEW_ZOOM300, ID_VIEW_ZOOM400};
            if (F().Selection().GetFolderPage() != Page())
                SelectPage();
            Command(levels[s.a % 5]);
            break;
        }
        case Op::HideDevice:
        case Op::Template: {
            SelectDevice();
            auto& settings =
                F().Page<CPropPgeDeviceSettings>(CPropShtProperties::PAGE_DEVICE_SETTINGS);
            wxCheckBox* box =
                s.op == Op::HideDevice ? settings.HiddenBox() : settings.TemplateBox();
            if (!box->IsEnabled())
                break;
            box->SetValue(!box->GetValue());
            if (s.op == Op::HideDevice)
                settings.OnShowhide();
            else
                settings.OnTemplate();
            break;
        }
        case Op::PasteFromOther: {
            Other& other = *m_other;
            F().Selection().UnSelectAll();
            const CRect r = other.view->FindViewWidget(other.button)->GetScrnCoordinates();
            other.view->OnLButtonDown(r.left + 1, r.top + 1, false);
            if (F().Selection().GetWidgetButton() != other.button)
                break;
            if (other.view->IsCommandEnabled(ID_EDIT_COPY_DOC).value_or(true))
                other.view->DoCommand(ID_EDIT_COPY_DOC);
            SelectPage();
            Command(ID_EDIT_PASTE_DOC);
            break;
        }
        case Op::FontSize: {
            if (!ButtonOrPanelSelected())
                break;
            auto& label = LabelPage();
            wxChoice* sizes = label.FontSizes();
            if (sizes->GetCount() == 0)
                break;
            sizes->SetSelection(static_cast<int>(s.a % sizes->GetCount()));
            label.OnSelchangeFontsize();
            break;
        }
        case Op::WatchDevice: {
            SelectDevice();
            auto& settings =
                F().Page<CPropPgeDeviceSettings>(CPropShtProperties::PAGE_DEVICE_SETTINGS);
            if (!settings.WatchBox()->IsEnabled())
                break;
            settings.WatchBox()->SetValue(!settings.WatchBox()->GetValue());
            settings.OnWatchDevice();
            break;
        }
        case Op::General: {
            SelectRoot();
            auto& general = F().Page<CPropPgeZOR120General>(CPropShtProperties::PAGE_GENERAL);
            switch (s.a % 5) {
            case 0:
                general.ToolsDisabled()->SetValue(true);
                general.OnToolsDisabled();
                break;
            case 1:
                general.ToolsEnabled()->SetValue(true);
                general.OnToolsEnabled();
                break;
            case 2:
                general.Optimize()->SetValue(true);
                general.OnOptimize();
                break;
            case 3: {
                if (!general.Slider()->IsEnabled())
                    break;
                general.Slider()->SetValue(s.b % (general.Slider()->GetMax() + 1));
                wxCommandEvent moved(wxEVT_SLIDER, general.Slider()->GetId());
                moved.SetEventObject(general.Slider());
                general.Slider()->GetEventHandler()->ProcessEvent(moved);
                break;
            }
            default:
                general.VersionEdit()->SetInsertionPointEnd();
                general.VersionEdit()->WriteText(std::string(1, static_cast<char>('0' + s.b % 10)));
                break;
            }
            break;
        }
        case Op::TimeOut: {
            SelectRoot();
            auto& settings = F().Page<CPropPgeZOR120Settings>(CPropShtProperties::PAGE_SETTINGS);
            using T = CPropPgeZOR120Settings::Field;
            const T field = s.a % 2 ? T::LCD : T::BACKLIGHT;
            settings.FieldCtrl(field)->SetValue(std::to_string(s.b % 130));
            settings.Commit(field);
            break;
        }
        case Op::TreeMove:
        case Op::TreeHide:
        case Op::TreeInsert:
        case Op::TreeDelete:
        case Op::TreeCut:
        case Op::TreeCopy:
        case Op::TreePaste: {
            // Pick an item of the tree by its place among all of them (a
            // device or page for the edits of one).
            const std::vector<wxTreeItemId> items = s.op == Op::TreeInsert || s.op == Op::TreePaste
                                                        ? TreeItems(*m_tree)
                                                        : Folders(*m_tree, DeviceOrPage);
            if (items.empty())
                break;
            m_tree->CTreeViewBase::SelectItem(items[static_cast<size_t>(s.a) % items.size()]);
            int command = s.b % 2 ? int(ID_INSERT_PAGE) : int(ID_INSERT_DEVICE);
            if (s.op == Op::TreeMove)
                command = s.b % 2 ? int(ID_EDIT_MOVEUP) : int(ID_EDIT_MOVEDOWN);
            else if (s.op == Op::TreeHide)
                command = ID_EDIT_DEVICE_HIDESHOW;
            else if (s.op == Op::TreeDelete)
                command = ID_EDIT_DELETE_DOC;
            else if (s.op == Op::TreeCut)
                command = ID_EDIT_CUT_DOC;
            else if (s.op == Op::TreeCopy)
                command = ID_EDIT_COPY_DOC;
            else if (s.op == Op::TreePaste)
                command = ID_EDIT_PASTE_DOC;
            if (m_tree->TreeCommandRule(command).value_or(false))
                m_tree->DoTreeCommand(command);
            break;
        }
        case Op::TreeDrop:
            if (m_options.aimed && s.b % 3 == 0 && DragNamedPage(s))
                break;
            TreeDrag(*m_tree, s.a, *m_tree, s.b, s.a / 7 % 4 == 0);
            break;
        case Op::TreeDropOther:
            // From here a move or a copy; from the other configuration a copy,
            // so that what PasteFromOther copies stays there.
            if (s.b % 2 == 0)
                TreeDrag(*m_tree, s.a, *m_other->realTree, s.b / 2, s.a / 7 % 2 == 0);
            else
                TreeDrag(*m_other->realTree, s.a, *m_tree, s.b / 2, true);
            break;
        case Op::LayoutDrag: {
            // Grabbed at its centre, released at a place of the page `b` names.
            const std::vector<CWidget*> items = Items();
            if (items.empty())
                break;
            const CViewWidget* drawn =
                F().view->FindViewWidget(items[static_cast<size_t>(s.a) % items.size()]);
            const CViewPage* body = F().PageView(Page());
            if (!drawn || !body)
                break;
            const CRect r = F().view->RecalculateRect(drawn->GetScrnCoordinates());
            const CRect p = F().view->RecalculateRect(body->GetScrnCoordinates());
            const wxPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            const wxPoint to(p.left + s.b % std::max(1, p.Width()),
                             p.top + s.b * 7 % std::max(1, p.Height()));
            const bool copy = s.a / 7 % 3 == 0;
            Mouse(wxEVT_LEFT_DOWN, from, true, copy);
            Mouse(wxEVT_MOTION, from + wxPoint(izav::CDragManager::Threshold().x + 1, 0), true,
                  copy);
            Mouse(wxEVT_MOTION, to, true, copy);
            Mouse(wxEVT_LEFT_UP, to, false, copy);
            izav::CDragManager::Get().Cancel();
            break;
        }
        case Op::GroupSome:
        case Op::DeleteSome:
            SelectPage();
            if (!Click(s.a) || !Click(s.b, true))
                break;
            if (s.op == Op::GroupSome)
                Command(ID_LAYOUT_GROUP);
            else
                Command(s.a % 2 ? ID_EDIT_CUT_DOC : ID_EDIT_DELETE_DOC);
            break;
        case Op::DeleteAll:
        case Op::CutAll:
        case Op::CopyAll:
            SelectPage();
            F().view->OnEditSelectAll();
            if (s.op == Op::DeleteAll) {
                Command(ID_EDIT_DELETE_DOC);
            } else if (s.op == Op::CutAll) {
                Command(ID_EDIT_CUT_DOC);
            } else {
                Command(ID_EDIT_COPY_DOC);
                SelectPage();
                Command(ID_EDIT_PASTE_DOC);
            }
            break;
        case Op::ActionEdit:
        case Op::IRCode:
        case Op::Jump:
        case Op::DeviceLink: {
            // An IR code goes to a key or a button: where the pick left no
            // button selected (a panel, a group, the page), a button is clicked.
            if (s.op == Op::IRCode && s.b % 2 == 0 && F().Selection().GetSelection() != SEL_BUTTON)
                ClickButton(s.a / 7);
            CPropPgeActionList* page = ActionList(s);
            if (!page)
                break;
            izav::test::CModalDriver modals;
            AnswerActionDialogs(modals, s.a / 5);
            if (s.op == Op::IRCode) {
                page->OnAddircode();
            } else if (s.op == Op::Jump) {
                page->OnCreatejump();
            } else if (s.op == Op::DeviceLink) {
                page->OnCreatelink();
            } else if (const std::vector<wxTreeItemId> items = TreeItems(*page->Tree());
                       items.size() > 1) {
                // The first is the hidden root.
                page->Tree()->SelectItem(
                    items[1 + static_cast<size_t>(s.a / 4) % (items.size() - 1)]);
                switch (s.a % 4) {
                case 0:
                    page->OnDelete();
                    break;
                case 1:
                    page->OnMoveup();
                    break;
                case 2:
                    page->OnMovedown();
                    break;
                default:
                    page->OnDblclkActions();
                    break;
                }
            }
            modals.DropPending();
            break;
        }
        case Op::DeviceType: {
            SelectDevice();
            auto& settings =
                F().Page<CPropPgeDeviceSettings>(CPropShtProperties::PAGE_DEVICE_SETTINGS);
            if (!settings.IsInserted())
                break;
            CPropPgeDeviceSettings::List* lists[] = {settings.Devices(), settings.Brands(),
                                                     settings.CodeSets()};
            CPropPgeDeviceSettings::List* list = lists[s.a % 3];
            if (!list->IsShown() || !list->IsEnabled() || list->GetCount() == 0)
                break;
            const int at = static_cast<int>(static_cast<unsigned>(s.b) % list->GetCount());
            list->SetSelection(at);
            wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
            event.SetInt(at);
            event.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(event);
            break;
        }
        case Op::Extender: {
            SelectDevice();
            auto& rf = F().Page<CPropPgeHUBBO>(CPropShtProperties::PAGE_HUBBO);
            if (!rf.IsInserted())
                break;
            if (s.a % 3 == 2) {
                if (rf.HubboName()->IsEnabled()) {
                    rf.HubboName()->SetInsertionPointEnd();
                    rf.HubboName()->WriteText(std::string(1, static_cast<char>('a' + s.b % 26)));
                }
                break;
            }
            wxRadioButton* radio = s.a % 3 ? rf.RfEnabled() : rf.IrEnabled();
            radio->SetValue(true);
            wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
            event.SetEventObject(radio);
            radio->GetEventHandler()->ProcessEvent(event);
            break;
        }
        case Op::Action:
        case Op::KeyAction: {
            if (s.op == Op::KeyAction)
                SelectDevice(dynamic_cast<CFolderDevice*>(F().Home())); // it has the hard keys
            else if (F().Selection().GetSelection() != SEL_BUTTON)
                break;
            CPropPgeActionList& page =
                s.op == Op::Action
                    ? static_cast<CPropPgeActionList&>(
                          F().Page<CPropPgeButtonActions>(CPropShtProperties::PAGE_BUTTON_ACTIONS))
                    : static_cast<CPropPgeActionList&>(
                          F().Page<CPropPgeRIV4100Hardkeys>(CPropShtProperties::PAGE_HARDKEYS));
            if (!page.IsInserted())
                break;
            if (s.op == Op::KeyAction)
                static_cast<CPropPgeRIV4100Hardkeys&>(page).OnKey(s.a % 5);
            const bool beep = s.b % 2 == 0;
            wxButton* add = page.CommandButton(beep ? 1036 : 1035);
            if (!add || !add->IsEnabled())
                break;
            izav::test::CModalDriver modals;
            modals.Drive([](wxDialog* dialog) {
                bool ok = false;
                if (auto* d = dynamic_cast<CDlgAddBeep*>(dialog))
                    ok = d->OnOK();
                else if (auto* d = dynamic_cast<CDlgAddDelay*>(dialog))
                    ok = d->OnOK();
                dialog->EndModal(ok ? wxID_OK : wxID_CANCEL);
            });
            if (beep)
                page.OnAddbeep();
            else
                page.OnAdddelay();
            break;
        }
        case Op::Bitmap: {
            const int kind = F().Selection().GetSelection();
            if (kind != SEL_BUTTON && kind != SEL_PANEL)
                break;
            auto& page = F().Page<CPropPgeBitmap>(kind == SEL_BUTTON
                                                      ? CPropShtProperties::PAGE_BUTTON_BITMAP
                                                      : CPropShtProperties::PAGE_PANEL_BITMAP);
            const int state = kind == SEL_BUTTON ? s.a % 2 : 0;
            if (s.b % 3 == 0)
                page.Remove(state);
            else
                page.ImportFile(state, m_pictures[static_cast<size_t>(s.a / 2) % 3]);
            break;
        }
        // The Save command: a watch device's missing buttons and a delay
        // for each button and home key without actions go in as one edit,
        // then the file is written; the saved point is where the history
        // stands then.
        case Op::Save:
            DocCommand(ID_FILE_SAVE_DOC);
            m_savePending = !F().doc->GetModified();
            break;
        case Op::kCount:
            break;
        }
        izav::test::PumpUntilIdle();
    }

    static constexpr int kNever = -1000000;
    WalkOptions m_options;
    izav::test::SheetFixture* m_f = nullptr;
    Other* m_other = nullptr;
    CTreeViewRIV4100* m_tree = nullptr; // owned by its frame
    CLayoutCanvas* m_canvas = nullptr;  // owned by its frame
    CFolderPage* m_page = nullptr;
    std::filesystem::path m_pictures[3];
    int m_position = 0;
    int m_saved = 0;
    bool m_savePending = false;
};

// Removes steps while the walk still fails: halves, then quarters, down to
// single steps, until no single step can go.
std::vector<Step> Shrink(std::vector<Step> steps, WalkOptions options) {
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1;) {
        bool removed = false;
        for (size_t at = 0; at + chunk <= steps.size();) {
            std::vector<Step> shorter = steps;
            shorter.erase(shorter.begin() + static_cast<long>(at),
                          shorter.begin() + static_cast<long>(at + chunk));
            if (!HistoryWalk(options).Run(shorter).empty()) {
                steps = std::move(shorter);
                removed = true;
            } else {
                at += chunk;
            }
        }
        if (!removed) {
            if (chunk == 1)
                break;
            chunk /= 2;
        }
    }
    return steps;
}

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// Runs the walk; on a failure, shrinks the sequence and says it as a table.
// Unless `shrink` is false or IZAV_HISTORY_SHRINK=0: then it says the failure
// alone. Answers whether the history held.
bool ExpectHistoryHolds(const std::vector<Step>& steps, const std::string& name,
                        WalkOptions options = {}, bool shrink = true) {
    const std::string problem = HistoryWalk(options).Run(steps);
    if (problem.empty())
        return true;
    if (!shrink || EnvInt("IZAV_HISTORY_SHRINK", 1) == 0) {
        ADD_FAILURE() << name << ": " << problem;
        return false;
    }
    const std::vector<Step> shortest = Shrink(steps, options);
    ADD_FAILURE() << name << ": " << problem << "\nshortest failing sequence (" << shortest.size()
                  << " steps): " << HistoryWalk(options).Run(shortest) << "\n"
                  << Describe(shortest);
    return false;
}

class RandomHistory : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        ASSERT_TRUE(izav::test::IrCodeDbFixture::DriverInstalled())
            << "scripts/install-deps installs it";
    }
};

// The seeds CI runs, in shares that ctest runs side by side: share k of
// kShares walks the seeds 1 + k, 1 + k + kShares, ... up to
// kShares * IZAV_HISTORY_SEEDS_PER_SHARE (set by the build: a sanitizer build
// walks fewer), each of kSteps steps. IZAV_HISTORY_SEEDS=first:count spreads
// other seeds over the shares the same way, IZAV_HISTORY_STEPS=n gives them
// another length, and IZAV_HISTORY_SEQUENCE="Group 362 609, Cut 770 399"
// walks that sequence alone (in share 0). All of them start and aim as
// kRandomWalk says.
#ifndef IZAV_HISTORY_SEEDS_PER_SHARE
#define IZAV_HISTORY_SEEDS_PER_SHARE 6
#endif
constexpr int kShares = 8;
constexpr int kSteps = 150;

class RandomHistoryShare : public RandomHistory, public ::testing::WithParamInterface<int> {};

TEST_P(RandomHistoryShare, EverySequenceUndoesToTheStartAndRedoesToTheEnd) {
    const int share = GetParam();
    if (const char* given = std::getenv("IZAV_HISTORY_SEQUENCE")) {
        if (share != 0)
            return;
        std::vector<Step> steps;
        std::istringstream in(given);
        for (std::string item; std::getline(in, item, ',');) {
            std::istringstream words(item);
            std::string name;
            Step step;
            words >> name >> step.a >> step.b;
            bool known = false;
            for (int k = 0; k < static_cast<int>(Op::kCount); ++k)
                if (name == NameOf(static_cast<Op>(k))) {
                    step.op = static_cast<Op>(k);
                    known = true;
                }
            ASSERT_TRUE(known) << "no step is called '" << name << "'";
            steps.push_back(step);
        }
        ExpectHistoryHolds(steps, "the given sequence", kRandomWalk);
        return;
    }
    int first = 1, count = kShares * IZAV_HISTORY_SEEDS_PER_SHARE;
    if (const char* seeds = std::getenv("IZAV_HISTORY_SEEDS")) {
        const std::string text = seeds;
        const size_t colon = text.find(':');
        first = std::atoi(text.substr(0, colon).c_str());
        count = colon == std::string::npos ? 1 : std::atoi(text.substr(colon + 1).c_str());
    }
    const int length = EnvInt("IZAV_HISTORY_STEPS", kSteps);
    // The first failing seed is shrunk; the others are named only (a shrink
    // walks the sequence a few hundred times), each shrinks on its own with
    // IZAV_HISTORY_SEEDS=<seed>:1.
    bool shrink = true;
    for (int seed = first + share; seed < first + count; seed += kShares)
        if (!ExpectHistoryHolds(
                RandomSteps(static_cast<std::uint32_t>(seed), length, RandomKinds(true)),
                "seed " + std::to_string(seed) + " of " + std::to_string(length) + " steps",
                kRandomWalk, shrink))
            shrink = false;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomHistoryShare, ::testing::Range(0, kShares),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Share" + std::to_string(info.param);
                         });

// Sequences the walk found, shrunk, kept as they were found.
struct KeptSequence {
    const char* name;
    WalkOptions options;
    std::vector<Step> steps;
};

// Found and settled: each holds now.
TEST_F(RandomHistory, ShrunkSequencesHold) {
    const KeptSequence kept[] = {
        // An item inserted at 300 % lands on a zoomed place that is no whole
        // real unit (31 for a real 10); Undo and Redo lay it out from the
        // real place again. The zoomed geometry is the views' own, derived.
        {"insert at zoom 300 %",
         {},
         {{Op::Zoom, 263, 313}, {Op::InsertPanel, 329, 323}, {Op::InsertButton, 143, 342}}},
        // An item without a font size (-1, which the model refuses to set)
        // gets 0 back from Undo: the walk's items have sizes, as the
        // program's own have.
        {"a font size after a label", {}, {{Op::Label, 335, 999}, {Op::FontSize, 432, 727}}},
        {"a font size after centring", {}, {{Op::Center, 165, 795}, {Op::FontSize, 997, 375}}},
        // Undo of the tools setting gives every top folder the page width,
        // also one that had none: the walk's device has its pages' size.
        {"tools off", {}, {{Op::General, 565, 659}}},
        // The first database code on a hard key of the home device, which has
        // no ids at all, and on a button of a device with a type and brand
        // but no code set: each gives its device the code set in the same
        // step, and Undo takes it back.
        {"first database code on a key", {}, {{Op::IRCode, 672, 551}}},
        {"first database code on a button", {}, {{Op::IRCode, 10, 2}}},
    };
    for (const KeptSequence& k : kept)
        ExpectHistoryHolds(k.steps, k.name, k.options);
}

// What the random walks aim at, each in its fewest steps from their start:
// each fails at once when the fault it names comes back.
TEST_F(RandomHistory, AimedSequencesHold) {
    const KeptSequence kept[] = {
        // A page a jump names dragged onto another device (the one Jumper
        // jumps to, the one the first button jumps to): the move keeps the
        // jump, and Undo brings the page back with it.
        {"the second page moved to another device", kRandomWalk, {{Op::TreeDrop, 1, 0}}},
        {"the other device's page moved to another device", kRandomWalk, {{Op::TreeDrop, 2, 3}}},
        // The first of two groups deleted: Undo puts it back first.
        {"a group deleted among groups", kRandomWalk, {{Op::Delete, 28, 1}}},
        // A new button saved: its delay and those of the other buttons
        // without actions are the save's edit, which Undo takes back.
        {"a save after a new button", kRandomWalk, {{Op::InsertButton, 0, 0}, {Op::Save, 0, 0}}},
        // The device the first button jumps to deleted, then a save: the
        // button's delay goes with the save's Undo, before the Undo of the
        // delete puts the jump back.
        {"a save after the delete of a jump's device",
         kRandomWalk,
         {{Op::TreeDelete, 5, 0}, {Op::Save, 0, 0}}},
        // The watch device's missing buttons and the delays: one edit.
        {"a save of a watch device",
         kRandomWalk,
         {{Op::WatchDevice, 0, 0}, {Op::Save, 0, 0}, {Op::ClickItem, 3, 0}}},
    };
    for (const KeptSequence& k : kept)
        ExpectHistoryHolds(k.steps, k.name, k.options);
}

// Faults the walk found in the history, each as it found them: every one holds now.
TEST_F(RandomHistory, ShrunkSequencesOfMendedFaultsHold) {
    const KeptSequence kept[] = {
        // The panel's Colors page records and restores the button fields.
        {"panel colour",
         {.panelColours = true},
         {{Op::InsertPanel, 864, 692}, {Op::Colour, 923, 724}}},
        // Redo of a group's centring after Undo of Group: a freed frame.
        {"centred group, undone and redone",
         {.groupEdits = true},
         {{Op::Group, 0, 0}, {Op::Center, 0, 0}}},
        // Redo of a group's cut after Undo and Redo of Group: the cut names
        // the freed frame and is refused.
        {"cut group, undone and redone",
         {.groupEdits = true},
         {{Op::Group, 362, 609}, {Op::Cut, 770, 399}}},
        // Group of a group, then a cut: Redo leaves a frame of items that
        // are not on the page.
        {"group regrouped and cut",
         {.groupEdits = true},
         {{Op::Group, 570, 228}, {Op::Group, 260, 650}, {Op::Cut, 549, 540}}},
        {"group, paste, cut of all",
         {.groupEdits = true},
         {{Op::Group, 811, 959},
          {Op::PasteFromOther, 461, 747},
          {Op::SelectAll, 623, 334},
          {Op::Cut, 424, 258}}},
        // Undo after Ungroup of a moved group: a freed frame.
        {"moved group ungrouped",
         {.groupEdits = true},
         {{Op::Group, 0, 0}, {Op::Move, 0, 0}, {Op::Ungroup, 0, 0}}},
        // Undo of the delete of a linked button leaves its links out.
        {"linked button deleted", {.linked = true}, {{Op::Delete, 0, 1}}},
        // A deleted group came back last in its page's list of groups.
        {"delete of a group among groups",
         {},
         {{Op::InsertPanel, 102, 368},
          {Op::InsertPanel, 358, 404},
          {Op::Group, 260, 650},
          {Op::CopyPaste, 787, 67},
          {Op::PasteFromOther, 857, 976},
          {Op::InsertButton, 821, 515},
          {Op::Center, 380, 626},
          {Op::Delete, 183, 950}}},
        // Undo of Group put the members next to each other.
        {"group of two items among others", {}, {{Op::GroupSome, 903, 494}}},
        {"group of two, the second picked first", {}, {{Op::GroupSome, 539, 630}}},
        {"group of two among three", {}, {{Op::GroupSome, 557, 378}}},
        {"group beside a new panel", {}, {{Op::InsertPanel, 920, 675}, {Op::GroupSome, 391, 164}}},
        {"group over a new panel", {}, {{Op::InsertPanel, 599, 657}, {Op::GroupSome, 254, 112}}},
        {"group after a paste and a new button",
         {},
         {{Op::CopyPaste, 848, 329}, {Op::InsertButton, 323, 20}, {Op::GroupSome, 504, 472}}},
        {"group after pastes from both configurations",
         {},
         {{Op::InsertPanel, 550, 833},
          {Op::CopyPaste, 213, 745},
          {Op::PasteFromOther, 335, 999},
          {Op::GroupSome, 727, 627}}},
        {"group on the watch device's page after a save",
         {},
         {{Op::WatchDevice, 744, 32}, {Op::Save, 536, 233}, {Op::GroupSome, 681, 861}}},
        // Undo of the delete of a group brought it back last among the groups.
        {"pasted group centred and deleted",
         {},
         {{Op::Group, 775, 154},
          {Op::CopyPaste, 783, 765},
          {Op::Center, 694, 350},
          {Op::Delete, 505, 70}}},
        // Redo of a zoom after the tree's drop had closed the page it showed:
        // the document kept its zoom.
        {"zoom after a tree drop", {}, {{Op::TreeDrop, 108, 63}, {Op::Zoom, 305, 864}}},
        // A page dropped from a configuration with other tools kept its
        // width; Undo of the tools setting then gave it the setting's.
        {"tools setting over a page of another configuration",
         {},
         {{Op::General, 600, 990}, {Op::TreeDropOther, 35, 635}, {Op::General, 751, 798}}},
        // A device hidden on the Properties page while the tree's caret
        // stood elsewhere kept its item's text; the items renumbered after a
        // device was pasted before it are matched by their texts, so it kept
        // its old index, and the tree's Cut of one of its pages cut a page of
        // the device before it and selected an item that was not there.
        {"hidden device's item after a paste before it",
         {},
         {{Op::HideDevice, 407, 588},
          {Op::TreeDropOther, 824, 678},
          {Op::TreePaste, 431, 916},
          {Op::TreeDelete, 228, 450},
          {Op::TreeCut, 475, 174}}},
        // The tree's Show/Hide Device wrote the name of the selected device
        // (here the home device, chosen for its keys) onto the item of the
        // device it hid, the caret's, or left the hidden name off it; its
        // index then went stale as above.
        {"hidden device's item named after the selected device",
         {},
         {{Op::TreeDelete, 250, 477},
          {Op::TreeCut, 374, 605},
          {Op::TreeInsert, 206, 511},
          {Op::TreeMove, 588, 354},
          {Op::TreeCut, 739, 158},
          {Op::IRCode, 120, 361},
          {Op::TreeHide, 214, 215},
          {Op::TreeDropOther, 23, 378},
          {Op::TreeMove, 67, 782},
          {Op::TreeDrop, 980, 438}}},
        {"device hidden in the tree while another one is selected",
         {},
         {{Op::TreeCut, 223, 993},
          {Op::TreeInsert, 448, 202},
          {Op::Extender, 622, 40},
          {Op::TreeHide, 818, 22},
          {Op::TreeDelete, 859, 310}}},
        {"device hidden on its page, then in the tree",
         {},
         {{Op::TreeDelete, 993, 573},
          {Op::TreeInsert, 390, 631},
          {Op::TreeDropOther, 327, 135},
          {Op::TreeDrop, 493, 457},
          {Op::TreeDelete, 828, 744},
          {Op::TreePaste, 395, 870},
          {Op::TreeMove, 983, 826},
          {Op::HideDevice, 44, 153},
          {Op::TreeHide, 127, 774},
          {Op::TreeDelete, 202, 232},
          {Op::TreeCut, 234, 24}}},
        {"device hidden in the tree after a jump from a hard key",
         {},
         {{Op::TreeDelete, 345, 306},
          {Op::TreeDropOther, 395, 168},
          {Op::TreeInsert, 652, 584},
          {Op::Jump, 253, 653},
          {Op::TreeHide, 229, 656},
          {Op::TreeDropOther, 386, 1},
          {Op::TreePaste, 281, 183},
          {Op::TreeDelete, 613, 260}}},
        // Undo of a delete of several items put them on top of the drawing
        // order.
        {"cut of an ungrouped selection",
         {},
         {{Op::Group, 980, 87},
          {Op::InsertButton, 850, 919},
          {Op::Ungroup, 373, 209},
          {Op::Cut, 301, 680}}},
    };
    for (const KeptSequence& k : kept)
        ExpectHistoryHolds(k.steps, k.name, k.options);
}

} // namespace
