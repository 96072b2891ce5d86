/*
 * Keeps one process-wide callback table behind a mutex; the dialog helpers copy it and call
 * through the copy.
 */
#include "devicelink/ui_callbacks.h"

#include <mutex>

namespace riv4100 {
namespace {

std::mutex& CallbacksMutex() {
    static std::mutex m;
    return m;
}
RIV4100_UiCallbacks& Callbacks() {
    static RIV4100_UiCallbacks c{};
    return c;
}

} // namespace

void SetUiCallbacks(const RIV4100_UiCallbacks* callbacks) {
    std::lock_guard lock(CallbacksMutex());
    // Null puts back a table of null pointers.
    Callbacks() = callbacks ? *callbacks : RIV4100_UiCallbacks{};
}

RIV4100_UiCallbacks GetUiCallbacks() {
    std::lock_guard lock(CallbacksMutex());
    return Callbacks();
}

bool AskYesNo(const std::string& text) {
    // The lock is released before the call, so a callback may itself call SetUiCallbacks without a
    // deadlock.
    const RIV4100_UiCallbacks ui = GetUiCallbacks();
    return ui.askYesNo && ui.askYesNo(ui.context, text.c_str()) == 1;
}

void ShowMessage(const std::string& text) {
    const RIV4100_UiCallbacks ui = GetUiCallbacks();
    if (ui.showMessage)
        ui.showMessage(ui.context, text.c_str());
}

} // namespace riv4100
