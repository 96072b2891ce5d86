// Message boxes the core shows, without the GUI. The shell installs a
// notifier that shows a real message box on the UI thread (and marshals a
// call from a worker thread there, waiting for the answer); tests install a
// scripted one that records what was asked.
#pragma once

#include <string>

#include "platform/scoped_install.h"

namespace izav {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows `text` and waits for the answer. An empty caption means the
    // program's title.
    virtual MsgAnswer MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                                 MsgIcon icon = MsgIcon::None,
                                 const std::string& caption = std::string()) = 0;

    // The same with a string-table text.
    MsgAnswer MessageBox(int stringId, MsgButtons buttons = MsgButtons::OK,
                         MsgIcon icon = MsgIcon::None);
};

// The notifier in force. Before one is installed, a notifier that writes the
// text to standard error and answers the box's cancelling choice (No, Cancel,
// or OK for a box that offers nothing else).
INotifier& Notifier();

// Installs `n` (not owned; nullptr restores the fallback) and returns the
// previous one. Install through CScopedNotifier, which puts the previous one back.
INotifier* SetNotifier(INotifier* n);
using CScopedNotifier = CScopedInstall<INotifier, &SetNotifier>;

// The answer that backs out of a box with these buttons.
MsgAnswer CancellingAnswer(MsgButtons buttons);

} // namespace izav
