#include "platform/string_table.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace izav {
namespace {

// Sorted by id. Each text stands exactly as the system shows it.
constexpr std::pair<int, std::string_view> kStrings[] = {
    {57344, "DuvorudIzav"},
    {57345, "Ready"},
    {61446, "Could not load information from the registry.\nThe application is not installed "
            "properly!\nPlease re-install the application."},
    {61448, "Do you want to save the changes you made to %s?"},
    {61449, "Could not open the database."},
    {61450, "There are one or more buttons linked to this page!\nThese links will be removed if "
            "you remove this page!\nDo you want to continue?"},
    {61451, "There are one or more buttons linked to this device!\nThese links will be removed "
            "if you remove this device!\nDo you want to continue?"},
    {61452, "There are one or more buttons linked to this button!\nThese links will be removed "
            "if you remove this button!\nDo you want to continue?"},
    {61456, "Could not load the configuration file."},
    {61458, "Could not initialize the application's path"},
    {61459, "Initialization of OLE failed!"},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "string table must be sorted by id");

}  // namespace

const std::string& LoadString(int id) {
    // One std::string per entry, made once, so callers may keep a reference.
    static const auto table = [] {
        std::array<std::string, std::size(kStrings)> t;
        for (size_t i = 0; i < std::size(kStrings); ++i)
            t[i] = std::string(kStrings[i].second);
        return t;
    }();
    static const std::string empty;
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const auto& e, int v) { return e.first < v; });
    if (it == std::end(kStrings) || it->first != id)
        return empty;
    return table[static_cast<size_t>(it - std::begin(kStrings))];
}

}  // namespace izav
