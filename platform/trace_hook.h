// The platform layer sits below the trace log, which belongs to the model.
// The log installs itself here when it opens, so that platform code can
// trace on entry like the rest of the editor; without a log nothing is traced.
#pragma once

#include <atomic>
#include <string_view>

namespace izav {

using TraceWriteFn = void (*)(std::string_view text, int level);

struct TraceHook {
    std::atomic<int> level{-1}; // highest level written; -1: none
    std::atomic<TraceWriteFn> write{nullptr};
};
TraceHook& GetTraceHook();

inline bool PlatformTraceOn(int level) {
    return level <= GetTraceHook().level.load(std::memory_order_relaxed);
}
inline void PlatformTrace(std::string_view text, int level) {
    if (!PlatformTraceOn(level))
        return;
    if (auto fn = GetTraceHook().write.load(std::memory_order_acquire))
        fn(text, level);
}

} // namespace izav
