// The editor's numbered texts (the string table). Ids from 61440 up are the
// editor's own messages; a few below are the class library's standard texts.
#pragma once

#include <string>

namespace izav {

// The text of a string-table entry; empty when there is no such entry.
const std::string& LoadString(int id);

} // namespace izav
