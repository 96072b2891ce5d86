// CRIV4100App: the library's application object. It keeps the last error
// text (replaced by every failure, never cleared) and lets one operation run
// at a time.
#pragma once

#include <mutex>
#include <string>

#include "devicelink/net_socket.h"

namespace riv4100 {

class CVevarudSession;

class CRIV4100App {
public:
    void SetErrorText(const std::string& text);
    // Sets `text`, or the time-out text when the failing call ran out of time.
    void SetErrorText(IoStatus status, const std::string& text);
    std::string GetErrorText() const;
    void ClearErrorText();

    // Held for the whole of a search, transfer or discovery. Taken with
    // try_lock: a second operation fails at once instead of waiting behind
    // one that may itself wait for the user-interface thread.
    std::mutex& OperationMutex() { return m_operation; }

private:
    mutable std::mutex m_mutex;
    std::string m_lastError;
    std::mutex m_operation;
};

CRIV4100App& TheApp();
CVevarudSession& TheSession();

// Puts the library back as it is when loaded: no last error, no target, no
// remote's identity, ports or formats, no callbacks. For test programs whose
// cases share one process.
void ResetLibraryForTests();

// Sets the error text and returns false: `return Fail(status, text);`.
bool Fail(IoStatus status, const char* text);
bool Fail(const char* text);

} // namespace riv4100
