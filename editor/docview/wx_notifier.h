// The notifier of the program: every message box of the core as a wx
// message dialog over the main window, shown on the user-interface thread
// whichever thread asks (a worker waits for the answer). The text and the
// caption are model text (the code page) and are converted here, once.
#pragma once

#include <wx/string.h>

#include "platform/notifier.h"

namespace izav {

// `text` with invisible break chances (U+200B) in every run of more than 64
// characters without a space: after each '/' or backslash and after every 64th
// character. A message box wraps only at spaces, so a long path would
// otherwise stretch it past the screen's edges and cut its text off.
wxString BreakableMessageText(const wxString& text);

class CWxNotifier : public INotifier {
public:
    using INotifier::MessageBox;
    MsgAnswer MessageBox(const izav::CMessageText& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& caption) override;
};

} // namespace izav
