// What the tree's source files share about its items: which images stand
// for what, the images of pages and devices, and the selection and
// application the handlers consult.
#pragma once

#include "editor/documents/shell_services.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/views/ce_selection.h"
#include "editor/views/tree_view.h"
#include "platform/registry.h"

namespace izav::views::tree {

inline bool IsDeviceImage(int image) {
    return image == 1 || image == 5 || image == 6 || image == 9 || image == 19;
}

inline bool IsPageImage(int image) {
    return image == 2 || image == 8 || image == 13;
}

inline bool IsRootImage(int image) {
    return image == 0 || image == 7;
}

inline bool IsAdvancedMode() {
    return CRegistry().GetRegistryValue("Advanced Mode") != 0;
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
