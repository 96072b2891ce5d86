// What the tree's source files share about its items: which images stand
// for what, the images of pages and devices, and the selection and
// application the handlers consult.
#pragma once

#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/views/selection/ce_selection.h"
#include "editor/views/tree/tree_view.h"
#include "platform/registry.h"

namespace izav::views::tree {

inline bool IsDeviceImage(int image) {
    return image == TREE_IMG_DEVICE || image == TREE_IMG_HIDDEN_DEVICE ||
           image == TREE_IMG_TEMPLATE_DEVICE || image == TREE_IMG_WATCH_DEVICE ||
           image == TREE_IMG_HIDDEN_WATCH_DEVICE;
}

inline bool IsPageImage(int image) {
    return image == TREE_IMG_PAGE || image == TREE_IMG_HIDDEN_PAGE || image == TREE_IMG_HOME_PAGE;
}

inline bool IsRootImage(int image) {
    return image == TREE_IMG_ROOT || image == TREE_IMG_PROTECTED_ROOT;
}

inline int PageImage(const CFolderPage& page) {
    if (page.GetFolderType() == FOLDER_HOME_PAGE)
        return TREE_IMG_HOME_PAGE;
    return page.IsHidden() ? TREE_IMG_HIDDEN_PAGE : TREE_IMG_PAGE;
}

// The image of a top-level item for a device or the home device.
inline int TopDeviceImage(CFolderDevice& device) {
    return device.GetFolderType() == FOLDER_HOME_DEVICE ? TREE_IMG_HOME_DEVICE
                                                        : DeviceImage(device);
}

inline CCeSelection* Selection() {
    IApplication* app = izav::App();
    return app ? dynamic_cast<CCeSelection*>(app->GetSelection()) : nullptr;
}

inline IMainFrame* MainWindow() {
    IApplication* app = izav::App();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace izav::views::tree
