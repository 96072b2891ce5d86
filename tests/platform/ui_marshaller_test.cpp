// The one road to the user-interface thread: answers and exceptions come
// back to the worker, posted tasks run there, and a shut-down application
// ends every wait instead of leaving a worker waiting forever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/ui_marshaller.h"

namespace {

using namespace std::chrono_literals;

// Drains on this (the user-interface) thread until `done`.
template <typename Done> void DrainUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < until) {
        izav::WaitForUiTasks(5ms);
        izav::DrainUiTasks();
    }
}

TEST(UiMarshaller, AWorkersTaskRunsOnTheUiThreadAndAnswers) {
    izav::CUiThreadScope scope;
    const auto ui = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> done{false};
    int answer = 0;
    std::thread worker([&] {
        EXPECT_FALSE(izav::IsUiThread());
        answer = izav::RunOnUiThread([&] {
            ranOn = std::this_thread::get_id();
            return 42;
        });
        done = true;
    });
    DrainUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn, ui);
    // On the user-interface thread a task runs at once.
    EXPECT_EQ(izav::RunOnUiThread([] { return std::string("now"); }), "now");
}

TEST(UiMarshaller, WhatTheTaskThrowsIsRethrownInTheWorker) {
    izav::CUiThreadScope scope;
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            izav::RunOnUiThread([] { throw std::runtime_error("no window"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    DrainUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(caught, "no window");
}

TEST(UiMarshaller, ShutdownEndsTheWaitAndLaterCallsFailAtOnce) {
    std::atomic<bool> queued{false}, done{false};
    bool ran = false;
    int fallback = 0;
    {
        izav::CUiThreadScope scope;
        std::thread worker([&] {
            try {
                izav::RunOnUiThread([&] { ran = true; });
            } catch (const izav::CUiShutdown&) {
                fallback = 1;
            }
            done = true;
        });
        while (!izav::HasUiTasks())
            izav::WaitForUiTasks(5ms);
        queued = true;
        izav::ShutdownUiThread(); // the application ends without draining
        worker.join();
    }
    EXPECT_TRUE(queued);
    EXPECT_TRUE(done);
    EXPECT_FALSE(ran);
    EXPECT_EQ(fallback, 1);
    // After the scope: a worker's call fails without waiting.
    std::thread late([&] { fallback = izav::RunOnUiThreadOr(7, [] { return 3; }); });
    late.join();
    EXPECT_EQ(fallback, 7);
}

TEST(UiMarshaller, PostedTasksRunOnTheUiThreadOrGoWithTheScope) {
    std::atomic<int> count{0};
    {
        izav::CUiThreadScope scope;
        std::thread::id ranOn;
        std::thread worker([&] {
            izav::PostToUiThread([&] {
                ranOn = std::this_thread::get_id();
                ++count;
            });
        });
        worker.join();
        EXPECT_EQ(count, 0);
        izav::DrainUiTasks();
        EXPECT_EQ(count, 1);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        // One that is never drained is released when the scope ends, here.
        auto held = std::make_shared<int>(5);
        std::weak_ptr<int> watch = held;
        std::thread other([h = std::move(held)]() mutable {
            izav::PostToUiThread([h = std::move(h)] { (void)h; });
        });
        other.join();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_EQ(count, 1);
}

TEST(UiMarshaller, AWakerIsCalledForEveryQueuedTask) {
    std::atomic<int> wakes{0};
    izav::CUiThreadScope scope([&] { ++wakes; });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        izav::RunOnUiThread([] {});
        izav::PostToUiThread([] {});
        done = true;
    });
    DrainUntil([&] { return done.load(); });
    worker.join();
    izav::DrainUiTasks();
    EXPECT_EQ(wakes, 2);
}

} // namespace
