// The one engine behind Undo and Redo. Each recorded code has one step; the
// step applies the entry in either direction and pushes the counter-entry
// onto the other stack. What differs between the two commands (which stack
// takes the counter-entry, where a refused entry goes back, a few hint
// numbers, inserting at the kept index or on top, the trace texts) is asked
// of the direction, never written twice.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "editor/documents/undo_redo.h"
#include "platform/message_ids.h"

class CDocBase;
class CDocRIV4100;
class CFolder;
class CFolderDevice;
class CWidget;
class IPropertiesSheet;

namespace izav {

enum class HistoryDirection { Undo, Redo };

// The whole command: trace, checks, taking the top entry, the modified mark,
// the guarded step, the release of the entry.
void RunHistoryCommand(CDocBase& document, HistoryDirection direction);

// The failure trace of a step: "CDocBase::OnEditUndo (Undo <step> failed)"
// or the Redo form; empty for a code without a step.
std::string HistoryFailureText(int code, HistoryDirection direction);

class CHistoryStep {
public:
    CHistoryStep(CDocBase& document, HistoryDirection direction, IPropertiesSheet* sheet);
    // What the step did not push or put back goes through the history's
    // discard.
    ~CHistoryStep();
    CHistoryStep(const CHistoryStep&) = delete;
    CHistoryStep& operator=(const CHistoryStep&) = delete;

    // Applies the entry; a failure inside is caught and traced. The entry is
    // released afterwards unless it went back onto its stack.
    void Run(std::unique_ptr<CUndoRedoElement> entry);

private:
    bool IsUndo() const { return m_direction == HistoryDirection::Undo; }
    void Dispatch(CUndoRedoElement& e);
    // A step that threw: traced at error level, the user told, the document
    // marked modified.
    void Fail(int code, std::exception_ptr error);

    // The frame of every step.
    CUndoRedoElement& Counter(int code);
    void Push();
    void PutBack();
    void Hint(int code, CFolder* folder);
    void Hint(int code, CWidget* widget);
    void Sheet(int refreshCode, int tab = -1);
    // The step changed the configuration (Run settles the modified mark from
    // where the history then stands).
    void Modified();
    bool AskYes(StringId messageId) const;
    CDocRIV4100* Network() const;

    // Widgets and their properties.
    void ButtonProperty(CUndoRedoElement& e);
    void PanelProperty(CUndoRedoElement& e);
    template <typename Widget> void WidgetProperty(CUndoRedoElement& e, Widget* widget);
    void StatusFieldPosition(CUndoRedoElement& e);
    void ButtonBitmaps(CUndoRedoElement& e);
    void PanelBitmap(CUndoRedoElement& e);
    void Transparency(CUndoRedoElement& e);
    void ButtonActions(CUndoRedoElement& e);
    void RemoveWidget(CUndoRedoElement& e);
    void ReAddWidget(CUndoRedoElement& e);

    // Pages, devices, settings.
    void RemovePage(CUndoRedoElement& e);
    void ReAddPage(CUndoRedoElement& e);
    void RemoveDevice(CUndoRedoElement& e);
    void ReAddDevice(CUndoRedoElement& e);
    void FolderName(CUndoRedoElement& e);
    void FolderHidden(CUndoRedoElement& e);
    void DeviceTemplate(CUndoRedoElement& e);
    void FileProtected(CUndoRedoElement& e);
    void SystemProperties(CUndoRedoElement& e);
    void DeviceRF(CUndoRedoElement& e);
    void DeviceActions(CUndoRedoElement& e);
    void WatchDevice(CUndoRedoElement& e);
    // The code set an action list's first database code gave the device, when
    // the entry kept the one before (the counter-entry keeps the present one).
    void KeptCodeSet(CUndoRedoElement& e, CUndoRedoElement& c, CFolderDevice* device);

    // Frames (widget groups).
    void Regroup(CUndoRedoElement& e);
    void Ungroup(CUndoRedoElement& e);
    void RemoveFrame(CUndoRedoElement& e);
    void ReAddFrame(CUndoRedoElement& e);
    void FramePosition(CUndoRedoElement& e);

    // Selections of several widgets.
    void RemoveSelection(CUndoRedoElement& e);
    void ReAddSelection(CUndoRedoElement& e);
    void RefreshSystemPageSheet(const CFolderPage* page);
    void SelectionPosition(CUndoRedoElement& e);

    // The edits of one user action, newest first; only the first may ask.
    void Compound(CUndoRedoElement& e);

    // Zoom, z-order and tree moves.
    void Zoom(CUndoRedoElement& e);
    void ZOrder(CUndoRedoElement& e);
    void TreeSwap(CUndoRedoElement& e);
    void TreeDrop(CUndoRedoElement& e);
    void PageToDevice(CUndoRedoElement& e);

    // A kept widget or folder ready for the document: from the entry, or from
    // the history entry that keeps it now (an entry of a drag move only
    // refers to it).
    std::unique_ptr<CWidget> TakeWidget(CUndoRedoElement& e, CWidget* widget);
    std::unique_ptr<CFolder> TakeFolder(CUndoRedoElement& e, CFolder* folder);
    // Clears the application's selection when it shows the object.
    void ForgetInSelection(const void* object) const;

    CDocBase& m_doc;
    CUndoRedo& m_history;
    HistoryDirection m_direction;
    IPropertiesSheet* m_sheet;
    std::unique_ptr<CUndoRedoElement> m_entry;
    std::unique_ptr<CUndoRedoElement> m_counter;
    // A part of a compound entry: its counter-entry joins the compound's, a
    // refused part goes back into the compound, and a part after the first
    // asks nothing (the user answered for the action).
    CUndoRedoElement* m_collector = nullptr;
    CUndoRedoElement* m_whole = nullptr;
    bool m_confirmed = false;
    bool m_refused = false;
    bool m_changed = false;
};

} // namespace izav
