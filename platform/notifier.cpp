#include "platform/notifier.h"

#include <atomic>
#include <cstdio>

#include "platform/string_table.h"

namespace izav {
namespace {

class CStderrNotifier : public INotifier {
public:
    using INotifier::MessageBox;
    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons, MsgIcon,
                         const std::string&) override {
        std::fprintf(stderr, "DuvorudIzav: %s\n", text.c_str());
        return CancellingAnswer(buttons);
    }
};

CStderrNotifier g_fallback;
std::atomic<INotifier*> g_current{nullptr};

} // namespace

MsgAnswer INotifier::MessageBox(int stringId, MsgButtons buttons, MsgIcon icon) {
    return MessageBox(LoadString(stringId), buttons, icon, std::string());
}

INotifier& Notifier() {
    INotifier* n = g_current.load(std::memory_order_acquire);
    return n ? *n : g_fallback;
}

INotifier* SetNotifier(INotifier* n) {
    return g_current.exchange(n, std::memory_order_acq_rel);
}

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
