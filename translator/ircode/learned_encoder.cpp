// The learned-code encoder. The stream it writes per variant:
//   0x3F, the once part's durations, 0xAF, the repeat part's durations, 0xDF
// with the code's last off-time carried by the gap code (byte 5, a pause).
// A code without repeat part has gap code 0: its last off-time is not
// stored (the decoder repeats the first off-time there).
//
// A text the library wrote itself converts back to the SIF it came from:
// every choice that rounds (multiplier, table entries, gap codes, pulse
// shaping) takes a word the decoder gives as the value it was decoded from,
// and the timing table ends on entries that never merge again.
#include "translator/ircode/learned_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "translator/ircode/protocol_table.h"
#include "translator/ircode/sif_decoder.h"
#include "translator/ircode/sif_format.h"
#include "translator/ircode/timing_generators.h"

namespace izav::ircode {

namespace {

// Cleanup levels: modulated then unmodulated block.
const KPS_TolerancePair kCleanupLevels[3] = {
    {{-4, 4, 12, -4, 4, 12, 5}, {-100, 100, 12, -4, 4, 12, 5}},
    {{-5, 5, 14, -5, 5, 14, 10}, {-113, 113, 14, -5, 5, 14, 10}},
    {{-6, 6, 16, -6, 6, 16, 15}, {-127, 127, 16, -6, 6, 16, 15}},
};
const KPS_TolerancePair kToggleBlocks = {{-4, 4, 15, -4, 4, 15, 25},
                                         {-100, 100, 1000, -4, 4, 15, 25}};

constexpr int64_t kPeriodNs = 241; // one `carrier` unit

const KPS_Tolerance& BlockFor(const KPS_TolerancePair& pair, const IRDCB& code) {
    return code.details == kTypeLearnedUnmodulated ? pair.unmodulated : pair.modulated;
}

bool PairsEqual(const uint16_t* a, const uint16_t* b, int index, const KPS_Tolerance& t) {
    if (index % 2 == 0)
        return WordsEqual(a[index], b[index], t.onMin, t.onMax, t.onPercent);
    return WordsEqual(a[index - 1] + a[index], b[index - 1] + b[index], t.pairMin, t.pairMax,
                      t.pairPercent);
}

// Two timing copies that differ are the two variants of a toggle code.
bool CodesDiffer(const IRDCB& a, const IRDCB& b) {
    const KPS_Tolerance& t =
        (a.details == kTypeLearnedUnmodulated && b.details == kTypeLearnedUnmodulated)
            ? kToggleBlocks.unmodulated
            : kToggleBlocks.modulated;
    const int larger = std::max(a.carrier, b.carrier);
    if (std::abs(a.carrier - b.carrier) * 100 > t.carrierPercent * larger)
        return true;
    if (a.onceCtr != b.onceCtr || a.repeatCtr != b.repeatCtr || a.details != b.details)
        return true;
    for (int i = 0; i < a.DataWordCount(); ++i) {
        if (!PairsEqual(a.data.data(), b.data.data(), i, t))
            return true;
    }
    return false;
}

// How a code's durations are written: the SIF's units for one profile.
struct Profile {
    uint8_t flags = 0;
    uint8_t multiplier = 0;
    int64_t entryUnit = 0; // ns of one table unit as the remote plays it
    GapUnits gapUnits{0, 0};
    bool unmodulated = false; // one symbol per pair: the off-time after a fixed pulse
    bool shapeOffTimes = false;
    bool shapeOnTimes = false;

    // The smallest table entry for a duration shaped to its shortest
    // length: the entry nearest to that length, as every duration's entry
    // is. Pulse shaping lengthens a duration to 250 us (115 us, 49 us), and
    // the entry rounds that to the nearest unit, which may play up to half
    // a unit shorter (9 units of 27,674 ns, 249 us, at 36 kHz).
    int64_t ShortestEntry(int64_t minNs) const {
        return minNs > 0 ? std::max<int64_t>(1, (minNs + entryUnit / 2) / entryUnit) : 0;
    }
};

Profile ModulatedProfile(int64_t m) {
    Profile p;
    p.multiplier = uint8_t(m);
    if (m == 8) {
        p.flags = 0x78;
        p.entryUnit = 97544;
        p.gapUnits = {154536, 558960};
        p.shapeOnTimes = true;
    } else {
        p.flags = 0x68;
        p.entryUnit = m * 274;
        p.gapUnits = {561152, 2244608};
        p.shapeOffTimes = true;
    }
    return p;
}

struct Duration {
    int64_t ns;
    int64_t word; // the code's own word, or -1 when shaping changed it
    bool on;
    int64_t minNs = 0; // the shortest the remote may play it
};

// What a duration becomes in one profile's SIF: a table entry or a gap code.
// For a code read back from a SIF, a word that the decoder gives for one of
// them is written as that one, so
// that a text this library wrote comes back as the SIF it came from; any
// other duration gets the nearest value the remote plays.
class Quantiser {
public:
    struct Code {
        bool gap = false;
        int value = 0;      // table entry (1..254) or gap code
        bool exact = false; // the word is what the decoder reads back
    };

    // `readBack`: the code is taken as read back from a SIF of this profile,
    // its words as the decoder's; otherwise each duration gets the nearest.
    Quantiser(const Profile& p, const IRDCB& code, bool readBack)
        : m_p(p), m_units(p.flags, p.multiplier),
          m_ownWords(readBack && int64_t(code.carrier) == m_units.carrierWord) {}

    Code Of(const Duration& d) const {
        Code exact;
        if (m_ownWords && d.word >= 0 && Exact(d.word, d.minNs, false, exact))
            return exact;
        int64_t e = (d.ns + m_p.entryUnit / 2) / m_p.entryUnit;
        e = std::max(e, m_p.ShortestEntry(d.minNs));
        if (e >= 1 && e <= kMaxEntry)
            return Settled({false, int(e), false}, d, false);
        const Code gap{true, EncodeGap(d.ns, m_p.gapUnits), false};
        // Just beyond the table the largest entry can be nearer than the
        // coarse gap units.
        const Code largest{false, kMaxEntry, false};
        if (e > kMaxEntry && std::llabs(Plays(gap) - d.ns) >= std::llabs(Plays(largest) - d.ns))
            return Settled(largest, d, false);
        return Settled(gap, d, false);
    }

    // The gap code of the pause after the frame (never 0).
    uint8_t Pause(const Duration& d) const {
        Code exact;
        if (m_ownWords && d.word >= 0 && Exact(d.word, 0, true, exact) && (exact.value & 0x7F) != 0)
            return uint8_t(exact.value);
        uint8_t g = EncodeGap(d.ns, m_p.gapUnits);
        if ((g & 0x7F) == 0)
            g = 1; // a repeated code needs its pause
        const Code settled = Settled({true, g, false}, d, true);
        return (settled.value & 0x7F) == 0 ? g : uint8_t(settled.value);
    }

    int64_t Plays(const Code& c) const {
        if (!c.gap)
            return c.value * m_p.entryUnit;
        return int64_t(c.value & 0x7F) * ((c.value & 0x80) ? m_p.gapUnits.big : m_p.gapUnits.small);
    }

    // True when `word` is what the decoder gives for the code `d` is written
    // as: a duration that pulse shaping already gave its shortest length.
    bool WrittenAs(int64_t word, const Duration& d) const {
        return m_ownWords && ReadBack(Of(d)) == word;
    }

    // The fixed pulse of the unmodulated kind as the decoder writes it.
    bool IsFixedPulse(int64_t word) const { return m_ownWords && word == m_units.FixedPulse(); }

private:
    static bool Same(const Code& a, const Code& b) { return a.gap == b.gap && a.value == b.value; }

    int64_t ReadBack(const Code& c) const {
        int64_t word = -1;
        const bool ok =
            c.gap ? m_units.GapWord(uint8_t(c.value), word) : m_units.DurationWord(c.value, word);
        return ok ? WordUnits::Stored(word) : -1;
    }

    // What a word the decoder gives is written as again: the first entry
    // that reads back as it, else the first gap code.
    bool Exact(int64_t word, int64_t minNs, bool gapsOnly, Code& out) const {
        const int e = gapsOnly ? 0 : ExactEntry(word);
        if (e > 0 && e >= m_p.ShortestEntry(minNs)) {
            out = {false, e, true};
            return true;
        }
        const int g = ExactGap(word);
        out = {true, g, true};
        return g >= 0;
    }

    // A choice whose word would be written as another code next time (a
    // word that several codes read back as: a saturated one, or a gap code
    // that reads back like an entry) gives way to a neighbouring gap code
    // that reads back as itself, else to the code its word stands for.
    Code Settled(const Code& c, const Duration& d, bool gapsOnly) const {
        Code canon;
        if (!Exact(ReadBack(c), d.minNs, gapsOnly, canon) || Same(canon, c))
            return c;
        if (c.gap) {
            std::optional<Code> best;
            for (int delta : {1, -1, 2, -2}) {
                const int v = (c.value & 0x7F) + delta;
                if (v < 1 || v > 127)
                    continue;
                const Code next{true, (c.value & 0x80) | v, false};
                Code back;
                if (Exact(ReadBack(next), d.minNs, gapsOnly, back) && Same(back, next) &&
                    (!best || std::llabs(Plays(next) - d.ns) < std::llabs(Plays(*best) - d.ns)))
                    best = next;
            }
            if (best)
                return *best;
        }
        canon.exact = false;
        return canon;
    }

    int64_t EntryWord(int64_t e) const {
        int64_t word = -1;
        return m_units.DurationWord(e, word) ? WordUnits::Stored(word) : -1;
    }

    // The table entry the decoder reads back as `word`, or 0.
    int ExactEntry(int64_t word) const {
        int low = 1, high = kMaxEntry; // the words grow with the entry
        while (low < high) {
            const int mid = (low + high) / 2;
            if (EntryWord(mid) < word)
                low = mid + 1;
            else
                high = mid;
        }
        return EntryWord(low) == word ? low : 0;
    }

    // The gap code the decoder reads back as `word` (small units first), or -1.
    int ExactGap(int64_t word) const {
        for (int g = 0; g < 256; ++g) {
            int64_t w = -1;
            if (m_units.GapWord(uint8_t(g), w) && WordUnits::Stored(w) == word)
                return g;
        }
        return -1;
    }

    static constexpr int kMaxEntry = 254;

    const Profile& m_p;
    WordUnits m_units;
    bool m_ownWords;
};

// The unit multiplier of a modulated code: its carrier period in the 274 ns
// base unit, rounded to nearest.
int64_t NearestMultiplier(int carrier) {
    return (int64_t(carrier) * kPeriodNs + 137) / 274;
}

// The carrier word that the nearest multiplier reads back as is below the
// code's own when the period lies less than half a unit above a multiple of
// 274 ns; only the next multiplier reads back as the code's carrier word.
bool HasNextMultiplier(const IRDCB& code) {
    const int64_t m = NearestMultiplier(code.carrier);
    return code.details == kTypeLearned && code.carrier > 1 && m < 255 &&
           CarrierWord(0x68, uint8_t(m)) != code.carrier &&
           CarrierWord(0x68, uint8_t(m + 1)) == code.carrier;
}

// `nextMultiplier`: the modulated code's multiplier is one above the
// nearest, which only a code read back from such a SIF asks for (below).
bool ChooseProfile(const IRDCB& code, Profile& p, bool nextMultiplier) {
    if (code.carrier == 0 || code.DataWordCount() == 0)
        return false;
    for (int i = 0; i < code.DataWordCount(); i += 2) {
        if (code.data[std::size_t(i)] == 0)
            return false; // a burst pair without burst
    }
    const int64_t firstPulse = int64_t(code.data[0]) * code.carrier * kPeriodNs;
    // Carrier word 1 (241 ns) is no infrared carrier: it is how a SIF of
    // long pulses without carrier reads back, and makes one again.
    // An unmodulated code (type 0x0100) is told by its first pulse whatever
    // its carrier word.
    const bool longPulses = code.carrier == 1 && code.details == kTypeLearned;
    if (code.details == kTypeLearned && !longPulses) {
        const int64_t m = NearestMultiplier(code.carrier) + (nextMultiplier ? 1 : 0);
        if (m < 1 || m > 255)
            return false;
        p = ModulatedProfile(m);
        return !nextMultiplier || HasNextMultiplier(code);
    }
    if (nextMultiplier)
        return false;
    if (firstPulse < 100000 && !longPulses) {
        // Short pulses: only the off-times count.
        p.flags = 0x98;
        p.multiplier = 3;
        p.entryUnit = 17536;
        p.gapUnits = {140288, 2244608};
        p.unmodulated = true;
        return true;
    }
    // Long pulses without carrier: durations in time units of about the
    // first pulse, carrier word 1. (The long unit would decode 241 times too
    // long with carrier word 1, so the entries count in the time unit.) A
    // code with carrier word 1 is such a code read back, whatever its first
    // pulse reads back as; the first pulse of 100 us or more always gives
    // the largest multiplier.
    p.flags = 0x28;
    p.multiplier =
        uint8_t(std::clamp<int64_t>((std::max<int64_t>(firstPulse, 100000) + 137) / 274, 1, 255));
    p.entryUnit = int64_t(p.multiplier) * 274;
    p.gapUnits = {561152, 2244608};
    return true;
}

// One duration of a variant's stream and what it is written as.
struct Item {
    Duration d;
    Quantiser::Code code;
};

// The durations a variant's stream carries, after pulse shaping, and the
// last off-time, which the gap code carries instead.
struct Variant {
    std::vector<Item> once, repeat;
    Duration lastOff{0, -1, false};
};

Variant Durations(const IRDCB& code, const Profile& p, const Quantiser& q) {
    const int pairs = code.DataWordCount() / 2;
    Variant v;
    for (int i = 0; i < pairs; ++i) {
        const int64_t onWord = code.data[std::size_t(2 * i)];
        const int64_t offWord = code.data[std::size_t(2 * i + 1)];
        Duration on{onWord * code.carrier * kPeriodNs, onWord, true};
        Duration off{offWord * code.carrier * kPeriodNs, offWord, false};
        const bool last = i + 1 == pairs;
        // The last off-time travels in the gap code (at least one gap unit)
        // or not at all: it needs no shaping.
        // A duration shorter than the remote may play gets its shortest
        // length, from the other duration of its pair. One that reads back
        // as what shaping writes was shaped when the library wrote it: the
        // other duration keeps its length, or each conversion would take
        // from it again.
        if (p.unmodulated && !last) {
            // The remote plays a fixed pulse; the rest of the pair goes to
            // the off-time. The decoder's own pulse word stands for it.
            const int64_t pulse = q.IsFixedPulse(onWord) ? 35000 : on.ns;
            if (pulse != 35000)
                off = {off.ns + pulse - 35000, -1, false};
            off.minNs = 115000;
            if (!q.Of(off).exact && off.ns < off.minNs)
                off = {off.minNs, -1, false, off.minNs};
            on = {35000, -1, true};
        } else if (p.shapeOffTimes && !last) {
            off.minNs = 250000;
            const Duration shortest{off.minNs, -1, false, off.minNs};
            if (!q.Of(off).exact && off.ns < off.minNs) {
                if (!q.WrittenAs(offWord, shortest))
                    on = {std::max<int64_t>(on.ns - (off.minNs - off.ns), p.entryUnit), -1, true};
                off = shortest;
            }
        } else if (p.shapeOnTimes) {
            // The last pair's on-time too: it is played like any other,
            // and its off-time (the gap code) has the time to give.
            on.minNs = 49000;
            const Duration shortest{on.minNs, -1, true, on.minNs};
            if (!q.Of(on).exact && on.ns < on.minNs) {
                if (!q.WrittenAs(onWord, shortest))
                    off = {std::max<int64_t>(off.ns - (on.minNs - on.ns), p.entryUnit), -1, false};
                on = shortest;
            }
        }
        auto& part = i < code.onceCtr ? v.once : v.repeat;
        if (!p.unmodulated)
            part.push_back({on, q.Of(on)});
        if (last)
            v.lastOff = off;
        else
            part.push_back({off, q.Of(off)});
    }
    return v;
}

// The timing table: one entry for each distinct entry value, most frequent
// first. Only where more than 15 remain do neighbouring values merge (the
// closest in ratio first), as a duration without an entry could not be
// played; a merged entry is its members' mean, never below the shortest that
// one of them may play.
class TimingTable {
public:
    void Count(int64_t entry, int64_t floor) {
        Counted& c = m_counts[entry];
        ++c.count;
        c.floor = std::max(c.floor, floor);
    }

    // `keepEntries`: for a code whose words a SIF of those entries reads
    // back as, more than 15 entries lose the rarest instead, to the nearer
    // neighbour, which keeps its value.
    void Build(bool keepEntries) {
        for (const auto& [value, c] : m_counts)
            m_clusters.push_back({value, value, value * c.count, c.count, c.floor});
        while (m_clusters.size() > std::size_t(sif::kMaxTableEntries)) {
            if (keepEntries) {
                // The rarest entry (a word edited in the text) joins its
                // nearer neighbour, which keeps its value: every other word
                // stays what it was.
                std::size_t rarest = 0;
                for (std::size_t i = 1; i < m_clusters.size(); ++i) {
                    if (m_clusters[i].count < m_clusters[rarest].count)
                        rarest = i;
                }
                std::size_t into = rarest == 0 ? 1 : rarest - 1;
                if (rarest > 0 && rarest + 1 < m_clusters.size() &&
                    m_clusters[rarest + 1].low - m_clusters[rarest].high <
                        m_clusters[rarest].low - m_clusters[rarest - 1].high)
                    into = rarest + 1;
                Cluster& keep = m_clusters[into];
                const Cluster& gone = m_clusters[rarest];
                const int64_t value = keep.Value();
                keep.low = std::min(keep.low, gone.low);
                keep.high = std::max(keep.high, gone.high);
                keep.count += gone.count;
                keep.weighted = value * keep.count;
                keep.floor = std::max(keep.floor, gone.floor);
                m_clusters.erase(m_clusters.begin() + long(rarest));
                continue;
            }
            std::size_t closest = 0;
            double best = 0;
            for (std::size_t i = 0; i + 1 < m_clusters.size(); ++i) {
                const double ratio =
                    double(m_clusters[i + 1].Value()) / double(m_clusters[i].Value());
                if (i == 0 || ratio < best) {
                    best = ratio;
                    closest = i;
                }
            }
            Cluster& a = m_clusters[closest];
            const Cluster& b = m_clusters[closest + 1];
            a.high = b.high;
            a.weighted += b.weighted;
            a.count += b.count;
            a.floor = std::max(a.floor, b.floor);
            m_clusters.erase(m_clusters.begin() + long(closest) + 1);
        }
        std::vector<std::size_t> order(m_clusters.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return m_clusters[a].count > m_clusters[b].count;
        });
        for (std::size_t i = 0; i < order.size(); ++i) {
            m_clusters[order[i]].index = int(i);
            m_entries.push_back(uint8_t(m_clusters[order[i]].Value()));
        }
    }

    // The table index of a counted entry value.
    int IndexOf(int64_t entry) const {
        for (const Cluster& c : m_clusters) {
            if (entry >= c.low && entry <= c.high)
                return c.index;
        }
        return -1;
    }

    const std::vector<uint8_t>& Entries() const { return m_entries; }

private:
    struct Counted {
        int count = 0;
        int64_t floor = 0;
    };
    struct Cluster {
        int64_t low, high, weighted;
        int count;
        int64_t floor;
        int index = -1;
        int64_t Value() const { return std::max((weighted + count / 2) / count, floor); }
    };
    std::map<int64_t, Counted> m_counts;
    std::vector<Cluster> m_clusters; // in value order
    std::vector<uint8_t> m_entries;
};

// A duration longer than any table entry is written as an explicit gap code,
// on-times too: the reader takes the code's time for the next duration
// whatever its position, which is how a 9 ms NEC leader is stored. An
// on-time that neither the gap units nor the largest entry come within a
// tenth of cannot be stored: it would play as another code.
bool Carries(const Item& item, const Quantiser& q, const Profile& p) {
    const int64_t error = std::llabs(q.Plays(item.code) - item.d.ns);
    if (item.code.exact || (!item.code.gap && error * 2 <= p.entryUnit))
        return true;
    return q.Plays(item.code) > 0 && error * 10 <= item.d.ns;
}

// Writes the SIF of one code, or of two toggle variants.
bool AnalyseLearned(const IRDCB& first, const IRDCB* second, std::vector<uint8_t>& sif,
                    bool nextMultiplier = false, bool keepEntries = false) {
    Profile p;
    if (!ChooseProfile(first, p, nextMultiplier))
        return false;
    const Quantiser q(p, first, keepEntries);
    std::vector<Variant> variants = {Durations(first, p, q)};
    if (second != nullptr)
        variants.push_back(Durations(*second, p, q));

    TimingTable table;
    for (const Variant& v : variants) {
        for (const auto* part : {&v.once, &v.repeat}) {
            for (const Item& item : *part) {
                if (item.d.on && !Carries(item, q, p))
                    return false;
                // The shortest an entry may play is at most the largest entry:
                // where even that is too short, the largest entry stands.
                if (!item.code.gap)
                    table.Count(item.code.value,
                                std::min<int64_t>(p.ShortestEntry(item.d.minNs), item.code.value));
            }
        }
    }
    table.Build(keepEntries);
    const int entries = int(table.Entries().size());
    const SymbolWidth width = WidthForTableSize(std::max(entries, 1));
    const int widthCode = int(width); // PutSymbol's n: 3 is the variable width

    const bool hasRepeat = first.repeatCtr > 0;
    const uint8_t gap = hasRepeat ? q.Pause(variants[0].lastOff) : 0;
    uint8_t flags = uint8_t(p.flags | sif::kGapIsPause);
    if (second != nullptr)
        flags |= sif::kToggleForm;

    std::vector<uint8_t> out;
    out.reserve(128);
    for (uint8_t b :
         {uint8_t(0x00), sif::kFormatTagValue, flags, uint8_t(entries), p.multiplier, gap})
        out.push_back(b);
    for (uint8_t entry : table.Entries())
        out.push_back(entry);
    SifStreamWriter w(out);
    bool afterSymbol = false;
    auto marker = [&](uint8_t m) {
        w.PutLiteral(m, afterSymbol ? widthCode : 0);
        afterSymbol = false;
    };
    for (const Variant& v : variants) {
        marker(sif::kFrame);
        for (const auto* part : {&v.once, &v.repeat}) {
            if (part == &v.repeat && hasRepeat)
                marker(sif::kRepeat);
            for (const Item& item : *part) {
                if (!item.code.gap) {
                    w.PutSymbol(unsigned(table.IndexOf(item.code.value)), widthCode);
                    afterSymbol = true;
                } else {
                    marker(sif::kGap);
                    w.PutSymbol(unsigned(item.code.value), 8);
                }
            }
        }
    }
    marker(sif::kEnd);
    if (out.size() > 5000)
        return false;
    sif = std::move(out);
    return true;
}

// Folds the repeat part into the once part and drops pairs from the end
// until the SIF is below the hard limit.
bool Shorten(IRDCB code, uint8_t& toggleCounter, std::vector<uint8_t>& sif) {
    code.onceCtr = uint16_t(code.onceCtr + code.repeatCtr);
    code.repeatCtr = 0;
    while (code.onceCtr > 1) {
        --code.onceCtr;
        std::vector<uint8_t> shorter;
        if (!EncodeCore(code, toggleCounter, shorter))
            return false;
        if (shorter.size() < kLearnedLimitSize) {
            sif = std::move(shorter);
            return true;
        }
    }
    return false;
}

} // namespace

const KPS_TolerancePair& CleanupTolerance(int level) {
    return kCleanupLevels[std::clamp(level, 0, 2)];
}

const KPS_TolerancePair& ToggleTolerance() {
    return kToggleBlocks;
}

bool WordsEqual(int a, int b, int minDiff, int maxDiff, int percent) {
    const int d = a - b;
    if (d >= minDiff && d <= maxDiff)
        return true;
    return int64_t(std::abs(d)) * 100 <= int64_t(percent) * std::max(a, b);
}

bool FindRepetition(const uint16_t* words, int n, int r, const KPS_Tolerance& t, int& start,
                    int& period) {
    if (r < 2 || n < 4)
        return false;
    const int last = n - 1; // the final gap takes no part in the comparison
    for (int p = (n / (r - 1)) & ~1; p >= 4; p -= 2) {
        for (int s = 0; s + p * r < n + 1 && s + p * r <= n; s += 2) {
            // Periods after the first that match it word by word.
            int matching = 1;
            for (int k = 1; s + (k + 1) * p <= n; ++k) {
                bool same = true;
                for (int i = 0; i < p && same; ++i) {
                    const int at = s + k * p + i;
                    if (at == last)
                        break;
                    if (i % 2 == 0)
                        same = WordsEqual(words[at], words[s + i], t.onMin, t.onMax, t.onPercent);
                    else
                        same =
                            WordsEqual(words[at - 1] + words[at], words[s + i - 1] + words[s + i],
                                       t.pairMin, t.pairMax, t.pairPercent);
                }
                if (!same)
                    break;
                ++matching;
            }
            if (matching < r)
                continue;
            start = s;
            period = p;
            // A period made of shorter repeats becomes the shortest of them.
            for (int q = p / 2; q >= 2; --q) {
                if (p % q != 0 || (p / q) % 2 != 0)
                    continue;
                const int len = p / q;
                bool repeats = true;
                for (int i = len; i < p && repeats; ++i) {
                    const int at = s + i;
                    if (at == last)
                        break;
                    repeats = i % 2 == 0 ? WordsEqual(words[at], words[s + i % len], t.onMin,
                                                      t.onMax, t.onPercent)
                                         : WordsEqual(words[at - 1] + words[at],
                                                      words[s + i % len - 1] + words[s + i % len],
                                                      t.pairMin, t.pairMax, t.pairPercent);
                }
                if (repeats) {
                    period = len;
                    break;
                }
            }
            return true;
        }
    }
    return false;
}

int CleanupLearned(IRDCB& code, const KPS_TolerancePair& tolerance, bool recognise) {
    if (code.repeatCtr != 0 || code.DataWordCount() > kDataWords)
        return 1;
    const KPS_Tolerance& t = BlockFor(tolerance, code);
    const int n = code.DataWordCount();
    int start = 0, period = 0;
    if (FindRepetition(code.data.data(), n, 2, t, start, period) && start != 0) {
        int start3 = 0, period3 = 0;
        if (FindRepetition(code.data.data(), n, 3, t, start3, period3)) {
            start = start3;
            period = period3;
        }
    }
    if (period > 0) {
        code.onceCtr = uint16_t(start / 2);
        code.repeatCtr = uint16_t(period / 2);
    }
    if (recognise)
        RecogniseProtocol(code);
    return 1;
}

namespace {

// The burst pairs the SIF reads back as; false unless they have the code's
// carrier and counts.
bool ReadsBackInLayout(const IRDCB& code, const std::vector<uint8_t>& sif, IRDCB& back) {
    std::vector<uint8_t> unpacked = sif;
    uint8_t toggle = 0;
    return UnpackSIF(unpacked, toggle) && SIFToIRDCB(unpacked, back) &&
           back.onceCtr == code.onceCtr && back.repeatCtr == code.repeatCtr &&
           back.carrier == code.carrier;
}

// True when the SIF, whose table holds every entry of the code, reads back
// as every word of a code of 8 pairs or more but one short duration: the
// text the library wrote, with that word edited to one that no entry reads
// back as.
bool OneEntryEdited(const IRDCB& code, const std::vector<uint8_t>& sif) {
    IRDCB back;
    if (code.DataWordCount() < 16 || sif.size() < 6 || (sif[3] & 0x1F) >= sif::kMaxTableEntries ||
        !ReadsBackInLayout(code, sif, back))
        return false;
    int64_t largest = -1;
    if (!WordUnits(sif[2], sif[4]).DurationWord(254, largest))
        return false;
    int differ = 0;
    for (int i = 0; i < code.DataWordCount(); ++i) {
        const int64_t a = code.data[std::size_t(i)], b = back.data[std::size_t(i)];
        if (a == b)
            continue;
        if (++differ > 1 || a > largest || b > largest || i + 1 == code.DataWordCount())
            return false;
    }
    return differ == 1;
}

} // namespace

bool EncodeCore(const IRDCB& code, uint8_t& toggleCounter, std::vector<uint8_t>& sif) {
    IRDCB first, second;
    if (!TimingCopy(code, first, toggleCounter) || !TimingCopy(code, second, toggleCounter))
        return false;
    const IRDCB* other = CodesDiffer(first, second) ? &second : nullptr;
    // A code read back from a SIF gets that SIF again: its words are the
    // decoder's, each table entry stands for itself, and the multiplier may
    // be one above the nearest for the carrier word it reads back as. Such
    // a SIF is taken only where it reads back as every word of the code;
    // any other code is written as learned.
    std::vector<uint8_t> exact;
    if (other == nullptr && HasNextMultiplier(first) &&
        AnalyseLearned(first, nullptr, exact, true, true) &&
        (WordsNotReadBack(first, exact) == 0 || OneEntryEdited(first, exact))) {
        sif = std::move(exact);
        return true;
    }
    const bool learned = AnalyseLearned(first, other, sif);
    if (other == nullptr && (!learned || WordsNotReadBack(first, sif) != 0) &&
        AnalyseLearned(first, nullptr, exact, false, true) &&
        (WordsNotReadBack(first, exact) == 0 || OneEntryEdited(first, exact))) {
        sif = std::move(exact);
        return true;
    }
    return learned;
}

int WordsNotReadBack(const IRDCB& code, const std::vector<uint8_t>& sif) {
    IRDCB back;
    if (!ReadsBackInLayout(code, sif, back))
        return code.DataWordCount() + 1;
    int differ = 0;
    for (int i = 0; i < code.DataWordCount(); ++i)
        differ += back.data[std::size_t(i)] != code.data[std::size_t(i)] ? 1 : 0;
    return differ;
}

bool EncodeLearned(const IRDCB& code, uint8_t& toggleCounter, std::vector<uint8_t>& sif) {
    IRDCB timing;
    std::vector<uint8_t> best;
    if (!TimingCopy(code, timing, toggleCounter) || !EncodeCore(code, toggleCounter, best))
        return false;
    // The cleanup finds the repeated frame of a code as learned. A code whose
    // SIF reads back as all its words, or all but one (a word edited after
    // the library wrote the text), is what the library wrote: cleaning it
    // again would change a signal the user has seen, or that one edit would
    // rewrite the whole code.
    bool asWritten = best.size() < kLearnedLimitSize && WordsNotReadBack(timing, best) <= 1;
    for (bool next : {false, true}) {
        // The same for the SIF such a text was read from (its own entries,
        // the next multiplier): an edited word keeps it from reading back
        // exactly.
        std::vector<uint8_t> kept;
        if (!asWritten && timing.repeatCtr == 0 && best.size() >= kLearnedGoalSize &&
            (!next || HasNextMultiplier(timing)) &&
            AnalyseLearned(timing, nullptr, kept, next, true) && kept.size() < kLearnedLimitSize &&
            WordsNotReadBack(timing, kept) <= 1) {
            best = std::move(kept);
            asWritten = true;
        }
    }
    if (timing.repeatCtr == 0 && best.size() >= kLearnedGoalSize && !asWritten) {
        // Cleaned copies, each from the code as given; the last level tried stands.
        std::vector<std::vector<uint8_t>> levels;
        for (int level = 0; level < 3; ++level) {
            IRDCB cleaned;
            if (!TimingCopy(code, cleaned, toggleCounter))
                continue;
            CleanupLearned(cleaned, CleanupTolerance(level), true);
            std::vector<uint8_t> encoded;
            if (!EncodeCore(cleaned, toggleCounter, encoded))
                continue;
            levels.push_back(encoded);
            best = std::move(encoded);
            if (best.size() < kLearnedGoalSize)
                break;
        }
        if (best.size() >= kLearnedLimitSize) {
            for (const auto& encoded : levels) {
                if (encoded.size() < kLearnedLimitSize) {
                    best = encoded;
                    break;
                }
            }
        }
    }
    if (best.size() >= kLearnedLimitSize && !Shorten(timing, toggleCounter, best))
        return false;
    sif = std::move(best);
    return true;
}

} // namespace izav::ircode
