/*
 * Routes message boxes to the INotifier last set, or, while none is set, to a fallback that prints
 * the text to stderr and answers at once with the cancelling choice.
 */
#include "platform/notifier.h"

#include <atomic>
#include <cstdio>

#include "platform/string_table.h"

namespace izav {
namespace {

class CStderrNotifier : public INotifier {
public:
    MsgAnswer MessageBox(const CMessageText& text, MsgButtons buttons, MsgIcon,
                         const std::string&) override {
        std::fprintf(stderr, "DuvorudIzav: %s\n", text.Text().c_str());
        return CancellingAnswer(buttons);
    }
};

CStderrNotifier g_fallback;
std::atomic<INotifier*> g_current{nullptr};

} // namespace

CMessageText::CMessageText(StringId stringId) : m_text(LoadString(stringId)) {}

CMessageText CMessageText::Formatted(StringId stringId, std::string_view value) {
    return CMessageText(FormatString(stringId, value));
}

CMessageText CMessageText::Formatted(StringId stringId,
                                     std::initializer_list<std::string_view> values) {
    return CMessageText(FormatStrings(stringId, values));
}

INotifier& Notifier() {
    INotifier* n = g_current.load(std::memory_order_acquire);
    return n ? *n : g_fallback;
}

// Returns the notifier replaced, null if there was none, so that a caller can restore it. Nothing
// is deleted here; `n` must outlive its use.
INotifier* SetNotifier(INotifier* n) {
    return g_current.exchange(n, std::memory_order_acq_rel);
}

// YesNo gives No and AbortRetryIgnore gives Abort; button sets not named here give Cancel.
MsgAnswer CancellingAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return MsgAnswer::OK;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    default:
        return MsgAnswer::Cancel;
    }
}

} // namespace izav
