// Runs what is pending for the user-interface thread (events, CallAfter
// calls, idle handlers) until nothing more is, in a loop of its own when
// none runs: the GUI test harness's pump, and the benchmarks' that start wx
// without it. Needs a started wx application.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

namespace izav::test {

inline void DispatchUntilIdle() {
    // A temporary loop when none runs, so that Pending/Dispatch and the idle
    // handlers work as they do in the program.
    std::unique_ptr<wxEventLoopBase> own;
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!wxEventLoopBase::GetActive()) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        activator = std::make_unique<wxEventLoopActivator>(own.get());
    }
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (int round = 0; round < 1000; ++round) {
        bool busy = false;
        while (loop->Pending()) {
            loop->Dispatch();
            busy = true;
        }
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->ProcessIdle())
            busy = true;
        if (!busy && !loop->Pending() && !wxTheApp->HasPendingEvents())
            break;
    }
}

// Pumps until `done` answers true (what the toolkit does in its own time,
// such as a paint at its next frame) or `limit` has passed; the last answer.
inline bool DispatchUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        DispatchUntilIdle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
}

} // namespace izav::test
