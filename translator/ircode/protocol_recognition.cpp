// Matching a code's durations against the protocol rows, the pattern
// language, the field maps, and the expansion of table codes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "translator/ircode/protocol_table.h"

namespace izav::ircode {

namespace {

// Widened to 64 bits first, so even the smallest int32_t has an absolute value. -889 and 100889
// both give 889, and exactly 100000 gives 0.
int64_t Nominal(int32_t d) {
    const int64_t a = std::llabs(int64_t(d));
    return a >= 100000 ? a - 100000 : a;
}

// A duration as it is played: |d| >= 100000 counts as |d| - 100000, sign kept.
int64_t Played(int32_t d) {
    return d < 0 ? -Nominal(d) : Nominal(d);
}

// The list ends at the first 0 or after four entries, so a symbol with four durations needs no
// closing 0.
int DurationCount(const ProtocolSymbol& s) {
    int n = 0;
    while (n < 4 && s.durations[n] != 0)
        ++n;
    return n;
}

// The measured values of a code under a row, or none when the carrier does
// not fit the row.
bool MeasuredValues(const IRProtocolDef& row, const IRDCB& code, std::vector<int64_t>& values) {
    const int count = std::min(code.DataWordCount(), kDataWords);
    if (row.carrier > 0) {
        const int64_t c = row.carrier;
        // The carrier may be off by 2 percent, rounded down: for a row carrier of 120, c / 50 is
        // 2, so 118 to 122 pass.
        if (std::llabs(int64_t(code.carrier) - c) > c / 50)
            return false;
    }
    values.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // A row with a positive carrier compares the words as they stand. Otherwise they are
        // scaled by the code's carrier: word 64 with code carrier 100 and row carrier -50 becomes
        // 64 * 100 / 50 = 128.
        values[std::size_t(i)] = row.carrier > 0
                                     ? int64_t(code.data[std::size_t(i)])
                                     : int64_t(code.data[std::size_t(i)]) * code.carrier /
                                           std::llabs(int64_t(row.carrier));
    }
    return true;
}

// Greedy walk that turns alternating on and off values into a symbol list. One measured value can
// hold the end of one symbol and the start of the next, so the place reached is an index plus the
// part of that value not yet taken. There is no backtracking: an appended symbol stays, and a
// value that nothing takes fails the whole match.
class SymbolMatcher {
public:
    SymbolMatcher(const IRProtocolDef& row, const IRDCB& code, std::vector<int64_t> values)
        : m_row(row), m_code(code), m_values(std::move(values)) {}

    std::vector<uint8_t> Run(int startSymbol) {
        // With no once part the repeat part starts at the first value, so the boundary goes before
        // the start symbol. MatchStart then sets m_boundary so that no second one follows.
        if (m_code.onceCtr == 0 && !Append(kListBoundary))
            return {};
        if (!MatchStart(startSymbol))
            return {};
        while (m_pos < m_values.size()) {
            if (TrySymbols())
                continue;
            if (!m_remainder)
                return {};
            // A remainder that no symbol takes may be slack of the symbol before it.
            m_current -= LastAllowance();
            m_remainder = false;
            // With a nominal 500 and 20 percent tolerance the slack is 100. A leftover of 60 is
            // used up and the next value follows, while an untaken leftover of 580 is tried once
            // more as 480.
            if (m_current <= 0) {
                Advance(m_pos + 1);
                continue;
            }
            if (!TrySymbols())
                return {}; // not even as a whole value
        }
        return m_list;
    }

private:
    int64_t Allowance(int64_t nominal) const { return nominal * m_row.tolerance / 100; }

    // Each caller has to turn a refusal into a failed match, or the list would silently lose
    // symbols.
    bool Append(uint8_t b) {
        if (m_list.size() >= kSymbolListCapacity)
            return false;
        m_list.push_back(b);
        return true;
    }

    void Advance(std::size_t pos) {
        m_pos = pos;
        m_remainder = false;
        m_current = pos < m_values.size() ? m_values[pos] : 0;
    }

    // Ends a symbol whose last duration was compared at `last` with value v.
    void EndSymbol(std::size_t last, int64_t v, int32_t d) {
        // A value of 1778 ending a symbol of 889 leaves 889 at the same position, so the next
        // symbol must start at the same on or off level. With 100889 the excess is swallowed, and
        // a value at or below the nominal is simply used up.
        const int64_t excess = v - Nominal(d);
        if (excess > 0 && std::llabs(int64_t(d)) <= 100000) {
            m_pos = last;
            m_current = excess;
            m_remainder = true;
        } else {
            Advance(last + 1);
        }
    }

    void MarkBoundary() {
        // The + 1 lets the boundary follow a symbol that stops inside the once part's last
        // off-time: with onceCtr 2 it is placed as soon as the position is 3 or more.
        if (!m_boundary && m_pos + 1 >= std::size_t(2) * m_code.onceCtr) {
            m_boundary = true;
            m_overflow |= !Append(kListBoundary);
        }
    }

    // The start symbol's durations from its first on-time against the first
    // values; the last one may be longer.
    bool StartFits(const ProtocolSymbol& s) const {
        // A code begins with an on-time, so off-times at the front of the start symbol are not in
        // the measurement: for {-889, 889} just the 889 is compared, with value 0.
        const int n = DurationCount(s);
        int first = 0;
        while (first < n && s.durations[first] <= 0)
            ++first;
        if (first == n || std::size_t(n - first) > m_values.size())
            return false;
        for (int j = first; j < n; ++j) {
            const int64_t v = m_values[std::size_t(j - first)];
            const int64_t nominal = Nominal(s.durations[j]);
            const int64_t a = Allowance(nominal);
            if (v < nominal - a || (j + 1 < n && v > nominal + a))
                return false;
        }
        return true;
    }

    bool MatchStart(int startSymbol) {
        m_boundary = m_code.onceCtr == 0;
        const ProtocolSymbol* start = &m_row.symbols[startSymbol];
        if (!StartFits(*start))
            return false;
        if (!Append(uint8_t(startSymbol)))
            return false;
        // Its slack takes up a remainder that no symbol fits, like any other.
        m_lastSymbol = startSymbol;
        const int n = DurationCount(*start);
        int first = 0;
        // StartFits has found an on-time, so this loop ends inside the symbol.
        while (start->durations[first] <= 0)
            ++first;
        const std::size_t last = std::size_t(n - first - 1);
        EndSymbol(last, m_values[last], start->durations[n - 1]);
        MarkBoundary();
        return !m_overflow;
    }

    // Appends the first symbol that fits at the current position.
    bool TrySymbols() {
        // Index 0 is an on-time and the levels alternate, so even means on. A remainder keeps its
        // index and with it its level.
        const bool onTime = m_pos % 2 == 0;
        // The order of the row's symbols decides when several fit. The extra symbols after
        // symbolCount are not tried here; MatchPattern brings them in.
        for (int index = 0; index < m_row.symbolCount; ++index) {
            const ProtocolSymbol& s = m_row.symbols[index];
            const int n = DurationCount(s);
            if (n == 0 || (s.durations[0] > 0) != onTime ||
                m_pos + std::size_t(n) > m_values.size())
                continue;
            bool fits = true;
            int64_t v = 0;
            for (int j = 0; j < n && fits; ++j) {
                v = j == 0 ? m_current : m_values[m_pos + std::size_t(j)];
                const int64_t nominal = Nominal(s.durations[j]);
                const int64_t a = Allowance(nominal);
                // The last duration has no upper limit because EndSymbol carries its excess over
                // to the next symbol. Earlier durations must fit on both sides, as nothing could
                // take up their excess.
                fits = v >= nominal - a && (j + 1 == n || v <= nominal + a);
            }
            if (!fits)
                continue;
            if (!Append(uint8_t(index))) {
                // Moving to the end stops the loop in Run, and the cleared list tells the caller
                // that nothing matched.
                m_pos = m_values.size();
                m_list.clear();
                return true; // ends the run with an empty list
            }
            m_lastSymbol = index;
            EndSymbol(m_pos + std::size_t(n - 1), v, s.durations[n - 1]);
            MarkBoundary();
            if (m_overflow) {
                m_pos = m_values.size();
                m_list.clear();
            }
            return true;
        }
        return false;
    }

    // How much of a leftover may still belong to the latest symbol: the tolerance of its last
    // duration.
    int64_t LastAllowance() const {
        if (m_lastSymbol < 0)
            return 0;
        const ProtocolSymbol& s = m_row.symbols[m_lastSymbol];
        const int n = DurationCount(s);
        return n == 0 ? 0 : Allowance(Nominal(s.durations[n - 1]));
    }

    // Both references must outlive the matcher; MatchSymbols uses it within a single expression.
    const IRProtocolDef& m_row;
    const IRDCB& m_code;
    std::vector<int64_t> m_values;
    std::vector<uint8_t> m_list;
    std::size_t m_pos = 0;
    // The part of m_values[m_pos] that no symbol has taken yet.
    int64_t m_current = 0;
    // True while m_current is a leftover whose slack has not been taken off yet.
    bool m_remainder = false;
    bool m_boundary = false;
    bool m_overflow = false;
    int m_lastSymbol = -1;
};

// One element of a pattern with its count and marks.
struct PatternElement {
    // A Group matches by character like a Class, but its item is then replaced with a toggle byte.
    // Boundary stands for the change from the once part to the repeat part.
    enum Kind { Symbol, Class, Group, Boundary } kind = Symbol;
    const char* chars = nullptr; // the element's characters
    int charCount = 0;
    int groupPosition = 0; // pattern position of a group's first character
    enum Count { Exactly, Any, OneOrMore, Optional } count = Exactly;
    int exactly = 1;
    int rotate = 0;
    bool extra = false;
    bool lenientEnd = false; // may stay unmatched when the list ends first
};

// Returns 0 and leaves p in place when there is no digit. The limit is tested before each digit,
// so the value stays at or below 999999 and cannot overflow.
int ReadNumber(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9' && value < 100000)
        value = value * 10 + (*p++ - '0');
    return value;
}

// Parses the element at p; false at the pattern's end or on a malformed one.
bool NextElement(const char* pattern, const char*& p, PatternElement& e) {
    e = PatternElement{};
    if (*p == '\0')
        return false;
    if (*p == '[' || *p == '{') {
        const char close = *p == '[' ? ']' : '}';
        e.kind = *p == '[' ? PatternElement::Class : PatternElement::Group;
        e.chars = ++p;
        // For the pattern S{01} this is 2, the index of the 0, where ExpandProtocolCode later
        // looks up the character to play.
        e.groupPosition = int(p - pattern);
        while (*p != '\0' && *p != close)
            ++p;
        if (*p == '\0')
            return false;
        e.charCount = int(p - e.chars);
        ++p;
    } else {
        e.kind = *p == '|' ? PatternElement::Boundary : PatternElement::Symbol;
        e.chars = p++;
        e.charCount = 1;
    }
    // Decided before the count is consumed. An element may be left over when it is a boundary,
    // stands right before one, or may match zero times through * or ?.
    e.lenientEnd = e.kind == PatternElement::Boundary || *p == '*' || *p == '?' || *p == '|';
    // A count such as 0%8% asks for eight 0 symbols in a row.
    if (*p == '%') {
        ++p;
        e.exactly = ReadNumber(p);
        if (*p == '%')
            ++p;
    } else if (*p == '*') {
        e.count = PatternElement::Any;
        ++p;
    } else if (*p == '+') {
        e.count = PatternElement::OneOrMore;
        ++p;
    } else if (*p == '?') {
        e.count = PatternElement::Optional;
        ++p;
    }
    // Rotation and extra marks may follow in either order, and several rotations add up.
    for (;;) {
        if (*p == '<') {
            ++p;
            e.rotate += ReadNumber(p);
            if (*p == '<')
                ++p;
        } else if (*p == '$') {
            e.extra = true;
            ++p;
        } else {
            break;
        }
    }
    return true;
}

bool ElementMatches(const IRProtocolDef& row, const PatternElement& e, uint8_t b) {
    if (e.kind == PatternElement::Boundary)
        return b == kListBoundary;
    if (b >= kListBoundary || b >= row.symbolCount + row.extraSymbolCount)
        return false;
    // Symbols that share a character are interchangeable here. The characters lie inside the
    // pattern string without a terminator of their own, hence the explicit length.
    return std::memchr(e.chars, row.symbols[b].ch, std::size_t(e.charCount)) != nullptr;
}

// Moves the item n places ahead to the current place.
void RotateSymbols(std::vector<uint8_t>& list, std::size_t at, int n) {
    // With n = 2 the items A B C become C A B. A move that would reach past the list is dropped.
    if (n <= 0 || at + std::size_t(n) >= list.size())
        return;
    std::rotate(list.begin() + long(at), list.begin() + long(at) + n,
                list.begin() + long(at) + n + 1);
}

// Rewrites a matched item in place. A group's item becomes its toggle byte, 20 + 2 = 22 for S{01},
// so the measured toggle value is forgotten and can be chosen anew at expansion. An extra mark
// swaps the symbol for the extra one with the same character, if the row has one.
void TakeItem(const IRProtocolDef& row, const PatternElement& e, uint8_t& b) {
    if (e.kind == PatternElement::Group) {
        b = uint8_t(kListToggleBase + e.groupPosition);
    } else if (e.extra && b < kListBoundary) {
        for (int i = 0; i < row.extraSymbolCount; ++i) {
            if (row.symbols[row.symbolCount + i].ch == row.symbols[b].ch) {
                b = uint8_t(row.symbolCount + i);
                break;
            }
        }
    }
}

// The character of the symbol at a list position, for the field maps.
char ListCharacter(const IRProtocolDef& row, const std::vector<uint8_t>& list, int position) {
    if (position < 0 || std::size_t(position) >= list.size())
        return '0';
    const uint8_t b = list[std::size_t(position)];
    if (b < kListBoundary && b < row.symbolCount + row.extraSymbolCount)
        return row.symbols[b].ch;
    // A toggle byte reads as its group's first character, so a field map gives the same bits for
    // either toggle.
    if (b >= kListToggleBase && std::size_t(b - kListToggleBase) < std::strlen(row.pattern))
        return row.pattern[b - kListToggleBase];
    return '0';
}

} // namespace

std::vector<uint8_t> MatchSymbols(const IRProtocolDef& row, const IRDCB& code, int startSymbol) {
    std::vector<int64_t> values;
    if (startSymbol < 0 || startSymbol >= row.symbolCount || !MeasuredValues(row, code, values) ||
        values.empty())
        return {};
    return SymbolMatcher(row, code, std::move(values)).Run(startSymbol);
}

// Walks the pattern along the list and rewrites items on the way, so after -1 the list may be half
// rewritten and has to be thrown away.
int MatchPattern(const IRProtocolDef& row, std::vector<uint8_t>& list) {
    const char* p = row.pattern;
    PatternElement e;
    std::size_t at = 0;
    int rotated = 0;
    while (NextElement(row.pattern, p, e)) {
        if (at >= list.size()) {
            // The list ended first: what is left must be optional.
            do {
                if (!e.lenientEnd)
                    return -1;
            } while (NextElement(row.pattern, p, e));
            break;
        }
        // Rotation comes first, so the element is tested against the item brought forward.
        RotateSymbols(list, at, e.rotate);
        rotated += e.rotate;
        int taken = 0;
        if (e.count == PatternElement::Exactly) {
            for (; taken < e.exactly && at < list.size(); ++taken, ++at) {
                if (!ElementMatches(row, e, list[at]))
                    return -1;
                TakeItem(row, e, list[at]);
            }
        } else {
            // Takes all the items that fit and gives none back: 0*0 cannot match a list of 0s, as
            // the first element leaves nothing for the second.
            for (; at < list.size() && ElementMatches(row, e, list[at]); ++taken, ++at)
                TakeItem(row, e, list[at]);
            if (e.count == PatternElement::OneOrMore && taken == 0)
                return -1;
            if (e.count == PatternElement::Optional && taken > 1)
                return -1;
        }
    }
    if (*p != '\0')
        return -1; // malformed pattern
    const std::size_t left = list.size() - std::min(at, list.size());
    if (left > 1 || (left == 1 && list[at] != kListBoundary))
        return -1;
    // One item is cut off the end for each place rotated: marks of 1 and 2 drop three items.
    list.resize(list.size() - std::min<std::size_t>(list.size(), std::size_t(rotated)));
    return 0;
}

void ApplyFieldMap(IRDCB& out, const IRProtocolDef& row, const std::vector<uint8_t>& list) {
    out = IRDCB{};
    out.details = row.mapDetails;
    out.carrier = (row.mapDetails >= kTypeNecFrameFirst && row.mapDetails <= kTypeNecFrameLast)
                      ? uint16_t(std::abs(row.carrier))
                      : 0;
    int words = 0;
    const char* p = row.fieldMap;
    while (*p != '\0' && words < kDataWords) {
        // Each { opens a new data word.
        if (*p != '{') {
            ++p;
            continue;
        }
        ++p;
        unsigned value = 0;
        while (*p != '\0' && *p != '{') {
            const bool invert = *p == '!';
            if (invert)
                ++p;
            const int a = ReadNumber(p);
            int b = a;
            if (*p == '-') {
                ++p;
                b = ReadNumber(p);
            }
            // Ranges run either way. If positions 1 to 4 hold 1, 0, 1, 1, then 1-4 gives binary
            // 1011 or 11, 4-1 gives 1101 or 13, and !1-4 gives 0100 or 4.
            const int step = a <= b ? 1 : -1;
            for (int pos = a;; pos += step) {
                unsigned bit = unsigned(ListCharacter(row, list, pos) - '0') & 1;
                if (invert)
                    bit ^= 1;
                value = ((value << 1) | bit) & 0xFFFF;
                if (pos == b)
                    break;
            }
            if (*p == ',')
                ++p;
            else if (*p != '{' && *p != '\0')
                ++p; // skip anything unexpected
        }
        out.data[std::size_t(words++)] = uint16_t(value);
    }
    if (words % 2 != 0)
        out.data[std::size_t(words++)] = 0;
    out.onceCtr = 0;
    out.repeatCtr = uint16_t(words / 2);
}

bool RecogniseProtocol(IRDCB& code) {
    if (code.DataWordCount() == 0 || code.DataWordCount() > kDataWords)
        return false;
    // Rows are tried in table order and the first full match wins, so a loose row placed before a
    // stricter one would hide it.
    for (int r = 0; r < kProtocolCount; ++r) {
        const IRProtocolDef& row = ProtocolRow(r);
        std::vector<uint8_t> list;
        if (row.startSymbol >= 0) {
            list = MatchSymbols(row, code, row.startSymbol);
        } else {
            // Stops at the first start symbol that yields a list. If the pattern then refuses that
            // list, the row's later start symbols are not tried.
            for (int s = 0; s < row.symbolCount && list.empty(); ++s)
                list = MatchSymbols(row, code, s);
        }
        if (list.empty() || MatchPattern(row, list) != 0)
            continue;
        if (row.fieldMap != nullptr) {
            ApplyFieldMap(code, row, list);
        } else {
            const std::size_t n = std::min<std::size_t>(list.size(), std::size_t(kDataWords - 3));
            const uint16_t carrier = code.carrier;
            code = IRDCB{};
            code.details = kTypeProtocol;
            code.carrier = carrier;
            // The id, the length and n list words, rounded up to pairs: n = 5 gives 7 words and 4
            // pairs, n = 6 gives 8 words and also 4.
            code.repeatCtr = uint16_t((n + 3) / 2);
            code.data[0] = uint16_t(row.id);
            code.data[1] = uint16_t(n);
            for (std::size_t i = 0; i < n; ++i)
                code.data[2 + i] = list[i];
        }
        MapProtocolId(code);
        return true;
    }
    return false;
}

void MapProtocolId(IRDCB& code) {
    // In a field-mapped code data[0] holds field bits, not a row id, and must not be changed.
    if (code.details != kTypeProtocol)
        return;
    if (code.data[0] == 17)
        code.data[0] = 32;
    else if (code.data[0] == 30)
        code.data[0] = 3;
}

int ExpandProtocolCode(IRDCB& out, const IRDCB& code, uint8_t& toggleCounter) {
    const IRProtocolDef* row = FindProtocol(code.data[0]);
    const std::size_t n = code.data[1];
    if (row == nullptr || n + 2 > std::size_t(kDataWords))
        return 1;
    const int symbols = row->symbolCount + row->extraSymbolCount;
    const std::size_t patternLength = std::strlen(row->pattern);

    IRDCB result;
    std::vector<uint16_t> words;
    // The signed duration not yet written, held back because the next symbol may prolong it.
    int64_t pending = 0;
    // Stays -1 when the list has no boundary; the clamp below then makes the whole code a repeat
    // part.
    int once = -1;
    int group = 0;
    auto write = [&](int64_t d) {
        const int64_t a = std::llabs(d);
        words.push_back(uint16_t(std::min<int64_t>(a, 0xFFFF)));
    };
    auto append = [&](const ProtocolSymbol& s) {
        for (int j = 0; j < DurationCount(s); ++j) {
            const int64_t d = Played(s.durations[j]);
            if (j == 0 && pending == 0 && words.empty() && d < 0)
                continue; // a leading off-time is not played
            // Two symbols that meet at the same level form one duration: 889 after 889 becomes a
            // single word of 1778.
            if (j == 0 && pending != 0 && (pending > 0) == (d > 0)) {
                pending += d;
                continue;
            }
            if (pending != 0)
                write(pending);
            pending = d;
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(code.data[2 + i]);
        if (code.data[2 + i] > 0xFF)
            return 1;
        if (b < kListBoundary) {
            if (b >= symbols)
                return 1;
            append(row->symbols[b]);
        } else if (b == kListBoundary) {
            // Counts the pairs so far with the open one: 3 words and a pending off-time give 1 + 1
            // = 2.
            once = int(words.size() / 2) + (pending != 0 ? 1 : 0);
        } else if (b >= kListToggleBase) {
            const std::size_t k = std::size_t(b - kListToggleBase);
            // The toggle bit picks character k or k + 1, so both have to lie in the pattern.
            if (k + 1 >= patternLength)
                return 1;
            // Group 0 follows bit 0 of the counter, group 1 bit 1, and from the ninth group on the
            // bit is 0. Byte 22 of S{01} thus plays the 0 or the 1.
            const int bit = group < 8 ? (toggleCounter >> group) & 1 : 0;
            ++group;
            const char ch = row->pattern[k + std::size_t(bit)];
            int index = 0;
            while (index < symbols && row->symbols[index].ch != ch)
                ++index;
            if (index == symbols)
                return 1;
            append(row->symbols[index]);
        } else {
            return 1;
        }
        if (words.size() > std::size_t(kDataWords))
            return 1;
    }
    if (pending != 0)
        write(pending);
    if (words.size() % 2 != 0)
        words.push_back(0);
    if (words.size() > std::size_t(kDataWords))
        return 1;
    std::copy(words.begin(), words.end(), result.data.begin());
    const int pairs = int(words.size() / 2);
    result.onceCtr = uint16_t(std::clamp(once, 0, pairs));
    result.repeatCtr = uint16_t(pairs - result.onceCtr);
    result.carrier = uint16_t(std::abs(row->carrier));
    result.details = row->unmodulated ? kTypeLearnedUnmodulated : kTypeLearned;
    // One step per code, however many groups it has, so the first group alternates from one
    // expansion to the next.
    if (group > 0)
        ++toggleCounter;
    out = result;
    return 0;
}

} // namespace izav::ircode
