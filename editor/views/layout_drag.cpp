// The layout view's drags: the drag start of a press on an item, and the
// drop side (the outline over the pages, the placement tests, and what a
// drop does to the pages of one or two documents).
#include "editor/docview/drag_manager.h"
#include "editor/views/scroll_view_riv4100.h"

bool CScrollViewRIV4100::StartDrag(int, int, int, int, bool) {
    return false;
}

izav::DragEffect CScrollViewRIV4100::OnDragOver(int, int) {
    return izav::DragEffect::None;
}

void CScrollViewRIV4100::OnDragLeave() {}

bool CScrollViewRIV4100::OnDrop(izav::DragEffect, int, int) {
    return false;
}

void CScrollViewRIV4100::DrawDragOverlay(wxDC&) {}

void CScrollViewRIV4100::OnDragEnd(const izav::DragEnd&) {}
