// The layout view's arranging commands: a new button or panel on the current
// page, centring the selection on its page, gathering the selected items into
// a group and dissolving it, and the drawing order (z-order) of the page's
// items. Each change is one history entry; a command that would change
// nothing records nothing. The controller keeps no state of its own beyond
// its view: it acts on the selection and the view's open pages. UI thread only.
#pragma once

#include <optional>
#include <vector>

class CFolderPage;
class CScrollViewRIV4100;
class CViewPage;
class CWidget;

class CLayoutArrange {
public:
    explicit CLayoutArrange(CScrollViewRIV4100& view) : m_view(view) {}
    CLayoutArrange(const CLayoutArrange&) = delete;
    CLayoutArrange& operator=(const CLayoutArrange&) = delete;

    // --- Insert ---
    // A new button (the gallery's default one, else the built-in "New") at
    // the first free place of the current page, selected.
    void OnInsertButton();
    // A new panel at the current page's top left corner, selected.
    void OnInsertPanel();
    // The tree's Insert New Button (kind SEL_BUTTON) or Panel (SEL_PANEL):
    // opens the selected page and inserts there.
    void InsertWidgetFromTree(int kind);
    // Makes a new item of the page the one selection (its drawn item must exist).
    void SelectNewItem(CWidget* item, CViewPage* pageView);

    // --- Centre ---
    void OnToolsCenterHorz();
    void OnToolsCenterVert();
    // Moves the selected button or panel to the middle of its page along one
    // axis; false when it did not move.
    bool CenterWidget(bool horizontal);
    // Moves the selected group to the middle of its page along one axis;
    // false when it did not move.
    bool CenterFrame(bool horizontal);

    // --- Group and z-order ---
    void OnLayOutGroup();
    void OnLayoutUngroup();
    void OnLayoutBringToFront();
    void OnLayoutBringForward();
    void OnLayoutSendBackward();
    void OnLayoutSendToBack();
    // Records the page's present drawing order in the history.
    void FillUndoForZOrder(CFolderPage* page);

    // --- The command gate ---
    // The rule of an arranging command; nullopt for the document's rule and
    // for other commands.
    std::optional<bool> ArrangeCommandRule(int command) const;
    // Runs an arranging command; false for other commands.
    bool RunArrangeCommand(int command);

private:
    // The current page's view when a new item may go there; null otherwise.
    CViewPage* InsertTarget() const;
    // The new item, just put on the page at `index`, becomes the selection
    // and goes into the history.
    void SelectInserted(CWidget* item, CViewPage* pageView, int index);
    // Replaces the selected page's drawing order, recorded first; false
    // (nothing recorded) when the order stays as it is.
    bool ApplyZOrder(CFolderPage* page, const std::vector<CWidget*>& order);
    // The drawn items of the selection after its page view was rebuilt.
    void RefillSelectionViews();

    CScrollViewRIV4100& m_view;
};
