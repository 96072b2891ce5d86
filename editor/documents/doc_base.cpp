/*
 * Keeps the state shared by open documents: model tables, file name and title, undo numbering,
 * attached views and the closing dialogue. Whether a document is modified is not set directly but
 * follows from comparing the number of the current history state with that of the saved one, and
 * the result drives the mark in the title. Title changes, model updates and job ownership are
 * passed on to the registered views. Registrations hold only a weak link to the document, so
 * either side may go first. Closing asks about unsaved changes before the frame is told to go.
 */
#include "editor/documents/doc_base.h"

#include <algorithm>
#include <utility>

#include "editor/documents/code_database.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/shell_services.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace {

constexpr size_t kMaxFileNameLength = 260;
constexpr float kMinZoom = 0.5f;
constexpr float kMaxZoom = 4.0f;
constexpr const char* kModifiedMark = " *";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The string-table text with its one "%s" replaced by `value` (never used as
// a format, so a '%' in a file name is shown as it is).
std::string FormatOne(const std::string& pattern, const std::string& value) {
    std::string text = pattern;
    // Only the first "%s" is replaced; a pattern without one comes back unchanged and the value is
    // dropped.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

float ZoomOf(const CDocBase* document) {
    return document ? document->GetZoomFactor() : 0.0f;
}

CDocBase::CDocBase() {
    IZAV_TRACE_FN("CDocBase::CDocBase");
    m_history.SetMaxUndo(50);
    m_history.SetMaxRedo(50);
}

CDocBase::~CDocBase() {
    IZAV_TRACE_FN("CDocBase::~CDocBase");
    m_alive.reset(); // registrations that outlive the document let go
    DestroyContents();
    m_fileName.clear();
    m_dsn.clear();
    m_modified = false;
}

void CDocBase::DestroyContents() {
    if (m_contentsDestroyed)
        return;
    // Set before the work starts, so that a call arriving from one of the notifications below, or
    // the destructor's call after an earlier one, returns at once.
    m_contentsDestroyed = true;
    // The selection must not outlive the objects it names.
    if (ISelection* selection = izav::Selection()) {
        if (selection->GetDocument() == this)
            selection->UnSelectAll();
        selection->OnDocumentDestroyed(this);
    }
    if (IApplication* app = izav::App())
        app->OnDocumentDestroyed(this);
    m_closing = true;
    m_history.RemoveAllElements(false);
    m_history.RemoveAllElements(true);
    DestroyModel();
    m_colors.clear();
    m_fonts.clear();
    m_palette.reset();
}

void CDocBase::DestroyModel() {
    m_folders.RemoveAllFolders();
    m_bitmaps.RemoveAllBitmaps();
    m_gids.clear();
}

bool CDocBase::RemoveBitmap(int index) {
    return m_bitmaps.RemoveBitmap(index);
}

CDimension CDocBase::GetBitmapDimension(int index) const {
    const BitmapDimension d = m_bitmaps.GetDimension(index);
    return CDimension(d.GetHeight(), d.GetWidth());
}

int CDocBase::AddFolder(std::unique_ptr<CFolder> folder, bool noDefaultHardkeys) {
    IZAV_TRACE_FN("CDocBase::AddFolder");
    if (!folder)
        return -1;
    // The folder learns its document before the list takes ownership of it; after the move the
    // pointer here is empty.
    folder->SetDocument(this);
    return m_folders.AddFolder(std::move(folder), noDefaultHardkeys);
}

bool CDocBase::InserFolderAt(int index, std::unique_ptr<CFolder> folder, bool noDefaultHardkeys) {
    IZAV_TRACE_FN("CDocBase::InserFolderAt");
    if (!folder)
        return false;
    folder->SetDocument(this);
    return m_folders.InserFolderAt(index, std::move(folder), noDefaultHardkeys);
}

int CDocBase::FindSubFolder(const CFolder* folder) const {
    return folder ? m_folders.FindFolder(folder) : -1;
}

int CDocBase::AddGID(const CGID& gid) {
    m_gids.push_back(gid);
    return static_cast<int>(m_gids.size()) - 1;
}

CGID CDocBase::GetGID(int index) const {
    if (index < 0 || index >= GetNrOfGIDs())
        return CGID();
    return m_gids[static_cast<size_t>(index)];
}

std::string CDocBase::GetGIDName(int number) const {
    // With duplicate numbers the first entry added wins; an unknown number gives an empty name.
    for (const CGID& gid : m_gids)
        if (gid.GetGID() == number)
            return gid.GetName();
    return std::string();
}

CWidget* CDocBase::GetSelectedWidget() const {
    const ISelection* selection = izav::Selection();
    if (!selection)
        return nullptr;
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
        return selection->GetWidgetButton();
    case SEL_PANEL:
        return selection->GetWidgetPanel();
    case SEL_STATUS_FIELD:
        return selection->GetWidgetStatusField();
    default:
        return nullptr;
    }
}

std::string CDocBase::GetFunctionName(const CExtendedData& data, int functionNumber) const {
    IZAV_TRACE_FN("CDocBase::GetFunctionName");
    IApplication* app = izav::App();
    if (!app)
        return std::string();
    // The connection stays open between lookups; it is opened with this
    // document's connect text only when none is open.
    ICodeDatabase* database = app->GetDatabase();
    if (!database)
        database = app->OpenDatabase(m_dsn);
    if (!database)
        return std::string();
    std::unique_ptr<ICodeSetRecordSet> records = database->CreateCodeSetRecordSet();
    if (!records)
        return std::string();
    // The filter has to be in place before Open, which runs the query; only the first matching
    // record is read, and a failed open or an empty result leaves the name empty.
    records->SetStoredFunctionFilter(data.GetDeviceId().GetDeviceId(),
                                     data.GetBrandId().GetBrandId(),
                                     data.GetCodeSetId().GetCodeSetId(), functionNumber);
    std::string name;
    if (records->Open() && !records->IsEOF())
        name = records->GetFunName();
    records->Close();
    return name;
}

bool CDocBase::OnNewDocument() {
    IZAV_TRACE_FN("CDocBase::OnNewDocument");
    if (IMainFrame* frame = izav::MainFrame()) {
        // The count is read before it is raised, so a count of 3 names this document "Untitled3".
        const int n = frame->GetUntitledCount();
        frame->IncrementUntitledCount();
        SetFileName("Untitled" + std::to_string(n));
    }
    m_untitled = true;
    return true;
}

bool CDocBase::SetFileName(const std::string& name) {
    IZAV_TRACE_FN("CDocBase::SetFileName");
    // The limit counts bytes, not characters: 260 pass, 261 are refused. A refused name leaves the
    // old name and title as they were.
    if (name.empty() || name.size() > kMaxFileNameLength)
        return false;
    m_fileName = name;
    // Builds the title from scratch and so loses the mark, which is why it is put back below.
    SetDocTitle();
    // A new name (Save As, or one put back after a failed save) leaves the
    // document as unsaved as it was.
    if (m_modified)
        SetDocTitleModified(true);
    return true;
}

void CDocBase::SetDocTitle() {
    // The type name is model text; the file's name is a path's.
    SetTitle(izav::UiText::FromCodePage(m_templateName) + " - [" +
             izav::UiText::FromUtf8(izav::FileNamePart(m_fileName)) + "]");
}

void CDocBase::SetDocTitleModified(bool modified) {
    // The mark is recognised by its own form at the end, so a '*' in a file
    // name neither hides it nor gets cut off.
    std::string title = m_title.Utf8();
    // Testing for the mark first makes repeated calls harmless: marks neither pile up nor is
    // anything but a mark cut off. The 2 erased below is the length of " *".
    if (modified && !EndsWith(title, kModifiedMark))
        title += kModifiedMark;
    else if (!modified && EndsWith(title, kModifiedMark))
        title.erase(title.size() - 2);
    SetTitle(izav::UiText::FromUtf8(std::move(title)));
}

void CDocBase::SetTitle(const izav::UiText& title) {
    m_title = title;
    // This walks the live list, not a copy, so a view must not attach or detach views from inside
    // OnTitleChanged.
    for (IDocView* view : m_views)
        view->OnTitleChanged(m_title);
}

void CDocBase::SetModified(bool modified) {
    // Clearing declares the current state the saved one. Setting the mark while standing on the
    // saved state makes that state unreachable, so no undo or redo can clear the mark until the
    // next SetModified(false); if the document already differs, the saved state stays reachable.
    if (!modified)
        m_savedState = m_historyState;
    else if (m_savedState == m_historyState)
        m_savedState = kUnreachable;
    ShowModified();
}

void CDocBase::ShowModified() {
    m_modified = m_historyState != m_savedState;
    SetDocTitleModified(m_modified);
}

void CDocBase::RecordEdit(CUndoRedoElement& entry) {
    // The entry keeps the number from before the edit, and the document moves on to a number never
    // used before. Saved at 5, an edit leads to 6 and shows the mark; going back to 5 removes it.
    // A different edit made after that gets 7, so it cannot be mistaken for an earlier state.
    entry.SetHistoryState(m_historyState);
    m_historyState = m_nextHistoryState++;
    ShowModified();
}

void CDocBase::ReachHistoryState(std::uint64_t state) {
    // Taking this value on would make it equal to a saved state that SetModified had set to
    // unreachable, and the document would wrongly show as unmodified.
    if (state == kUnreachable)
        return;
    m_historyState = state;
    ShowModified();
}

void CDocBase::LeaveHistoryState() {
    // Takes a fresh number without storing the old one in an entry, so the document counts as
    // modified until a recorded state equal to the saved one is reached.
    m_historyState = m_nextHistoryState++;
    ShowModified();
}

int CDocBase::AddColor(std::uint32_t color) {
    m_colors.push_back(color);
    return static_cast<int>(m_colors.size()) - 1;
}

std::uint32_t CDocBase::GetColor(int index) const {
    if (index < 0 || index >= GetNrOfColors())
        return 0;
    return m_colors[static_cast<size_t>(index)];
}

int CDocBase::GetNomColor(std::uint32_t color) const {
    const auto it = std::find(m_colors.begin(), m_colors.end(), color);
    // An unknown colour gives 0, the same answer as for the first colour in the table.
    return it == m_colors.end() ? 0 : static_cast<int>(it - m_colors.begin());
}

int CDocBase::AddFont(int size) {
    m_fonts.push_back(size);
    return static_cast<int>(m_fonts.size()) - 1;
}

int CDocBase::GetFontSize(int index) const {
    if (index < 0 || index >= GetNrOfFonts())
        return 0;
    return m_fonts[static_cast<size_t>(index)];
}

izav::UiText CDocBase::GetProgressText() const {
    std::lock_guard lock(m_progressMutex);
    return m_progressText;
}

void CDocBase::SetProgressText(const izav::UiText& text) {
    izav::UiText copy = text; // allocate outside the lock
    std::lock_guard lock(m_progressMutex);
    // The old text ends up in the copy, which was declared before the lock and so is destroyed
    // after it is released; freeing also happens outside the lock.
    std::swap(m_progressText, copy);
}

bool CDocBase::SetZoomFactor(float factor) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The bounds 0.5 and 4.0 themselves are accepted.
    if (!(factor >= kMinZoom && factor <= kMaxZoom))
        return false;
    m_zoomFactor = factor;
    return true;
}

int CDocBase::GetDocTypeFromFilter(int filterIndex) {
    const IApplication* app = izav::App();
    return GetDocTypeFromFilter(app ? app->GetFilter() : std::string(kVizFileFilter), filterIndex);
}

int CDocBase::GetDocTypeFromFilter(const std::string& filter, int filterIndex) {
    if (filterIndex < 1)
        return -1;
    // Walk the pairs "description|pattern|"; each ends at its second bar.
    size_t start = 0;
    // For "A|*.a|B|*.b|" and index 2, the first round finds bars at 1 and 5 and moves the start to
    // 6; the second finds them at 7 and 11 and compares "B|*.b|", closing bar included. A pair
    // lacking a bar ends the search with -1.
    for (int pair = 1; start < filter.size(); ++pair) {
        const size_t first = filter.find('|', start);
        if (first == std::string::npos)
            return -1;
        const size_t second = filter.find('|', first + 1);
        if (second == std::string::npos)
            return -1;
        if (pair == filterIndex)
            return filter.compare(start, second + 1 - start, kVizFileFilter) == 0 ? 4 : -1;
        start = second + 1;
    }
    return -1;
}

void CDocBase::SetJobOwnsModel(bool owned) {
    if (owned == m_jobOwnsModel)
        return;
    m_jobOwnsModel = owned;
    // A copy, because a view may change the list while it is being told.
    const std::vector<IDocView*> views = m_views;
    for (IDocView* view : views)
        view->OnJobOwnsModel(owned);
}

CViewRegistration CDocBase::RegisterView(IDocView* view) {
    if (!view)
        return {};
    AddView(view);
    return CViewRegistration(m_alive, view);
}

// The source is left without a view, so its own Reset removes nothing and the view is detached
// only once.
CViewRegistration::CViewRegistration(CViewRegistration&& other) noexcept
    : m_document(std::move(other.m_document)), m_view(std::exchange(other.m_view, nullptr)) {}

CViewRegistration& CViewRegistration::operator=(CViewRegistration&& other) noexcept {
    if (this != &other) {
        // Detaches the view held so far before its pointers are overwritten. Without the
        // self-assignment test this would drop the very registration being assigned.
        Reset();
        m_document = std::move(other.m_document);
        m_view = std::exchange(other.m_view, nullptr);
    }
    return *this;
}

void CViewRegistration::Reset() {
    // The lock fails once the document's destructor has released its token; then only this
    // object's fields are cleared and the dead document is not touched.
    if (auto alive = m_document.lock(); alive && m_view)
        (*alive)->RemoveView(m_view);
    m_document.reset();
    m_view = nullptr;
}

CDocBase* CViewRegistration::GetDocument() const {
    auto alive = m_document.lock();
    return alive && m_view ? *alive : nullptr;
}

void CDocBase::AddView(IDocView* view) {
    // Null and repeated views are ignored, so a view is told once per change however often it was
    // added.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocBase::RemoveView(IDocView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocBase::UpdateAllViews(IDocView* sender, const CUpdateHint& hint) {
    // A view may detach itself while it is told; walk a copy.
    const std::vector<IDocView*> views = m_views;
    // A view taken off the list during the walk is still called from the copy, so it has to stay
    // alive until the walk ends.
    for (IDocView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}

bool CDocBase::OnCommand(int commandId) {
    if (commandId == ID_FILE_CLOSE_DOC) {
        OnFileClose();
        return true;
    }
    if (commandId == ID_EDIT_UNDO_DOC) {
        OnEditUndo();
        return true;
    }
    if (commandId == ID_EDIT_REDO_DOC) {
        OnEditRedo();
        return true;
    }
    if (commandId >= ID_FILE_MRU_FIRST && commandId <= ID_FILE_MRU_LAST) {
        // Both ends of the range are included. True means the command was recognised, not that it
        // changed anything.
        OnRecentFileSelect(commandId);
        return true;
    }
    return false;
}

std::optional<bool> CDocBase::OnUpdateCommand(int commandId) const {
    if (commandId == ID_EDIT_UNDO_DOC)
        return m_history.CanUndo();
    if (commandId == ID_EDIT_REDO_DOC)
        return m_history.CanRedo();
    // No value means that this class has no say about the command, which differs from false,
    // meaning disabled.
    return std::nullopt;
}

int CDocBase::AskSaveChanges() const {
    const auto text = izav::CMessageText::Composed(
        FormatOne(izav::LoadString(izav::IDS_SAVE_CHANGES), izav::PathInModelText(m_fileName)));
    switch (
        izav::Notifier().MessageBox(text, izav::MsgButtons::YesNoCancel, izav::MsgIcon::Warning)) {
    case izav::MsgAnswer::Yes:
        return kAnswerYes;
    case izav::MsgAnswer::No:
        return kAnswerNo;
    // Everything but a clear yes or no counts as cancel, so an unexpected answer keeps the
    // document open.
    default:
        return kAnswerCancel;
    }
}

void CDocBase::OnFileClose() {
    IZAV_TRACE_FN("CDocBase::OnFileClose");
    if (m_modified) {
        // Cancel and a failed save both leave here with the document open and its changes still
        // marked; "No" goes on without saving.
        const int answer = AskSaveChanges();
        if (answer == kAnswerCancel)
            return;
        if (answer == kAnswerYes && !SaveFile(false))
            return;
    }
    if (m_views.empty())
        return;
    // Cleared only once the frame is known to close, so that a document
    // whose window cannot close keeps its mark.
    IDocView* first = m_views.front();
    const bool wasModified = m_modified;
    // With the mark gone, OnFileCloseFromFrame does not ask a second time if the closing frame
    // calls it. When the close is refused, putting the mark back makes the saved state
    // unreachable, so undo alone cannot clear it afterwards.
    SetModified(false);
    if (!first->PostCloseFrame())
        SetModified(wasModified);
}

bool CDocBase::OnFileCloseFromFrame() {
    IZAV_TRACE_FN("CDocBase::OnFileCloseFromFrame");
    if (!m_modified)
        return true;
    const int answer = AskSaveChanges();
    if (answer == kAnswerCancel)
        return false;
    if (answer == kAnswerYes) {
        // The result decides whether the frame may close, so a failed save keeps it open. The name
        // is read only after saving, and a file that was not written does not enter the recent
        // list.
        const bool saved = SaveFile(false);
        if (saved)
            if (IApplication* app = izav::App())
                app->AddToRecentFileList(m_fileName);
        return saved;
    }
    // The user chose to drop the changes; clearing the mark keeps a later close request from
    // asking again.
    SetModified(false);
    return true;
}

void CDocBase::OnRecentFileSelect(int commandId) {
    if (IMainFrame* frame = izav::MainFrame())
        frame->OnRecentFileSelect(commandId);
}
