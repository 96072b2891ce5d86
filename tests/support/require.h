// Tests that need something this machine may lack (a display, the SQLite
// ODBC driver, multicast on the loopback interface) skip without it, unless
// DUVORUDIZAV_NO_SKIP is set: CI sets it, so that a missing piece of the
// test machine fails the run instead of hiding the tests that need it.
#pragma once

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace izav::test {

inline bool SkipsAreFailures() {
    const char* v = std::getenv("DUVORUDIZAV_NO_SKIP");
    return v && *v && std::string_view(v) != "0";
}

} // namespace izav::test

// Skips the test (or fails it under DUVORUDIZAV_NO_SKIP) with the reason.
#define IZAV_SKIP_OR_FAIL(reason)                                                                  \
    do {                                                                                           \
        if (::izav::test::SkipsAreFailures())                                                      \
            FAIL() << (reason) << " (DUVORUDIZAV_NO_SKIP is set)";                                 \
        else                                                                                       \
            GTEST_SKIP() << (reason);                                                              \
    } while (0)
