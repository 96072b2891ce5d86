/*
 * Holds the one installed application pointer, which the shortcuts read afresh at each call, so
 * nothing stale is answered after a removal. The exchange stores the new pointer and yields the
 * old in one atomic step.
 */
#include "editor/documents/shell_services.h"

#include <atomic>

#include "editor/model/widget_button.h"

std::unique_ptr<CWidgetButton> IApplication::GetDefaultButton(CDocBase*) {
    return nullptr;
}

namespace izav {
namespace {
std::atomic<IApplication*> g_app{nullptr};
} // namespace

IApplication* App() {
    return g_app.load();
}

IApplication* SetApp(IApplication* app) {
    return g_app.exchange(app);
}

IMainFrame* MainFrame() {
    IApplication* app = App();
    return app ? app->GetMainFrame() : nullptr;
}

ISelection* Selection() {
    IApplication* app = App();
    return app ? app->GetSelection() : nullptr;
}

IPropertiesSheet* PropertiesSheet() {
    IMainFrame* frame = MainFrame();
    return frame ? frame->GetPropertiesSheet() : nullptr;
}

} // namespace izav
