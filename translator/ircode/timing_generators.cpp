// The fixed generators of the typed protocol codes.
#include "translator/ircode/timing_generators.h"

#include <algorithm>

#include "translator/ircode/protocol_table.h"

namespace izav::ircode {

namespace {

using HalfBits = std::vector<uint8_t>;

// `bits` bits of value, most significant first, each as (zero) or (one).
void AppendBits(HalfBits& half, unsigned value, int bits, bool oneIsOnOff) {
    for (int i = bits - 1; i >= 0; --i) {
        const bool one = (value >> i) & 1;
        // With oneIsOnOff false a one becomes off-on (0, 1) and a zero on-off (1, 0); with true
        // the two swap. RC5 uses false, RC6 true.
        const bool onFirst = one == oneIsOnOff;
        half.push_back(onFirst ? 1 : 0);
        half.push_back(onFirst ? 0 : 1);
    }
}

// Takes raw half-bits, for patterns AppendBits cannot form, such as two equal halves in one bit
// cell.
void AppendHalfBits(HalfBits& half, std::initializer_list<uint8_t> bits) {
    half.insert(half.end(), bits);
}

bool GenerateRC5(const IRDCB& code, IRDCB& out, uint8_t& counter, bool extended) {
    const unsigned system = code.data[0];
    const unsigned command = code.data[1];
    const unsigned toggle = counter & 1;
    HalfBits half;
    AppendBits(half, 1, 1, false);
    // The second bit tells which half of the command range is meant, since only the low six
    // command bits follow later: command 70 sends 0 here and then 6.
    AppendBits(half, command < 64 ? 1 : 0, 1, false);
    AppendBits(half, toggle, 1, false);
    // Systems above 31 replace the first two of the five system bits with a fixed pattern of the
    // same length, chosen by the toggle. Its equal pairs (0, 0) and (1, 1) cannot come from
    // AppendBits. Only the low three system bits follow.
    if (system > 31) {
        AppendHalfBits(half, toggle ? std::initializer_list<uint8_t>{0, 0, 1, 0}
                                    : std::initializer_list<uint8_t>{1, 1, 0, 1});
        AppendBits(half, system & 7, 3, false);
    } else {
        AppendBits(half, system, 5, false);
    }
    // Advanced after the toggle was read, so successive calls alternate; the wrap from 255 to 0
    // keeps the alternation.
    ++counter;
    // The extended form puts a pause of two bit cells between system and command, and appends six
    // more bits from the third data word.
    if (extended)
        half.insert(half.end(), 4, 0);
    AppendBits(half, command & 63, 6, false);
    if (extended)
        AppendBits(half, code.data[2] & 63, 6, false);
    half.push_back(0);
    // The first start bit is a one, so the list opens with an off half. It must go, because
    // HalfBitsToWords puts the first run in an on-time slot; left in, every on and off time would
    // trade places.
    half.erase(half.begin());
    out = IRDCB{};
    out.carrier = 115;
    HalfBitsToWords(half, 32, 4096, out);
    return true;
}

bool GenerateRC6(const IRDCB& code, IRDCB& out, uint8_t& counter) {
    // Leader of six on and two off half-bits, 96 and 32 periods at the unit of 16 used below.
    HalfBits half = {1, 1, 1, 1, 1, 1, 0, 0};
    AppendBits(half, 1, 1, true); // start bit
    const unsigned w4 = code.data[0], w5 = code.data[1], w6 = code.data[2];
    switch (code.details) {
    case kTypeRC6:
        AppendBits(half, 0, 3, true);
        // The toggle is a bit of double width, each half lasting two half-bits.
        AppendHalfBits(half, (counter & 1) ? std::initializer_list<uint8_t>{1, 1, 0, 0}
                                           : std::initializer_list<uint8_t>{0, 0, 1, 1});
        ++counter;
        AppendBits(half, w4 & 0xFF, 8, true);
        AppendBits(half, w5 & 0xFF, 8, true);
        break;
    case kTypeRC6Mode6:
        AppendBits(half, 6, 3, true);
        // Same double-width cell, but fixed: this type neither reads nor advances the counter. The
        // third data word is sent ahead of the first two.
        AppendHalfBits(half, {0, 0, 1, 1});
        AppendBits(half, w6 & 0xFF, 8, true);
        AppendBits(half, w4 & 0xFF, 8, true);
        AppendBits(half, w5 & 0xFF, 8, true);
        break;
    default: // kTypeRC6Mode6Customer
        AppendBits(half, 6, 3, true);
        AppendHalfBits(half, {0, 0, 1, 1});
        AppendBits(half, 0x80, 8, true);
        AppendBits(half, 0x0F, 8, true);
        // Here the toggle is an ordinary bit that takes the top place of the byte, which leaves
        // seven bits for the first data word.
        AppendBits(half, counter & 1, 1, true);
        ++counter;
        AppendBits(half, w4 & 0x7F, 7, true);
        AppendBits(half, w5 & 0xFF, 8, true);
        break;
    }
    out = IRDCB{};
    out.carrier = 115;
    HalfBitsToWords(half, 16, 3840, out);
    return true;
}

bool Generate4000(const IRDCB& code, IRDCB& out) {
    std::vector<uint16_t> frame = {1120, 224};
    const unsigned bits = code.data[1] & 0xFFF;
    // The 12 bits go out twice, the second time inverted. Each frame therefore holds twelve ones
    // and twelve zeros, and its length does not depend on the value.
    for (int pass = 0; pass < 2; ++pass) {
        const unsigned value = pass == 0 ? bits : (~bits & 0xFFF);
        for (int i = 11; i >= 0; --i) {
            frame.push_back(28);
            frame.push_back(((value >> i) & 1) ? 56 : 112);
        }
    }
    frame.push_back(56);
    frame.push_back(476);
    out = IRDCB{};
    out.carrier = 72;
    std::copy(frame.begin(), frame.end(), out.data.begin());
    // The repeat section is the same frame with a shorter leading burst, 224 instead of 1120. Each
    // copy has 52 words, so both counters become 26.
    frame[0] = 224;
    std::copy(frame.begin(), frame.end(), out.data.begin() + long(frame.size()));
    out.onceCtr = out.repeatCtr = uint16_t(frame.size() / 2);
    return true;
}

// 343, 171, 32 bits as (22, 21) or (22, 64), 22, and the off-time that makes
// the frame last `period`. `bits` are sent in the order given.
void AppendNecFrame(std::vector<uint16_t>& words, const std::vector<int>& bits, int period) {
    // Only words from here on count towards the period, so a second frame appended to the same
    // list is measured on its own.
    const std::size_t start = words.size();
    words.push_back(343);
    words.push_back(171);
    for (int bit : bits) {
        words.push_back(22);
        words.push_back(bit ? 64 : 21);
    }
    words.push_back(22);
    int sum = 0;
    for (std::size_t i = start; i < words.size(); ++i)
        sum += words[i];
    // With 16 ones and 16 zeros the sum is 2600, so a period of 4106 leaves 1506. The clamp keeps
    // an overlong frame from wrapping to a huge off-time.
    words.push_back(uint16_t(std::max(0, period - sum)));
}

// 16 bits least significant first.
void AppendLsbFirst(std::vector<int>& bits, unsigned value, int count) {
    for (int i = 0; i < count; ++i)
        bits.push_back(int((value >> i) & 1));
}

// The first onceWords words form the once section and the rest the repeat section, counted in
// pairs. The caller resets `out` and sets the carrier first, as neither is done here.
bool SetWords(IRDCB& out, const std::vector<uint16_t>& words, std::size_t onceWords) {
    if (words.size() > std::size_t(kDataWords))
        return false;
    std::copy(words.begin(), words.end(), out.data.begin());
    out.onceCtr = uint16_t(onceWords / 2);
    out.repeatCtr = uint16_t(words.size() / 2 - onceWords / 2);
    return true;
}

bool GenerateNec(const IRDCB& code, IRDCB& out) {
    unsigned a, b;
    if (code.details == kTypeNec) {
        a = (code.data[0] & 0xFF) | ((code.data[1] & 0xFFu) << 8);
        b = (code.data[2] & 0xFF) | ((code.data[3] & 0xFFu) << 8);
    } else {
        // The second byte of each word is the complement of the first: 0x04 gives 0xFB04, which
        // goes out as 0x04 and then 0xFB.
        a = (code.data[0] & 0xFF) | ((~code.data[0] & 0xFFu) << 8);
        b = (code.data[1] & 0xFF) | ((~code.data[1] & 0xFFu) << 8);
    }
    std::vector<int> bits;
    AppendLsbFirst(bits, a, 16);
    AppendLsbFirst(bits, b, 16);
    std::vector<uint16_t> words;
    AppendNecFrame(words, bits, 4106);
    const std::size_t once = words.size();
    // The repeat burst also fills one period: 343 + 85 + 22 + 3656 = 4106.
    for (uint16_t w : {343, 85, 22, 3656})
        words.push_back(w);
    out = IRDCB{};
    out.carrier = 109;
    return SetWords(out, words, once);
}

// The bits of a frame word pair: each 16-bit word high byte first, each byte
// least significant bit first.
std::vector<int> NecFrameBits(unsigned first, unsigned second) {
    // For 0x1234 the byte 0x12 leads, as 0, 1, 0, 0, 1, 0, 0, 0.
    std::vector<int> bits;
    for (unsigned word : {first, second}) {
        AppendLsbFirst(bits, (word >> 8) & 0xFF, 8);
        AppendLsbFirst(bits, word & 0xFF, 8);
    }
    return bits;
}

bool GenerateNecFrames(const IRDCB& code, IRDCB& out) {
    int period;
    // The carrier selects the frame period. The early return for other carriers relies on the
    // caller having filled `out` with CopyTiming beforehand.
    if (code.carrier == 104)
        period = 3986;
    else if (code.carrier == 109)
        period = 4106;
    else
        return true; // other carriers keep the copied words
    const std::vector<int> first = NecFrameBits(code.data[0], code.data[1]);
    const std::vector<int> second = NecFrameBits(code.data[2], code.data[3]);
    // Each type is built as the recognition reads it back, so that a code
    // plays what its text shows and converts to itself again:
    //   900A  A | R      900B  | A      900C  A B | R
    //   900D  A | B      900E  | A B    (R: the repeat burst)
    std::vector<uint16_t> words;
    if (code.details != 0x900B && code.details != 0x900E)
        AppendNecFrame(words, first, period);
    if (code.details == 0x900C)
        AppendNecFrame(words, second, period);
    // A frame is 68 words, so 900C has 136 here and ends with 68 once pairs and 2 repeat pairs.
    // For 900B and 900E the list is still empty and the once section gets no pairs.
    const std::size_t once = words.size();
    switch (code.details) {
    case 0x900A:
    case 0x900C:
        for (int w : {343, 85, 22, period - 450})
            words.push_back(uint16_t(w));
        break;
    case 0x900B:
        AppendNecFrame(words, first, period);
        break;
    case 0x900D:
        AppendNecFrame(words, second, period);
        break;
    default:
        AppendNecFrame(words, first, period);
        AppendNecFrame(words, second, period);
        break;
    }
    // Saved before the reset below, which would clear it if both arguments were one object.
    const uint16_t carrier = code.carrier;
    out = IRDCB{};
    out.carrier = carrier;
    return SetWords(out, words, once);
}

bool CopyTiming(const IRDCB& code, IRDCB& out) {
    // The limit applies to both sections together. The copy keeps its type, so an unmodulated code
    // stays unmodulated.
    if (int(code.onceCtr) + int(code.repeatCtr) > kMaxTimingPairs)
        return false;
    out = code;
    return true;
}

} // namespace

void HalfBitsToWords(const std::vector<uint8_t>& halfBits, int unit, int period, IRDCB& out) {
    std::vector<int> words;
    // Each run of equal half-bits becomes one word: 1, 0, 1, 1, 0 at unit 32 gives 32, 32, 64, 32.
    for (std::size_t i = 0; i < halfBits.size();) {
        std::size_t j = i;
        while (j < halfBits.size() && halfBits[j] == halfBits[i])
            ++j;
        words.push_back(int(j - i) * unit);
        i = j;
    }
    // A list that ends with carrier on has an odd number of runs; the added zero off-time
    // completes the pair and takes the padding.
    if (words.size() % 2 != 0)
        words.push_back(0);
    int sum = 0;
    for (int w : words)
        sum += w;
    // The last off-time stretches to fill the period: in the example above, 32 + 4096 - 160 =
    // 3968. If the runs before it already exceed the period it becomes 0, and the frame stays
    // longer than asked.
    if (!words.empty())
        words.back() = std::max(0, words.back() + period - sum);
    const std::size_t n = std::min(words.size(), std::size_t(kDataWords));
    for (std::size_t i = 0; i < n; ++i)
        out.data[i] = uint16_t(std::min(words[i], 0xFFFF));
    out.onceCtr = 0;
    out.repeatCtr = uint16_t(n / 2);
}

bool TimingCopy(const IRDCB& code, IRDCB& out, uint8_t& toggleCounter) {
    if (code.DataWordCount() > kDataWords)
        return false;
    // Results are built in a local, so `out` is untouched on failure and may be the same object as
    // `code`.
    IRDCB result;
    bool ok = false;
    switch (code.details) {
    case kTypeLearned:
    case kTypeLearnedUnmodulated:
        return CopyTiming(code, out);
    case kTypeProtocol: {
        IRDCB mapped = code;
        MapProtocolId(mapped);
        // The expansion keeps its own type: unmodulated rows give 0x0100.
        if (ExpandProtocolCode(result, mapped, toggleCounter) != 0)
            return false;
        out = result;
        return true;
    }
    case kTypeGenerator4000:
        ok = Generate4000(code, result);
        break;
    case kTypeRC5:
        ok = GenerateRC5(code, result, toggleCounter, false);
        break;
    case kTypeRC5x:
        ok = GenerateRC5(code, result, toggleCounter, true);
        break;
    case kTypeRC6:
    case kTypeRC6Mode6:
    case kTypeRC6Mode6Customer:
        ok = GenerateRC6(code, result, toggleCounter);
        break;
    case kTypeNec:
    case kTypeNecInverted:
        ok = GenerateNec(code, result);
        break;
    default:
        if (code.details >= kTypeNecFrameFirst && code.details <= kTypeNecFrameLast) {
            // The copy comes first: it enforces the pair limit and supplies the words that
            // GenerateNecFrames keeps for carriers it does not rebuild.
            ok = CopyTiming(code, result) && GenerateNecFrames(code, result);
            break;
        }
        return false;
    }
    if (!ok)
        return false;
    // Generated timings are plain modulated bursts from here on, so they take the learned type.
    // The learned and protocol cases return earlier and keep their own.
    result.details = kTypeLearned;
    out = result;
    return true;
}

} // namespace izav::ircode
