/*
 * Turns a layout rectangle into the client rectangle kept as the tracker, and asks the view to
 * repaint the area left behind and the area now covered. The remembered rectangle carries the last
 * area from one call to the next.
 */
#include "editor/views/layout/rect_tracker.h"

#include <algorithm>

#include "editor/documents/shell_services.h"
#include "editor/documents/view_services.h"
#include "editor/model/trace_log.h"
#include "editor/views/items/view_context.h"

CCeRectTracker::CCeRectTracker() {
    m_remembered.SetRectEmpty();
    InitializeRectTracker();
}

void CCeRectTracker::InitializeRectTracker() {
    m_rect.SetRectEmpty();
    m_minSize = CPoint{kMinWidth, kMinHeight};
    m_style = kDottedLine;
}

CRect CCeRectTracker::GetRectTracker() const {
    // The growth applies to an empty rectangle too: 0,0,0,0 gives -1,-1,1,1.
    return CRect{std::min(m_rect.left, m_rect.right) - 1, std::min(m_rect.top, m_rect.bottom) - 1,
                 std::max(m_rect.left, m_rect.right) + 1, std::max(m_rect.top, m_rect.bottom) + 1};
}

void CCeRectTracker::DrawRectTracker(const CRect& rect, IViewCanvas* view, bool redraw) {
    IZAV_TRACE_FN("CCeRectTracker::DrawRectTracker");
    if (!view)
        return;
    // Has to run before m_remembered is overwritten below.
    if (redraw)
        view->InvalidateRect(m_remembered, true);
    SetRectTracker(view->RecalculateRect(rect));
    m_remembered = GetRectTracker();
    const ISelection* selection = izav::Selection();
    if (redraw || (selection && selection->GetSelection() == SEL_GROUP))
        view->InvalidateRect(m_remembered, true);
}
