// The program's message boxes: shown on the user-interface thread with the
// program's title (57344) as caption. A worker thread that asks waits there
// for the answer; once the program is ending it gets the box's cancelling
// answer instead of waiting.
#pragma once

#include <atomic>

#include "platform/notifier.h"

namespace izav {

class CWxNotifier : public INotifier {
public:
    using INotifier::MessageBox;
    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& caption) override;

    // From now on workers are not kept waiting for a window.
    void SetEnding() { m_ending = true; }

private:
    MsgAnswer ShowOnUiThread(const std::string& text, MsgButtons buttons, MsgIcon icon,
                             const std::string& caption);
    std::atomic<bool> m_ending{false};
};

} // namespace izav
