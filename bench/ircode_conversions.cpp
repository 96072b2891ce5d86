// Conversions per second of hex word text -> SIF -> hex word text.
#include <benchmark/benchmark.h>

#include "translator/ircode/ircode_api.h"

namespace {

// Takes the text through both conversions in each timed pass, so the allocation and release of
// both results count towards the measured time.
void RoundTrip(benchmark::State& state, const char* text) {
    for (auto _ : state) {
        unsigned char* sif = nullptr;
        uint32_t length = 0;
        if (KPS_IR2SIF(text, &sif, &length) != 1) {
            state.SkipWithError("KPS_IR2SIF failed");
            // SkipWithError does not leave a range-based loop by itself; without the break, the
            // failed result would go on to KPS_SIF2IR.
            break;
        }
        char* back = KPS_SIF2IR(sif, length);
        benchmark::DoNotOptimize(back);
        KPS_FreeMemory(back);
        KPS_FreeMemory(sif);
    }
    // One item is a full round trip, so the reported rate counts two conversions as one.
    state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripRC5(benchmark::State& state) {
    RoundTrip(state, "5000 0000 0000 0001 0005 0023");
}
void BM_RoundTripRC6(benchmark::State& state) {
    RoundTrip(state, "6000 0000 0000 0001 0012 0034");
}

void BM_RoundTripLearned(benchmark::State& state) {
    // The counts 0001 and 0003 announce four pairs, which are the eight words after the header.
    RoundTrip(state, "0000 0064 0001 0003 0050 0028 0014 0014 0014 003c 0014 0a00");
}

void BM_RoundTripTableCode(benchmark::State& state) {
    RoundTrip(state, "7000 007b 0000 0008 000a 000d 0010 0001 0017 0002 0001 0002 0002 0001 0002 "
                     "0001 0002 0001 0000 0000");
}

// The worst case of the size rules: a noisy code of 256 pairs without repeat
// part is cleaned at every level and then shortened pair by pair.
void BM_EncodeNoisyLongCode(benchmark::State& state) {
    uint16_t words[KPS_IRDCB_WORDS] = {0x0000, 100, 256, 0};
    uint32_t seed = 1;
    for (int i = 0; i < 512; ++i) {
        // The fixed seed and wrapping 32-bit arithmetic give the same noise in every run.
        seed = seed * 1103515245 + 12345;
        // Durations stay within 10 to 249; the first seed step gives 16838, and 16838 % 240 + 10 =
        // 48.
        words[4 + i] = uint16_t(10 + (seed >> 16) % 240);
    }
    unsigned char out[5000];
    for (auto _ : state) {
        // Set again in each pass, so that the call starts from the full buffer size whatever it
        // left there before.
        uint16_t length = sizeof out;
        benchmark::DoNotOptimize(Hex2SIF(words, out, &length));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EncodeRC5x(benchmark::State& state) {
    uint16_t words[KPS_IRDCB_WORDS] = {0x5001, 0, 0, 2, 5, 35, 17};
    unsigned char out[200];
    for (auto _ : state) {
        uint16_t length = sizeof out;
        benchmark::DoNotOptimize(Hex2SIF(words, out, &length));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_RoundTripRC5);
BENCHMARK(BM_RoundTripRC6);
BENCHMARK(BM_RoundTripLearned);
BENCHMARK(BM_RoundTripTableCode);
BENCHMARK(BM_EncodeNoisyLongCode);
BENCHMARK(BM_EncodeRC5x);
