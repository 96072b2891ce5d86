#include "editor/views/child_frame.h"

#include <optional>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/wx_document.h"
#include "editor/model/trace_log.h"
#include "editor/views/items/view_context.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/tree/tree_view.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"

using izav::CommandOfWxId;
using izav::WxIdOfCommand;

int CFrameBase::s_frames = 0;

namespace {

CFrameBase::MenuBarMaker& MenuMaker() {
    static CFrameBase::MenuBarMaker maker;
    return maker;
}

} // namespace

void CFrameBase::SetMenuBarMaker(MenuBarMaker maker) {
    MenuMaker() = std::move(maker);
}

CFrameBase::CFrameBase() {
    ++s_frames;
}

CFrameBase::~CFrameBase() {
    --s_frames;
    // The views' windows go with the frame: the layout view (a wxView,
    // deleted by the document) must not reach its canvas afterwards.
    if (m_canvas)
        m_canvas->DetachView();
    // The last configuration window, whichever way it went (its own close,
    // Close All, the program's end), puts the plain toolbar back.
    // Not while the main window itself is going: its toolbar may be gone.
    wxWindow* parent = GetParent();
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (s_frames == 0 && top && !top->IsBeingDeleted())
        if (IMainFrame* main = izav::MainFrame())
            main->LoadToolbar(kToolbarNoDocument);
}

bool CFrameBase::Create(wxDocument* document, CScrollViewBase* view, wxMDIParentFrame* parent,
                        const wxString& title) {
    IZAV_TRACE_FN("CFrameBase::PreCreateWindow");
    // The window starts as large as the main window's client area, which
    // the configuration windows fill. While no configuration window is open
    // the area that holds them is hidden and a few pixels small: it is shown
    // and laid out first, or the tabs and the tree and layout inside would be
    // given less room than their scroll bars need.
    if (IMainFrame* main = izav::MainFrame())
        main->ShowConfigurationArea();
    const wxSize size = parent ? parent->GetClientSize() : wxDefaultSize;
    if (!wxDocMDIChildFrame::Create(document, view, parent, wxID_ANY, title, wxDefaultPosition,
                                    size))
        return false;
    m_layout = view;
    // The main window shows the active configuration window's menu in place
    // of its own.
    if (MenuMaker())
        if (wxMenuBar* bar = MenuMaker()())
            SetMenuBar(bar);
    Bind(wxEVT_CLOSE_WINDOW, &CFrameBase::OnClose, this);
    return true;
}

CDocRIV4100* CFrameBase::GetDocument() const {
    return izav::CWxDocRIV4100::DocOf(wxDocMDIChildFrame::GetDocument());
}

bool CFrameBase::OnCreateClient(int treeWidth) {
    IZAV_TRACE_FN("CFrameBase::OnCreateClient");
    CDocRIV4100* doc = GetDocument();
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, GetClientSize(),
                                      wxSP_LIVE_UPDATE | wxSP_3DSASH);
    m_tree = doc && m_layout ? new CTreeViewRIV4100(m_splitter) : nullptr;
    m_canvas = m_tree ? new CLayoutCanvas(m_splitter, m_layout) : nullptr;
    if (!m_tree || !m_canvas) {
        m_splitter->Destroy();
        m_splitter = nullptr;
        m_tree = nullptr;
        m_canvas = nullptr;
        return false;
    }
    m_splitter->SetMinimumPaneSize(20);
    m_splitter->SetSashGravity(0.0);
    m_splitter->SplitVertically(m_tree, m_canvas, treeWidth);
    // Both attach to the document, so that it finds them (SetViewPointers).
    m_layout->SetDocument(doc);
    m_tree->SetDocument(doc);
    auto* layout = dynamic_cast<CScrollViewRIV4100*>(m_layout);
    m_tree->SetClearWidgetFlags([layout] {
        if (layout)
            layout->ClearWidgetFlagsFromTree();
    });
    Bind(wxEVT_SIZE, &CFrameBase::OnFirstSize, this);
    return true;
}

void CFrameBase::OnFirstSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_splitter)
        return;
    m_splitter->SetSize(GetClientSize());
    // The sash goes to its place once the window has a size of its own;
    // before that the splitter would squeeze it.
    if (!m_sashPlaced && GetClientSize().x > kTreePaneWidth) {
        m_sashPlaced = true;
        m_splitter->SetSashPosition(kTreePaneWidth);
    }
}

bool CFrameBase::LoadToolbar(int toolbarId) {
    IZAV_TRACE_FN("CFrameBase::LoadToolbar");
    IMainFrame* main = izav::MainFrame();
    if (!main || !GetMDIParent()) {
        izav::Notifier().MessageBox(izav::IDS_MAINFRAME_MISSING, izav::MsgButtons::OK);
        return false;
    }
    if (!main->LoadToolbar(toolbarId)) {
        izav::Notifier().MessageBox(izav::IDS_TOOLBAR_FAILED, izav::MsgButtons::OK);
        return false;
    }
    return true;
}

void CFrameBase::OnClose(wxCloseEvent& event) {
    IZAV_TRACE_FN("CFrameBase::OnClose");
    CDocRIV4100* doc = GetDocument();
    if (!doc) {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    doc->SetClosing(true);
    const bool mayClose = doc->OnFileCloseFromFrame();
    // Written whatever the answer: the welcome dialog and the import read it.
    izav::settings::WriteLastDocumentType(1);
    if (!mayClose) {
        doc->SetClosing(false); // the window stays: it is not closing any more
        if (event.CanVeto())
            event.Veto();
        return;
    }
    LoadToolbar(kToolbarNoDocument);
    // wx closes the view and the document with its last frame; the document's
    // own question finds it unmodified (saved or answered No) and asks nothing.
    event.Skip();
}

bool CFrameBase::TryBefore(wxEvent& event) {
    if (event.GetEventType() == wxEVT_MENU && m_layout) {
        const int command = CommandOfWxId(event.GetId());
        const std::optional<bool> enabled = m_layout->IsCommandEnabled(command);
        if (enabled && !*enabled)
            return true; // refused, from a menu, a tool or a key alike
        // The tree's commands, and the clipboard commands of a tree item.
        if (m_tree && m_tree->WantsCommand(command) && m_tree->DoTreeCommand(command))
            return true;
    }
    if (event.GetEventType() == wxEVT_UPDATE_UI && m_tree &&
        m_tree->WantsCommand(CommandOfWxId(event.GetId()))) {
        auto& update = static_cast<wxUpdateUIEvent&>(event);
        std::string text;
        const std::optional<bool> enabled =
            m_tree->TreeCommandRule(CommandOfWxId(event.GetId()), &text);
        if (enabled) {
            update.Enable(*enabled);
            if (!text.empty())
                update.SetText(wxString::FromUTF8(text));
            return true;
        }
    }
    return wxDocMDIChildFrame::TryBefore(event);
}

// ---------------------------------------------------------------------------

CFrameRIV4100::CFrameRIV4100() {
    for (int command : {ID_VIEW_OBJECT_TOOLBOX, ID_VIEW_LAYOUT_TOOLBOX}) {
        Bind(wxEVT_MENU, &CFrameRIV4100::OnToolboxCommand, this, WxIdOfCommand(command));
        Bind(wxEVT_UPDATE_UI, &CFrameRIV4100::OnUpdateToolbox, this, WxIdOfCommand(command));
    }
}

bool CFrameRIV4100::OnCreateClient(int treeWidth) {
    IZAV_TRACE_FN("CFrameRIV4100::OnCreateClient");
    return CFrameBase::OnCreateClient(treeWidth);
}

void CFrameRIV4100::InitialUpdate() {
    if (m_initialised || !m_tree || !m_layout)
        return;
    m_initialised = true;
    m_layout->OnInitialUpdate();
    m_tree->OnInitialUpdate();
}

void CFrameRIV4100::OnSetFocus() {
    IZAV_TRACE_FN("CFrameRIV4100::OnSetFocus");
    LoadToolbar(kToolbarDocument);
}

void CFrameRIV4100::ToggleToolbox(int toolboxId) {
    IMainFrame* main = izav::MainFrame();
    if (!main)
        return;
    main->ShowToolbox(toolboxId, !main->IsToolboxShown(toolboxId));
    Layout();
}

void CFrameRIV4100::OnViewToolbox() {
    IZAV_TRACE_FN("CFrameRIV4100::OnViewToolbox()");
    ToggleToolbox(kObjectToolbox);
}

void CFrameRIV4100::OnViewLayouttoolbox() {
    IZAV_TRACE_FN("CFrameRIV4100::OnViewLayouttoolbox()");
    ToggleToolbox(kLayoutToolbox);
}

void CFrameRIV4100::OnToolboxCommand(wxCommandEvent& event) {
    if (CommandOfWxId(event.GetId()) == ID_VIEW_OBJECT_TOOLBOX)
        OnViewToolbox();
    else
        OnViewLayouttoolbox();
}

void CFrameRIV4100::OnUpdateToolbox(wxUpdateUIEvent& event) {
    // Only the check mark: the toolboxes can always be toggled.
    IMainFrame* main = izav::MainFrame();
    const int toolbox =
        CommandOfWxId(event.GetId()) == ID_VIEW_OBJECT_TOOLBOX ? kObjectToolbox : kLayoutToolbox;
    event.Check(main && main->IsToolboxShown(toolbox));
}

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CVevarudView, wxView);

namespace {

// The configuration windows' views of the open configuration at `address`
// (none when no configuration is open there), as the document manager
// holds them: a view being taken down is no longer among them.
std::vector<CScrollViewBase*> ViewsOfOpenConfiguration(const CDocBase* address) {
    std::vector<CScrollViewBase*> views;
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    if (!manager || !address)
        return views;
    for (wxDocument* d : manager->GetDocumentsVector()) {
        CDocRIV4100* doc = izav::CWxDocRIV4100::DocOf(d);
        if (!doc || static_cast<const CDocBase*>(doc) != address)
            continue;
        for (wxView* v : d->GetViewsVector())
            if (auto* view = dynamic_cast<CScrollViewBase*>(v))
                views.push_back(view);
    }
    return views;
}

} // namespace

bool CVevarudView::OnCreate(wxDocument* document, long flags) {
    IZAV_TRACE_FN("CFrameRIV4100::OnCreate");
    auto* parent = dynamic_cast<wxMDIParentFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (!parent || !izav::CWxDocRIV4100::DocOf(document))
        return false;
    // The new window's tree takes the selection for its root once it is
    // filled, before the window in front hears that it goes behind: the
    // configuration the selection belongs to remembers it now, for its return.
    if (CCeSelection* selection = izav::views::TheSelection())
        for (CScrollViewBase* view : ViewsOfOpenConfiguration(selection->GetDocument()))
            view->RememberSelection();
    auto* frame = new CFrameRIV4100;
    if (!frame->Create(document, this, parent, document->GetUserReadableName())) {
        delete frame;
        return false;
    }
    if (!frame->OnCreateClient(kTreePaneWidth)) {
        SetFrame(nullptr);
        frame->Destroy();
        return false;
    }
    SetFrame(frame);
    frame->LoadToolbar(kToolbarDocument);
    frame->Show(true);
    // The views are filled once the document holds its model: after wx's
    // new or open, which follow this call.
    wxWeakRef<CFrameRIV4100> weak(frame);
    frame->CallAfter([weak] {
        if (weak)
            weak->InitialUpdate();
    });
    return wxView::OnCreate(document, flags);
}

void CVevarudView::OnActivateView(bool activate, wxView* activated, wxView* deactivated) {
    CScrollViewRIV4100::OnActivateView(activate, activated, deactivated);
    if (!activate) {
        RememberSelection();
        return;
    }
    if (activated != this)
        return;
    if (auto* frame = dynamic_cast<CFrameRIV4100*>(GetFrame()))
        frame->OnSetFocus();
    ShowOwnSelection();
}

void CVevarudView::ShowOwnSelection() {
    // The configuration brought to the front has its own selection again:
    // what its layout or its tree had selected, which the commands and the
    // Properties window then act on; else nothing. What is drawn as
    // selected in its layout is what was remembered as it went behind.
    CCeSelection* selection = izav::views::TheSelection();
    auto* doc = dynamic_cast<CDocRIV4100*>(Doc());
    if (!selection || !doc || selection->GetDocument() == doc)
        return;
    // The configuration left behind keeps its selection for its return:
    // its window may hear of the switch only after this one. The selection
    // may still name a document that has gone (a closed one, the gallery's
    // own): it is looked for among the open configurations by its address
    // alone, never followed.
    for (CScrollViewBase* view : ViewsOfOpenConfiguration(selection->GetDocument()))
        if (view != this)
            view->RememberSelection();
    if (RestoreSelection())
        return;
    if (ITreeView* tree = doc->GetTreeView(); tree && tree->ReselectItem())
        return;
    // Nothing of this configuration's: nothing is selected (the Properties
    // window shows no properties), rather than the other one's selection
    // acted on from here.
    selection->UnSelectAll();
}
