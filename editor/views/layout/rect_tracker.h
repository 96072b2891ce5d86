// The rectangle the layout view keeps around the selected item so that it
// repaints exactly the area that changes: the tracker rectangle (client
// coordinates) and the remembered rectangle, the area it last asked the view
// to repaint. It is never drawn itself; the drawn items draw the outline.
#pragma once

#include "editor/model/geometry.h"

class IViewCanvas;

class CCeRectTracker {
public:
    static constexpr int kMinWidth = 8;
    static constexpr int kMinHeight = 8;
    enum Style { kDottedLine = 1 };

    CCeRectTracker();
    virtual ~CCeRectTracker() = default;

    // Empties the tracker rectangle; minimum size 8 x 8; dotted style.
    void InitializeRectTracker();
    void SetRectTracker(const CRect& rect) { m_rect = rect; }
    // The true rectangle: the tracker rectangle normalised and grown by one
    // pixel on each side.
    CRect GetRectTracker() const;
    void SetOrinalRectTracker(const CRect& rect) { m_remembered = rect; }
    CRect GetOrinalRectTracker() const { return m_remembered; }
    int GetStyle() const { return m_style; }
    CPoint GetMinSize() const { return m_minSize; }

    // Moves the tracker to `rect` (layout coordinates). With `redraw`, the
    // old area and the new are repainted; without it only a selected group's
    // new area is.
    void DrawRectTracker(const CRect& rect, IViewCanvas* view, bool redraw);

private:
    CRect m_rect;
    CRect m_remembered;
    CPoint m_minSize;
    int m_style = 0;
};
