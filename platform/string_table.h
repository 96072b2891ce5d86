// The editor's numbered texts (the string table). Ids from 61440 up are the
// editor's own messages; a few below are the class library's standard texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace izav {

// The text of a string-table entry; empty when there is no such entry.
const std::string& LoadString(int id);

// The entry's text with its first "%s" replaced by `value`.
std::string FormatString(int id, std::string_view value);
// The entry's text with its "%s" replaced by `values` in turn.
std::string FormatStrings(int id, std::initializer_list<std::string_view> values);

} // namespace izav
