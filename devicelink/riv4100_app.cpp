/*
 * Creates the application object and the session on first use, and gives the other code one place
 * to record why an operation failed: Fail stores the text and returns the false its caller passes
 * on.
 */
#include "devicelink/riv4100_app.h"

#include "devicelink/messages.h"
#include "devicelink/ui_callbacks.h"
#include "devicelink/vevarud_session.h"

namespace riv4100 {

void CRIV4100App::SetErrorText(const std::string& text) {
    // m_mutex guards only the text, so reading the error does not wait for a running operation,
    // which holds m_operation.
    std::lock_guard lock(m_mutex);
    m_lastError = text;
}

void CRIV4100App::SetErrorText(IoStatus status, const std::string& text) {
    SetErrorText(status == IoStatus::TimedOut ? std::string(msg::kTimedOut) : text);
}

std::string CRIV4100App::GetErrorText() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void CRIV4100App::ClearErrorText() {
    std::lock_guard lock(m_mutex);
    m_lastError.clear();
}

// Built on first use and kept for the life of the library, in this order
// (and destroyed in reverse).
CRIV4100App& TheApp() {
    static CRIV4100App app;
    return app;
}

CVevarudSession& TheSession() {
    // Completes the application object first, so that it outlives the session.
    TheApp();
    static CVevarudSession session;
    return session;
}

void ResetLibraryForTests() {
    TheApp().ClearErrorText();
    TheSession().Reset();
    SetUiCallbacks(nullptr);
}

bool Fail(IoStatus status, const char* text) {
    TheApp().SetErrorText(status, text);
    return false;
}

bool Fail(const char* text) {
    TheApp().SetErrorText(text);
    return false;
}

} // namespace riv4100
