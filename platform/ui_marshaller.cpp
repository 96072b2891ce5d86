#include "platform/ui_marshaller.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace izav {
namespace {

struct Task {
    const std::function<void()>* run; // a waiting caller's, or `owned`
    std::function<void()> owned;      // a posted task's, freed once it ran
    bool posted = false;
    bool done = false;
    bool dropped = false;
};

struct Road {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task*> queue;
    std::thread::id uiThread;
    UiWaker waker;
    bool shutDown = false;
    int scopes = 0;
};

// Without a scope the user-interface thread is the one that started the
// program (static initialisation runs there).
const std::thread::id g_mainThread = std::this_thread::get_id();

Road& TheRoad() {
    static Road* road = new Road{}; // lives past every static that may call it
    return *road;
}

// Called with the lock held; posted tasks are freed after it is released.
std::deque<Task*> DropAll(Road& r) {
    std::deque<Task*> posted;
    for (Task* t : r.queue) {
        if (t->posted)
            posted.push_back(t);
        else
            t->dropped = true;
    }
    r.queue.clear();
    return posted;
}

void Free(std::deque<Task*> posted) {
    for (Task* t : posted)
        delete t;
}

} // namespace

bool IsUiThread() {
    Road& r = TheRoad();
    std::lock_guard lock(r.mutex);
    const std::thread::id ui = r.scopes > 0 ? r.uiThread : g_mainThread;
    return std::this_thread::get_id() == ui;
}

bool HasUiTasks() {
    Road& r = TheRoad();
    std::lock_guard lock(r.mutex);
    return !r.queue.empty();
}

bool DrainUiTasks() {
    if (!IsUiThread())
        return false;
    Road& r = TheRoad();
    bool ran = false;
    for (;;) {
        Task* task = nullptr;
        {
            std::lock_guard lock(r.mutex);
            if (r.queue.empty())
                return ran;
            task = r.queue.front();
            r.queue.pop_front();
        }
        ran = true;
        if (task->posted) {
            try {
                task->owned();
            } catch (...) {
                // Nobody waits for a posted task: what it throws ends with it.
            }
            delete task;
            continue;
        }
        // The task catches what it throws and hands it to its caller.
        (*task->run)();
        {
            std::lock_guard lock(r.mutex);
            task->done = true;
        }
        r.changed.notify_all();
    }
}

bool ui_detail::RunQueued(const std::function<void()>& run) {
    Road& r = TheRoad();
    Task task{&run, {}};
    std::unique_lock lock(r.mutex);
    if (r.shutDown)
        return false;
    r.queue.push_back(&task);
    // Woken under the lock, so that the scope (and the toolkit the waker
    // posts to) cannot end in between.
    if (r.waker)
        r.waker();
    r.changed.notify_all(); // a user-interface thread waiting for tasks
    r.changed.wait(lock, [&] { return task.done || task.dropped; });
    return task.done;
}

void ui_detail::RunRethrowing(const std::function<void()>& body) {
    std::exception_ptr error;
    const bool ran = RunQueued([&] {
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (!ran)
        throw CUiShutdown();
    if (error)
        std::rethrow_exception(error);
}

void PostToUiThread(std::function<void()> task) {
    if (IsUiThread()) {
        task();
        return;
    }
    Road& r = TheRoad();
    auto* queued = new Task{nullptr, std::move(task), true};
    std::unique_lock lock(r.mutex);
    if (r.shutDown) {
        lock.unlock();
        delete queued; // nothing will run it: what it holds goes here
        return;
    }
    r.queue.push_back(queued);
    if (r.waker)
        r.waker();
    r.changed.notify_all();
}

bool WaitForUiTasks(std::chrono::milliseconds limit) {
    Road& r = TheRoad();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, limit, [&] { return !r.queue.empty(); });
}

void ShutdownUiThread() {
    Road& r = TheRoad();
    std::deque<Task*> posted;
    {
        std::lock_guard lock(r.mutex);
        r.shutDown = true;
        posted = DropAll(r);
    }
    r.changed.notify_all();
    Free(std::move(posted));
}

CUiThreadScope::CUiThreadScope(UiWaker waker) {
    Road& r = TheRoad();
    std::lock_guard lock(r.mutex);
    ++r.scopes;
    r.uiThread = std::this_thread::get_id();
    r.waker = std::move(waker);
    r.shutDown = false;
}

CUiThreadScope::~CUiThreadScope() {
    Road& r = TheRoad();
    std::deque<Task*> posted;
    {
        std::lock_guard lock(r.mutex);
        r.shutDown = true;
        posted = DropAll(r);
        r.waker = nullptr;
        --r.scopes;
    }
    r.changed.notify_all();
    Free(std::move(posted)); // on the user-interface thread, which owns what they hold
}

} // namespace izav
