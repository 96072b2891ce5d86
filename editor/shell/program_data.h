// Where the program's read-only data lies: the settings defaults and the
// help book, in <program folder>/../share/DuvorudIzav, both in the build tree
// and once installed. DUVORUDIZAV_SHARE names another folder.
#pragma once

#include <filesystem>

namespace izav {

std::filesystem::path ProgramDataFolder();

} // namespace izav
