/*
 * Gives the views access to the current selection and to the drag-and-drop transfer object, where
 * an installed object takes precedence over the application's.
 */
#include "editor/views/items/view_context.h"

#include "editor/documents/drag_drop_data.h"
#include "editor/documents/shell_services.h"
#include "editor/views/selection/ce_selection.h"

namespace izav::views {

namespace {
CDragDropData* g_transfer = nullptr;
} // namespace

CCeSelection* TheSelection() {
    return dynamic_cast<CCeSelection*>(izav::Selection());
}

CDragDropData* TransferObject() {
    if (g_transfer)
        return g_transfer;
    IApplication* app = izav::App();
    return app ? app->GetTransferObject() : nullptr;
}

CDragDropData* SetTransferObject(CDragDropData* transfer) {
    CDragDropData* previous = g_transfer;
    // Installing null brings back the application's object; passing the returned pointer in later
    // restores the earlier state.
    g_transfer = transfer;
    return previous;
}

bool IsDragOver() {
    return g_transfer && g_transfer->IsSourceHidden();
}

} // namespace izav::views
