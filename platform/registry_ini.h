// The text of the settings file: groups ("[Software/Direruv Electronics]")
// holding "name=value" lines, written with the escapes the file has always
// used (a backslash before unusual characters of a name; \n, \r, \t, \\ and
// quotes in values, where a backslash before any other character, or at
// the end, stands for itself). Names compare without regard to ASCII letter
// case.
//
// Reading never gives up on the whole text: a line that cannot be read (a
// zero byte, no '=', a broken group line, and the lines of a group whose
// own line is broken) is left out and counted, a line that is not UTF-8 is
// read as code-page text. Every other line, comments included, goes back
// into the file as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace izav {

class CRegistryIni {
public:
    // What a parse had to do besides reading.
    struct Damage {
        std::vector<size_t> droppedLines; // 1-based numbers of the lines left out
        std::vector<size_t> recodedLines; // lines read as code-page text
        bool unterminated = false;        // the last line has no line end
        bool Any() const { return !droppedLines.empty() || !recodedLines.empty() || unterminated; }
    };

    static CRegistryIni Parse(std::string_view text, Damage* damage = nullptr);
    std::string Serialize() const;

    // Groups are paths of UTF-8 names joined by '/'; "" is the root.
    bool HasGroup(std::string_view group) const;
    const std::string* Find(std::string_view group, std::string_view name) const;
    // Sets a value, making its group when missing.
    void Set(std::string_view group, std::string_view name, std::string_view value);
    void AddGroup(std::string_view group);
    // Every group line and every value, in file order.
    void ForEach(const std::function<void(const std::string& group)>& onGroup,
                 const std::function<void(const std::string& group, const std::string& name,
                                          const std::string& value)>& onValue) const;

    // "a//b/" -> "a/b".
    static std::string NormalGroup(std::string_view group);

private:
    struct Line {
        enum Kind { Other, Group, Value } kind = Other;
        std::string text;  // as it goes into the file, without the line end
        std::string group; // Group: its path; Value: the group it belongs to
        std::string name, value;
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);

    void Reindex();
    size_t InsertAt(size_t index, Line line);

    std::vector<Line> m_lines;
    // Keys folded to lower case: "group" and "group\nname".
    std::unordered_map<std::string, size_t> m_values;    // the line that holds the value
    std::unordered_map<std::string, size_t> m_groupEnds; // the group's last line; kNone: implied
};

} // namespace izav
