// DeviceInfoText: the "key:value;key:value" text a remote sends about
// itself, in its search reply and in its GET_INFO answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace riv4100 {

// The value of `key`: the text after the field's ":" up to the next ";" or
// the end. Only a field that starts with the key (blanks and line ends
// around the key allowed) counts, so a key never matches inside another key or a value.
// Empty when the key is missing.
std::string GetInfoValue(std::string_view text, std::string_view key);

// The decimal number of `key`: 0 when the key is missing or its value does
// not start with a number (as the remotes' own parsers read it); nullopt
// when the number does not fit an int.
std::optional<int> GetInfoNumber(std::string_view text, std::string_view key);

// The n-th item (from 0) of a comma-separated list; empty when the list has
// fewer items.
std::string GetListItem(std::string_view list, int n);

} // namespace riv4100
