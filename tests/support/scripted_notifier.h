// A notifier for tests: records every message box and answers from a script
// (in order), then with a default answer. Installs itself while it lives.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/notifier.h"

namespace izav::test {

// Keeps the record of shown boxes, the queued answers and the fallback under one mutex, so a test
// can script and read from one thread while another raises boxes.
class ScriptedNotifier : public INotifier {
public:
    struct Shown {
        std::string text;
        MsgButtons buttons;
        MsgIcon icon;
        std::string caption;
    };

    using INotifier::MessageBox;
    MsgAnswer MessageBox(const izav::CMessageText& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& caption) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({text.Text(), buttons, icon, caption});
        // Each queued answer serves one box: with two queued, the third box gets the fallback.
        if (!m_answers.empty()) {
            const MsgAnswer a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        // Until AnswerAlways has been called, the fallback depends on the buttons of the box, and
        // the initial OK in m_default is not used.
        return m_hasDefault ? m_default : CancellingAnswer(buttons);
    }

    void Answer(MsgAnswer a) {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(a);
    }
    void AnswerAlways(MsgAnswer a) {
        std::lock_guard lock(m_mutex);
        m_default = a;
        m_hasDefault = true;
    }
    std::vector<Shown> History() const {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    std::vector<std::string> Texts() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> t;
        for (const auto& s : m_shown)
            t.push_back(s.text);
        return t;
    }
    // Forgets only the record; queued answers and the fallback stay in force.
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_shown.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
    std::deque<MsgAnswer> m_answers;
    MsgAnswer m_default = MsgAnswer::OK;
    bool m_hasDefault = false;
    // Must stay the last member: it is built after the mutex and containers that MessageBox uses,
    // and destroyed before them.
    CScopedNotifier m_install{this};
};

} // namespace izav::test
