/*
 * Takes the top entry off the undo or redo stack, applies it to the document and pushes a
 * counter-entry that reverses it onto the other stack. RunHistoryCommand makes one CHistoryStep
 * per command; Run hands the entry to Dispatch, which picks the handler by the entry's code, and
 * then settles which recorded state the document is in. A handler fills the counter-entry made in
 * the constructor and calls Push, or calls PutBack when the user declines. An empty m_counter
 * tells Run that the step was applied. The destructor passes what was neither pushed nor put back
 * to the history's Discard.
 */
#include "editor/documents/history_engine.h"

#include <exception>
#include <map>

#include "editor/documents/doc_base.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/model/folder.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace izav {

namespace {

// The step names of the failure traces, as the two commands write them.
const std::map<int, const char*>& StepNames() {
    // Built once, when a failure text is first needed. A code that Dispatch handles but that has
    // no row here still works; its failure is then traced with the general text in Fail. Some
    // names are shared by several codes, so the trace does not always identify the code.
    static const std::map<int, const char*> names = {
        {UNDO_BUTTON_ADD, "Button Add"},
        {UNDO_STATUSFIELD_ADD, "StatusField Add"},
        {UNDO_BUTTON_DELETE, "Button Delete"},
        {UNDO_STATUSFIELD_DELETE, "StatusField Delete"},
        {UNDO_BUTTON_LABEL, "Buttonlabel"},
        {UNDO_BUTTON_FONTSIZE, "LabelFontSize"},
        {UNDO_BUTTON_POSITION, "ButtonPosition"},
        {UNDO_STATUSFIELD_POSITION, "StatusFieldPosition"},
        {UNDO_BUTTON_DIMENSION, "ButtonDimensions"},
        {UNDO_BUTTON_COLORS, "Button Color"},
        {UNDO_BUTTON_BITMAP_PRESSED, "Changing bitmap"},
        {UNDO_BUTTON_BITMAP_RELEASED, "Changing bitmap"},
        {UNDO_BUTTON_TRANSPARENCY, "Button Transparency"},
        {UNDO_BUTTON_BITMAPS, "Changing bitmaps"},
        {UNDO_BUTTON_ACTIONS, "Button Actions changed"},
        {UNDO_PANEL_ADD, "Panel Add"},
        {UNDO_PANEL_DELETE, "Panel Delete"},
        {UNDO_PANEL_LABEL, "Panellabel"},
        {UNDO_PANEL_FONTSIZE, "LabelFontSize"},
        {UNDO_PANEL_POSITION, "Panel Position"},
        {UNDO_PANEL_DIMENSION, "PanelDimensions"},
        {UNDO_PANEL_COLORS, "Panel Color"},
        {UNDO_PANEL_BITMAP, "Changing bitmap"},
        {UNDO_PANEL_TRANSPARENCY, "Panel Transparency"},
        {UNDO_PAGE_ADD, "FolderPage Add"},
        {UNDO_PAGE_DELETE, "FolderPage Delete"},
        {UNDO_PAGE_NAME, "Folderpagename"},
        {UNDO_PAGE_SHOWHIDE, "Page ShowHide"},
        {UNDO_DEVICE_ADD, "FolderDevice Add"},
        {UNDO_DEVICE_DELETE, "FolderDevice Delete"},
        {UNDO_DEVICE_NAME, "FolderDeviceName"},
        {UNDO_DEVICE_VERSION, "DeviceVersion"},
        {UNDO_SETTINGS_TIMEOUTS, "LCD"},
        {UNDO_DEVICE_SHOWHIDE, "device ShowHide"},
        {UNDO_DEVICE_TEMPLATE, "device Template"},
        {UNDO_FILE_PROTECTED, "device Protected"},
        {UNDO_DEVICE_RF, "RF"},
        {UNDO_DEVICE_ACTIONS, "Device Actions"},
        {UNDO_WATCH_DEVICE, "Watch Device"},
        {UNDO_FRAME_UNGROUP, "Frame Ungroup"},
        {UNDO_FRAME_GROUP, "Frame Group"},
        {UNDO_FRAME_ADD, "Frame Add"},
        {UNDO_FRAME_DELETE, "Frame Delete"},
        {UNDO_FRAME_POSITION, "Frame Position"},
        {UNDO_SELECTION_ADD, "Selection Add"},
        {UNDO_SELECTION_POSITION, "Selection Position"},
        {UNDO_SELECTION_DELETE, "Selection Delete"},
        {UNDO_ZOOM, "Zoom"},
        {UNDO_ZORDER, "for Zorder"},
        {UNDO_TREE_MOVEUP, "Move up tree item"},
        {UNDO_TREE_MOVEDOWN, "move down tree item"},
        {UNDO_TREE_DROP_PAGE, "Drag Drop Tree Page"},
        {UNDO_TREE_DROP_DEVICE, "Drag Drop Tree Device"},
        {UNDO_TREE_MOVE_PAGE, "Move Page To Device"},
        {UNDO_COMPOUND, "Several Changes"},
    };
    return names;
}

} // namespace

// The code is that of the entry being applied. A failed Undo of UNDO_PAGE_ADD gives
// "CDocBase::OnEditUndo (Undo FolderPage Add failed)", while Redo of the same edit applies an
// entry with UNDO_PAGE_DELETE and so names FolderPage Delete.
std::string HistoryFailureText(int code, HistoryDirection direction) {
    const auto it = StepNames().find(code);
    if (it == StepNames().end())
        return std::string();
    // Redo has one text for all frame codes, while Undo names the step. The test is a numeric
    // range, so it relies on the frame codes being numbered together from UNDO_FRAME_UNGROUP to
    // UNDO_FRAME_POSITION; a code numbered between them gets this text too.
    if (direction == HistoryDirection::Redo && code >= UNDO_FRAME_UNGROUP &&
        code <= UNDO_FRAME_POSITION)
        return "CDocBase::OnEditRedo (Grouping/Ungrouping Failed)";
    return direction == HistoryDirection::Undo
               ? std::string("CDocBase::OnEditUndo (Undo ") + it->second + " failed)"
               : std::string("CDocBase::OnEditRedo (Redo ") + it->second + " failed)";
}

void RunHistoryCommand(CDocBase& document, HistoryDirection direction) {
    const bool undo = direction == HistoryDirection::Undo;
    IZAV_TRACE(TRACE_FREQUENT, undo ? "CDocBase::OnEditUndo" : "CDocBase::OnEditRedo");
    if (!MainFrame())
        return;
    IPropertiesSheet* sheet = PropertiesSheet();
    CUndoRedo& history = document.GetUndoRedo();
    // The flag names the stack: false is the undo stack, true the redo stack. Undo reads with
    // false here and adds its counter-entry with true in Push.
    if (history.GetNrOfElements(!undo) == 0)
        return;
    // Made before the entry is taken, so that running out of memory here
    // cannot lose the entry.
    CHistoryStep step(document, direction, sheet);
    std::unique_ptr<CUndoRedoElement> entry = history.GetElement(!undo);
    if (!entry)
        return;
    // The step owns the entry from here on, and its destructor at the end of this function
    // discards what is left.
    step.Run(std::move(entry));
}

CHistoryStep::CHistoryStep(CDocBase& document, HistoryDirection direction, IPropertiesSheet* sheet)
    : m_doc(document), m_history(document.GetUndoRedo()), m_direction(direction), m_sheet(sheet),
      m_counter(std::make_unique<CUndoRedoElement>()) {}

void CHistoryStep::Run(std::unique_ptr<CUndoRedoElement> entry) {
    m_entry = std::move(entry);
    CUndoRedoElement& e = *m_entry;
    // Code and state are read before Dispatch, because a handler may move the entry into a stack
    // through PutBack.
    const int code = e.GetElementType();
    const std::uint64_t state = e.GetHistoryState();
    if (IsUndo() && e.GetFolderPage())
        e.GetFolderPage()->EmptyLastInsertRect();
    try {
        Dispatch(e);
        // Applied with its counter-entry pushed: the configuration the entry
        // leads to is back. A change without one reaches a configuration no
        // entry names; an entry refused or put back changed nothing.
        // An entry not recorded through a commit names no configuration; a
        // zoom step is not an edit of the configuration.
        const bool pushed = !m_counter;
        // An entry of state 4 whose counter-entry was pushed brings the document to state 4; an
        // entry of state 0 makes it leave the recorded states instead. Without a push m_changed
        // decides, and a refused step has not set it.
        if (code != UNDO_ZOOM && pushed && state != 0)
            m_doc.ReachHistoryState(state);
        else if (code != UNDO_ZOOM && (pushed || m_changed))
            m_doc.LeaveHistoryState();
    } catch (...) {
        Fail(code, std::current_exception());
    }
}

CHistoryStep::~CHistoryStep() {
    // An unpushed counter-entry and the taken entry (unless it went back)
    // free what they alone keep, and the entries naming that go with them.
    m_history.Discard(std::move(m_counter));
    // Empty after PutBack, so an entry that a stack holds again is not discarded.
    m_history.Discard(std::move(m_entry));
}

void CHistoryStep::Fail(int code, std::exception_ptr error) {
    // The step may have changed part of the configuration before it failed,
    // and its entry is gone: the user must know, and the document must not
    // look unchanged.
    std::string text = HistoryFailureText(code, m_direction);
    // A code without a row in the name table still gets a line that tells which command failed.
    if (text.empty())
        text = IsUndo() ? "CDocBase::OnEditUndo failed" : "CDocBase::OnEditRedo failed";
    try {
        // An exception_ptr gives access to its exception only by throwing it again. Something not
        // derived from std::exception has no text to add, and the line stays as built.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text += std::string(": ") + e.what();
    } catch (...) {
    }
    IZAV_TRACE(TRACE_ERROR, "ERROR: " + text);
    m_doc.LeaveHistoryState();
    Notifier().MessageBox(IsUndo() ? IDS_UNDO_FAILED : IDS_REDO_FAILED, MsgButtons::OK,
                          MsgIcon::Warning);
}

// The code names the recorded edit and the handler does its opposite. The same table serves Redo
// because the counter-entry carries the opposite code: undoing UNDO_PAGE_ADD runs RemovePage,
// which pushes UNDO_PAGE_DELETE, and Redo sends that to ReAddPage. An edit of a value, such as
// UNDO_PAGE_NAME, keeps its code, and its handler exchanges the kept value with the present one.
void CHistoryStep::Dispatch(CUndoRedoElement& e) {
    switch (e.GetElementType()) {
    case UNDO_BUTTON_LABEL:
    case UNDO_BUTTON_FONTSIZE:
    case UNDO_BUTTON_POSITION:
    case UNDO_BUTTON_DIMENSION:
    case UNDO_BUTTON_COLORS:
        ButtonProperty(e);
        break;
    case UNDO_STATUSFIELD_POSITION:
        StatusFieldPosition(e);
        break;
    case UNDO_BUTTON_BITMAP_PRESSED:
    case UNDO_BUTTON_BITMAP_RELEASED:
    case UNDO_BUTTON_BITMAPS:
        ButtonBitmaps(e);
        break;
    case UNDO_PANEL_BITMAP:
        PanelBitmap(e);
        break;
    case UNDO_BUTTON_TRANSPARENCY:
    case UNDO_PANEL_TRANSPARENCY:
        Transparency(e);
        break;
    case UNDO_BUTTON_ACTIONS:
        ButtonActions(e);
        break;
    case UNDO_PANEL_LABEL:
    case UNDO_PANEL_FONTSIZE:
    case UNDO_PANEL_POSITION:
    case UNDO_PANEL_DIMENSION:
    case UNDO_PANEL_COLORS:
        PanelProperty(e);
        break;
    case UNDO_BUTTON_ADD:
    case UNDO_STATUSFIELD_ADD:
    case UNDO_PANEL_ADD:
        RemoveWidget(e);
        break;
    case UNDO_BUTTON_DELETE:
    case UNDO_STATUSFIELD_DELETE:
    case UNDO_PANEL_DELETE:
        ReAddWidget(e);
        break;
    case UNDO_PAGE_ADD:
        RemovePage(e);
        break;
    case UNDO_PAGE_DELETE:
        ReAddPage(e);
        break;
    case UNDO_DEVICE_ADD:
        RemoveDevice(e);
        break;
    case UNDO_DEVICE_DELETE:
        ReAddDevice(e);
        break;
    case UNDO_PAGE_NAME:
    case UNDO_DEVICE_NAME:
        FolderName(e);
        break;
    case UNDO_PAGE_SHOWHIDE:
    case UNDO_DEVICE_SHOWHIDE:
        FolderHidden(e);
        break;
    case UNDO_DEVICE_TEMPLATE:
        DeviceTemplate(e);
        break;
    case UNDO_FILE_PROTECTED:
        FileProtected(e);
        break;
    case UNDO_DEVICE_VERSION:
    case UNDO_SETTINGS_TIMEOUTS:
        SystemProperties(e);
        break;
    case UNDO_DEVICE_RF:
        DeviceRF(e);
        break;
    case UNDO_DEVICE_ACTIONS:
        DeviceActions(e);
        break;
    case UNDO_WATCH_DEVICE:
        WatchDevice(e);
        break;
    // Crossed like add and delete: an entry for ungrouping is answered by grouping again, and the
    // other way round.
    case UNDO_FRAME_UNGROUP:
        Regroup(e);
        break;
    case UNDO_FRAME_GROUP:
        Ungroup(e);
        break;
    case UNDO_FRAME_ADD:
        RemoveFrame(e);
        break;
    case UNDO_FRAME_DELETE:
        ReAddFrame(e);
        break;
    case UNDO_FRAME_POSITION:
        FramePosition(e);
        break;
    case UNDO_SELECTION_ADD:
        RemoveSelection(e);
        break;
    case UNDO_SELECTION_DELETE:
        ReAddSelection(e);
        break;
    case UNDO_SELECTION_POSITION:
        SelectionPosition(e);
        break;
    case UNDO_ZOOM:
        Zoom(e);
        break;
    case UNDO_ZORDER:
        ZOrder(e);
        break;
    case UNDO_TREE_MOVEUP:
    case UNDO_TREE_MOVEDOWN:
        TreeSwap(e);
        break;
    case UNDO_TREE_DROP_PAGE:
    case UNDO_TREE_DROP_DEVICE:
        TreeDrop(e);
        break;
    case UNDO_TREE_MOVE_PAGE:
        PageToDevice(e);
        break;
    case UNDO_COMPOUND:
        Compound(e);
        break;
    default:
        break; // a code without a step does nothing
    }
}

// For edits A, B and C the parts are applied as C, B, A and their counter-entries are added in
// that order. The opposite command takes the last part first and so runs A, B, C.
void CHistoryStep::Compound(CUndoRedoElement& e) {
    CUndoRedoElement& c = Counter(UNDO_COMPOUND);
    c.SetDocBase(&m_doc);
    // The parts' counter-entries gather newest part first, so that the
    // counter-entry's own step runs them in the order the edits were made.
    bool first = true;
    while (std::unique_ptr<CUndoRedoElement> entry = e.TakeLastPart()) {
        // A part goes straight to Dispatch, not through Run. An exception then reaches the outer
        // Run, which reports it once, and the history state is settled once for the whole action.
        // The part's destructor discards its spent entry at the end of each pass.
        CHistoryStep part(m_doc, m_direction, m_sheet);
        part.m_collector = &c;
        part.m_whole = &e;
        part.m_confirmed = !first;
        part.m_entry = std::move(entry);
        part.Dispatch(*part.m_entry);
        // The part has already returned its entry to e, so e is complete again when it goes back
        // onto its stack.
        if (part.m_refused) {
            PutBack(); // only the first part asks: nothing has changed yet
            return;
        }
        first = false;
    }
    // Parts that found nothing to do push nothing. If none was gathered, no empty compound lands
    // on the other stack.
    if (c.GetNrOfParts() > 0)
        Push();
}

// Must be called before Push, which moves the counter-entry out and leaves m_counter null. The
// reference must not be used after Push either, since the entry then belongs to the history or to
// a compound.
CUndoRedoElement& CHistoryStep::Counter(int code) {
    m_counter->SetElementType(code);
    return *m_counter;
}

// Has to come before Run settles the state, because the counter-entry takes the state the document
// still has. Undoing from state 5 with an entry of state 4 gives the counter-entry 5, and Run then
// moves the document to 4.
void CHistoryStep::Push() {
    if (!m_counter)
        return;
    // A part leaves before a state is set: the compound's own counter-entry gets it when the
    // compound is pushed.
    if (m_collector) {
        m_collector->AddPart(std::move(m_counter));
        return;
    }
    // The counter-entry leads back to the configuration the step leaves (a
    // zoom step's to none).
    if (m_counter->GetElementType() != UNDO_ZOOM)
        m_counter->SetHistoryState(m_doc.GetHistoryState());
    // Undo's counter-entry goes onto the redo stack; Redo's onto the undo
    // stack without ending the redo history.
    if (IsUndo())
        m_history.AddElement(std::move(m_counter), true, false);
    else
        m_history.AddElement(std::move(m_counter), false, true);
}

// Returns the entry alone and does not repair the configuration, so a handler must ask and refuse
// before its first change.
void CHistoryStep::PutBack() {
    if (m_whole) {
        m_refused = true;
        m_whole->AddPart(std::move(m_entry));
        return;
    }
    // The refused entry is offered again by the same command.
    if (IsUndo())
        m_history.AddElement(std::move(m_entry), false, false);
    else
        m_history.AddElement(std::move(m_entry), true, false);
}

void CHistoryStep::Hint(int code, CFolder* folder) {
    m_doc.UpdateAllViews(nullptr, CUpdateHint{code, folder, nullptr});
}

void CHistoryStep::Hint(int code, CWidget* widget) {
    m_doc.UpdateAllViews(nullptr, CUpdateHint{code, nullptr, widget});
}

// Without a property sheet the step simply goes on. A tab below 0, the default, refreshes the page
// and leaves the active tab alone.
void CHistoryStep::Sheet(int refreshCode, int tab) {
    if (!m_sheet)
        return;
    m_sheet->Refresh(refreshCode);
    if (tab >= 0)
        m_sheet->SetActiveTab(tab);
}

void CHistoryStep::Modified() {
    // Matters when no counter-entry was pushed; after a push Run decides by the entry's state
    // alone.
    m_changed = true;
}

bool CHistoryStep::AskYes(StringId messageId) const {
    // Counting as a yes keeps a compound from stopping halfway with some of its parts applied.
    if (m_confirmed)
        return true;
    return Notifier().MessageBox(messageId, MsgButtons::YesNo, MsgIcon::Warning) == MsgAnswer::Yes;
}

CDocRIV4100* CHistoryStep::Network() const {
    return dynamic_cast<CDocRIV4100*>(&m_doc);
}

std::unique_ptr<CWidget> CHistoryStep::TakeWidget(CUndoRedoElement& e, CWidget* widget) {
    if (e.KeepsWidget())
        return e.TakeWidget(&m_doc);
    return m_history.TakeKeptWidget(widget, &m_doc);
}

// The pointer is used only when the entry does not keep the folder itself; the history then looks
// for it by that pointer. The caller owns the result until it inserts it.
std::unique_ptr<CFolder> CHistoryStep::TakeFolder(CUndoRedoElement& e, CFolder* folder) {
    if (e.KeepsFolder())
        return e.TakeFolder(&m_doc);
    return m_history.TakeKeptFolder(folder, &m_doc);
}

void CHistoryStep::ForgetInSelection(const void* object) const {
    ISelection* selection = Selection();
    // A null object has to stop here, as it would equal a selection pointer that is null and clear
    // an unrelated selection.
    if (!selection || !object)
        return;
    const int kind = selection->GetSelection();
    if ((kind == SEL_BUTTON && selection->GetWidgetButton() == object) ||
        (kind == SEL_PANEL && selection->GetWidgetPanel() == object) ||
        (kind == SEL_STATUS_FIELD && selection->GetWidgetStatusField() == object)) {
        selection->SetSelection(SEL_NONE, nullptr);
        return;
    }
    // A controller left holding a removed object would name freed memory
    // once the history lets the object go.
    if (selection->GetWidgetButton() == object || selection->GetWidgetPanel() == object ||
        selection->GetWidgetStatusField() == object || selection->GetFolderPage() == object ||
        selection->GetFolderDevice() == object)
        selection->UnSelectAll();
}

} // namespace izav
