// The notifier of the program: every message box of the core as a wx
// message dialog over the main window, shown on the user-interface thread
// whichever thread asks (a worker waits for the answer). The text and the
// caption are model text (the code page) and are converted here, once.
#pragma once

#include "platform/notifier.h"

namespace izav {

class CWxNotifier : public INotifier {
public:
    using INotifier::MessageBox;
    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& caption) override;
};

} // namespace izav
