/*
 * Keeps the program's single trace hook, made on first use.
 */
#include "platform/trace_hook.h"

namespace izav {
TraceHook& GetTraceHook() {
    static TraceHook hook;
    return hook;
}
} // namespace izav
