// The learned-code encoder. The stream it writes per variant:
//   0x3F, the once part's durations, 0xAF, the repeat part's durations, 0xDF
// with the code's last off-time carried by the gap code (byte 5, a pause).
// A code without repeat part has gap code 0: its last off-time is not
// stored (the decoder repeats the first off-time there).
#include "translator/ircode/learned_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "translator/ircode/protocol_table.h"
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
};

bool ChooseProfile(const IRDCB& code, Profile& p) {
    if (code.carrier == 0 || code.DataWordCount() == 0)
        return false;
    for (int i = 0; i < code.DataWordCount(); i += 2) {
        if (code.data[std::size_t(i)] == 0)
            return false; // a burst pair without burst
    }
    const int64_t firstPulse = int64_t(code.data[0]) * code.carrier * kPeriodNs;
    if (code.details == kTypeLearned) {
        const int64_t m = (int64_t(code.carrier) * kPeriodNs + 137) / 274;
        if (m < 1 || m > 255)
            return false;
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
        return true;
    }
    if (firstPulse < 100000) {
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
    // long with carrier word 1, so the entries count in the time unit.)
    p.flags = 0x28;
    p.multiplier = uint8_t(std::clamp<int64_t>((firstPulse + 137) / 274, 1, 255));
    p.entryUnit = int64_t(p.multiplier) * 274;
    p.gapUnits = {561152, 2244608};
    return true;
}

struct Duration {
    int64_t ns;
    bool on;
};

// The durations a variant's stream carries, after pulse shaping, and the
// last off-time, which the gap code carries instead.
struct Variant {
    std::vector<Duration> once, repeat;
    int64_t lastOff = 0;
};

Variant Durations(const IRDCB& code, const Profile& p) {
    const int pairs = code.DataWordCount() / 2;
    std::vector<std::pair<int64_t, int64_t>> shaped;
    for (int i = 0; i < pairs; ++i) {
        int64_t on = int64_t(code.data[std::size_t(2 * i)]) * code.carrier * kPeriodNs;
        int64_t off = int64_t(code.data[std::size_t(2 * i + 1)]) * code.carrier * kPeriodNs;
        if (p.unmodulated) {
            off = std::max<int64_t>(on + off - 35000, 115000);
            on = 35000;
        } else if (p.shapeOffTimes && off < 250000) {
            on = std::max<int64_t>(on - (250000 - off), p.entryUnit);
            off = 250000;
        } else if (p.shapeOnTimes && on < 49000) {
            off = std::max<int64_t>(off - (49000 - on), p.entryUnit);
            on = 49000;
        }
        shaped.push_back({on, off});
    }
    Variant v;
    for (int i = 0; i < pairs; ++i) {
        auto& part = i < code.onceCtr ? v.once : v.repeat;
        const bool last = i + 1 == pairs;
        if (!p.unmodulated)
            part.push_back({shaped[std::size_t(i)].first, true});
        if (last)
            v.lastOff = shaped[std::size_t(i)].second;
        else
            part.push_back({shaped[std::size_t(i)].second, false});
    }
    return v;
}

// The timing table: entry values merged where they lie within a few
// percent of each other; when more than 15 remain, the two neighbours that
// are closest in ratio are merged until 15 are left. Most frequent first.
class TimingTable {
public:
    void Count(int64_t entry) { ++m_counts[entry]; }

    void Build() {
        for (const auto& [value, n] : m_counts) {
            if (m_clusters.empty() ||
                value >
                    m_clusters.back().low + std::max<int64_t>(1, m_clusters.back().low * 4 / 100))
                m_clusters.push_back({value, value, 0, 0});
            Cluster& c = m_clusters.back();
            c.high = value;
            c.weighted += value * n;
            c.count += n;
        }
        while (m_clusters.size() > std::size_t(sif::kMaxTableEntries)) {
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
    struct Cluster {
        int64_t low, high, weighted;
        int count;
        int index = -1;
        int64_t Value() const { return (weighted + count / 2) / count; }
    };
    std::map<int64_t, int> m_counts;
    std::vector<Cluster> m_clusters; // in value order
    std::vector<uint8_t> m_entries;
};

int64_t EntryOf(const Duration& d, const Profile& p) {
    return (d.ns + p.entryUnit / 2) / p.entryUnit;
}

bool Fits(int64_t entry) {
    return entry >= 1 && entry <= 254;
}

// A duration longer than any table entry is written as an explicit gap code,
// on-times too: the reader takes the code's time for the next duration
// whatever its position, which is how a 9 ms NEC leader is stored. An
// on-time that the gap units would miss by more than a tenth cannot be
// stored: it would play as another code.
bool GapCarries(int64_t ns, const Profile& p) {
    const uint8_t code = EncodeGap(ns, p.gapUnits);
    const int64_t back = int64_t(code & 0x7F) * ((code & 0x80) ? p.gapUnits.big : p.gapUnits.small);
    return back > 0 && std::llabs(back - ns) * 10 <= ns;
}

// Writes the SIF of one code, or of two toggle variants.
bool AnalyseLearned(const IRDCB& first, const IRDCB* second, std::vector<uint8_t>& sif) {
    Profile p;
    if (!ChooseProfile(first, p))
        return false;
    std::vector<Variant> variants = {Durations(first, p)};
    if (second != nullptr)
        variants.push_back(Durations(*second, p));

    TimingTable table;
    for (const Variant& v : variants) {
        for (const auto* part : {&v.once, &v.repeat}) {
            for (const Duration& d : *part) {
                const int64_t e = EntryOf(d, p);
                if (Fits(e))
                    table.Count(e);
                else if (d.on && !GapCarries(d.ns, p))
                    return false;
            }
        }
    }
    table.Build();
    const int entries = int(table.Entries().size());
    const SymbolWidth width = WidthForTableSize(std::max(entries, 1));
    const int widthCode = int(width); // PutSymbol's n: 3 is the variable width

    const bool hasRepeat = first.repeatCtr > 0;
    uint8_t gap = 0;
    if (hasRepeat) {
        gap = EncodeGap(variants[0].lastOff, p.gapUnits);
        if ((gap & 0x7F) == 0)
            gap = 1; // a repeated code needs its pause
    }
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
            for (const Duration& d : *part) {
                const int64_t e = EntryOf(d, p);
                const int index = Fits(e) ? table.IndexOf(e) : -1;
                if (index >= 0) {
                    w.PutSymbol(unsigned(index), widthCode);
                    afterSymbol = true;
                } else {
                    marker(sif::kGap);
                    w.PutSymbol(EncodeGap(d.ns, p.gapUnits), 8);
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

bool EncodeCore(const IRDCB& code, uint8_t& toggleCounter, std::vector<uint8_t>& sif) {
    IRDCB first, second;
    if (!TimingCopy(code, first, toggleCounter) || !TimingCopy(code, second, toggleCounter))
        return false;
    return AnalyseLearned(first, CodesDiffer(first, second) ? &second : nullptr, sif);
}

bool EncodeLearned(const IRDCB& code, uint8_t& toggleCounter, std::vector<uint8_t>& sif) {
    IRDCB timing;
    std::vector<uint8_t> best;
    if (!TimingCopy(code, timing, toggleCounter) || !EncodeCore(code, toggleCounter, best))
        return false;
    if (timing.repeatCtr == 0 && best.size() >= kLearnedGoalSize) {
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
