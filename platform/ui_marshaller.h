// The one road from any thread to the user-interface thread. A worker that
// must show a window, touch a toolkit object or change what the windows
// show hands a task to RunOnUiThread and waits: the task runs on the
// user-interface thread (at once when called there), its answer or its
// exception comes back to the caller, and the wait ends when the
// application shuts down (the task is then dropped and the caller gets
// CUiShutdown, or the fallback of RunOnUiThreadOr), never later.
//
// Who runs the tasks: the user-interface thread drains the queue whenever it
// is woken (the GUI installs a waker that posts a drain to the toolkit's
// event loop) and wherever it already polls for a worker (the progress
// window's timer, CJobRunner::Poll). Without a GUI the user-interface thread
// is the program's main thread and drains when it polls.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace izav {

// The application shut down before the task could run.
class CUiShutdown : public std::runtime_error {
public:
    CUiShutdown() : std::runtime_error("the user-interface thread has shut down") {}
};

namespace ui_detail {
// Queues `task` and waits until it ran (true) or the application shut down
// (false, the task never runs).
bool RunQueued(const std::function<void()>& task);
// Runs `body` through the queue and rethrows what it threw; CUiShutdown
// when it never ran.
void RunRethrowing(const std::function<void()>& body);
} // namespace ui_detail

// True on the user-interface thread.
bool IsUiThread();

// Runs the tasks queued so far (on the user-interface thread; nothing
// elsewhere). True when it ran any.
bool DrainUiTasks();

// True when some task waits.
bool HasUiTasks();
// Waits at most `limit` for a task to come; true when one is queued.
bool WaitForUiTasks(std::chrono::milliseconds limit);

// Queues `task` for the user-interface thread without waiting (at once when
// called there). What it holds is released there too, or, when the
// application has shut down, where it was posted.
void PostToUiThread(std::function<void()> task);

// Called, from any thread, when a task was queued, so that the
// user-interface thread drains soon; the GUI installs one that posts to its
// event loop.
using UiWaker = std::function<void()>;

// Makes the calling thread the user-interface thread with `waker` for the
// scope's life (the application object keeps one; so does each GUI test
// executable). Its end shuts the road: waiting callers get CUiShutdown and
// later calls from workers fail at once until the next scope begins.
// Without any scope the main thread is the user-interface thread.
class CUiThreadScope {
public:
    explicit CUiThreadScope(UiWaker waker = {});
    ~CUiThreadScope();
    CUiThreadScope(const CUiThreadScope&) = delete;
    CUiThreadScope& operator=(const CUiThreadScope&) = delete;
};

// Ends every wait now (the application is shutting down); what is queued is
// dropped. The scope's end does it as well.
void ShutdownUiThread();

// Runs `fn` on the user-interface thread and hands back its result or
// rethrows its exception; CUiShutdown when the application shut down first.
template <typename Fn> auto RunOnUiThread(Fn&& fn) -> std::invoke_result_t<Fn&> {
    using R = std::invoke_result_t<Fn&>;
    if (IsUiThread())
        return fn();
    if constexpr (std::is_void_v<R>) {
        ui_detail::RunRethrowing([&] { fn(); });
    } else {
        std::optional<R> result;
        ui_detail::RunRethrowing([&] { result.emplace(fn()); });
        return std::move(*result);
    }
}

// The same, answering `fallback` instead of throwing CUiShutdown.
template <typename R, typename Fn> R RunOnUiThreadOr(R fallback, Fn&& fn) {
    try {
        return RunOnUiThread(std::forward<Fn>(fn));
    } catch (const CUiShutdown&) {
        return fallback;
    }
}

} // namespace izav
