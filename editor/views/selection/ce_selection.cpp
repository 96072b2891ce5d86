/*
 * Keeps the editor's current selection and the controllers behind it consistent, edits labels
 * through a dialog, and passes selection changes on to the Properties sheet. Callers fill the
 * controllers first and then call SetSelection, because the sheet update reads the controllers,
 * the kind and the document as they stand at that moment. Model references and view references are
 * dropped separately: a deleted drawn item clears only the view side, and ReattachViews later uses
 * the remaining model reference to find the new item. When a document goes, controllers are
 * matched by the owner stored in them.
 */
#include "editor/views/selection/ce_selection.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "editor/documents/commit.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/property_services.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/label_dialog.h"

namespace {

// Runs the label dialog on a label; the new text when the user confirmed it.
std::optional<std::string> AskLabel(const std::string& label) {
    // No dialog and a cancelled dialog both give nullopt, so callers can't tell them apart. A
    // confirmed empty text is still a value and gets stored like other text.
    std::unique_ptr<ILabelDialog> dialog = izav::views::MakeLabelDialog();
    if (!dialog)
        return std::nullopt;
    dialog->SetLabel(label);
    if (!dialog->DoModal())
        return std::nullopt;
    return dialog->GetLabel();
}

// Stores a confirmed label as one edit of the document: the history entry
// that gives the old text back, the label, the modified mark, the views.
template <class Widget> void StoreLabel(Widget* widget, const std::string& label, int undoType) {
    // The old text is copied before SetLabel because the history entry needs it. Renaming "A" to
    // "B" stores "A" in the entry and leaves "B" in the widget.
    const std::string old = widget->GetLabel();
    widget->SetLabel(label);
    auto* document = dynamic_cast<CDocBase*>(widget->GetDocument());
    // The widget already has its label here. An unchanged text adds no history entry, and neither
    // does a widget whose owner is not a CDocBase, as there is no document to commit to.
    if (!document || old == label)
        return;
    CCommit commit(*document);
    CUndoRedoElement& entry = commit.Modify(undoType);
    // The branch is chosen at compile time, so a type other than CWidgetButton must fit the panel
    // setters of the entry.
    if constexpr (std::is_same_v<Widget, CWidgetButton>) {
        entry.SetWidgetButton(widget);
        entry.SetButtonLabel(old);
    } else {
        entry.SetWidgetPanel(widget);
        entry.SetPanelLabel(old);
    }
    commit.Hint({HINT_SELECTION_LABEL, nullptr, widget}).Push();
}

} // namespace

// --- Controllers ---

CCtrlButton::~CCtrlButton() {
    m_widget = nullptr;
    m_view = nullptr;
}

// Sets only the model side; the view reference stays until SetViewButton changes it. Null also
// resets the owner, so an emptied controller no longer matches a document in OnDocumentDestroyed.
void CCtrlButton::SetWidgetButton(CWidgetButton* button) {
    m_widget = button;
    m_owner = button ? button->GetDocument() : nullptr;
}

// True means the dialog was confirmed with the same button still held, even if the text did not
// change.
bool CCtrlButton::Label() {
    IZAV_TRACE_FN("CCtrlButton::Label");
    CWidgetButton* button = m_widget;
    if (!button)
        return false;
    std::optional<std::string> label = AskLabel(button->GetLabel());
    // The dialog's own loop may have let the button go.
    if (!label || m_widget != button)
        return false;
    StoreLabel(button, *label, UNDO_BUTTON_LABEL);
    return true;
}

CCtrlPanel::~CCtrlPanel() {
    m_widget = nullptr;
    m_view = nullptr;
}

void CCtrlPanel::SetWidgetPanel(CWidgetPanel* panel) {
    m_widget = panel;
    m_owner = panel ? panel->GetDocument() : nullptr;
}

bool CCtrlPanel::Label() {
    IZAV_TRACE_FN("CCtrlPanel::Label");
    CWidgetPanel* panel = m_widget;
    if (!panel)
        return false;
    std::optional<std::string> label = AskLabel(panel->GetLabel());
    // The same check as for buttons: the panel may have been dropped while the dialog was open,
    // and the local pointer must not be used then.
    if (!label || m_widget != panel)
        return false;
    StoreLabel(panel, *label, UNDO_PANEL_LABEL);
    return true;
}

CCtrlStatusField::~CCtrlStatusField() {
    m_widget = nullptr;
    m_view = nullptr;
}

void CCtrlStatusField::SetWidgetStatusField(CWidgetStatusField* field) {
    m_widget = field;
    m_owner = field ? field->GetDocument() : nullptr;
}

CCtrlFrame::~CCtrlFrame() {
    m_widget = nullptr;
    m_view = nullptr;
}

void CCtrlFrame::SetWidgetFrame(CWidgetFrame* frame) {
    m_widget = frame;
    // A group names its document through its members.
    const CWidget* member = frame ? frame->GetWidget(0) : nullptr;
    // The group's own document comes first, then that of member 0. A group with neither gets a
    // null owner and is not matched when a document is destroyed.
    m_owner = frame ? (frame->GetDocument() ? frame->GetDocument()
                                            : (member ? member->GetDocument() : nullptr))
                    : nullptr;
}

CCtrlPage::~CCtrlPage() {
    m_folder = nullptr;
    m_view = nullptr;
}

void CCtrlPage::SetFolderPage(CFolderPage* page) {
    m_folder = page;
    m_owner = page ? page->GetDocument() : nullptr;
}

CCtrlDevice::~CCtrlDevice() {
    m_folder = nullptr;
}

void CCtrlDevice::SetFolderDevice(CFolderDevice* device) {
    m_folder = device;
    m_owner = device ? device->GetDocument() : nullptr;
}

CCtrlHome::~CCtrlHome() {
    m_folder = nullptr;
}

void CCtrlHome::SetFolderHome(CFolder* home) {
    m_folder = home;
    m_owner = home ? home->GetDocument() : nullptr;
}

// --- CCeSelection ---

void CCeSelection::SetSelection(int kind, CDocBase* document) {
    IZAV_TRACE_FN("CCeSelection::SetSelection");
    m_kind = kind;
    m_document = document;
    // The history clears the selection this way when it takes the selected
    // item away: nothing may keep naming it.
    if (kind == SEL_NONE && !document)
        ClearControllers();
    // Comes last because TellSheet reads the kind, the document and the controllers, which must
    // already be in their new state.
    TellSheet();
}

void CCeSelection::UnSelectAll() {
    IZAV_TRACE_FN("CCeSelection::UnSelectAll");
    m_kind = SEL_NONE;
    m_document = nullptr;
    ClearControllers();
    if (IPropertiesSheet* sheet = izav::PropertiesSheet())
        sheet->ClearSelection(false);
}

// Drops both references to the group but leaves the kind, the document and the other controllers
// alone, and does not notify the sheet.
void CCeSelection::ForgetFrame() {
    m_frame.SetWidgetFrame(nullptr);
    m_frame.SetViewFrame(nullptr);
}

// Empties the model and view references together, so no view is left without its model object. The
// kind and document are left to the caller.
void CCeSelection::ClearControllers() {
    m_panel.SetWidgetPanel(nullptr);
    m_panel.SetViewPanel(nullptr);
    m_button.SetWidgetButton(nullptr);
    m_button.SetViewButton(nullptr);
    m_statusField.SetWidgetStatusField(nullptr);
    m_statusField.SetViewStatusField(nullptr);
    m_page.SetFolderPage(nullptr);
    m_page.SetViewPage(nullptr);
    m_device.SetFolderDevice(nullptr);
    m_home.SetFolderHome(nullptr);
    ForgetFrame();
}

void CCeSelection::TellSheet() {
    IPropertiesSheet* sheet = izav::PropertiesSheet();
    if (!sheet)
        return;
    CDocBase* document = m_document;
    // The root shown for the system kinds: the home controller's when it
    // belongs to the selection's document, else that document's own root,
    // so no folder of another (perhaps closed) document reaches the sheet.
    auto root = [&]() -> CFolder* {
        // Without a document there is nothing to compare, so the held home folder is used as it
        // is, even when null. If the home belongs to document A and the selection to B, the result
        // is B's folder 0.
        if (!document || m_home.GetOwner() == document)
            return m_home.GetFolderHome();
        return document->GetFolder(0);
    };
    switch (m_kind) {
    case SEL_BUTTON:
    case SEL_PANEL: {
        // The guard is optional because it needs a document to be built on. It lasts until the
        // return below, so it covers the sheet call.
        std::optional<CUndoInProgressGuard> guard;
        if (document)
            guard.emplace(*document);
        if (m_kind == SEL_BUTTON)
            sheet->SetSelection(m_button.GetWidgetButton(), m_page.GetFolderPage(), document);
        else
            sheet->SetSelection(m_panel.GetWidgetPanel(), m_page.GetFolderPage(), document);
        return;
    }
    case SEL_PAGE:
    case SEL_CAPTION:
    case SEL_DEVICE_TEMPLATE_PAGE:
    case SEL_PAGE_TEMPLATE_PAGE:
    case SEL_OTHER_PAGE:
    case SEL_TREE_PAGE:
    case SEL_TREE_HOME_PAGE:
    case SEL_TREE_DEVICE_TEMPLATE:
    case SEL_TREE_PAGE_TEMPLATE:
        sheet->SetSelection(m_page.GetFolderPage(), document);
        return;
    case SEL_SYSTEM_PAGE:
    case SEL_TREE_SYSTEM_PAGE:
    case SEL_TREE_ROOT:
        sheet->SetSelection(root(), document);
        return;
    case SEL_TREE_DEVICE:
    case SEL_TREE_HOME_DEVICE:
        sheet->SetSelection(m_device.GetFolderDevice(), document);
        return;
    // The home folder wins over the device when both are held. With neither, the sheet keeps its
    // content and only the tab changes.
    case SEL_TREE_PROPERTIES:
        if (m_home.GetFolderHome())
            sheet->SetSelection(root(), document);
        else if (m_device.GetFolderDevice())
            sheet->SetSelection(m_device.GetFolderDevice(), document);
        sheet->SetActiveTab(3);
        return;
    // SEL_NONE and the kinds not listed above end here and clear the sheet.
    default:
        sheet->ClearSelection(false);
        return;
    }
}

// Clears only the view reference. The model object stays selected, which lets ReattachViews
// connect it to a new drawn item.
void CCeSelection::ForgetViewItem(const CViewWidget* item) {
    if (!item)
        return;
    if (m_button.GetViewButton() == item)
        m_button.SetViewButton(nullptr);
    if (m_panel.GetViewPanel() == item)
        m_panel.SetViewPanel(nullptr);
    if (m_statusField.GetViewStatusField() == item)
        m_statusField.SetViewStatusField(nullptr);
    if (m_frame.GetViewFrame() == item)
        m_frame.SetViewFrame(nullptr);
}

// The folder page stays held, so HasViewPage turns false while GetFolderPage still answers.
void CCeSelection::OnPageViewClosing(const CViewPage* view) {
    if (view && m_page.GetViewPage() == view)
        m_page.SetViewPage(nullptr);
}

void CCeSelection::OnDocumentDestroyed(const CDocBase* document) {
    if (!document)
        return;
    // Only addresses are compared, so the held model objects are not touched. Each controller is
    // tested on its own because they may hold objects of different documents.
    const IModelOwner* owner = document;
    if (m_panel.GetOwner() == owner) {
        m_panel.SetWidgetPanel(nullptr);
        m_panel.SetViewPanel(nullptr);
    }
    if (m_button.GetOwner() == owner) {
        m_button.SetWidgetButton(nullptr);
        m_button.SetViewButton(nullptr);
    }
    if (m_statusField.GetOwner() == owner) {
        m_statusField.SetWidgetStatusField(nullptr);
        m_statusField.SetViewStatusField(nullptr);
    }
    if (m_page.GetOwner() == owner) {
        m_page.SetFolderPage(nullptr);
        m_page.SetViewPage(nullptr);
    }
    if (m_device.GetOwner() == owner)
        m_device.SetFolderDevice(nullptr);
    if (m_home.GetOwner() == owner)
        m_home.SetFolderHome(nullptr);
    if (m_frame.GetOwner() == owner)
        ForgetFrame();
    // If the selection belongs to another document, its kind and document survive even when some
    // controllers were emptied above.
    if (m_document == document) {
        m_kind = SEL_NONE;
        m_document = nullptr;
    }
}

void CCeSelection::ReattachViews(CViewPage& view) {
    // The page finds an item's view by the item, without a walk of the page.
    const auto viewOf = [&](const CWidget* model, int kind) -> CViewWidget* {
        CViewWidget* item = model ? view.FindItemView(model) : nullptr;
        // The type check is what makes the static_casts below valid. An item that is not found or
        // has another type leaves the controller's view reference unchanged.
        return item && item->GetWidgetType() == kind ? item : nullptr;
    };
    if (CViewWidget* item = viewOf(m_button.GetWidgetButton(), VIEW_BUTTON))
        m_button.SetViewButton(static_cast<CViewButton*>(item));
    if (CViewWidget* item = viewOf(m_panel.GetWidgetPanel(), VIEW_PANEL))
        m_panel.SetViewPanel(static_cast<CViewPanel*>(item));
    if (CViewWidget* item = viewOf(m_statusField.GetWidgetStatusField(), VIEW_STATUSFIELD))
        m_statusField.SetViewStatusField(static_cast<CViewStatusField*>(item));
    for (int f = 0; f < view.GetNrOfViewFrames(); ++f) {
        CViewFrame* frame = view.GetViewFrameSet(f);
        // The null test on the frame's model matters when no group is held: two null pointers
        // would compare equal and attach an unrelated view.
        if (frame && frame->GetWidgetFrame() && frame->GetWidgetFrame() == m_frame.GetWidgetFrame())
            m_frame.SetViewFrame(frame);
    }
}
