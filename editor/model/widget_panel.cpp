/*
 * Manages the panel's own type and bitmap index, releasing that bitmap through the base class on
 * request or when the panel is destroyed.
 */
#include "editor/model/widget_panel.h"

#include "editor/model/trace_log.h"

CWidgetPanel::~CWidgetPanel() {
    IZAV_TRACE_FN("CWidgetPanel::~CWidgetPanel");
    m_panelType = -1;
    // Released like a button's bitmaps, so the store keeps no orphan.
    RemoveBitmaps();
}

bool CWidgetPanel::SetPanelType(int type) {
    IZAV_TRACE_FN("CWidgetPanel::SetPanelType");
    if (type == -1)
        return false;
    m_panelType = type;
    return true;
}

bool CWidgetPanel::SetBitmap(int bitmap, const CDimension& dimension) {
    IZAV_TRACE_FN("CWidgetPanel::SetBitmap");
    m_panelBitmap = bitmap;
    // The false marks the dimension as the real one, from which the zoomed one follows.
    SetDimension(dimension, false);
    return true;
}

void CWidgetPanel::RemoveBitmaps() {
    IZAV_TRACE_FN("CWidgetPanel::RemoveBitmaps");
    ReleaseBitmap(m_panelBitmap);
}
