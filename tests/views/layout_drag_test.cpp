// Drags in the layout: a press on a canvas, motion past the threshold, motion
// over the target canvas and the release, through the editor's drag manager
// (the window under the pointer is the canvas whose screen rectangle holds
// it; the pointer is not grabbed). Checked on model, history, editor
// clipboard and the pixels the canvas paints into memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/model/action.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/layout_canvas.h"
#include "support/gui/gui_environment.h"
#include "support/image_fixtures.h"
#include "support/scripted_notifier.h"
#include "support/views/layout_fixture.h"

namespace {

using izav::CDragManager;
using izav::MsgAnswer;
using izav::test::LayoutFixture;
using izav::test::ScriptedNotifier;

// Test fixture for the drag tests that need a GUI. It holds no state of its own: each test builds
// a DragFixture or a LayoutFixture as a local, so tests that loop over cases get a new document
// and history for each pass.
class LayoutDrag : public ::testing::Test {
protected:
    // Runs before the test body, so the GUI requirement is dealt with before a DragFixture opens
    // its frame.
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// Every item of a page with its type, real position, size and selected flag.
std::string Snapshot(const CFolderPage* page) {
    // Items are written in page order, so comparing two snapshots also compares the order. The
    // DragFixture page starts as "0@10,10 40x30;1@100,10 50x50;0@10,100 40x30;0@70,130 40x30;
    // frames 1", where 0 is a button and 1 a panel. Bitmaps, actions and selection are not in the
    // text; tests that change those check them separately.
    std::string out;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
        const CWidget* w = page->GetWidget(i);
        const CPoint at = w->GetPosition(false);
        const CDimension d = w->GetDimension(false);
        out += std::to_string(w->GetWidgetType()) + "@" + std::to_string(at.x) + "," +
               std::to_string(at.y) + " " + std::to_string(d.GetWidth()) + "x" +
               std::to_string(d.GetHeight()) + ";";
    }
    out += " frames " + std::to_string(page->GetNrOfWidgetFrames());
    return out;
}

// A second configuration with its own layout view, shown beside the first.
struct OtherDocument {
    // The document owns the folders, the view and the recording canvas hang on it, and page is a
    // plain pointer into the document's tree, valid only while doc lives.
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
    izav::test::RecordingLayoutCanvas recording;
    std::unique_ptr<CScrollViewRIV4100> view = std::make_unique<CScrollViewRIV4100>();
    CFolderPage* page = nullptr;
    explicit OtherDocument(float zoom) {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        view->SetCanvas(&recording);
        view->SetDocument(doc.get());
        doc->OnNewDocument();
        // The zoom is set ahead of the view's first update and of OpenPage, so both already run
        // with it.
        doc->SetZoomFactor(zoom);
        view->OnInitialUpdate();
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetDocument(doc.get());
        // The device is moved into the document on the next line, so its address is taken first;
        // the page is added through it. The same is done for page below.
        CFolder* raw = device.get();
        doc->AddFolder(std::move(device), true);
        auto p = std::make_unique<CFolderPage>();
        p->SetFolderType(FOLDER_PAGE);
        p->SetDocument(doc.get());
        page = p.get();
        raw->AddFolder(std::move(p));
        page->SetDimension(240, 320, false);
        view->OpenPage(page, true);
    }
    ~OtherDocument() {
        // The view goes before the document it was given. The recording canvas is a member and is
        // still there while both are torn down.
        view.reset();
        doc.reset();
    }
};

// A 240 x 320 page (and a second one beside it) with a button at (10, 10),
// a panel at (100, 10) and a group of two buttons at (10, 100) and (70, 130),
// shown in a real canvas.
struct DragFixture : LayoutFixture {
    // The item and page pointers are not owned here; they point into the document of the base
    // fixture. A test that moves an item to another page or document should look it up there again
    // and not rely on these.
    CFolderPage* page = nullptr;
    CFolderPage* second = nullptr;
    CWidgetButton* button = nullptr;
    CWidgetPanel* panel = nullptr;
    CWidgetButton* m1 = nullptr;
    CWidgetButton* m2 = nullptr;
    CWidgetFrame* group = nullptr;
    wxFrame* frame = nullptr;
    CLayoutCanvas* canvas = nullptr;
    // Null unless the constructor is asked for a second document; otherCanvas is null in the same
    // cases, and the window finder skips it then.
    std::unique_ptr<OtherDocument> other;
    CLayoutCanvas* otherCanvas = nullptr;
    bool alt = false; // Alt as the drop reads it

    // Builds the model first, then opens both pages in the view, then shows it in a real window,
    // and last redirects the drag manager and the Alt reader to this object. zoom applies to the
    // first document and otherZoom to the second.
    explicit DragFixture(float zoom = 1.0f, bool withOther = false, float otherZoom = 1.0f)
        : LayoutFixture(zoom, 900) {
        CFolder* device = AddDevice(0, 0, 0);
        page = AddPage(device, 240, 320);
        second = AddPage(device, 240, 320);
        // The order of these calls fixes the indices on the page: button 0, panel 1, m1 2, m2 3. A
        // copy added by a drop is therefore found at index 4.
        button = AddItem(page, 10, 10, 40, 30);
        panel = AddItem<CWidgetPanel>(page, 100, 10, 50, 50);
        m1 = AddItem(page, 10, 100, 40, 30);
        m2 = AddItem(page, 70, 130, 40, 30);
        group = Group(page, {m1, m2});
        group->RecalculateFrameCoord();
        view->OpenPage(page, true);
        view->OpenPage(second, true);
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(0, 0), wxSize(1400, 700));
        canvas = new CLayoutCanvas(frame, view.get());
        // The two canvases lie side by side in the 1400 wide frame, x 0 to 700 and 700 to 1400.
        // Their screen rectangles do not overlap, so a point belongs to at most one of them.
        canvas->SetSize(0, 0, 700, 700);
        if (withOther) {
            other = std::make_unique<OtherDocument>(otherZoom);
            otherCanvas = new CLayoutCanvas(frame, other->view.get());
            otherCanvas->SetSize(700, 0, 700, 700);
        }
        EXPECT_TRUE(izav::test::ShowOnScreen(frame));
        // The drag manager is one object shared by the whole process, so what is set here stays in
        // force until the destructor takes it back.
        CDragManager& m = CDragManager::Get();
        m.SetCaptureEnabled(false);
        m.SetWindowFinder([this](const wxPoint& at) -> wxWindow* {
            for (CLayoutCanvas* c : {canvas, otherCanvas})
                if (c && c->GetScreenRect().Contains(at))
                    return c;
            return nullptr;
        });
        // The lambda reads the member when it is called, so a test can set alt at any time before
        // the release.
        CScrollViewRIV4100::SetAltKeyReader([this] { return alt; });
        // Done last, so that the log holds only what the test itself causes.
        app.log.Clear();
    }
    // Undoes the constructor's changes to shared state. The body runs before the members and the
    // base are destroyed, so the views and documents still exist while the windows go away.
    ~DragFixture() {
        CDragManager& m = CDragManager::Get();
        // A test that stops at a failed ASSERT can leave a drag in progress. It is ended first,
        // while the window finder and the canvases are still there.
        m.Cancel();
        // This finder and the Alt reader below capture this object, so they must not stay
        // installed after it is gone.
        m.SetWindowFinder({});
        m.SetCaptureEnabled(true);
        CScrollViewRIV4100::SetAltKeyReader({});
        // wxWidgets puts off deleting a top-level window until the event loop is idle, and the
        // canvases are deleted with their frame. Pumping makes that happen here, before other and
        // the base's view are destroyed.
        frame->Destroy();
        izav::test::PumpUntilIdle();
    }
    // The installed lambdas hold this address and the destructor destroys the frame, so a copy
    // would share both.
    DragFixture(const DragFixture&) = delete;
    DragFixture& operator=(const DragFixture&) = delete;

    // The widget's rectangle in client pixels of the canvas, scaled by the zoom. The widget must
    // be shown in this view, as the looked-up view item is used without a check.
    CRect Client(const CWidget* w) const {
        return view->RecalculateRect(view->FindViewWidget(w)->GetScrnCoordinates());
    }
    // Only for pages opened in this fixture's view. The page of the second document has to be
    // looked up through other->view.
    CRect PageClient(const CFolderPage* p) const {
        return view->RecalculateRect(PageView(p)->GetScrnCoordinates());
    }
    // Hands the event straight to the source canvas, and its handlers have run on return. Motion
    // and release go to this canvas too, even when the pointer is over the other one, so the point
    // is always in its client coordinates and may lie outside it.
    void Mouse(wxEventType type, wxPoint at, bool left, bool ctrl = false) {
        wxMouseEvent e(type);
        e.SetEventObject(canvas);
        e.SetPosition(at);
        e.m_leftDown = left;
        e.m_controlDown = ctrl;
        canvas->ProcessWindowEvent(e);
    }
    // Press at `from` (a client point of the canvas), move past the
    // threshold, then to `to` (a client point of `target`, this canvas by
    // default), and release there.
    void Drag(wxPoint from, wxPoint to, bool ctrl = false, CLayoutCanvas* target = nullptr) {
        // Ctrl goes only with the press; the motions and the release are sent without it.
        Press(from, ctrl);
        MoveAndRelease(from, to, target);
    }
    void Press(wxPoint from, bool ctrl = false) { Mouse(wxEVT_LEFT_DOWN, from, true, ctrl); }
    void MoveAndRelease(wxPoint from, wxPoint to, CLayoutCanvas* target = nullptr) {
        // The release uses the point of the last motion, so the drop happens where the target last
        // saw the pointer.
        const wxPoint at = Over(from, to, target);
        Mouse(wxEVT_LEFT_UP, at, false);
        // Lets events queued by the drop run before the test looks at the result.
        izav::test::PumpUntilIdle();
    }
    // The pointer past the threshold, then over `to`; the point in the
    // source canvas's coordinates.
    wxPoint Over(wxPoint from, wxPoint to, CLayoutCanvas* target = nullptr) {
        // One pixel more than the threshold, to the right, turns the armed press into a drag. The
        // second motion then brings the pointer over the target.
        Mouse(wxEVT_MOTION, from + wxPoint(CDragManager::Threshold().x + 1, 0), true);
        // A point of the other canvas goes through screen coordinates into those of the source.
        // With the canvases 700 pixels apart, x 42 there becomes x 742 here.
        const wxPoint at = target ? canvas->ScreenToClient(target->ClientToScreen(to)) : to;
        Mouse(wxEVT_MOTION, at, true);
        return at;
    }
    // The default grabs an item 2 pixels inside its top left corner. A drop keeps that offset, so
    // tests release 2 pixels beyond the place where the item should land.
    wxPoint Inside(const CWidget* w, int dx = 2, int dy = 2) const {
        const CRect r = Client(w);
        return wxPoint(r.left + dx, r.top + dy);
    }
    int Entries() { return doc->GetUndoRedo().GetNrOfElements(false); }
    // The type of the newest history entry (taken off and put back).
    int TopType() {
        // GetElement hands over ownership of the entry, so it must be added again or the history
        // would lose a step. An empty history gives -1.
        std::unique_ptr<CUndoRedoElement> top = doc->GetUndoRedo().GetElement(false);
        const int type = top ? top->GetElementType() : -1;
        if (top)
            doc->GetUndoRedo().AddElement(std::move(top), false, true);
        return type;
    }
    // Writes a PNG of one opaque colour (0xRRGGBB) into the test's home folder and returns the
    // number the document gives it, ready for a button's SetBitmap. Use a different name for each
    // picture, since a second call with the same name writes to the same path.
    int BitmapFile(const std::string& name, std::uint32_t colour, int w = 40, int h = 30) {
        const std::filesystem::path path = home.Root() / name;
        izav::test::WriteBytes(
            path, izav::test::MakePng(w, h, std::vector<std::uint32_t>(w * h, 0xff000000u | colour),
                                      false));
        return doc->SetBitmap(path);
    }
    wxImage Paint() {
        const wxSize size = canvas->GetClientSize();
        wxBitmap shot(size.x, size.y, 24);
        {
            wxMemoryDC dc(shot);
            canvas->PaintInto(dc, true);
        }
        return shot.ConvertToImage();
    }
    // Packs a pixel as 0xRRGGBB, red highest. That is the reverse of the COLORREF order used for
    // button colours, where 0x0000ff is red.
    static std::uint32_t Pixel(const wxImage& image, int x, int y) {
        return (std::uint32_t(image.GetRed(x, y)) << 16) |
               (std::uint32_t(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y);
    }
    // Ends with the page undone, so a caller can go on from the state in before. A failed ASSERT
    // here leaves only this helper; the calling test runs on.
    void UndoRedoUndo(const CFolderPage* p, const std::string& before, const std::string& after) {
        ASSERT_TRUE(doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(Snapshot(p), before);
        ASSERT_TRUE(doc->OnCommand(ID_EDIT_REDO_DOC));
        EXPECT_EQ(Snapshot(p), after);
        ASSERT_TRUE(doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(Snapshot(p), before);
    }
};

// The pointer is released at (152, 202) of the page; less the grab offset of 2 the button lands at
// (150, 200). Besides the move, the test checks that the source is visible again and that the
// transfer object has been emptied.
TEST_F(LayoutDrag, AButtonMovedInItsPageLandsAtTheOutlineAndOneUndoRestoresIt) {
    DragFixture f;
    const std::string before = Snapshot(f.page);
    const CRect body = f.PageClient(f.page);
    // Grabbed 2 pixels inside its corner, released over (150, 200) of the page.
    f.Drag(f.Inside(f.button), wxPoint(body.left + 152, body.top + 202));
    EXPECT_EQ(f.button->GetPosition(false), (CPoint{150, 200}));
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.Selection().GetSelection(), SEL_BUTTON);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.button);
    EXPECT_FALSE(f.view->FindViewWidget(f.button)->IsHidden());
    EXPECT_FALSE(f.app.dragData.IsSourceHidden());
    EXPECT_EQ(f.app.dragData.GetClipboard().GetClipboardType(), CB_EMPTY);
    EXPECT_EQ(f.app.dragData.GetTargetPageView(), nullptr);
    EXPECT_EQ(f.app.dragData.GetDrawingSurface(), nullptr);
    // The expected text is the old one with the first "@10,10", six characters, replaced. The
    // member at (10, 100) also contains those characters, but the button is item 0 and is found
    // first.
    f.UndoRedoUndo(f.page, before, [&] {
        std::string s = before;
        return s.replace(s.find("@10,10"), 6, "@150,200");
    }());
}

// Covers the two ways a press ends without a drop. A release before the threshold only selects the
// button, and Escape during a move shows the hidden source again and leaves model, history and
// modified mark untouched.
TEST_F(LayoutDrag, APressReleasedWithoutMotionIsAClickAndEscapeCancels) {
    DragFixture f;
    const std::string before = Snapshot(f.page);
    f.Press(f.Inside(f.button));
    EXPECT_TRUE(CDragManager::Get().IsArmed());
    f.Mouse(wxEVT_LEFT_UP, f.Inside(f.button), false);
    EXPECT_FALSE(CDragManager::Get().IsArmed());
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_EQ(f.Selection().GetWidgetButton(), f.button);

    f.Press(f.Inside(f.button));
    f.Over(f.Inside(f.button), wxPoint(300, 300));
    EXPECT_TRUE(f.view->FindViewWidget(f.button)->IsHidden()); // a move hides the source
    // The key event goes to the source canvas, the same window that receives the mouse events of
    // the drag.
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(f.canvas);
    f.canvas->ProcessWindowEvent(escape);
    izav::test::PumpUntilIdle();
    EXPECT_FALSE(CDragManager::Get().IsDragging());
    EXPECT_FALSE(f.view->FindViewWidget(f.button)->IsHidden());
    EXPECT_EQ(Snapshot(f.page), before);
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_FALSE(f.doc->GetModified());
}

TEST_F(LayoutDrag, CtrlCopiesAButtonEmptyingTheEditorClipboardButAPanelLeavesIt) {
    for (bool isPanel : {false, true}) {
        DragFixture f;
        CWidget* item = isPanel ? static_cast<CWidget*>(f.panel) : f.button;
        // The editor clipboard starts with the panel in both passes, so a button drag that empties
        // it can be told from a panel drag that leaves it.
        f.app.clipboard.SetClipboardType(CB_PANEL);
        f.app.clipboard.SetWidgetPanel(f.doc.get(), f.panel);
        const std::string before = Snapshot(f.page);
        const CRect body = f.PageClient(f.page);
        f.Drag(f.Inside(item), wxPoint(body.left + 152, body.top + 252), true);
        // A fatal check, because the next line reads index 4, which exists only if the copy was
        // added.
        ASSERT_EQ(f.page->GetNrOfWidgets(), 5) << isPanel;
        const CWidget* copy = f.page->GetWidget(4);
        EXPECT_EQ(copy->GetPosition(false), (CPoint{150, 250})) << isPanel;
        EXPECT_EQ(item->GetPosition(false), isPanel ? (CPoint{100, 10}) : (CPoint{10, 10}));
        EXPECT_EQ(f.app.clipboard.GetClipboardType(), isPanel ? CB_PANEL : CB_EMPTY) << isPanel;
        EXPECT_EQ(f.Selection().GetSelection(), isPanel ? SEL_PANEL : SEL_BUTTON);
        EXPECT_TRUE(copy->IsSelected());
        EXPECT_EQ(f.Entries(), 1);
        // The snapshot with the copy is taken as the argument, before the helper undoes anything.
        f.UndoRedoUndo(f.page, before, Snapshot(f.page));
    }
}

TEST_F(LayoutDrag, AltOntoAButtonHandsOverTheFourBitmapsAsOneStep) {
    DragFixture f;
    const int mine[4] = {f.BitmapFile("a0.png", 0xff0000), f.BitmapFile("a1.png", 0x00ff00),
                         f.BitmapFile("a2.png", 0x0000ff), f.BitmapFile("a3.png", 0xffff00)};
    // The four states get different colours, so a handover that mixed up two states would fail the
    // comparison below.
    for (int state = 0; state < 4; ++state)
        f.button->SetBitmap(state, mine[state], CDimension(30, 40));
    f.button->SetTransparency(2);
    const int theirs = f.BitmapFile("b.png", 0x123456, 40, 30);
    // The target has a picture only for state 0. After the Undo state 1 must be -1 again, not
    // merely different from the source's.
    f.m2->SetBitmap(0, theirs, CDimension(30, 40));
    const std::string before = Snapshot(f.page);
    f.alt = true;
    f.Drag(f.Inside(f.button), f.Inside(f.m2, 5, 5), true);
    EXPECT_EQ(f.page->GetNrOfWidgets(), 4); // nothing added
    // What the document holds under the numbers is compared, not the numbers, so the test does not
    // depend on the target getting the same ones.
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(f.doc->GetBitmap(f.m2->GetBitmap(state)), f.doc->GetBitmap(mine[state])) << state;
    EXPECT_EQ(f.m2->GetTransparency(), 2);
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.TopType(), UNDO_BUTTON_BITMAPS);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    // Makes sure that there is a picture number before it is looked up on the next line.
    EXPECT_GE(f.m2->GetBitmap(0), 0);
    EXPECT_NE(f.doc->GetBitmap(f.m2->GetBitmap(0)), f.doc->GetBitmap(mine[0]));
    EXPECT_EQ(f.m2->GetBitmap(1), -1);
    EXPECT_EQ(f.m2->GetTransparency(), 0);
    EXPECT_EQ(Snapshot(f.page), before);
}

TEST_F(LayoutDrag, CtrlShiftOntoAButtonReplacesItsActionsButOntoAPanelChangesNothing) {
    for (bool ontoPanel : {false, true}) {
        DragFixture f;
        auto code = std::make_unique<CActionIRCode>();
        code->SetActionType(ACTION_IRCODE);
        // The source has one action, function 77 and GID 5, the target no action and function 3,
        // so both the takeover and the Undo show in the values.
        f.button->GetActionSet().AddAction(std::move(code));
        f.button->SetFunctionID(CFunctionID(77));
        f.button->SetGID(5);
        f.m2->SetFunctionID(CFunctionID(3));
        const std::string before = Snapshot(f.page);
        // A plain click selects the button first. The drag is then started by calling StartDrag
        // directly, since Mouse can send Ctrl but not Shift.
        f.Press(f.Inside(f.button));
        f.Mouse(wxEVT_LEFT_UP, f.Inside(f.button), false);
        ASSERT_TRUE(f.view->StartDrag(CScrollViewRIV4100::kKeyLeft | CScrollViewRIV4100::kKeyCtrl |
                                          CScrollViewRIV4100::kKeyShift,
                                      f.Inside(f.button).x, f.Inside(f.button).y, SEL_BUTTON,
                                      true));
        EXPECT_TRUE(f.app.dragData.IsHighlight());
        f.MoveAndRelease(f.Inside(f.button),
                         ontoPanel ? f.Inside(f.panel, 5, 5) : f.Inside(f.m2, 5, 5));
        EXPECT_EQ(Snapshot(f.page), before) << ontoPanel;
        if (ontoPanel) {
            EXPECT_EQ(f.Entries(), 0);
            EXPECT_FALSE(f.doc->GetModified()); // no receiver: not even the mark
            continue;
        }
        EXPECT_EQ(f.m2->GetActionSet().GetNrOfActions(), 1);
        EXPECT_EQ(f.m2->GetFunctionID(), CFunctionID(77));
        EXPECT_EQ(f.m2->GetGID(), 5);
        EXPECT_EQ(f.Entries(), 1);
        ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
        EXPECT_EQ(f.m2->GetActionSet().GetNrOfActions(), 0);
        EXPECT_EQ(f.m2->GetFunctionID(), CFunctionID(3));
    }
}

TEST_F(LayoutDrag, AGroupMovedKeepsItsOffsetsAndACopiedSelectionKeepsItsGroup) {
    DragFixture f;
    const std::string before = Snapshot(f.page);
    const CRect body = f.PageClient(f.page);
    // Grabbed on its second member: that member lands at the drop point.
    f.Drag(f.Inside(f.m2), wxPoint(body.left + 152, body.top + 202));
    EXPECT_EQ(f.m2->GetPosition(false), (CPoint{150, 200}));
    EXPECT_EQ(f.m1->GetPosition(false), (CPoint{90, 170}));
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.TopType(), UNDO_FRAME_POSITION);
    const std::string moved = Snapshot(f.page);
    f.UndoRedoUndo(f.page, before, moved);

    // The button and the group selected together, Ctrl-dragged to the
    // second page: copies, and the copied members form a group there.
    f.Press(f.Inside(f.button));
    f.Mouse(wxEVT_LEFT_UP, f.Inside(f.button), false);
    // The Ctrl click on one member takes in its whole group: both members turn up among the copies
    // below.
    f.Press(f.Inside(f.m1), true);
    f.Mouse(wxEVT_LEFT_UP, f.Inside(f.m1), false);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    const CRect body2 = f.PageClient(f.second);
    f.Drag(f.Inside(f.button), wxPoint(body2.left + 22, body2.top + 22), true);
    EXPECT_EQ(Snapshot(f.page), before);
    // The grabbed button goes from (10, 10) to (20, 20), a shift of 10 each way, and the members
    // follow from (10, 100) and (70, 130) to (20, 110) and (80, 140). The ungrouped button does
    // not add a frame.
    EXPECT_EQ(Snapshot(f.second), "0@20,20 40x30;0@20,110 40x30;0@80,140 40x30; frames 1");
}

TEST_F(LayoutDrag, SeveralItemsMovedToAnotherDocumentUndoInEach) {
    DragFixture f(1.0f, true, 2.0f);
    f.Press(f.Inside(f.button));
    f.Mouse(wxEVT_LEFT_UP, f.Inside(f.button), false);
    f.Press(f.Inside(f.panel), true);
    f.Mouse(wxEVT_LEFT_UP, f.Inside(f.panel), false);
    ASSERT_EQ(f.Selection().GetSelection(), SEL_SEVERAL);
    const CRect body = f.other->view->RecalculateRect(
        f.other->view->FindPageView(f.other->page)->GetScrnCoordinates());
    // The press that keeps several items selected for their drag.
    const wxPoint from = f.Inside(f.button);
    ASSERT_TRUE(f.view->StartDrag(CScrollViewRIV4100::kKeyLeft, from.x, from.y, SEL_SEVERAL, true));
    // Released 42 pixels into the target page: less the 2 of the grab that is 40 pixels, or 20
    // real units at zoom 2. The sizes in the snapshot are real ones and stay the same in both
    // documents.
    f.MoveAndRelease(from, wxPoint(body.left + 42, body.top + 42), f.otherCanvas);
    // Gone here, at real (20, 20) there at zoom 2, the panel 90 real units right of it.
    EXPECT_EQ(f.page->GetNrOfWidgets(), 2);
    EXPECT_EQ(Snapshot(f.other->page), "0@20,20 40x30;1@110,20 50x50; frames 0");
    EXPECT_EQ(f.Entries(), 1);
    EXPECT_EQ(f.other->doc->GetUndoRedo().GetNrOfElements(false), 1);
    // Each document has its own history, so the move takes two Undos: the first removes the items
    // here, the second brings them back to the source.
    ASSERT_TRUE(f.other->doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(f.other->page->GetNrOfWidgets(), 0);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 4);
    // Searched for one by one and not compared with an earlier snapshot, so the order in which the
    // items return is left open. The size in the text keeps the member at (10, 100) from matching.
    EXPECT_NE(Snapshot(f.page).find("0@10,10 40x30"), std::string::npos);
    EXPECT_NE(Snapshot(f.page).find("1@100,10 50x50"), std::string::npos);
}

TEST_F(LayoutDrag, ALinkedButtonMovedToAnotherPageAnsweredNoLeavesEverything) {
    DragFixture f;
    ScriptedNotifier notifier;
    f.button->IncreaseLink();
    const std::string before = Snapshot(f.page);
    // The answer is set before the drag because the question comes up during the drop. The history
    // size below shows that it was asked just once.
    notifier.Answer(MsgAnswer::No);
    const CRect body2 = f.PageClient(f.second);
    f.Drag(f.Inside(f.button), wxPoint(body2.left + 30, body2.top + 30));
    EXPECT_EQ(Snapshot(f.page), before);
    EXPECT_EQ(f.second->GetNrOfWidgets(), 0);
    EXPECT_EQ(f.Entries(), 0);
    EXPECT_EQ(notifier.History().size(), 1u);
    EXPECT_FALSE(f.view->FindViewWidget(f.button)->IsHidden());

    // Yes: the button leaves its page for the other one; the move is one
    // entry: one Undo puts it back on its page, one Redo moves it again.
    notifier.Answer(MsgAnswer::Yes);
    f.Drag(f.Inside(f.button), wxPoint(body2.left + 30, body2.top + 30));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 3);
    // Released at 30 less the grab offset of 2 gives 28.
    EXPECT_EQ(Snapshot(f.second), "0@28,28 40x30; frames 0");
    EXPECT_EQ(f.Entries(), 1);
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_UNDO_DOC));
    EXPECT_EQ(Snapshot(f.page), before);
    EXPECT_EQ(f.second->GetNrOfWidgets(), 0);
    notifier.Answer(MsgAnswer::Yes); // the Redo asks about the links again
    ASSERT_TRUE(f.doc->OnCommand(ID_EDIT_REDO_DOC));
    EXPECT_EQ(f.page->GetNrOfWidgets(), 3);
    EXPECT_EQ(Snapshot(f.second), "0@28,28 40x30; frames 0");
}

// Calls the view's OnDragOver and OnDrop directly, without the drag manager, so the transfer
// object is filled by hand as a gallery would leave it.
TEST_F(LayoutDrag, ATreeSelectionRefusesEveryDropAndGalleryOutlinesAreAtDocumentZoom) {
    DragFixture f(2.0f);
    CDragDropData& transfer = f.app.dragData;
    // A gallery button: no source page view, its size at the document's zoom.
    CWidgetButton gallery;
    gallery.SetWidgetType(WIDGET_BUTTON);
    gallery.SetDimension(30, 20, false);
    CBitmapSet galleryStore;
    transfer.GetClipboard().SetClipboardType(CB_GALLERY_BUTTON);
    transfer.GetClipboard().SetWidgetButton(&galleryStore, &gallery);
    transfer.SetSourcePageView(nullptr);
    transfer.SetCopy(true);
    transfer.SetDragOffset(0, 0);
    const CRect body = f.PageClient(f.second);
    // At zoom 2 the 30 x 20 button gets a 60 x 40 outline. With no drag offset, the drop 10 pixels
    // into the page gives the real position (5, 5).
    EXPECT_EQ(f.view->OnDragOver(body.left + 10, body.top + 10), izav::DragEffect::Copy);
    const CRect outline = transfer.GetDrawnRect();
    EXPECT_EQ(outline.Width(), 60);
    EXPECT_EQ(outline.Height(), 40);
    EXPECT_TRUE(f.view->OnDrop(izav::DragEffect::Copy, body.left + 10, body.top + 10));
    ASSERT_EQ(f.second->GetNrOfWidgets(), 1);
    EXPECT_FALSE(f.second->GetWidget(0)->IsSelected()); // from the gallery: not selected
    EXPECT_EQ(f.second->GetWidget(0)->GetPosition(false), (CPoint{5, 5}));

    // With a tree item selected nothing is accepted.
    transfer.GetClipboard().SetClipboardType(CB_GALLERY_BUTTON);
    transfer.GetClipboard().SetWidgetButton(&galleryStore, &gallery);
    f.Selection().SetSelection(SEL_TREE_PAGE, f.doc.get());
    EXPECT_EQ(f.view->OnDragOver(body.left + 10, body.top + 10), izav::DragEffect::None);
    // A gallery bitmap is never taken.
    f.Selection().SetSelection(SEL_PAGE, f.doc.get());
    transfer.GetClipboard().SetClipboardType(CB_GALLERY_BITMAP);
    EXPECT_EQ(f.view->OnDragOver(body.left + 10, body.top + 10), izav::DragEffect::None);
}

TEST_F(LayoutDrag, MidDragThePaintShowsTheOutlinePictureNotTheHiddenSourceAndAfterItsNewPlace) {
    DragFixture f;
    f.button->SetColor(BUTTON_ACTIVE_RELEASED, 0x0000ff); // red (COLORREF is BGR)
    // The colour was set on the model directly, so the page view is told to draw itself anew.
    f.PageView(f.page)->SetRepaint(true);
    const CRect start = f.Client(f.button);
    const wxImage idle = f.Paint();
    // If IZAV_VIEWS_SNAPSHOT names a folder, the pictures are saved there for looking at; the
    // checks do not depend on it.
    if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT"))
        idle.SaveFile(wxString(folder) + "/layout_drag_idle.png", wxBITMAP_TYPE_PNG);
    // The probe is the middle of the 40 x 30 button, 20 right and 15 down from its corner. The
    // same probe at the drop place (150, 200) is (170, 215) of the page.
    EXPECT_EQ(DragFixture::Pixel(idle, start.left + 20, start.top + 15), 0xff0000u);
    const CRect body = f.PageClient(f.page);
    const wxPoint to(body.left + 152, body.top + 202);
    f.Press(f.Inside(f.button));
    f.Over(f.Inside(f.button), to);
    ASSERT_TRUE(CDragManager::Get().IsDragging());
    // Painted between the last motion and the release, the only time when the outline is shown and
    // the source is hidden.
    const wxImage mid = f.Paint();
    // The outline's picture where the pointer is, the page's white where the
    // button was.
    EXPECT_EQ(DragFixture::Pixel(mid, body.left + 170, body.top + 215), 0xff0000u);
    EXPECT_EQ(DragFixture::Pixel(mid, start.left + 20, start.top + 15), 0xffffffu);
    f.Mouse(wxEVT_LEFT_UP, to, false);
    izav::test::PumpUntilIdle();
    const wxImage after = f.Paint();
    EXPECT_EQ(DragFixture::Pixel(after, body.left + 170, body.top + 215), 0xff0000u);
    EXPECT_EQ(DragFixture::Pixel(after, start.left + 20, start.top + 15), 0xffffffu);
    if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT")) {
        mid.SaveFile(wxString(folder) + "/layout_drag_mid.png", wxBITMAP_TYPE_PNG);
        after.SaveFile(wxString(folder) + "/layout_drag_after.png", wxBITMAP_TYPE_PNG);
    }
}

} // namespace

namespace {

// The drop alone would put the button at (123, 163). With both settings on, its centre goes to the
// nearest grid point (120, 160), so its corner is at 120 - 20 = 100 and 160 - 15 = 145. With
// either one off it stays at (123, 163).
TEST_F(LayoutDrag, WithGridSnapAndShowGridBothOnTheButtonIsCentredOnTheNearestGridPoint) {
    struct Case {
        int snap, show;
        CPoint lands;
    };
    // A 240 x 320 page with 3 x 3 grid points at 60, 120, 180 by 80, 160, 240.
    for (const Case c : {Case{1, 1, CPoint{100, 145}}, Case{1, 0, CPoint{123, 163}},
                         Case{0, 1, CPoint{123, 163}}}) {
        DragFixture f;
        izav::test::SetSetting("Grid Columns", 3);
        izav::test::SetSetting("Grid Rows", 3);
        izav::test::SetSetting("Show Grid", static_cast<uint32_t>(c.show));
        izav::test::SetSetting("Grid Snap", static_cast<uint32_t>(c.snap));
        f.PageView(f.page)->SetRepaint(true);
        f.Paint(); // the grid points are laid out as the page is drawn
        const CRect body = f.PageClient(f.page);
        f.Drag(f.Inside(f.button), wxPoint(body.left + 125, body.top + 165));
        EXPECT_EQ(f.button->GetPosition(false), c.lands) << c.snap << c.show;
        // The settings are not part of the fixture, so they are switched off again before the next
        // case or test.
        izav::test::SetSetting("Grid Snap", 0);
        izav::test::SetSetting("Show Grid", 0);
    }
}

} // namespace

namespace {

TEST_F(LayoutDrag, ACtrlDragCopiesExceptFromTheSystemPageWhichAlwaysMoves) {
    for (bool system : {false, true}) {
        // The plain LayoutFixture is enough here: the test looks at what StartDrag puts into the
        // transfer object and never moves a pointer.
        LayoutFixture f;
        CFolder* root = f.doc->GetFolder(0);
        CFolderPage* page = nullptr;
        if (system) {
            f.AddPage(root, 240, 320, FOLDER_DEVICE_OVERVIEW_TEMPLATE);
            f.AddPage(root, 240, 320, FOLDER_PAGE_OVERVIEW_TEMPLATE);
            page = f.AddPage(root, 240, 320, FOLDER_SYSTEM_PAGE);
        } else {
            page = f.AddPage(f.AddDevice(0, 0, 0), 240, 320);
        }
        CWidgetButton* b = f.AddItem(page, 10, 10, 40, 30);
        f.view->OpenPage(page, true);
        const CRect r = f.view->RecalculateRect(f.view->FindViewWidget(b)->GetScrnCoordinates());
        // The button is selected by a press point 2 pixels inside its corner, and the drag starts
        // from the same point.
        ASSERT_EQ(f.view->SetSelection(r.left + 2, r.top + 2), SEL_BUTTON);
        // No real window: nothing is armed, the transfer object is filled.
        EXPECT_FALSE(f.view->StartDrag(CScrollViewRIV4100::kKeyLeft | CScrollViewRIV4100::kKeyCtrl,
                                       r.left + 2, r.top + 2, SEL_BUTTON, true));
        EXPECT_EQ(f.app.dragData.GetClipboard().GetClipboardType(), CB_BUTTON);
        EXPECT_EQ(f.app.dragData.IsCopy(), !system) << system;
        // The offset leads from the pointer to the item's corner, hence negative: pointer plus
        // offset gives the place where the item lands.
        EXPECT_EQ(f.app.dragData.GetDragOffset(), (CPoint{-2, -2}));
    }
}

} // namespace

namespace {

// One move of the outline: the old and new rectangles, given as left, top, right, bottom, and the
// strips expected back. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct StripCase {
    const char* name;
    CRect old, now;
    std::vector<CRect> strips;
};

class OutlineStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P(OutlineStrips, AreWhatTheNewOutlineLeavesUncovered) {
    // Compares whole vectors, so the order of the strips counts as well as their extent.
    EXPECT_EQ(izav::views::UncoveredStrips(GetParam().old, GetParam().now), GetParam().strips);
}

// With the outline moved right from 0..10 to 3..13, the strip 0..3 is left over. A diagonal move
// gives two strips over the full side, the vertical one first, and they overlap in the corner: for
// DownRight both cover 0..2 by 0..4. An empty old outline or an unmoved one leaves nothing, and
// outlines that do not touch leave the whole old one.
INSTANTIATE_TEST_SUITE_P(
    Moves, OutlineStrips,
    ::testing::Values(
        StripCase{"First", CRect{}, CRect{0, 0, 10, 10}, {}},
        StripCase{"Same", CRect{0, 0, 10, 10}, CRect{0, 0, 10, 10}, {}},
        StripCase{"Right", CRect{0, 0, 10, 10}, CRect{3, 0, 13, 10}, {CRect{0, 0, 3, 10}}},
        StripCase{"Left", CRect{5, 0, 15, 10}, CRect{2, 0, 12, 10}, {CRect{12, 0, 15, 10}}},
        StripCase{"DownRight",
                  CRect{0, 0, 10, 10},
                  CRect{2, 4, 12, 14},
                  {CRect{0, 0, 2, 10}, CRect{0, 0, 10, 4}}},
        StripCase{"Up", CRect{0, 5, 10, 15}, CRect{0, 0, 10, 10}, {CRect{0, 10, 10, 15}}},
        StripCase{"Apart", CRect{0, 0, 10, 10}, CRect{50, 50, 60, 60}, {CRect{0, 0, 10, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
