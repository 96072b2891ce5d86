// The drawn items of an open page: each pairs one model item (a button, a
// panel or a status field) with the rectangle it covers in the layout view
// and paints it into a device context. A drawn item never owns its model
// item (the document does); the page view that made it owns it, in a
// CViewWidgetSet, and is its page for clipping. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/dc.h>

#include "editor/model/geometry.h"
#include "editor/model/widget.h"
#include "editor/views/drawing/shaped_line.h"

class CCeBitmap;
class CDocBase;
class CViewPage;
class CWidgetButton;
class CWidgetPanel;
class CWidgetStatusField;

enum ViewWidgetType : int {
    VIEW_BUTTON = 1,
    VIEW_PANEL = 2,
    VIEW_STATUSFIELD = 3,
    VIEW_FRAME = 6,
};

class CViewWidget {
public:
    CViewWidget() = default;
    // Tells the selection that this item is gone.
    virtual ~CViewWidget();
    CViewWidget(const CViewWidget&) = delete; // pairs one model item with one place
    CViewWidget& operator=(const CViewWidget&) = delete;

    CDocBase* GetDocument() const { return m_document; }
    void SetDocument(CDocBase* document) { m_document = document; }

    // In layout coordinates (the page view's place plus the item's zoomed
    // position); right and bottom exclusive.
    CRect GetScrnCoordinates() const { return m_rect; }
    // The page view that holds the item is told (it keeps a table of its
    // items' places).
    void SetScrnCoordinates(int left, int top, int right, int bottom);
    void SetScrnCoordinates(const CRect& rect);
    // Counts the times any drawn item took another place, so that what is
    // worked out from places (a group's area) is kept until one changes.
    static std::uint64_t PlaceChangesMade() { return s_placeChanges; }

    // A ViewWidgetType; -1 until set.
    int GetWidgetType() const { return m_type; }
    // Accepts 1 to 6; false (and the old type kept) otherwise.
    bool SetWidgetType(int type);

    // A hidden item is not painted, but its selection outline still is.
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsHidden() const { return m_hidden; }

    // The page view that holds the item; null for an item on no page.
    CViewPage* GetViewPage() const { return m_viewPage; }
    void SetViewPage(CViewPage* page) { m_viewPage = page; }

    // The model item shown; null for a frame. Not virtual: the page's
    // loops over all its items ask it of each.
    CWidget* GetModelWidget() const { return m_model; }

    virtual void Draw(wxDC& dc);
    // The dotted outline one pixel outside the item; it has no top side
    // where the item reaches above its page into the caption.
    void DrawSelection(wxDC& dc);
    // Paints an image-kind bitmap with its alpha, stretched into the rectangle.
    void DrawImage(wxDC& dc, CCeBitmap* bitmap, int left, int top, int right, int bottom);

protected:
    void SetModelWidget(CWidget* model) { m_model = model; }
    // The steps a button and a panel share: outline, then (unless hidden)
    // the bitmap or the background fill, then the label.
    void DrawFace(wxDC& dc, const char* trace, int bitmap, COLORREF back, COLORREF text,
                  const std::string& label);
    void PaintLabel(wxDC& dc, const char* trace, COLORREF text, const std::string& label);
    void PaintBitmap(wxDC& dc, const char* trace, int bitmap);
    // The top of the item's page (its page view's top), or INT_MIN without one.
    int PageTop() const;

private:
    CDocBase* m_document = nullptr;
    CWidget* m_model = nullptr;
    int m_type = -1;
    CRect m_rect;
    bool m_hidden = false;
    CViewPage* m_viewPage = nullptr;
    // The item's slot in its page view's table of places, as the page last
    // made the table; -1 before.
    friend class CViewPage;
    int m_placeSlot = -1;
    static inline std::uint64_t s_placeChanges = 0;
    // The label's line shaped and measured, kept until the label's text or
    // point size (font size and zoom) changes; where it goes in the item is
    // worked out from the item's rectangle at each paint.
    struct LabelLayout {
        std::string text;
        double points = -1.0;
        izav::views::CShapedLine shape;
    };
    LabelLayout m_labelLayout;
};

class CViewButton : public CViewWidget {
public:
    CViewButton();
    // A null button is ignored.
    void SetWidgetButton(CWidgetButton* button);
    CWidgetButton* GetWidgetButton() const { return m_button; }

    void Draw(wxDC& dc) override;
    void DrawLabel(wxDC& dc);
    void DrawBitmap(wxDC& dc, int bitmap);

private:
    CWidgetButton* m_button = nullptr;
};

class CViewPanel : public CViewWidget {
public:
    CViewPanel();
    void SetWidgetPanel(CWidgetPanel* panel);
    CWidgetPanel* GetWidgetPanel() const { return m_panel; }

    void Draw(wxDC& dc) override;
    void DrawLabel(wxDC& dc);
    void DrawBitmap(wxDC& dc, int bitmap);

private:
    CWidgetPanel* m_panel = nullptr;
};

// A status field draws its state-0 bitmap (or its background), so that the
// item one can select and move is also seen.
class CViewStatusField : public CViewWidget {
public:
    CViewStatusField();
    void SetWidgetStatus(CWidgetStatusField* field);
    CWidgetStatusField* GetWidgetStatus() const { return m_field; }

    void Draw(wxDC& dc) override;

private:
    CWidgetStatusField* m_field = nullptr;
};

// Owns its drawn items; the drawing order is the vector's order.
class CViewWidgetSet {
public:
    CViewWidgetSet() = default;
    virtual ~CViewWidgetSet();
    CViewWidgetSet(const CViewWidgetSet&) = delete; // owning
    CViewWidgetSet& operator=(const CViewWidgetSet&) = delete;

    // Takes ownership and appends; the index, -1 for null.
    int AddWidget(std::unique_ptr<CViewWidget> widget);
    // Deletes the item and closes the gap; false out of range.
    bool RemoveWidget(int index);
    void RemoveAllWidgets();
    int GetNrOfWidgets() const { return static_cast<int>(m_widgets.size()); }
    // Null out of range or for an empty slot.
    CViewWidget* GetWidget(int index) const {
        return index >= 0 && index < GetNrOfWidgets() ? m_widgets[static_cast<size_t>(index)].get()
                                                      : nullptr;
    }
    // Empties the slot and hands the item back; null out of range.
    std::unique_ptr<CViewWidget> SetWidgetToNULL(int index);
    // The index of the item, -1 when absent.
    int GetWidgetIndex(const CViewWidget* widget) const;
    // Puts `widgets` (nulls left out) in the place of the slots from `from`
    // up to `to`, deleting what those slots still hold.
    void ReplaceRange(int from, int to, std::vector<std::unique_ptr<CViewWidget>> widgets);
    // Counts the changes of the list (items added, removed or moved to
    // other slots), so that a table kept by slot knows when to be made again.
    std::uint64_t GetListChanges() const { return m_listChanges; }

private:
    std::vector<std::unique_ptr<CViewWidget>> m_widgets;
    std::uint64_t m_listChanges = 0;
};

// A list of drawn items that only refers to them (a frame's members, which
// the page view's item set owns). Holding it never deletes anything.
class CViewWidgetRefs {
public:
    CViewWidgetRefs() = default;
    CViewWidgetRefs(const CViewWidgetRefs&) = default;
    CViewWidgetRefs& operator=(const CViewWidgetRefs& other);
    int GetNrOfWidgets() const { return static_cast<int>(m_widgets.size()); }
    CViewWidget* GetWidget(int index) const {
        return index >= 0 && index < GetNrOfWidgets() ? m_widgets[static_cast<size_t>(index)]
                                                      : nullptr;
    }
    int AddWidget(CViewWidget* widget);
    bool Contains(const CViewWidget* widget) const;
    void SetWidgetToNULL(int index);
    // Drops every reference to the item.
    void Forget(const CViewWidget* widget);
    void Clear();
    // Counts the changes of every member list, so that what is worked out
    // from them (which group holds an item) is kept until one changes.
    static std::uint64_t ChangesMade() { return s_changes; }

private:
    std::vector<CViewWidget*> m_widgets;
    static inline std::uint64_t s_changes = 0;
};
