// The layout view of a configuration: opens pages as page views and closes
// them, draws the open pages, keeps the page that was last made current and
// follows the update hints of its document. The mouse, keyboard, clipboard,
// drag-and-drop and insert commands build on it. UI thread only.
#pragma once

#include "editor/documents/drag_drop_data.h"
#include "editor/views/scroll_view_base.h"

class CClipboard;

class CScrollViewRIV4100 : public CScrollViewBase {
public:
    CScrollViewRIV4100();
    ~CScrollViewRIV4100() override;

    // --- Pages ---
    void OpenPage(CFolderPage* page, bool relayout) override;
    void ClosePage(CFolderPage* page) override;
    IPageView* IsPageOpen(const CFolderPage* page) const override;
    void CloseAllPages() override;
    bool IsViewPageOpen(const CViewPage* view) const;
    // Makes the selected page's view current; the old and new highlight
    // are repainted.
    void SetActivePageView(bool skipErase);
    void RecalculateFrameRects(CViewPage* view);
    void ReleaseDragImage();

    // --- Items ---
    // A free place for an item of that zoomed size on the page, in zoomed
    // page coordinates; (-1, -1) when none.
    CPoint FindFreePlace(CFolderPage* page, int width, int height) override;
    // The current page view's Tab order, by position.
    void RebuildTabOrder();
    // Whether the item, moved to (x, y) or given that size, still overlaps the page.
    bool IsPositionAllowed(const CViewPage* page, const CViewWidget* item, int x, int y) const;
    bool IsPositionAllowed(const CViewPage* page, const CViewWidget* item,
                           const CDimension& size) const;
    void UnselectAllWidgets();
    void InvalidateSelectedWidgets();
    // What the tree's click in the layout view did: every open page's items
    // lose their selection marks; the selection itself stays.
    void ClearWidgetFlagsFromTree();
    void KeyboardReselect() override;

    // --- Mouse, keys and clipboard commands ---
    void OnLButtonDown(int x, int y, bool extend) override;
    void OnLButtonDblClk(int x, int y) override;
    bool OnKeyDown(int keyCode, int modifiers) override;
    // Moves the selection by one real unit in each direction given (-1, 0, 1)
    // when every moved item still overlaps its page; false when nothing moved.
    bool MoveSelection(int dx, int dy);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditDelete();
    // Insert New Page of the page's context menu: a new page after the
    // current one, opened and selected.
    void OnInsertNewPage();
    // The current page when Insert New Page can add after it, else null.
    CFolderPage* PageForNewPage() const;
    // Ctrl+A: every button and panel of the selected open page.
    void OnEditSelectAll();
    // The selected item or items into the editor clipboard; false when
    // nothing was copied.
    bool CopySelectionToClipboard();
    // Removes the button or panel from its page into one history entry;
    // false (nothing changed, nothing pushed) when it was refused.
    bool DeleteWidget(CWidget* widget);
    // A group with its members, or every selected item of the page with the
    // groups among them, into one history entry.
    bool DeleteFrame(CWidgetFrame* frame);
    bool DeleteSelection(CFolderPage* page);

    CSelectionPage& GetSelectionPage() { return m_selectionPage; }
    CWidget* GetLastSelectedWidget() const { return m_lastSelected; }
    void SetLastSelectedWidget(CWidget* widget) { m_lastSelected = widget; }

    // --- Drawing and hints ---
    void OnInitialUpdate() override;
    void OnDraw(wxDC* dc) override;
    void Draw(wxDC& dc);
    void OnUpdate(IDocView* sender, const CUpdateHint& hint) override;
    using CScrollViewBase::OnUpdate;
    void OnActivateView(bool activate, wxView* activated, wxView* deactivated) override;
    // While a job owns the model the view paints nothing from it; afterwards
    // every open page is repainted.
    void OnJobOwnsModel(bool owned) override;
    bool IsModelLent() const { return m_modelLent; }

protected:
    bool RunOwnCommand(int command) override;
    std::optional<bool> OwnCommandRule(int command, std::optional<bool>* checked) const override;

private:
    // Drops every reference to the item about to leave its page.
    void ForgetRemovedItem();
    // The page Select All acts on; null when it is disabled.
    CFolderPage* PageForSelectAll() const;
    void PasteFrame(CClipboard& clipboard, CFolderPage* page);
    void PasteSelection(CClipboard& clipboard, CFolderPage* page);
    void SelectPage(CFolderPage* page);
    void Rebuild(CViewPage* view, bool removeSelection);
    CViewPage* PageViewOfHintObject(const CUpdateHint& hint) const;
    void InvalidateBody(CViewPage* view, int captionAllowance);
    // Repaints every selected item of every open page, then visits its model item.
    template <typename Visit> void ForEachSelectedItem(Visit visit);

    CSelectionPage m_selectionPage;
    CWidget* m_lastSelected = nullptr;
    CWidget* m_remembered = nullptr;
    bool m_modelLent = false;
};
