// A section of an XML writing job as its writers append it: the section
// stores each line feed as CR LF (the file's form); tests read "\n" again.
#pragma once

#include <string>
#include <string_view>

namespace izav::test::zev {

inline std::string SectionLines(std::string_view stored) {
    std::string text;
    text.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        if (!(stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n'))
            text += stored[i];
    return text;
}

} // namespace izav::test::zev
