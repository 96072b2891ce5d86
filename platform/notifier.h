// Message boxes the core shows, without the GUI. The shell installs a
// notifier that shows a real message box on the UI thread (and marshals a
// call from a worker thread there, waiting for the answer); tests install a
// scripted one that records what was asked.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/message_ids.h"
#include "platform/scoped_install.h"

namespace izav {

// SaveAsCancel and RetrySaveAsCancel offer a Save As, answered SaveAs.
enum class MsgButtons {
    OK,
    OKCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore,
    SaveAsCancel,
    RetrySaveAsCancel
};
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore, SaveAs };

// The text of a message box. Every text the program shows in one comes from
// the string table (platform/string_table.cpp): an entry's text, given by its
// id, or an entry with a value put in. A literal cannot become one.
// What the program composes at run time from such texts and words that come
// from outside it (a path, a system's or a peer's error, an exception's
// message) is marked as such with Composed; scripts/check-constants refuses a
// literal or a named constant there.
class CMessageText {
public:
    CMessageText(StringId stringId); // NOLINT: an id stands for its text
    // The entry's text with its first "%s" replaced by `value`.
    static CMessageText Formatted(StringId stringId, std::string_view value);
    static CMessageText Formatted(StringId stringId,
                                  std::initializer_list<std::string_view> values);
    static CMessageText Composed(std::string text) { return CMessageText(std::move(text)); }

    const std::string& Text() const { return m_text; }

private:
    explicit CMessageText(std::string text) : m_text(std::move(text)) {}
    std::string m_text;
};

class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows `text` and waits for the answer. An empty caption means the
    // program's title.
    virtual MsgAnswer MessageBox(const CMessageText& text, MsgButtons buttons = MsgButtons::OK,
                                 MsgIcon icon = MsgIcon::None,
                                 const std::string& caption = std::string()) = 0;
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
