// The editor's own drag and drop. No data ever leaves the process, so drags
// do not go through the platform's drag protocol: the source fills the
// process-wide drag state it shares with its targets (the transfer object
// of layout and gallery drags, the trees' drag state), and this manager
// follows the pointer with the mouse captured, finds the registered target
// under it with wxFindWindowAtPoint, asks it for its answer, shows that as
// the cursor, and hands the release to it. Escape, a lost capture or a
// release over no target cancel.
//
// How to use it:
//  - A drag source implements IDragSource and, on the left press, calls
//    CDragManager::Get().Arm(window, pressPoint, source). The drag begins only
//    once the pointer moved past wxSYS_DRAG_X/Y with the button held
//    (OnDragBegin); a release before that is a click. Windows whose own event
//    already waited for the threshold (wxEVT_TREE_BEGIN_DRAG) call Start.
//    OnDragEnd comes exactly once for every Arm or Start that answered true,
//    after the target's OnDrop returned.
//  - A drop target implements IDropTarget and registers the window the
//    pointer is over: keep a `CDropTargetRegistration` member built with
//    (window, this). The deepest registered window at or above the window
//    under the pointer takes the drag. Points are the target window's client
//    coordinates; modifiers are wxMOD_* flags of the pointer event.
//  - Sources and targets that go away in the middle of a drag are forgotten
//    (their base destructors tell the manager); a drag whose source went is
//    cancelled without telling anyone.
//
// UI thread only; one drag at a time.
#pragma once

#include <functional>
#include <map>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace izav {

enum class DragEffect { None = 0, Copy = 1, Move = 2 };

// How a drag ended, as its source learns it.
struct DragEnd {
    // False: the button was released (or the drag refused) before the pointer
    // passed the threshold: a click, not a drag.
    bool started = false;
    // Escape, a lost capture, a release over no target or a refused drop.
    bool cancelled = false;
    // What the target answered from its OnDrop; None when cancelled.
    DragEffect effect = DragEffect::None;
    // Where the pointer was at the end (screen coordinates).
    wxPoint screen = wxDefaultPosition;
};

class IDragSource {
public:
    virtual ~IDragSource();
    // The pointer passed the threshold; false refuses the drag (it then ends
    // as a click).
    virtual bool OnDragBegin() { return true; }
    virtual void OnDragEnd(const DragEnd& end) = 0;
};

class IDropTarget {
public:
    virtual ~IDropTarget();
    // The pointer is over the target (again): the effect a release would have.
    virtual DragEffect OnDragOver(const wxPoint& client, int modifiers) = 0;
    // The pointer left the target, or the drag was cancelled over it.
    virtual void OnDragLeave() = 0;
    // Released over the target after OnDragOver answered `effect` (never
    // None): what was carried out, None when nothing was.
    virtual DragEffect OnDrop(const wxPoint& client, DragEffect effect, int modifiers) = 0;
};

class CDragManager : private wxEventFilter {
public:
    static CDragManager& Get();

    CDragManager();
    ~CDragManager() override;
    CDragManager(const CDragManager&) = delete; // the one pointer follower of the process
    CDragManager& operator=(const CDragManager&) = delete;

    // Arms a drag from a press at `pressClient` of `window`. False (nothing
    // armed, no OnDragEnd) while another drag runs or without a window.
    bool Arm(wxWindow* window, const wxPoint& pressClient, IDragSource* source);
    // Begins a drag at once, the pointer being where the press was.
    bool Start(wxWindow* window, IDragSource* source);
    // Ends the drag (or the armed press) as cancelled.
    void Cancel();

    bool IsArmed() const { return m_state == State::Armed; }
    bool IsDragging() const { return m_state == State::Dragging; }
    // The target under the pointer and its last answer.
    IDropTarget* GetCurrentTarget() const { return m_target; }
    DragEffect GetCurrentEffect() const { return m_effect; }

    // --- Targets ---
    void Register(wxWindow* window, IDropTarget* target);
    void Unregister(wxWindow* window);
    // Every window `target` was registered for.
    void Forget(IDropTarget* target);
    void Forget(IDragSource* source);
    // The registered target at or above `window`, and its window.
    IDropTarget* TargetOf(wxWindow* window, wxWindow** targetWindow = nullptr) const;

    // --- What the pointer does (screen coordinates). The event filter calls
    // these; tests may call them straight away. ---
    void MoveTo(const wxPoint& screen, int modifiers);
    void Release(const wxPoint& screen, int modifiers);

    // Tests: the window under a screen point (wxFindWindowAtPoint by
    // default), and whether the mouse is captured.
    void SetWindowFinder(std::function<wxWindow*(const wxPoint&)> finder);
    void SetCaptureEnabled(bool enabled) { m_captureEnabled = enabled; }
    // The threshold in pixels (the system's drag metrics, at least 1).
    static wxSize Threshold();

private:
    enum class State { Idle, Armed, Dragging };

    int FilterEvent(wxEvent& event) override;
    bool Begin(wxWindow* window, IDragSource* source, const wxPoint& pressScreen, State state);
    // Leaves the target under the pointer (OnDragLeave) and forgets it.
    void LeaveTarget();
    // Lets the pointer go; tells the source `end` unless it is null.
    void Finish(const DragEnd* end);
    void ShowEffect(DragEffect effect);

    State m_state = State::Idle;
    wxWeakRef<wxWindow> m_window;
    IDragSource* m_source = nullptr;
    // The source of a drop in progress, told after the target returned.
    IDragSource* m_dropSource = nullptr;
    wxPoint m_pressScreen;
    wxPoint m_lastScreen;
    int m_lastModifiers = 0;
    IDropTarget* m_target = nullptr;
    wxWeakRef<wxWindow> m_targetWindow;
    DragEffect m_effect = DragEffect::None;
    wxCursor m_savedCursor;
    bool m_filterInstalled = false;
    bool m_captureEnabled = true;
    std::map<wxWindow*, IDropTarget*> m_targets;
    std::function<wxWindow*(const wxPoint&)> m_finder;
};

// Registers a window as a drop target for the life of the object.
class CDropTargetRegistration {
public:
    CDropTargetRegistration() = default;
    CDropTargetRegistration(wxWindow* window, IDropTarget* target) { Set(window, target); }
    ~CDropTargetRegistration() { Set(nullptr, nullptr); }
    CDropTargetRegistration(const CDropTargetRegistration&) = delete; // one registration per window
    CDropTargetRegistration& operator=(const CDropTargetRegistration&) = delete;

    void Set(wxWindow* window, IDropTarget* target);

private:
    wxWindow* m_window = nullptr;
};

} // namespace izav
