// The page layout view, the right pane of a configuration window. The view
// keeps the open page views side by side on a scrollable surface, lays them
// out in rows, converts between client and layout coordinates, finds the
// drawn item of a model item, selects what lies under a point, moves the
// selection with Tab and carries the zoom commands (CScrollViewBase); it
// opens and closes pages, draws them and follows the document's update
// hints (CScrollViewRIV4100, scroll_view_riv4100.h).
//
// The view's logic talks to its window only through ILayoutCanvas, so that
// tests can record every invalidation; CLayoutCanvas (layout_canvas.h) is the
// real wx window. UI thread only.
#pragma once

#include <optional>

#include <wx/docview.h>

#include "editor/documents/doc_base.h"
#include "editor/documents/view_services.h"
#include "editor/views/items/view_context.h"
#include "editor/views/items/view_folder.h"
#include "editor/views/layout/rect_tracker.h"

class CCeSelection;
class CViewButton;
class CViewFrame;
class CViewPage;
class CViewPanel;
class CViewStatusField;
class CViewWidget;
class CWidget;
class CWidgetFrame;

// The flags of a mouse press: its buttons and the modifier keys held.
enum MouseKeyFlags : int {
    MK_LBUTTON = 1,
    MK_RBUTTON = 2,
    MK_SHIFT = 4,
    MK_CONTROL = 8,
    MK_MBUTTON = 16,
};

// The layout view's window as its logic sees it.
class ILayoutCanvas {
public:
    virtual ~ILayoutCanvas() = default;
    virtual CPoint ClientSize() const = 0;        // width, height
    virtual CPoint GetScrollPosition() const = 0; // in pixels
    virtual void ScrollToPosition(int x, int y) = 0;
    // The size of the whole scrollable surface.
    virtual void SetVirtualSize(int width, int height) = 0;
    virtual void InvalidateRect(const CRect& clientRect, bool erase) = 0;
    virtual void InvalidateAll(bool erase) = 0;
    // Between the two, many InvalidateRect calls may be told to the window
    // as fewer, larger parts (an edit of thousands of items): see
    // CInvalidationBatch.
    virtual void BeginInvalidations() {}
    virtual void EndInvalidations() {}
    // Paints what is invalid now.
    virtual void UpdateNow() {}
    virtual void TakeFocus() {}
    // The real window (drags capture the pointer on it); null for canvases
    // that are none.
    virtual wxWindow* GetWindow() { return nullptr; }
    // The view is going: the canvas must not call it any more.
    virtual void ForgetView() {}
};

// Gathers the invalidations of its lifetime on `canvas` (may be null).
class CInvalidationBatch {
public:
    explicit CInvalidationBatch(ILayoutCanvas* canvas) : m_canvas(canvas) {
        if (m_canvas)
            m_canvas->BeginInvalidations();
    }
    ~CInvalidationBatch() {
        if (m_canvas)
            m_canvas->EndInvalidations();
    }
    CInvalidationBatch(const CInvalidationBatch&) = delete; // ends its batch once
    CInvalidationBatch& operator=(const CInvalidationBatch&) = delete;

private:
    ILayoutCanvas* m_canvas;
};

class CScrollViewBase : public wxView, public ILayoutView, public IDocView, public IViewCanvas {
public:
    static constexpr int kScrollStep = 10;

    CScrollViewBase();
    // Forgets the current page view and deletes the page views.
    ~CScrollViewBase() override;

    // --- Document and window ---
    // Registers the view with the document (null unregisters).
    void SetDocument(CDocBase* document);
    // The document while it lives and the view is registered with it.
    CDocBase* GetDocBase() const { return m_registration.GetDocument(); }
    void SetCanvas(ILayoutCanvas* canvas) { m_canvas = canvas; }
    ILayoutCanvas* GetCanvas() const { return m_canvas; }
    // The zoom the pages are laid out at: the document's for a network
    // document, else 1.
    float Zoom() const;

    // --- Page view list ---
    int GetNrOfFolders() const override { return m_pageViews.GetNrOfFolders(); }
    CViewPage* GetPageView(int index) const;
    IPageView* GetFolder(int index) const override;
    int AddFolder(std::unique_ptr<CViewFolder> view);
    // Deletes the page view after every reference into it is cleared.
    bool RemoveFolder(int index);
    void RemoveAllFolders();

    // --- Margins and size ---
    void SetLeftMargin(int margin) { m_leftMargin = margin; }
    int GetLeftMargin() const { return m_leftMargin; }
    void SetTopMargin(int margin) { m_topMargin = margin; }
    int GetTopMargin() const { return m_topMargin; }
    void SetScreenSize(int width, int height);
    CPoint GetScreenSize() const { return m_screenSize; }
    void SetSkipErase(bool skip) { m_skipErase = skip; }
    bool GetSkipErase() const { return m_skipErase; }
    CCeRectTracker& GetTracker() { return m_tracker; }
    CViewPage* GetCurrentPageView() const { return m_currentPageView; }

    // --- Coordinates ---
    CPoint RecalculatePoint(int x, int y) const;                   // client -> layout
    CRect RecalculateRect(const CRect& layoutRect) const override; // layout -> client
    void InvalidateRect(const CRect& clientRect, bool erase) override;
    void InvalidateAll(bool erase);

    // --- Finders (first match over the open page views, null when none) ---
    CViewWidget* FindViewButton(const CWidget* item) const;
    CViewWidget* FindViewPanel(const CWidget* item) const;
    CViewWidget* FindViewStatusField(const CWidget* item) const;
    CViewFrame* FindViewFrame(const CWidgetFrame* frame) const;
    CViewWidget* FindViewWidget(const CWidget* item) const;
    IPageView* FindViewPage(const CFolderPage* page) const override;
    CViewPage* FindPageView(const CFolderPage* page) const;
    CViewPage* FindViewPage(const CViewButton* item) const;
    CViewPage* FindViewPage(const CViewPanel* item) const;
    CViewPage* FindViewPage(const CViewStatusField* item) const;

    // --- Selection ---
    // Selects what lies under the client point; the selection kind afterwards.
    int SetSelection(int x, int y);
    void RemoveSelection(CViewPage* view);
    CWidget* GetNextTabWidget(CWidget* item);
    CWidget* GetPreviousTabWidget(CWidget* item);
    void OnEditSelectNext() { SelectByTab(true); }
    void OnEditSelectPrev() { SelectByTab(false); }

    // --- Zoom ---
    void ZoomPage(float factor, CFolderPage* page) override;
    void FillUndoElementforZoom();
    void RefreshLayout() override;
    void OnViewZoom(float target); // 32892..32896
    void OnZoomIn();
    void OnZoomOut();

    // --- Arrangement and window events ---
    // Places the pages and their items; the items of `alreadyPlaced`, placed
    // just before, stay where they are unless the page moved.
    void RepositionPages(const CViewPage* alreadyPlaced = nullptr);
    void OnSize(int width, int height);
    virtual void OnInitialUpdate();
    // After the canvas scrolled.
    bool OnScrollBy();
    // Scrolls once by the wheel delta (no further default scrolling).
    bool OnMouseWheel(int delta);
    // Whether the next paint clears the background; consumes the skip-erase flag.
    bool TakeEraseRequest();

    // --- Commands ---
    // The view's own rules (zoom, Tab), else the document's; nullopt when
    // neither knows the command. `checked` receives a check mark, if any.
    std::optional<bool> IsCommandEnabled(int command, std::optional<bool>* checked = nullptr) const;
    // Carries the command out when it is enabled; false when it was not run.
    bool DoCommand(int command);

    // --- IDocView ---
    ILayoutView* AsLayoutView() override { return this; }
    bool PostCloseFrame() override { return false; }

    // --- wxView ---
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    using IDocView::OnUpdate;

    // The Tab command's first step: the outlines of what is selected now are
    // to be drawn again, as they go with the selection.
    virtual void InvalidateSelectedWidgets() {}
    // The Tab command's last step: the keyboard form of a click.
    virtual void KeyboardReselect() {}

    // --- Mouse and keys (client coordinates; wx key codes and modifiers) ---
    // A left press with its mouse key flags (MK_LBUTTON, MK_SHIFT, ...):
    // selects what lies under the point, extends or narrows the selection by
    // the modifier keys and hands the clicked item to the drag start.
    virtual void OnLButtonDown(int keyFlags, const CPoint& point) {}
    // The same press with Ctrl (`extend`) or no modifier.
    void OnLButtonDown(int x, int y, bool extend) {
        OnLButtonDown(MK_LBUTTON | (extend ? MK_CONTROL : 0), CPoint{x, y});
    }
    // A double click: selects as a click, then opens the Properties sheet.
    virtual void OnLButtonDblClk(int x, int y) {}
    // True when the view handled the key; other keys go on to the accelerators.
    virtual bool OnKeyDown(int keyCode, int modifiers) { return false; }
    // The right button or the menu key at the client point.
    virtual void OnContextMenu(const CPoint& clientPoint) {}

    // What of this view was the selection when its window went to the
    // back, and that selection made again when the window comes back (false
    // when it is gone or was none of the layout's).
    void RememberSelection();
    bool RestoreSelection();

protected:
    CDocBase* Doc() const { return m_registration.GetDocument(); }

    // The page-view bookkeeping when a page view is about to be deleted.
    void ForgetPageView(const CViewPage* view);
    // Redraws the tracker around the selected button or panel.
    void UpdateTracker();
    virtual void OnCommandRun(int command) {}
    virtual std::optional<bool> OwnCommandRule(int command, std::optional<bool>* checked) const;
    virtual bool RunOwnCommand(int command);

    CViewFolderSet m_pageViews;
    CCeRectTracker m_tracker;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    CPoint m_screenSize;
    bool m_skipErase = false;
    bool m_eraseRequested = false;
    CViewPage* m_currentPageView = nullptr;
    struct LeftSelection {
        int kind = 0;
        const CWidget* item = nullptr; // a group by its first member
        const CFolderPage* page = nullptr;
    };
    LeftSelection m_left;
    CViewRegistration m_registration;
    ILayoutCanvas* m_canvas = nullptr;

private:
    void SelectByTab(bool next);
    void ZoomAllOpen(float factor);
    void SelectGroupAt(CCeSelection& selection, CViewPage& pageView, CViewWidget& item,
                       CWidgetFrame& frame);
};

namespace izav::views {
// The selection kind of a click on a page view's area by its page view kind.
SelectionKind PageSelectionKind(int pageViewKind);
// The page view kind of a model page's folder type.
PageViewKind PageViewKindOf(int folderType);
} // namespace izav::views
