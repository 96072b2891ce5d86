// What the drawn items, page views and the selection reach of the rest of
// the program: the application's selection (as the views' own class), the
// drag-and-drop transfer object whose drag-over flag hides the outlines, and
// the window a page view or the tracker invalidates. The shell installs the
// transfer object; the layout view gives each page view its canvas.
#pragma once

#include "editor/model/geometry.h"

class CCeSelection;
class CDragDropData;

// The layout view's window as the page views and the tracker see it.
class IViewCanvas {
public:
    virtual ~IViewCanvas() = default;
    // Layout coordinates to client coordinates (minus the scroll position).
    virtual CRect RecalculateRect(const CRect& layoutRect) const = 0;
    // Asks for a repaint of a client rectangle, erasing the background first
    // when `erase` is set.
    virtual void InvalidateRect(const CRect& clientRect, bool erase) = 0;
};

namespace izav::views {

// The application's selection when it is the views' CCeSelection; null
// without an application or with another kind of selection (tests).
CCeSelection* TheSelection();

// The transfer object of drag and drop (not owned): the one installed here,
// else the application's; null when there is neither.
CDragDropData* TransferObject();
CDragDropData* SetTransferObject(CDragDropData* transfer); // returns the previous one
// True while a drag is over the layout view: no item draws its outline.
bool IsDragOver();

} // namespace izav::views
