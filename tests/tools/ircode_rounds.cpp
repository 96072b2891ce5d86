// ircode_rounds: how repeated conversion of hex word text to SIF and back
// settles for codes as a learner records them. For 2,000 jittered learned
// codes of each NEC frame shape (the timing of the 0x900A to 0x900E types,
// typed as learned codes) and of plain learned codes it prints how many
// reach a fixed point in text and in SIF bytes after round 1, 2 and 3, and
// how many a later round refuses. Only the library's C exports are used, so
// the same source measures any build of the library.
//
//   ircode_rounds [count] [seed]
//
// With "steps" first it checks, for `count` (4,000) plain learned codes,
// the timing table of each first conversion that the encoder wrote from the
// code as given (not cleaned, shortened or read back as a protocol code)
// against the analysis steps: each burst pair shaped (modulated off-times
// of at least 250 us taken from the on-time, unmodulated on-times of 35 us
// with off-times of at least 115 us), every duration rounded to the nearest
// unit, one entry for each distinct value. It prints how many tables
// differ, how many of those hold fewer entries (values merged), and how many
// hold the largest entry for a duration just beyond it.
//
//   ircode_rounds steps [count] [seed]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "translator/ircode/ircode_api.h"

namespace {

struct Round {
    bool ok = false;
    std::vector<unsigned char> sif;
    std::string text;
};

Round Convert(const std::string& text) {
    Round r;
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text.c_str(), &sif, &length) != 1)
        return r;
    r.sif.assign(sif, sif + length);
    char* back = KPS_SIF2IR(sif, length);
    KPS_FreeMemory(sif);
    if (back == nullptr)
        return r;
    r.text = back;
    KPS_FreeMemory(back);
    r.ok = true;
    return r;
}

std::string Text(const std::vector<int>& header, const std::vector<int>& words) {
    std::string text;
    char word[8];
    for (int w : header) {
        std::snprintf(word, sizeof word, text.empty() ? "%04x" : " %04x", unsigned(w & 0xFFFF));
        text += word;
    }
    for (int w : words) {
        std::snprintf(word, sizeof word, " %04x", unsigned(std::max(1, w) & 0xFFFF));
        text += word;
    }
    return text;
}

class Jitter {
public:
    Jitter(std::mt19937& random, int amount) : m_random(random), m_amount(amount) {}
    int operator()(int v) { return v + int(m_random() % unsigned(2 * m_amount + 1)) - m_amount; }

private:
    std::mt19937& m_random;
    int m_amount;
};

// A NEC frame of the frame generator: leader, 32 bits (each word high byte
// first, each byte least significant bit first), stop burst, frame end.
void NecFrame(std::vector<int>& out, unsigned a, unsigned b, int period) {
    std::vector<int> frame = {343, 171};
    for (unsigned word : {a, b})
        for (unsigned byte : {(word >> 8) & 0xFF, word & 0xFF})
            for (int i = 0; i < 8; ++i)
                frame.insert(frame.end(), {22, ((byte >> i) & 1) ? 64 : 21});
    frame.push_back(22);
    int sum = 0;
    for (int w : frame)
        sum += w;
    frame.push_back(std::max(0, period - sum));
    out.insert(out.end(), frame.begin(), frame.end());
}

// The timing of a 0x900A to 0x900E code as the recognition rows read it:
// A|R, |A, AB|R, A|B, |AB; learned with `jitter` periods on every word.
std::string JitteredNecShape(std::mt19937& random, int shape) {
    const bool carrier104 = random() % 2 == 0;
    const int carrier = carrier104 ? 104 : 109, period = carrier104 ? 3986 : 4106;
    const unsigned w4 = random() & 0xFFFF, w5 = random() & 0xFFFF, w6 = random() & 0xFFFF,
                   w7 = random() & 0xFFFF;
    std::vector<int> once, repeat;
    switch (shape) {
    case 0: // 0x900A
        NecFrame(once, w4, w5, period);
        repeat = {343, 85, 22, period - 450};
        break;
    case 1: // 0x900B
        NecFrame(repeat, w4, w5, period);
        break;
    case 2: // 0x900C
        NecFrame(once, w4, w5, period);
        NecFrame(once, w6, w7, period);
        repeat = {343, 85, 22, period - 450};
        break;
    case 3: // 0x900D
        NecFrame(once, w4, w5, period);
        NecFrame(repeat, w6, w7, period);
        break;
    default: // 0x900E
        NecFrame(repeat, w4, w5, period);
        NecFrame(repeat, w6, w7, period);
        break;
    }
    Jitter j(random, 2);
    for (int& w : once)
        w = j(w);
    for (int& w : repeat)
        w = j(w);
    std::vector<int> words = once;
    words.insert(words.end(), repeat.begin(), repeat.end());
    return Text({0, j(carrier), int(once.size() / 2), int(repeat.size() / 2)}, words);
}

// A plain learned code: a leader, 8 to 40 bits of a two-symbol code, a frame
// end; once, repeated, or recorded 2 to 8 times without repeat part; any
// carrier from 30 to 60 kHz, or unmodulated; 1 to 3 periods of jitter.
std::string JitteredPlain(std::mt19937& random) {
    const bool unmodulated = random() % 6 == 0;
    const int carrier = unmodulated ? 13 : 69 + int(random() % 70);
    const double scale = unmodulated ? 8.0 : 1.0; // unmodulated words are 3.1 us
    auto t = [&](int periods) { return std::max(1, int(periods * scale * 109 / carrier)); };
    const int leaderOn = t(100 + int(random() % 250)), leaderOff = t(50 + int(random() % 150));
    const int bitOn = t(10 + int(random() % 20)), zero = t(10 + int(random() % 20));
    const int one = zero * (2 + int(random() % 2));
    const int bits = 8 + int(random() % 33);
    const uint64_t value = (uint64_t(random()) << 32) | random();
    std::vector<int> frame = {leaderOn, leaderOff};
    for (int i = 0; i < bits; ++i)
        frame.insert(frame.end(), {bitOn, ((value >> i) & 1) ? one : zero});
    frame.insert(frame.end(), {bitOn, t(1500 + int(random() % 2500))});
    const int shape = int(random() % 3);
    const int copies = shape == 2 ? 2 + int(random() % 7) : 1;
    Jitter j(random, 1 + int(random() % 3));
    std::vector<int> words;
    for (int c = 0; c < copies; ++c)
        for (int w : frame)
            words.push_back(j(w));
    int once = int(words.size() / 2), repeat = 0;
    if (shape == 1) {
        repeat = once;
        once = 0;
    }
    return Text({unmodulated ? 0x100 : 0, carrier, once, repeat}, words);
}

struct Tally {
    int codes = 0, refusedFirst = 0, refusedLater = 0;
    int textFixed[3] = {0, 0, 0};
    int bytesFixed[3] = {0, 0, 0};
};

void Measure(Tally& tally, const std::string& text) {
    ++tally.codes;
    std::vector<Round> rounds;
    std::string next = text;
    for (int i = 0; i < 4; ++i) {
        rounds.push_back(Convert(next));
        if (!rounds.back().ok)
            break;
        next = rounds.back().text;
    }
    if (!rounds[0].ok) {
        ++tally.refusedFirst;
        return;
    }
    if (!rounds.back().ok)
        ++tally.refusedLater;
    for (std::size_t r = 0; r < 3; ++r) {
        if (r + 1 >= rounds.size() || !rounds[r + 1].ok)
            break;
        tally.textFixed[r] += rounds[r + 1].text == rounds[r].text ? 1 : 0;
        tally.bytesFixed[r] += rounds[r + 1].sif == rounds[r].sif ? 1 : 0;
    }
}

std::vector<int> Words(const std::string& text) {
    std::vector<int> words;
    for (std::size_t at = 0; at + 4 <= text.size(); at += 5)
        words.push_back(int(std::strtoul(text.substr(at, 4).c_str(), nullptr, 16)));
    return words;
}

// The table entries the analysis steps give a code in the units of its
// SIF: each pair shaped, each duration rounded to the nearest unit, every
// distinct value that fits an entry.
std::set<int> StepEntries(const std::vector<int>& code, const std::vector<unsigned char>& sif) {
    const bool unmodulated = code[0] == 0x100;
    const int64_t unit = (sif[2] & 0x10) ? 17536 : int64_t(sif[4]) * 274;
    const int pairs = int(code.size() - 4) / 2;
    std::set<int> entries;
    auto put = [&](int64_t ns) {
        const int64_t e = (ns + unit / 2) / unit;
        if (e >= 1 && e <= 254)
            entries.insert(int(e));
    };
    for (int i = 0; i < pairs; ++i) {
        int64_t on = int64_t(code[std::size_t(4 + 2 * i)]) * code[1] * 241;
        int64_t off = int64_t(code[std::size_t(5 + 2 * i)]) * code[1] * 241;
        const bool last = i + 1 == pairs; // its off-time is the gap code
        if (unmodulated) {
            off = std::max<int64_t>(off + on - 35000, 115000);
        } else {
            if (!last && off < 250000) {
                on = std::max(on - (250000 - off), unit);
                off = 250000;
            }
            put(on);
        }
        if (!last)
            put(off);
    }
    return entries;
}

int Steps(int count, unsigned seed) {
    std::mt19937 random(seed);
    int checked = 0, differ = 0, merged = 0, largest = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = JitteredPlain(random);
        const Round first = Convert(text);
        const std::vector<int> code = Words(text), back = Words(first.text);
        // Only a code the encoder wrote as given, in the SIF's own units.
        if (!first.ok || back.size() < 4 || back[0] != code[0] || back[2] != code[2] ||
            back[3] != code[3] || (first.sif[2] & 0x03) != 0 || (first.sif[3] & 0x1F) >= 15)
            continue;
        ++checked;
        const std::set<int> steps = StepEntries(code, first.sif);
        const std::set<int> table(first.sif.begin() + 6,
                                  first.sif.begin() + 6 + (first.sif[3] & 0x1F));
        if (table != steps) {
            ++differ;
            merged += table.size() < steps.size() ? 1 : 0;
            // The largest entry standing in for a duration just beyond the
            // table, which it plays nearer than a gap code.
            std::set<int> withLargest = steps;
            withLargest.insert(254);
            largest += table == withLargest ? 1 : 0;
        }
    }
    std::printf("codes %d, written as given %d, table not the steps' %d (values merged %d, "
                "largest entry for a longer duration %d)\n",
                count, checked, differ, merged, largest);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "steps")
        return Steps(argc > 2 ? std::atoi(argv[2]) : 4000,
                     argc > 3 ? unsigned(std::atoi(argv[3])) : 20261226u);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const unsigned seed = argc > 2 ? unsigned(std::atoi(argv[2])) : 20261225u;
    const char* names[] = {"900a", "900b", "900c", "900d", "900e", "learned"};
    std::printf("%-8s %6s %7s %7s  %-17s %-17s\n", "shape", "codes", "refused", "later",
                "text r1/r2/r3", "bytes r1/r2/r3");
    for (int shape = 0; shape < 6; ++shape) {
        std::mt19937 random(seed + unsigned(shape));
        Tally tally;
        for (int i = 0; i < count; ++i)
            Measure(tally, shape < 5 ? JitteredNecShape(random, shape) : JitteredPlain(random));
        std::printf("%-8s %6d %7d %7d  %5d/%5d/%5d %5d/%5d/%5d\n", names[shape], tally.codes,
                    tally.refusedFirst, tally.refusedLater, tally.textFixed[0], tally.textFixed[1],
                    tally.textFixed[2], tally.bytesFixed[0], tally.bytesFixed[1],
                    tally.bytesFixed[2]);
    }
    return 0;
}
