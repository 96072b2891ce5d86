// Fakes for the background jobs: a load reader that a test holds at a gate
// and steers (no-cancel flag, progress, result, what it does on the worker),
// a recording translator, and a poll loop with a time limit.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editor/documents/job_runner.h"
#include "editor/documents/load_reader.h"
#include "editor/documents/translator_services.h"
#include "platform/event.h"

namespace izav::test {

// What a FakeLoadReader does; shared with the test, which keeps it after the
// job has deleted the reader.
struct FakeLoad {
    std::atomic<bool> noCancel{false};
    std::atomic<bool> cancel{false};
    std::atomic<float> progress{0.0f};
    std::atomic<int> loads{0};
    std::atomic<bool> result{true};
    bool holdAtGate = false;                    // the load waits for `gate` (or a cancel)
    CManualResetEvent gate;                     // lets a held load go on
    CManualResetEvent entered;                  // set when the load has begun
    std::function<void(IConfigDocument*)> body; // runs on the worker first
};

class FakeLoadReader : public ILoadReader {
public:
    explicit FakeLoadReader(std::shared_ptr<FakeLoad> load) : m_load(std::move(load)) {}
    bool LoadArchitecture(IConfigDocument* document) override {
        ++m_load->loads;
        if (m_load->body)
            m_load->body(document);
        m_load->entered.Set();
        // Held at most 20 s, so a failed test cannot hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        if (m_load->holdAtGate)
            while (!m_load->gate.WaitFor(std::chrono::milliseconds(1)) &&
                   std::chrono::steady_clock::now() < until)
                if (m_load->cancel.load() && !m_load->noCancel.load())
                    return false; // stops at its next check
        return m_load->result.load() && !m_load->cancel.load();
    }
    bool IsNoCancel() const override { return m_load->noCancel.load(); }
    void RequestCancel() override { m_load->cancel.store(true); }
    float GetProgressValue() const override { return m_load->progress.load(); }
    void ResetProgressValue() override { m_load->progress.store(0.0f); }

private:
    std::shared_ptr<FakeLoad> m_load;
};

// Installs itself while it lives.
class FakeTranslator : public ITranslator {
public:
    bool ZEV2XML(const std::string& source, const std::string& target,
                 const std::string& product) override {
        {
            std::lock_guard lock(m_mutex);
            calls.push_back(source + " > " + target + " as " + product);
        }
        entered.Set();
        if (holdAtGate)
            gate.WaitFor(std::chrono::seconds(20));
        return result;
    }
    int GetProgress() override { return progress.load(); }
    std::string GetLastError() override { return "translation failed"; }
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return calls;
    }
    std::atomic<int> progress{0};
    bool result = true;
    bool holdAtGate = false;
    CManualResetEvent gate, entered;

private:
    std::mutex m_mutex;
    std::vector<std::string> calls;
    izav::CScopedTranslator m_install{this};
};

// Polls the job (so that what its worker asks of the user-interface thread
// runs) until `done` holds; false when it does not within the limit.
template <class Done>
bool PollUntil(CJobRunner& job, Done done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        job.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Polls the job as the window's timer does (faster) until it ends; -1 when
// it has not ended within the limit.
inline int PollToEnd(CJobRunner& job, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (job.Poll() == CJobRunner::State::Running) {
        if (std::chrono::steady_clock::now() > until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return job.GetAnswer();
}

// A progress host that runs what another program does at the moment a job
// starts (a save's, once its questions are answered: after the save's first
// look at its file), then the job. The action runs once.
struct DuringTheJob : IProgressHost {
    std::function<void()> action;
    int RunModal(CJobRunner& job) override {
        if (auto act = std::exchange(action, nullptr))
            act();
        return job.RunBlocking();
    }
};

} // namespace izav::test
