#include "platform/registry_ini.h"

#include <cctype>
#include <cstring>

#include "platform/codepage.h"

namespace izav {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Fold(std::string_view s) {
    std::string f(s);
    for (char& c : f)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return f;
}

std::string ValueKey(std::string_view group, std::string_view name) {
    std::string k = Fold(group);
    k += '\n';
    k += Fold(name);
    return k;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The blanks after a name, but not one its backslash keeps ("a\ " is "a ").
std::string_view TrimNameRight(std::string_view s) {
    const std::string_view trimmed = TrimRight(s);
    size_t slashes = 0;
    while (slashes < trimmed.size() && trimmed[trimmed.size() - 1 - slashes] == '\\')
        ++slashes;
    if (slashes % 2 == 1 && trimmed.size() < s.size())
        return s.substr(0, trimmed.size() + 1);
    return trimmed;
}

// A name in the file: letters, digits, non-ASCII and a few marks stand as
// they are, every other character after a backslash.
std::string EscapeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain =
            u >= 127 || std::isalnum(u) || (c != '\0' && std::strchr("@_/-!.*%()", c));
        if (!plain)
            out += '\\';
        out += c;
    }
    return out;
}

std::string UnescapeName(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && ++i == s.size())
            break;
        out += s[i];
    }
    return out;
}

// A value is quoted when it begins with a blank or a quote, so that
// reading (which skips the blanks before a value) gives it back whole.
std::string EscapeValue(std::string_view v) {
    std::string out;
    if (v.empty())
        return out;
    const bool quote = IsBlank(v.front()) || v.front() == '\n' || v.front() == '"';
    if (quote)
        out += '"';
    for (char c : v) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            if (quote)
                out += "\\\"";
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    if (quote)
        out += '"';
    return out;
}

std::string UnescapeValue(std::string_view s) {
    std::string out;
    if (s.empty())
        return out;
    const bool quoted = s.front() == '"';
    size_t i = quoted ? 1 : 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\') {
            // A backslash that escapes nothing is a character of the value
            // ("C:\Ärger" as the installed defaults have it): dropping it,
            // or the first byte of a letter after it, would change the value
            // at every read.
            if (++i == s.size()) {
                out += '\\';
                break;
            }
            switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            default:
                out += '\\';
                out += s[i];
                break;
            }
        } else if (c != '"' || !quoted) {
            out += c;
        }
    }
    return out;
}

// The end of a name that may hold escaped characters: the first unescaped
// `stop`, or npos.
size_t FindUnescaped(std::string_view s, size_t from, char stop) {
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == stop)
            return i;
    }
    return std::string_view::npos;
}

std::string ParentOf(const std::string& group) {
    const size_t slash = group.rfind('/');
    return slash == std::string::npos ? std::string() : group.substr(0, slash);
}

} // namespace

std::string CRegistryIni::NormalGroup(std::string_view group) {
    std::string out;
    size_t i = 0;
    while (i < group.size()) {
        size_t j = group.find('/', i);
        if (j == std::string_view::npos)
            j = group.size();
        if (j > i) {
            if (!out.empty())
                out += '/';
            out.append(group.substr(i, j - i));
        }
        i = j + 1;
    }
    return out;
}

CRegistryIni CRegistryIni::Parse(std::string_view text, Damage* damage) {
    Damage local;
    Damage& d = damage ? *damage : local;
    d = {};
    if (text.substr(0, 3) == kByteOrderMark)
        text.remove_prefix(3);

    CRegistryIni ini;
    std::string group;
    bool groupLost = false; // the current group's own line could not be read
    size_t number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
            d.unterminated = true;
        }
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        std::string decoded;
        const bool hasZero = raw.find('\0') != std::string_view::npos;
        if (hasZero) {
            // Judge the line's shape without its zero bytes, to know whether
            // a group line was lost; the line itself is not read.
            for (char c : raw)
                if (c != '\0')
                    decoded += c;
        } else if (!IsValidUtf8(raw)) {
            decoded = CodePageToUtf8(raw);
            d.recodedLines.push_back(number);
        } else {
            decoded.assign(raw);
        }
        const std::string_view s = TrimLeft(decoded);

        Line line;
        line.text = decoded;
        bool readable = !hasZero;
        if (s.empty() || s.front() == ';' || s.front() == '#') {
            line.kind = Line::Other;
        } else if (s.front() == '[') {
            const size_t close = FindUnescaped(s, 1, ']');
            if (close == std::string_view::npos || !readable) {
                readable = false;
                groupLost = true;
            } else {
                line.kind = Line::Group;
                line.group = NormalGroup(UnescapeName(s.substr(1, close - 1)));
                group = line.group;
                groupLost = false;
            }
        } else {
            const size_t eq = FindUnescaped(s, 0, '=');
            line.kind = Line::Value;
            line.group = group;
            if (eq != std::string_view::npos)
                line.name = UnescapeName(TrimNameRight(s.substr(0, eq)));
            if (eq == std::string_view::npos || line.name.empty() || groupLost)
                readable = false;
            else
                line.value = UnescapeValue(TrimLeft(s.substr(eq + 1)));
        }
        if (!readable) {
            d.droppedLines.push_back(number);
            continue;
        }
        ini.m_lines.push_back(std::move(line));
    }
    ini.Reindex();
    return ini;
}

std::string CRegistryIni::Serialize() const {
    std::string out;
    // Reading drops a byte order mark before the first line, and one CR
    // before each line end: a first line that begins with the mark, or a line
    // that ends in CRs of its own, is given one more so that it reads back
    // as it is.
    if (!m_lines.empty() && m_lines.front().text.rfind(kByteOrderMark, 0) == 0)
        out += kByteOrderMark;
    for (const Line& line : m_lines) {
        out += line.text;
        if (!line.text.empty() && line.text.back() == '\r')
            out += '\r';
        out += '\n';
    }
    return out;
}

void CRegistryIni::Reindex() {
    m_values.clear();
    m_groupEnds.clear();
    m_groupEnds[""] = kNone;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Other)
            continue;
        const std::string g = Fold(line.group);
        m_groupEnds[g] = i;
        if (line.kind == Line::Value)
            m_values[ValueKey(line.group, line.name)] = i; // a later line wins
        for (std::string p = ParentOf(g); !p.empty(); p = ParentOf(p))
            m_groupEnds.try_emplace(p, kNone);
    }
}

size_t CRegistryIni::InsertAt(size_t index, Line line) {
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
    Reindex();
    return index;
}

bool CRegistryIni::HasGroup(std::string_view group) const {
    return m_groupEnds.count(Fold(NormalGroup(group))) != 0;
}

const std::string* CRegistryIni::Find(std::string_view group, std::string_view name) const {
    const auto it = m_values.find(ValueKey(NormalGroup(group), name));
    return it == m_values.end() ? nullptr : &m_lines[it->second].value;
}

void CRegistryIni::AddGroup(std::string_view group) {
    const std::string g = NormalGroup(group);
    if (g.empty() || HasGroup(g))
        return;
    Line line;
    line.kind = Line::Group;
    line.group = g;
    line.text = "[" + EscapeName(g) + "]";
    InsertAt(m_lines.size(), std::move(line));
}

void CRegistryIni::Set(std::string_view group, std::string_view name, std::string_view value) {
    const std::string g = NormalGroup(group);
    Line line;
    line.kind = Line::Value;
    line.group = g;
    line.name = std::string(name);
    line.value = std::string(value);
    line.text = EscapeName(name) + "=" + EscapeValue(value);
    if (const auto it = m_values.find(ValueKey(g, name)); it != m_values.end()) {
        m_lines[it->second] = std::move(line);
        return;
    }
    auto end = m_groupEnds.find(Fold(g));
    if (g.empty()) {
        // Values of the root stand before the first group line (a new
        // text has no index yet).
        const bool none = end == m_groupEnds.end() || end->second == kNone;
        InsertAt(none ? 0 : end->second + 1, std::move(line));
        return;
    }
    if (end == m_groupEnds.end() || end->second == kNone) {
        Line header;
        header.kind = Line::Group;
        header.group = g;
        header.text = "[" + EscapeName(g) + "]";
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(line));
        Reindex();
        return;
    }
    InsertAt(end->second + 1, std::move(line));
}

void CRegistryIni::ForEach(const std::function<void(const std::string& group)>& onGroup,
                           const std::function<void(const std::string&, const std::string&,
                                                    const std::string&)>& onValue) const {
    for (const Line& line : m_lines) {
        if (line.kind == Line::Group)
            onGroup(line.group);
        else if (line.kind == Line::Value)
            onValue(line.group, line.name, line.value);
    }
}

} // namespace izav
