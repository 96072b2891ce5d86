/*
 * Stores the type and the bitmaps of a status field, with state 0 kept in the inherited m_bitmap
 * and the higher states in the field's own array.
 */
#include "editor/model/widget_status_field.h"

#include "editor/model/trace_log.h"

CWidgetStatusField::~CWidgetStatusField() {
    IZAV_TRACE_FN("CWidgetStatusField::~CWidgetStatusField");
    m_statusFieldType = -1;
    // Released like a button's bitmaps; state 0 goes with the CWidget part.
    RemoveBitmaps();
}

bool CWidgetStatusField::SetStatusFieldType(int type) {
    IZAV_TRACE_FN("CWidgetStatusField::SetStatusFieldType");
    if (type == -1)
        return false;
    m_statusFieldType = type;
    return true;
}

int CWidgetStatusField::GetBitmap(int state) const {
    if (state == 0)
        return m_bitmap;
    // The array starts at state 1: state 3 reads m_bitmaps[2], state 7 the last entry
    // m_bitmaps[6], and state 8 falls through to -1.
    if (state >= 1 && state < kNrOfStates)
        return m_bitmaps[state - 1];
    return -1;
}

bool CWidgetStatusField::SetBitmap(int state, int bitmap, const CDimension& dimension) {
    IZAV_TRACE_FN("CWidgetStatusField::SetBitmap");
    if (state == 0) {
        m_bitmap = bitmap;
        SetDimension(dimension, false);
        return true;
    }
    if (state >= 1 && state < kNrOfStates) {
        m_bitmaps[state - 1] = bitmap;
        return true;
    }
    return false;
}

void CWidgetStatusField::RemoveBitmaps() {
    IZAV_TRACE_FN("CWidgetStatusField::RemoveBitmaps");
    // Taken by reference, so that the release can reset the stored index itself.
    for (int& bitmap : m_bitmaps)
        ReleaseBitmap(bitmap);
}
