/*
 * Cuts a remote's text into fields at each ";" and splits a field at its first ":", working on
 * views and copying only the result, so a returned string does not depend on the text's lifetime.
 * GetInfoNumber converts what GetInfoValue finds, and GetListItem takes apart a value that is
 * itself a comma-separated list.
 */
#include "devicelink/device_info.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace riv4100 {
namespace {

// Blanks and line ends: a remote may break its text into lines between fields.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string GetInfoValue(std::string_view text, std::string_view key) {
    // A remote may end its text with a line end; it is no part of the last value.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    size_t start = 0;
    // The first matching field wins: "a:1;a:2" gives "1" for "a". When the last field ends at
    // size(), start becomes size() + 1 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view field = text.substr(start, end - start);
        const size_t colon = field.find(':');
        if (colon != std::string_view::npos && Trim(field.substr(0, colon)) == key)
            return std::string(field.substr(colon + 1));
        start = end + 1;
    }
    return {};
}

std::optional<int> GetInfoNumber(std::string_view text, std::string_view key) {
    const std::string value = GetInfoValue(text, key);
    const char* p = value.c_str();
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old ERANGE would otherwise look like an overflow
    // here.
    errno = 0;
    const long n = std::strtol(p, &end, 10);
    if (end == p)
        return 0;
    if (errno == ERANGE || n > INT_MAX || n < INT_MIN)
        return std::nullopt;
    return static_cast<int>(n);
}

std::string GetListItem(std::string_view list, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t comma = list.find(',');
        if (comma == std::string_view::npos)
            return {};
        list.remove_prefix(comma + 1);
    }
    // Without a further comma find returns npos, and substr then takes the whole rest as the last
    // item.
    return std::string(list.substr(0, list.find(',')));
}

} // namespace riv4100
