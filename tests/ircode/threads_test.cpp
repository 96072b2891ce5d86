// The translator converts on a worker thread while the editor calls the
// exports on its user-interface thread: both must get their own results.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "support/ircode/kps_blocks.h"
#include "translator/ircode/ircode_api.h"

// Both threads repeat conversions with a known answer and count deviations in an atomic, so state
// shared between calls would show up as a wrong length, byte or text.
TEST(IrCodeThreads, ConcurrentCallersGetTheirOwnResults) {
    std::atomic<int> failures{0};
    std::thread worker([&] {
        uint16_t words[KPS_IRDCB_WORDS] = {0x6000, 0, 0, 1, 0x12, 0x34};
        unsigned char first[200];
        uint16_t firstLength = sizeof first;
        if (Hex2SIF(words, first, &firstLength) != 1)
            ++failures;
        for (int i = 0; i < 300; ++i) {
            unsigned char out[200];
            // Hex2SIF takes the capacity in length and overwrites it with the size used, so it
            // must be set again before the next call.
            uint16_t length = sizeof out;
            if (Hex2SIF(words, out, &length) != 1 || length != firstLength ||
                std::memcmp(out, first, length) != 0)
                ++failures;
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Odd rounds pass a valid code and even rounds an invalid one, so the expected answer is i
        // % 2.
        const char* text = i % 2 ? "5000 0000 0000 0001 0005 0023" : "bad";
        if (KPS_IsIRvalid(text) != (i % 2))
            ++failures;
        const std::string back =
            izav::ircode::test::ThroughTheExports("5000 0000 0000 0001 0005 0023");
        if (back != "5000 0000 0000 0001 0005 0023")
            ++failures;
    }
    worker.join();
    EXPECT_EQ(failures.load(), 0);
}
