// The wx doc/view classes around the editor's document, in real windows: a
// new document is named from the main frame's untitled counter and shows it
// on its frame, an edit marks it modified there, Undo and Redo from the
// menu ids walk the document's one history (and obey their enable rule
// however they come), and closing a modified document asks once.
#include <gtest/gtest.h>

#include <memory>

#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "editor/documents/commit.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/docview/wx_notifier.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "support/documents/fake_services.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/temp_home.h"

namespace {

using izav::CWxDocRIV4100;

// The smallest view the template can make: one child frame, registered
// with the editor document through its token, with a recording layout and
// tree view beside it (the document needs both).
class BridgeView : public wxView, public IDocView {
public:
    static wxDocMDIParentFrame* parentFrame;

    bool OnCreate(wxDocument* doc, long) override {
        auto* frame = new wxDocMDIChildFrame(doc, this, parentFrame, wxID_ANY, "view");
        SetFrame(frame);
        CDocRIV4100* editorDoc = CWxDocRIV4100::DocOf(doc);
        m_registration = editorDoc->RegisterView(this);
        m_layoutRegistration = editorDoc->RegisterView(&m_layout);
        m_treeRegistration = editorDoc->RegisterView(&m_tree);
        frame->Show();
        Activate(true);
        return true;
    }
    void OnDraw(wxDC*) override {}
    bool OnClose(bool deleteWindow) override {
        if (!wxView::OnClose(deleteWindow))
            return false;
        m_registration.Reset();
        m_layoutRegistration.Reset();
        m_treeRegistration.Reset();
        Activate(false);
        return true;
    }
    using wxView::OnUpdate;
    void OnUpdate(IDocView*, const CUpdateHint& hint) override { lastHint = hint.code; }
    void OnJobOwnsModel(bool) override {}
    bool PostCloseFrame() override { return false; }

    int lastHint = 0;

private:
    izav::test::CallLog m_log;
    izav::test::FakeLayoutView m_layout{m_log, [](const CFolderPage*) { return std::string(); }};
    izav::test::FakeTreeView m_tree{m_log};
    CViewRegistration m_registration, m_layoutRegistration, m_treeRegistration;
    wxDECLARE_DYNAMIC_CLASS(BridgeView);
};
wxIMPLEMENT_DYNAMIC_CLASS(BridgeView, wxView);
wxDocMDIParentFrame* BridgeView::parentFrame = nullptr;

struct DocBridge : ::testing::Test {
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        manager = new izav::CDocManagerRIV4100; // the parent frame deletes nothing; we do
        new izav::CDocTemplateRIV4100(manager, CLASSINFO(BridgeView));
        frame = new wxDocMDIParentFrame(manager, nullptr, wxID_ANY, "DuvorudIzav");
        auto* file = new wxMenu;
        file->Append(wxID_NEW, "&New Configuration\tCtrl+N");
        file->Append(wxID_CLOSE, "&Close");
        auto* edit = new wxMenu;
        edit->Append(izav::WxIdOfCommand(ID_EDIT_UNDO_DOC), "&Undo\tCtrl+Z");
        edit->Append(izav::WxIdOfCommand(ID_EDIT_REDO_DOC), "&Redo");
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        bar->Append(edit, "&Edit");
        frame->SetMenuBar(bar);
        frame->Show();
        BridgeView::parentFrame = frame;
        izav::test::PumpUntilIdle();
    }
    void TearDown() override {
        if (!manager)
            return;
        for (CDocRIV4100* doc : manager->GetEditorDocuments())
            doc->SetModified(false);
        manager->CloseDocuments(true);
        frame->Destroy();
        izav::test::PumpUntilIdle();
        delete manager;
    }

    CWxDocRIV4100* NewDocument() {
        return wxDynamicCast(manager->CreateDocument(wxString(), wxDOC_NEW), CWxDocRIV4100);
    }
    wxWindow* FrameOf(CWxDocRIV4100* doc) { return doc->GetFirstView()->GetFrame(); }
    // The menu command as a click sends it once the menus were updated.
    bool Click(int wxId) {
        frame->UpdateWindowUI();
        const wxMenuItem* item = frame->GetMenuBar()->FindItem(wxId);
        const bool enabled = item && item->IsEnabled();
        frame->ProcessCommand(wxId);
        izav::test::PumpUntilIdle();
        return enabled;
    }

    // An edit as a view makes one: the button moves and the history keeps
    // where it stood.
    CWidgetButton* MoveAButton(CDocRIV4100& doc) {
        auto* page = dynamic_cast<CFolderPage*>(doc.GetFolder(1)->GetFolder(0));
        auto button = std::make_unique<CWidgetButton>();
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetPosition(10, 20, false);
        CWidgetButton* raw = button.get();
        page->AddWidget(std::move(button));
        auto entry = std::make_unique<CUndoRedoElement>();
        entry->SetElementType(UNDO_BUTTON_POSITION);
        entry->SetWidgetButton(raw);
        entry->SetButtonPosition(10, 20);
        doc.GetUndoRedo().AddElement(std::move(entry), false, false);
        raw->SetPosition(50, 60, false);
        doc.SetModified(true);
        return raw;
    }

    izav::test::TempHome home;
    izav::test::FakeApplication app;
    izav::CWxNotifier wxNotifier;
    izav::CScopedNotifier notifier{&wxNotifier};
    izav::CDocManagerRIV4100* manager = nullptr;
    wxDocMDIParentFrame* frame = nullptr;
};

TEST_F(DocBridge, NewDocumentsAreNumberedByTheMainFrameAndShowTheirTitle) {
    CWxDocRIV4100* first = NewDocument();
    CWxDocRIV4100* second = NewDocument();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetDoc().GetTitle(), "Vevarud - [Untitled1]");
    EXPECT_EQ(FrameOf(first)->GetLabel(), "Vevarud - [Untitled1]");
    EXPECT_EQ(FrameOf(second)->GetLabel(), "Vevarud - [Untitled2]");
    EXPECT_EQ(app.frame.GetUntitledCount(), 3);
    EXPECT_EQ(CWxDocRIV4100::Of(&first->GetDoc()), first);
    EXPECT_EQ(first->GetCommandProcessor(), nullptr); // one history: the document's
    EXPECT_EQ(manager->GetEditorDocuments().size(), 2u);
}

TEST_F(DocBridge, UndoAndRedoFromTheMenuWalkTheDocumentsHistory) {
    CWxDocRIV4100* doc = NewDocument();
    ASSERT_TRUE(doc);
    CWidgetButton* button = MoveAButton(doc->GetDoc());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FrameOf(doc)->GetLabel(), "Vevarud - [Untitled1] *");

    EXPECT_FALSE(Click(wxID_REDO)); // nothing to redo yet
    EXPECT_TRUE(Click(wxID_UNDO));
    EXPECT_EQ(button->GetPosition(false), CPoint(10, 20));
    EXPECT_FALSE(doc->GetDoc().GetUndoRedo().CanUndo());

    // A disabled Undo is not carried out, even when its event comes anyway
    // (a key, a tool): the redo entry stays where it is.
    EXPECT_FALSE(Click(wxID_UNDO));
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    frame->GetEventHandler()->ProcessEvent(undo);
    EXPECT_TRUE(doc->GetDoc().GetUndoRedo().CanRedo());

    EXPECT_TRUE(Click(wxID_REDO));
    EXPECT_EQ(button->GetPosition(false), CPoint(50, 60));
    EXPECT_TRUE(doc->GetDoc().GetUndoRedo().CanUndo());
}

// The frame's mark follows the document's saved point: an edit recorded the
// one way and its Undo leave the window as it was, with nothing to save.
TEST_F(DocBridge, UndoBackToTheSavedPointTakesTheFramesMarkAway) {
    CWxDocRIV4100* doc = NewDocument();
    ASSERT_TRUE(doc);
    CDocRIV4100& d = doc->GetDoc();
    auto* page = dynamic_cast<CFolderPage*>(d.GetFolder(1)->GetFolder(0));
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    d.SetModified(false); // as saved
    CCommit commit(d);
    CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_POSITION);
    entry.SetWidgetButton(raw);
    entry.SetButtonPosition(0, 0);
    raw->SetPosition(50, 60, false);
    commit.Push();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FrameOf(doc)->GetLabel(), "Vevarud - [Untitled1] *");
    EXPECT_TRUE(Click(wxID_UNDO));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(FrameOf(doc)->GetLabel(), "Vevarud - [Untitled1]");
    EXPECT_TRUE(Click(wxID_REDO));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FrameOf(doc)->GetLabel(), "Vevarud - [Untitled1] *");
}

TEST_F(DocBridge, ClosingAModifiedDocumentAsksOnce) {
    CWxDocRIV4100* doc = NewDocument();
    ASSERT_TRUE(doc);
    MoveAButton(doc->GetDoc());
    {
        izav::test::CModalDriver driver;
        driver.AnswerMessage(wxID_NO);
        Click(wxID_CLOSE);
        ASSERT_EQ(driver.Shown().size(), 1u);
        EXPECT_EQ(driver.Shown()[0].message,
                  "Do you want to save the changes you made to Untitled1?");
    }
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
}

TEST_F(DocBridge, CancelInTheFramesCloseKeepsTheDocumentAndNoClosesItWithoutASecondQuestion) {
    CWxDocRIV4100* doc = NewDocument();
    ASSERT_TRUE(doc);
    MoveAButton(doc->GetDoc());
    wxWindow* child = FrameOf(doc);
    {
        izav::test::CModalDriver driver;
        driver.AnswerMessage(wxID_CANCEL);
        EXPECT_FALSE(child->Close());
        izav::test::PumpUntilIdle();
        EXPECT_EQ(driver.Shown().size(), 1u);
    }
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    {
        izav::test::CModalDriver driver;
        driver.AnswerMessage(wxID_NO);
        EXPECT_TRUE(child->Close());
        izav::test::PumpUntilIdle();
        EXPECT_EQ(driver.Shown().size(), 1u);
    }
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
}

} // namespace
