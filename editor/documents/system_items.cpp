// The system items of the system page: built from one table, inserted on
// top of the page's drawing order and removed by their type code.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace {

constexpr int kSystemPageIndex = 2; // sub-folder of the root
constexpr int kActivityFlag = 15;
constexpr COLORREF kGrey = 0xAAAAAA;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

struct SystemItemRow {
    int code;
    std::vector<int> bitmaps; // bitmap resources: released, then pressed or further states
    int gid;                  // -1 none
    int x, y;                 // real position on the remote's screen
    int transparency;         // -1: left as it is
    int transparentIndex;     // -1: left as it is
    const char* sample;       // status fields' sample text, or null
    int fontSize;
    int presentFlag; // the flag an insert sets
};

const std::vector<SystemItemRow>& SystemItemTable() {
    static const std::vector<SystemItemRow> table = {
        {0, {357, 409}, 1046, 2, 10, 1, 15, nullptr, 10, 0},
        {1, {359, 408}, 1045, 204, 11, 1, 15, nullptr, 10, 1},
        {2, {353, 411}, 1282, 45, 13, -1, 15, nullptr, 10, kActivityFlag},
        {8, {412}, -1, 38, 6, -1, 15, nullptr, 10, kActivityFlag},
        {9, {360}, 1056, 2, 10, -1, -1, nullptr, 10, 9},
        {10, {363, 414}, 256, 73, 46, 1, 15, "12:00pm", 8, 10},
        {11, {356, 415}, 257, 9, 46, 1, 15, "Sat Jan 01", 8, 11},
        {12, {361, 416}, 259, 173, 7, -1, 15, "1/1", 10, 12},
        {13, {358, 413}, 260, 66, 7, -1, 15, nullptr, 10, 13},
        {14, {354, 417, 418, 419, 420}, 258, 210, 46, -1, 10, nullptr, 10, 14},
        {15, {424, 425, 426}, 263, 43, 0, -1, 15, nullptr, 10, 15},
    };
    return table;
}

const SystemItemRow* FindSystemItem(int code) {
    for (const SystemItemRow& entry : SystemItemTable())
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// The code an item of the system page carries as its kind's own type; -1
// for items that are none of the three kinds.
int SystemCodeOf(const CWidget* widget) {
    if (const auto* button = dynamic_cast<const CWidgetButton*>(widget))
        return button->GetButtonType();
    if (const auto* panel = dynamic_cast<const CWidgetPanel*>(widget))
        return panel->GetPanelType();
    if (const auto* field = dynamic_cast<const CWidgetStatusField*>(widget))
        return field->GetStatusFieldType();
    return -1;
}

} // namespace

CFolderPage* CDocRIV4100::GetSystemPage() const {
    const CFolder* root = GetFolder(0);
    return root ? dynamic_cast<CFolderPage*>(root->GetFolder(kSystemPageIndex)) : nullptr;
}

void CDocRIV4100::WarnSystemPagesNotKept() {
    const CFolder* root = GetFolder(0);
    if (m_systemPagesWarned || !root || root->GetNrOfFolders() == 0)
        return;
    m_systemPagesWarned = true;
    IZAV_TRACE(TRACE_STARTUP, "CDocRIV4100::WarnSystemPagesNotKept");
    izav::Notifier().MessageBox(izav::IDS_SYSTEM_PAGES_NOT_KEPT, izav::MsgButtons::OK,
                                izav::MsgIcon::Information);
}

void CDocRIV4100::InsertSystemButtons(int code) {
    IZAV_TRACE_FN("CDocRIV4100::InsertSystemButtons");
    if (code >= 0 && code <= 2)
        InsertSystemItem(code, SystemItemKind::Button);
}

void CDocRIV4100::InsertSystemPanels(int code) {
    IZAV_TRACE_FN("CDocRIV4100::InsertSystemPanels");
    if (code == 8 || code == 9)
        InsertSystemItem(code, SystemItemKind::Panel);
}

void CDocRIV4100::InsertSystemItems(int code) {
    IZAV_TRACE_FN("CDocRIV4100::InsertSystemItems");
    if (code >= 10 && code <= 15)
        InsertSystemItem(code, SystemItemKind::StatusField);
}

std::unique_ptr<CWidget> CDocRIV4100::BuildSystemItem(int code, SystemItemKind kind) {
    const SystemItemRow* entry = FindSystemItem(code);
    if (!entry)
        return nullptr;

    // Bitmaps that cannot be loaded are skipped (their slot stays -1).
    std::vector<int> indexes;
    for (int resource : entry->bitmaps)
        indexes.push_back(SetBitmap(resource));
    auto sizeOf = [&](size_t i) {
        return i < indexes.size() && indexes[i] >= 0 ? GetBitmapDimension(indexes[i])
                                                     : CDimension();
    };

    std::unique_ptr<CWidget> item;
    if (kind == SystemItemKind::Button) {
        auto button = std::make_unique<CWidgetButton>();
        button->SetDocument(this);
        button->SetWidgetType(WIDGET_BUTTON);
        button->SetButtonType(code);
        button->SetDimension(10, 10, false);
        // A bitmap's own size is the item's real size: the remote draws it
        // 1:1, whatever the editor's zoom.
        for (size_t state = 0; state < 2 && state < indexes.size(); ++state)
            if (indexes[state] >= 0)
                button->SetBitmap(static_cast<int>(state), indexes[state], sizeOf(state));
        button->SetColor(BUTTON_ACTIVE_RELEASED, kGrey);
        button->SetColorText(BUTTON_ACTIVE_RELEASED, kBlack);
        button->SetColor(BUTTON_ACTIVE_PRESSED, kBlack);
        button->SetColorText(BUTTON_ACTIVE_PRESSED, kWhite);
        item = std::move(button);
    } else if (kind == SystemItemKind::Panel) {
        auto panel = std::make_unique<CWidgetPanel>();
        panel->SetDocument(this);
        panel->SetWidgetType(WIDGET_PANEL);
        panel->SetPanelType(code);
        panel->SetDimension(10, 10, false);
        if (!indexes.empty() && indexes[0] >= 0)
            panel->SetBitmap(indexes[0], sizeOf(0));
        panel->SetColor(kGrey);
        panel->SetColorText(kBlack);
        item = std::move(panel);
    } else {
        auto field = std::make_unique<CWidgetStatusField>();
        field->SetDocument(this);
        field->SetWidgetType(WIDGET_STATUSFIELD);
        field->SetStatusFieldType(code);
        field->SetDimension(5, 5, false);
        const CDimension first = sizeOf(0);
        for (size_t state = 0; state < indexes.size(); ++state)
            if (indexes[state] >= 0)
                field->SetBitmap(static_cast<int>(state), indexes[state], first);
        if (entry->sample)
            field->SetLabel(entry->sample);
        item = std::move(field);
    }

    item->SetFontSize(entry->fontSize);
    if (entry->gid != -1)
        item->SetGID(entry->gid);
    if (entry->transparency != -1)
        item->SetTransparency(entry->transparency);
    if (entry->transparentIndex != -1)
        item->SetTransparentColorIndex(entry->transparentIndex);
    // The table gives the place on the remote's screen; it is the real
    // position at every zoom factor.
    item->SetPosition(entry->x, entry->y, false);
    item->RecalculateZoomedCoord();
    return item;
}

void CDocRIV4100::InsertSystemItem(int code, SystemItemKind kind) {
    CFolderPage* page = GetSystemPage();
    if (!page || !m_layoutView)
        return;
    m_layoutView->OpenPage(page, true);
    // A page whose maximum was never set (0) takes any number of items.
    const int max = page->GetMaxNrOfWidgets();
    if (max > 0 && page->GetNrOfWidgets() >= max)
        return;
    std::unique_ptr<CWidget> item = BuildSystemItem(code, kind);
    if (!item)
        return;
    page->AddWidget(std::move(item));
    m_systemItemsPresent[static_cast<size_t>(FindSystemItem(code)->presentFlag)] = true;
    RefreshAfterSystemItemChange(page);
}

void CDocRIV4100::RefreshAfterSystemItemChange(CFolderPage* systemPage) {
    if (IPropertiesSheet* sheet = izav::PropertiesSheet())
        sheet->SetActiveTab(TAB_SYSTEM);
    for (int i = 0; i < m_layoutView->GetNrOfFolders(); ++i)
        if (IPageView* view = m_layoutView->GetFolder(i))
            view->InvalidateTitle();
    if (IPageView* view = m_layoutView->FindViewPage(systemPage)) {
        view->AddAllWidgets();
        view->RepositionWidgets();
        view->Invalidate();
    }
    SetModified(true);
}

void CDocRIV4100::RemoveSystemItem(int code, CUndoRedoElement* keep) {
    IZAV_TRACE_FN("CDocRIV4100::RemoveSystemItem");
    CFolderPage* page = GetSystemPage();
    if (!page || !m_layoutView)
        return;
    m_layoutView->OpenPage(page, true);

    ISelection* selection = izav::Selection();
    bool removed = false;
    // Every item is examined: after a removal the next item has moved into
    // the same index.
    for (int i = 0; i < page->GetNrOfWidgets();) {
        CWidget* widget = page->GetWidget(i);
        if (!widget || SystemCodeOf(widget) != code) {
            ++i;
            continue;
        }
        // Nothing may keep pointing at the item: the selection, the history,
        // a frame of the page.
        if (selection &&
            (selection->GetWidgetButton() == widget || selection->GetWidgetPanel() == widget ||
             selection->GetWidgetStatusField() == widget))
            selection->UnSelectAll();
        // A kept item lives on in its entry, below which the history's
        // entries may go on naming it.
        if (!keep)
            GetUndoRedo().RemoveElementsReferringTo(widget);
        if (CWidgetFrame* frame = page->FindIndex(widget)) {
            if (selection && selection->GetWidgetFrame() == frame)
                selection->UnSelectAll();
            GetUndoRedo().RemoveElementsReferringTo(frame);
            page->DeleteFromGroup(frame); // the dissolved frame is deleted here
        }
        if (keep)
            keep->KeepSelectionWidget(page->DetachWidget(i), this, i);
        else
            page->RemoveWidget(i);
        removed = true;
    }
    if (!removed)
        return;
    if (code >= 0 && code < kNrOfSystemItemCodes)
        m_systemItemsPresent[static_cast<size_t>(code)] = false;
    RefreshAfterSystemItemChange(page);
}

bool CDocRIV4100::IsSystemItemPresent(int code) const {
    const CFolderPage* page = GetSystemPage();
    if (!page)
        return false;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        if (const CWidget* widget = page->GetWidget(i); widget && SystemCodeOf(widget) == code)
            return true;
    return false;
}

bool CDocRIV4100::GetSystemItemPresent(int code) const {
    if (code < 0 || code >= kNrOfSystemItemCodes)
        return false;
    return m_systemItemsPresent[static_cast<size_t>(code)];
}

void CDocRIV4100::ChangeSystemPageIcon() {
    IZAV_TRACE_FN("CDocRIV4100::ChangeSystemPageIcon");
    if (m_treeView)
        m_treeView->PopulateHome();
    const CFolder* root = GetFolder(0);
    if (!root || !m_layoutView)
        return;
    for (int i = 0; i <= kSystemPageIndex; ++i) {
        auto* page = dynamic_cast<CFolderPage*>(root->GetFolder(i));
        if (page && m_layoutView->IsPageOpen(page))
            m_layoutView->ClosePage(page);
    }
}
