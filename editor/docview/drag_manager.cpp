/*
 * Follows the pointer from a press to a drop and tells the drag's source and the targets on the
 * way what happens. Arm or Start leads through Begin out of the idle state; from then on
 * FilterEvent sees the application's events first and passes motion to MoveTo and the button's
 * release to Release. MoveTo finds the target and asks for its answer, Release hands it the drop,
 * and Finish brings the manager back to idle. Callbacks may cancel the drag or destroy a
 * participant, so members are cleared before calling out and the state is checked again
 * afterwards.
 */
#include "editor/docview/drag_manager.h"

#include <cstdlib>

#include <wx/settings.h>
#include <wx/utils.h>

namespace izav {

namespace {
// Both leave started false; cancelled tells a refusal by OnDragBegin from a plain click. Neither
// carries a pointer position.
const DragEnd kClick{false, false, DragEffect::None};
const DragEnd kRefused{false, true, DragEffect::None};
} // namespace

// The derived part is already gone here, so Forget must not call OnDragEnd on this object.
IDragSource::~IDragSource() {
    CDragManager::Get().Forget(this);
}

// For the same reason the target is dropped without an OnDragLeave.
IDropTarget::~IDropTarget() {
    CDragManager::Get().Forget(this);
}

CDragManager& CDragManager::Get() {
    static CDragManager manager;
    return manager;
}

CDragManager::CDragManager() = default;

// wx keeps a plain pointer to the filter, which must not outlive the manager.
CDragManager::~CDragManager() {
    if (m_filterInstalled)
        wxEvtHandler::RemoveFilter(this);
}

wxSize CDragManager::Threshold() {
    const int x = wxSystemSettings::GetMetric(wxSYS_DRAG_X);
    const int y = wxSystemSettings::GetMetric(wxSYS_DRAG_Y);
    // A metric the system does not know comes back as -1; each axis falls back to 4 on its own, so
    // -1 and 8 give 4 x 8.
    return wxSize(x > 0 ? x : 4, y > 0 ? y : 4);
}

bool CDragManager::Arm(wxWindow* window, const wxPoint& pressClient, IDragSource* source) {
    if (!window || !source)
        return false;
    // Kept in screen coordinates, because later moves may be reported by other windows.
    return Begin(window, source, window->ClientToScreen(pressClient), State::Armed);
}

bool CDragManager::Start(wxWindow* window, IDragSource* source) {
    if (!window || !source)
        return false;
    return Begin(window, source, wxGetMousePosition(), State::Dragging);
}

bool CDragManager::Begin(wxWindow* window, IDragSource* source, const wxPoint& pressScreen,
                         State state) {
    if (m_state != State::Idle)
        return false;
    if (!m_filterInstalled) {
        // Installed once: it lets every event pass while no drag runs.
        wxEvtHandler::AddFilter(this);
        m_filterInstalled = true;
    }
    m_window = window;
    m_source = source;
    m_pressScreen = m_lastScreen = pressScreen;
    m_lastModifiers = 0;
    m_target = nullptr;
    m_targetWindow = nullptr;
    m_effect = DragEffect::None;
    m_state = state;
    m_savedCursor = window->GetCursor();
    // wx stacks captures, so a window that already holds the mouse is not captured a second time.
    if (m_captureEnabled && !window->HasCapture())
        window->CaptureMouse();
    if (state == State::Dragging) {
        if (!source->OnDragBegin()) {
            // The source hears of its refusal through OnDragEnd, so the answer is still true: the
            // drag was accepted and has already ended.
            Finish(&kRefused);
            return true;
        }
        // Asks the target under the pointer at once instead of waiting for the first motion.
        MoveTo(pressScreen, 0);
    }
    return true;
}

void CDragManager::Cancel() {
    if (m_state == State::Idle)
        return;
    // An armed press that is cancelled reports started as false, since OnDragBegin was never
    // called.
    const DragEnd end{m_state == State::Dragging, true, DragEffect::None, m_lastScreen};
    LeaveTarget();
    Finish(&end);
}

void CDragManager::Register(wxWindow* window, IDropTarget* target) {
    if (!window)
        return;
    if (!target) {
        Unregister(window);
        return;
    }
    m_targets[window] = target;
}

void CDragManager::Unregister(wxWindow* window) {
    auto it = m_targets.find(window);
    if (it == m_targets.end())
        return;
    // One target may serve several windows; only the loss of the window under the pointer ends its
    // part in the drag.
    if (m_target == it->second && m_targetWindow.get() == window) {
        m_target = nullptr;
        m_targetWindow = nullptr;
        m_effect = DragEffect::None;
    }
    m_targets.erase(it);
}

void CDragManager::Forget(IDropTarget* target) {
    for (auto it = m_targets.begin(); it != m_targets.end();)
        it = it->second == target ? m_targets.erase(it) : std::next(it);
    if (m_target == target) {
        m_target = nullptr;
        m_targetWindow = nullptr;
        m_effect = DragEffect::None;
    }
}

void CDragManager::Forget(IDragSource* source) {
    // During OnDrop the source is held only here; clearing it keeps Release from calling a
    // destroyed object.
    if (source && source == m_dropSource)
        m_dropSource = nullptr;
    if (!source || source != m_source)
        return;
    // Nobody is left to hear how it ended.
    m_source = nullptr;
    const DragEnd end{m_state == State::Dragging, true, DragEffect::None, m_lastScreen};
    LeaveTarget();
    Finish(&end);
}

IDropTarget* CDragManager::TargetOf(wxWindow* window, wxWindow** targetWindow) const {
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (auto it = m_targets.find(w); it != m_targets.end()) {
            if (targetWindow)
                *targetWindow = w;
            return it->second;
        }
        // The top-level window itself has been looked up by now; going on would offer a dialog's
        // drags to the targets of its parent frame.
        if (w->IsTopLevel())
            break;
    }
    if (targetWindow)
        *targetWindow = nullptr;
    return nullptr;
}

// An empty finder brings wxFindWindowAtPoint back.
void CDragManager::SetWindowFinder(std::function<wxWindow*(const wxPoint&)> finder) {
    m_finder = std::move(finder);
}

void CDragManager::MoveTo(const wxPoint& screen, int modifiers) {
    if (m_state == State::Armed) {
        const wxSize threshold = Threshold();
        const wxPoint d = screen - m_pressScreen;
        // Passing the threshold on one axis is enough: with 4 x 4, a move by (4, 4) stays a click
        // and one by (5, 0) starts the drag.
        if (std::abs(d.x) <= threshold.x && std::abs(d.y) <= threshold.y)
            return;
        m_state = State::Dragging;
        if (m_source && !m_source->OnDragBegin()) {
            Finish(&kRefused);
            return;
        }
    }
    // OnDragBegin may have cancelled the drag.
    if (m_state != State::Dragging)
        return;
    m_lastScreen = screen;
    m_lastModifiers = modifiers;
    wxWindow* under = m_finder ? m_finder(screen) : wxFindWindowAtPoint(screen);
    wxWindow* window = nullptr;
    IDropTarget* target = TargetOf(under, &window);
    // A disabled or hidden window refuses the drag itself; the search does not go on to its
    // parents.
    if (target && window && (!window->IsEnabled() || !window->IsShownOnScreen()))
        target = nullptr;
    // The windows are compared too, since moving between two windows of one target changes the
    // client coordinates it is given.
    if (target != m_target || window != m_targetWindow.get())
        LeaveTarget();
    if (!target) {
        ShowEffect(DragEffect::None);
        return;
    }
    m_target = target;
    m_targetWindow = window;
    m_effect = target->OnDragOver(window->ScreenToClient(screen), modifiers);
    // The target may have gone while it answered.
    if (m_state == State::Dragging)
        ShowEffect(m_target ? m_effect : DragEffect::None);
}

void CDragManager::Release(const wxPoint& screen, int modifiers) {
    if (m_state == State::Armed) {
        Finish(&kClick);
        return;
    }
    if (m_state != State::Dragging)
        return;
    // The last answer still holds if neither the pointer nor the modifiers changed since.
    if (screen != m_lastScreen || modifiers != m_lastModifiers)
        MoveTo(screen, modifiers);
    if (m_state != State::Dragging)
        return;
    IDropTarget* target = m_target;
    wxWindow* window = m_targetWindow.get();
    const DragEffect offered = m_effect;
    if (!target || !window || offered == DragEffect::None) {
        // A target that answered None is still under the pointer and has to hear that the drag is
        // over.
        LeaveTarget();
        const DragEnd end{true, true, DragEffect::None, screen};
        Finish(&end);
        return;
    }
    // The drop may ask a question: the pointer is let go first, and the
    // filter passes every event while the target works.
    m_dropSource = m_source;
    m_source = nullptr;
    m_target = nullptr;
    m_targetWindow = nullptr;
    Finish(nullptr);
    const DragEffect done = target->OnDrop(window->ScreenToClient(screen), offered, modifiers);
    // Read again after the drop, as Forget clears it when the source was destroyed meanwhile.
    IDragSource* source = m_dropSource;
    m_dropSource = nullptr;
    if (source)
        source->OnDragEnd(DragEnd{true, done == DragEffect::None, done, screen});
}

void CDragManager::LeaveTarget() {
    // Cleared before the call, so that a Cancel from within OnDragLeave does not tell the target
    // twice.
    IDropTarget* target = m_target;
    m_target = nullptr;
    m_targetWindow = nullptr;
    m_effect = DragEffect::None;
    if (target)
        target->OnDragLeave();
}

void CDragManager::Finish(const DragEnd* end) {
    wxWindow* window = m_window.get();
    // Idle comes first, so that events caused by letting the mouse go pass the filter untouched.
    m_state = State::Idle;
    m_effect = DragEffect::None;
    m_window = nullptr;
    if (window) {
        if (window->HasCapture())
            window->ReleaseMouse();
        window->SetCursor(m_savedCursor);
    }
    m_savedCursor = wxCursor();
    // The source is told last, with everything reset, so it may arm a new drag from OnDragEnd. A
    // nested Finish finds no source and tells nobody twice.
    IDragSource* source = m_source;
    m_source = nullptr;
    if (source && end)
        source->OnDragEnd(*end);
}

void CDragManager::ShowEffect(DragEffect effect) {
    wxWindow* window = m_window.get();
    if (!window)
        return;
    switch (effect) {
    case DragEffect::None:
        window->SetCursor(wxCursor(wxCURSOR_NO_ENTRY));
        break;
    case DragEffect::Copy:
        // GTK's stock set has no arrow with a plus: its cross stands for "add".
        window->SetCursor(wxCursor(wxCURSOR_CROSS));
        break;
    case DragEffect::Move:
        window->SetCursor(wxCursor(wxCURSOR_SIZING));
        break;
    }
}

int CDragManager::FilterEvent(wxEvent& event) {
    if (m_state == State::Idle)
        return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSE_CAPTURE_LOST) {
        if (event.GetEventObject() == m_window.get()) {
            // Cancel skips ReleaseMouse if the capture is already gone; answering Event_Processed
            // tells wx that the loss was handled.
            Cancel();
            return Event_Processed;
        }
        return Event_Skip;
    }
    if (type == wxEVT_DESTROY) {
        // The window goes with the pointer still held by it.
        if (event.GetEventObject() == m_window.get())
            Cancel();
        return Event_Skip;
    }
    if (type == wxEVT_LEFT_DOWN && m_state == State::Armed) {
        // A press while armed: the release of the last one never came here.
        Finish(&kClick);
        return Event_Skip;
    }
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) {
        const auto& key = static_cast<wxKeyEvent&>(event);
        if (type == wxEVT_KEY_DOWN && key.GetKeyCode() == WXK_ESCAPE) {
            Cancel();
            return Event_Processed;
        }
        const int code = key.GetKeyCode();
        if (m_state == State::Dragging &&
            (code == WXK_CONTROL || code == WXK_SHIFT || code == WXK_ALT)) {
            // A modifier pressed or let go changes the answer where the pointer is.
            MoveTo(m_lastScreen, key.GetModifiers());
            return Event_Processed;
        }
        // While dragging, other keys are kept from the windows; an armed press lets them through.
        return m_state == State::Dragging ? Event_Processed : Event_Skip;
    }
    if (type != wxEVT_MOTION && type != wxEVT_LEFT_UP)
        return Event_Skip;
    auto& mouse = static_cast<wxMouseEvent&>(event);
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window)
        return Event_Skip;
    const wxPoint screen = window->ClientToScreen(mouse.GetPosition());
    const int modifiers = mouse.GetModifiers();
    // Remembered first, because Release and MoveTo change the state that decides who gets the
    // event.
    const bool dragging = m_state == State::Dragging;
    // Motion without the left button means its release went unseen, so the drag ends here.
    if (type == wxEVT_LEFT_UP || !mouse.LeftIsDown()) {
        Release(screen, modifiers);
        // A click's release goes on to the window; a drag's is the drop's.
        return dragging ? Event_Processed : Event_Skip;
    }
    MoveTo(screen, modifiers);
    return dragging || m_state == State::Dragging ? Event_Processed : Event_Skip;
}

void CDropTargetRegistration::Set(wxWindow* window, IDropTarget* target) {
    // Unregister only compares the pointer and never follows it, so the window may already be
    // destroyed.
    if (m_window)
        CDragManager::Get().Unregister(m_window);
    m_window = window && target ? window : nullptr;
    if (m_window)
        CDragManager::Get().Register(m_window, target);
}

} // namespace izav
