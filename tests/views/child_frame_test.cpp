// The configuration window: File > New through the document manager makes
// it with the tree (200 pixels) and the layout view; the close flow with its
// one question, its setting and the toolbars; activation; the toolboxes;
// the command gate; and a page double-clicked in the tree drawn on the right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/docmdi.h>
#include <wx/docview.h>

#include "editor/documents/commands.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/model/folder_page.h"
#include "editor/views/child_frame.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/tree/tree_view.h"
#include "platform/registry.h"
#include "support/gui/gui_environment.h"
#include "support/scripted_notifier.h"
#include "support/views/views_fixture.h"

namespace {

using izav::MsgAnswer;
using izav::test::PumpUntilIdle;

// Each test builds one of these as a local, a whole application in small. Members are built from
// top to bottom, so home, app and notifier stand before the manager and outlive the windows that
// the destructor's body closes.
struct FrameFixture {
    izav::test::TempHome home;
    izav::test::ViewsApplication app;
    izav::test::ScriptedNotifier notifier;
    wxDocManager* manager = new wxDocManager;
    wxDocMDIParentFrame* parent = nullptr;

    FrameFixture() {
        app.hasMainFrame = true;
        // The template adds itself to the manager it is given, and the manager deletes it, so no
        // pointer is kept.
        new izav::CDocTemplateRIV4100(manager, CLASSINFO(CVevarudView));
        parent = new wxDocMDIParentFrame(manager, nullptr, wxID_ANY, "main", wxDefaultPosition,
                                         wxSize(1000, 700));
        wxTheApp->SetTopWindow(parent);
        // The child windows' sizes hold once the display has the frame.
        EXPECT_TRUE(izav::test::ShowOnScreen(parent));
        // Starting from 0 means that a 1 read later through LastType was written during the test.
        izav::test::SetSetting("VEVARUD_LastDocumentType", 0);
    }
    // The order matters. Clearing the modified marks keeps the closing from asking a question, and
    // wx destroys frames only when events are processed, so the first pump lets the child windows
    // go before their parent. The manager is deleted last because the parent frame was built on
    // it.
    ~FrameFixture() {
        for (wxDocument* d : manager->GetDocumentsVector())
            if (auto* doc = izav::CWxDocRIV4100::DocOf(d))
                doc->SetModified(false);
        manager->CloseDocuments(true);
        PumpUntilIdle();
        parent->Destroy();
        PumpUntilIdle();
        wxTheApp->SetTopWindow(nullptr);
        delete manager;
    }
    FrameFixture(const FrameFixture&) = delete;
    FrameFixture& operator=(const FrameFixture&) = delete;

    izav::test::FakeMainFrame& Main() { return app.frame; }

    // With a single template registered, wxDOC_NEW takes it without a choice dialog. Null comes
    // back when no document or view was made, or when the view's frame is of another class, so
    // callers assert on the result before using it.
    CFrameRIV4100* New() {
        wxDocument* d = manager->CreateDocument(wxString(), wxDOC_NEW);
        PumpUntilIdle();
        if (!d || !d->GetFirstView())
            return nullptr;
        return dynamic_cast<CFrameRIV4100*>(d->GetFirstView()->GetFrame());
    }
    uint32_t LastType() { return CRegistry().GetRegistryValue("VEVARUD_LastDocumentType"); }
};

class ChildFrame : public ::testing::Test {
protected:
    // Runs before the test body, and so before any FrameFixture opens a window.
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(ChildFrame, FileNewShowsTheTreeLeftAndTheLayoutRight) {
    FrameFixture f;
    CFrameRIV4100* frame = f.New();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(900, 600);
    // Lays the panes out even if the frame already had this size and SetSize therefore sent no
    // event.
    frame->SendSizeEvent();
    PumpUntilIdle();
    EXPECT_EQ(f.Main().toolbar, kToolbarDocument);
    ASSERT_TRUE(frame->GetSplitter()->IsSplit());
    EXPECT_EQ(frame->GetSplitter()->GetWindow1(), frame->GetTreeView());
    EXPECT_EQ(frame->GetSplitter()->GetSashPosition(), kTreePaneWidth);
    CDocRIV4100* doc = frame->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTreeView(), frame->GetTreeView());
    EXPECT_NE(doc->GetLayoutView(), nullptr);
    // The tree is filled and its root selected.
    EXPECT_EQ(frame->GetTreeView()->GetItemText(frame->GetTreeView()->GetSelection()), "Vevarud");
}

TEST_F(ChildFrame, AHomePageDoubleClickedInTheTreeIsDrawnWithItsWhiteBody) {
    FrameFixture f;
    CFrameRIV4100* frame = f.New();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(900, 600);
    frame->SendSizeEvent();
    PumpUntilIdle();
    CTreeViewRIV4100* tree = frame->GetTreeView();
    // A new document holds two devices. Index 1 is the home device, and its folder 0 is the page
    // looked for here.
    const wxTreeItemId home =
        tree->FindItem(frame->GetDocument()->GetFolder(1)->GetFolder(0), {}, nullptr);
    ASSERT_TRUE(home.IsOk());
    tree->SelectItem(home);
    // The handler is given no position or item, so the page has to be selected first.
    tree->OnDblclk();
    PumpUntilIdle();
    auto* layout = frame->GetLayoutView();
    ASSERT_EQ(layout->GetNrOfFolders(), 1);
    const CRect r = layout->GetFolder(0)->GetScrnCoordinates();

    // The qualified call takes the window's own pixel size from wxWindow, whatever the canvas
    // class declares under the same name.
    const wxSize size = frame->GetCanvas()->wxWindow::GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner block ends the DC's life before the bitmap is converted, since a bitmap should
        // not be read while it is still selected into a DC.
        wxMemoryDC dc(shot);
        frame->GetCanvas()->PaintInto(dc, true);
    }
    const wxImage image = shot.ConvertToImage();
    // Setting the variable to a folder keeps the picture for viewing; the checks below don't
    // depend on it.
    if (const char* folder = std::getenv("IZAV_VIEWS_SNAPSHOT"))
        image.SaveFile(wxString::FromUTF8(folder) + "/frame_home_page.png", wxBITMAP_TYPE_PNG);
    // A point inside the page body, below its caption.
    const CRect client = layout->RecalculateRect(r);
    const int x = (client.left + client.right) / 2;
    // Three quarters of the way down clears the caption at the top: a page from 20 to 340 gives 20
    // + 320 * 3 / 4 = 260.
    const int y = client.top + (client.bottom - client.top) * 3 / 4;
    // ASSERT rather than EXPECT, because the pixel reads below must not run with a point outside
    // the image.
    ASSERT_LT(x, image.GetWidth());
    ASSERT_LT(y, image.GetHeight());
    EXPECT_EQ(image.GetRed(x, y), 255);
    EXPECT_EQ(image.GetGreen(x, y), 255);
    EXPECT_EQ(image.GetBlue(x, y), 255);
}

TEST_F(ChildFrame, TheCloseFlowAsksOnceAndWritesTheSettingEveryTime) {
    struct Case {
        bool modified;
        MsgAnswer answer;
        bool goes;
        int questions;
    };
    // The first row pairs an unmodified document with Cancel on purpose: if the question were
    // asked after all, the window would stay and the row would fail.
    const Case cases[] = {
        {false, MsgAnswer::Cancel, true, 0},
        {true, MsgAnswer::No, true, 1},
        {true, MsgAnswer::Cancel, false, 1},
        // Yes with no file name chosen: nothing is saved, the window stays.
        {true, MsgAnswer::Yes, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.modified) + " " + std::to_string(int(c.answer)));
        // A fresh fixture for each row resets the setting to 0 and empties the notifier's history,
        // so neither result can carry over from the row before.
        FrameFixture f;
        CFrameRIV4100* frame = f.New();
        ASSERT_NE(frame, nullptr);
        CDocRIV4100* doc = frame->GetDocument();
        doc->SetModified(c.modified);
        // The answer has to be in place before Close, which asks while it runs.
        f.notifier.Answer(c.answer);
        f.Main().toolbar = kToolbarDocument;
        frame->Close();
        PumpUntilIdle();
        EXPECT_EQ(f.LastType(), 1u);
        EXPECT_EQ(static_cast<int>(f.notifier.History().size()), c.questions);
        EXPECT_EQ(f.manager->GetDocumentsVector().empty(), c.goes);
        EXPECT_EQ(f.Main().toolbar, c.goes ? kToolbarNoDocument : kToolbarDocument);
        // The document pointer is used again only if the window stayed; otherwise the document has
        // left the manager.
        if (!c.goes) {
            EXPECT_FALSE(doc->IsClosing()); // the mark is taken back
        }
    }
}

TEST_F(ChildFrame, ActivationPutsTheDocumentToolbarBackAndTheLastWindowGoingPuts128) {
    FrameFixture f;
    CFrameRIV4100* first = f.New();
    CFrameRIV4100* second = f.New();
    ASSERT_TRUE(first && second);
    // Drops the toolbar loads logged while the two windows were made, so the count below covers
    // activation alone.
    f.app.log.Clear();
    first->Activate();
    // Activation events are sent by hand so that the result doesn't hang on the window system
    // delivering them. Activate may cause loads of its own, hence at least 2 and not exactly 2.
    wxActivateEvent on(wxEVT_ACTIVATE, true, first->GetId());
    first->ProcessWindowEvent(on);
    wxActivateEvent on2(wxEVT_ACTIVATE, true, second->GetId());
    second->ProcessWindowEvent(on2);
    EXPECT_GE(f.app.log.Count("LoadToolbar 137"), 2);

    // Close All: no frame's close handler runs, yet 128 comes back.
    f.manager->CloseDocuments(true);
    PumpUntilIdle();
    EXPECT_EQ(CFrameBase::GetNrOfFrames(), 0);
    EXPECT_EQ(f.Main().toolbar, kToolbarNoDocument);
}

TEST_F(ChildFrame, TheLayoutToolboxTogglesAndItsItemOnlyChecks) {
    FrameFixture f;
    CFrameRIV4100* frame = f.New();
    ASSERT_NE(frame, nullptr);
    const int id = izav::WxIdOfCommand(ID_VIEW_LAYOUT_TOOLBOX);
    // Asks the frame for the item's state as wx does before showing a menu, and returns the event
    // with what the handler set in it.
    auto update = [&] {
        wxUpdateUIEvent u(id);
        u.SetEventObject(frame);
        frame->ProcessWindowEvent(u);
        return u;
    };
    EXPECT_TRUE(update().GetChecked());
    frame->OnViewLayouttoolbox();
    EXPECT_FALSE(f.Main().layoutToolbox);
    EXPECT_FALSE(update().GetChecked());
    // An event no handler has enabled or disabled also reports GetEnabled as false, so
    // GetSetEnabled must be checked with it. The item fails here only if it was expressly
    // disabled.
    EXPECT_FALSE(update().GetSetEnabled() && !update().GetEnabled());
    wxCommandEvent menu(wxEVT_MENU, id);
    frame->ProcessWindowEvent(menu);
    EXPECT_TRUE(f.Main().layoutToolbox);
    EXPECT_TRUE(f.Main().objectToolbox);
}

TEST_F(ChildFrame, AToolbarThatCannotBeLoadedIsToldOf) {
    FrameFixture f;
    CFrameRIV4100* frame = f.New();
    ASSERT_NE(frame, nullptr);
    f.notifier.Clear();
    // Two separate causes, each with its own message: first the main frame refuses the load, then
    // there is no main frame. The first is put right before the second is set, so the texts come
    // in a known order.
    f.Main().toolbarLoads = false;
    f.Main().toolbar = kToolbarNoDocument;
    EXPECT_FALSE(frame->LoadToolbar(kToolbarDocument));
    f.Main().toolbarLoads = true;
    f.app.hasMainFrame = false;
    EXPECT_FALSE(frame->LoadToolbar(kToolbarDocument));
    f.app.hasMainFrame = true;
    EXPECT_EQ(f.notifier.Texts(), (std::vector<std::string>{
                                      "Enable to load the toolbar.",
                                      "Enable to access the memory of the mainframe.",
                                  }));
    EXPECT_EQ(f.Main().toolbar, kToolbarNoDocument); // the toolbar keeps its buttons
}

TEST_F(ChildFrame, ADisabledCommandSentToTheFrameDoesNothing) {
    FrameFixture f;
    CFrameRIV4100* frame = f.New();
    ASSERT_NE(frame, nullptr);
    CDocRIV4100* doc = frame->GetDocument();
    // Undo with an empty history is disabled by the document's rule.
    ASSERT_EQ(doc->OnUpdateCommand(ID_EDIT_UNDO_DOC), std::optional<bool>(false));
    // An unchanged number of logged calls, together with the unmodified document, shows that
    // neither event got through.
    const size_t before = f.app.log.calls.size();
    wxCommandEvent menu(wxEVT_MENU, izav::WxIdOfCommand(ID_EDIT_UNDO_DOC));
    frame->ProcessWindowEvent(menu);
    // A key: the accelerator's menu event reaches the frame the same way.
    wxCommandEvent key(wxEVT_MENU, izav::WxIdOfCommand(ID_EDIT_UNDO_DOC));
    key.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(f.app.log.calls.size(), before);
    EXPECT_FALSE(doc->GetModified());
}

TEST_F(ChildFrame, TheTreesCommandsReachTheTreeThroughTheFrame) {
    FrameFixture f;
    CFrameRIV4100* frame = f.New();
    ASSERT_NE(frame, nullptr);
    CDocRIV4100* doc = frame->GetDocument();
    CTreeViewRIV4100* tree = frame->GetTreeView();
    // Commands go in at the frame under their wx ids, never straight to the tree, so the frame's
    // routing is what gets tested.
    auto menu = [&](int command) {
        wxCommandEvent event(wxEVT_MENU, izav::WxIdOfCommand(command));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    };
    auto update = [&](int command) {
        wxUpdateUIEvent event(izav::WxIdOfCommand(command));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event;
    };
    // With the root selected, Insert Device puts the new device after the home device.
    tree->SelectFirstRootItem();
    menu(ID_INSERT_DEVICE);
    ASSERT_EQ(doc->GetNrOfFolders(), 3);
    EXPECT_EQ(doc->GetFolder(2)->GetFolderName(), "New Device");
    EXPECT_EQ(f.app.views.GetSelection(), SEL_TREE_DEVICE);
    // The text names what the command would do next: a visible device offers "Hide Device". Once
    // hidden, its name stands in brackets and the text turns to "Show Device".
    wxUpdateUIEvent hide = update(ID_EDIT_DEVICE_HIDESHOW);
    EXPECT_TRUE(hide.GetEnabled());
    EXPECT_EQ(hide.GetText(), "Hide Device");
    menu(ID_EDIT_DEVICE_HIDESHOW);
    EXPECT_EQ(doc->GetFolder(2)->GetFolderName(), "[New Device]");
    EXPECT_EQ(update(ID_EDIT_DEVICE_HIDESHOW).GetText(), "Show Device");
    // The first device does not move up, from the menu either.
    EXPECT_FALSE(update(ID_EDIT_MOVEUP).GetEnabled());
    // Sent although the item is disabled; the device staying at index 2 shows that the command
    // itself is refused too.
    menu(ID_EDIT_MOVEUP);
    EXPECT_EQ(doc->GetFolder(2)->GetFolderName(), "[New Device]");
    // Delete from the menu bar acts on the tree's device.
    menu(ID_EDIT_DELETE_DOC);
    EXPECT_EQ(doc->GetNrOfFolders(), 2);
    // Undo goes through the same frame and brings the deleted device back, 2 folders to 3.
    menu(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(doc->GetNrOfFolders(), 3);
    doc->SetModified(false);
}

} // namespace
