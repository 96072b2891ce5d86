// The layout view's clipboard commands: Copy puts the selected item, group or
// items into the editor clipboard; Delete and Cut take them off their page
// (asking first when other buttons link to them); Paste puts the clipboard's
// copy on the selected page. Every removal and paste is one history entry.
// UI thread only.
#pragma once

#include <memory>
#include <vector>

class CCeSelection;
class CClipboard;
class CFolderPage;
class CScrollViewRIV4100;
class CWidget;
class CWidgetFrame;

class CLayoutClipboard {
public:
    explicit CLayoutClipboard(CScrollViewRIV4100& view) : m_view(view) {}
    CLayoutClipboard(const CLayoutClipboard&) = delete;
    CLayoutClipboard& operator=(const CLayoutClipboard&) = delete;

    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditDelete();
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
    // A copy of a button or panel the clipboard holds, made for this
    // document (its pictures added here); null for any other item.
    std::unique_ptr<CWidget> CopyHeldWidget(CClipboard& clipboard, const CWidget* source);
    // The group's members onto the page as its members (the links of copied
    // buttons cleared with `clearLinks`), then the group; the group.
    CWidgetFrame* PutFrameOnPage(CFolderPage& page, std::unique_ptr<CWidgetFrame> frame,
                                 std::vector<std::unique_ptr<CWidget>>& members, bool clearLinks);
    // The held page's groups rebuilt on the page over the copies
    // (`sources[i]` became `added[i]`, already on the page), and the added
    // items and groups recorded as one history entry.
    void RecordAddedSelection(CFolderPage* page, const CFolderPage& held,
                              const std::vector<const CWidget*>& sources,
                              const std::vector<CWidget*>& added);

private:
    void PasteFrame(CClipboard& clipboard, CFolderPage* page);
    void PasteSelection(CClipboard& clipboard, CFolderPage* page);

    CScrollViewRIV4100& m_view;
};

namespace izav::views {
// The one button, panel or status field the selection names; null otherwise.
CWidget* SingleItem(const CCeSelection& selection);
// The items a move or a removal acts on: the one item, a group's members or
// every selected item of the current page.
std::vector<CWidget*> SelectedItems(const CCeSelection& selection);
} // namespace izav::views
