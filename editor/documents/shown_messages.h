// Counts the message boxes shown while it is in force. The writer and the
// reader report some of their failures themselves and others (a working
// folder that can't be prepared, a document that does not parse) only in
// the trace log; the caller shows one message for those, so that every
// failure reaches the user exactly once.
#pragma once

#include <atomic>

#include "platform/notifier.h"

namespace izav {

class CShownMessages : public INotifier {
public:
    CShownMessages() : m_target(&Notifier()) {}
    CShownMessages(const CShownMessages&) = delete;
    CShownMessages& operator=(const CShownMessages&) = delete;

    using INotifier::MessageBox;
    MsgAnswer MessageBox(const izav::CMessageText& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& caption) override {
        ++m_shown;
        return m_target->MessageBox(text, buttons, icon, caption);
    }
    bool Any() const { return m_shown > 0; }

private:
    INotifier* m_target;
    std::atomic<int> m_shown{0};
    CScopedNotifier m_install{this}; // last: the box counts from here on
};

} // namespace izav
