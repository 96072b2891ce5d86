// The desktop's side of every start: the user's own desktop entry, the MIME
// type of a configuration ("*.viz") and the program's icon, under
// $XDG_DATA_HOME, made to point at the program that runs now, so that a file
// manager opens a .viz with it. The files are the ones the installation
// ships (share/desktop), compiled in; only the entry's command line differs.
// When an installed entry in the system's data folders already starts this
// program, the user needs no copy of their own: one of ours that starts this
// same program is taken away again, so that it cannot shadow the installed
// one once the program is updated or moved. A program that runs from its
// build tree registers itself only when asked (`make register`): a start of
// it leaves the desktop alone, as the tree may be gone tomorrow. The user's
// entry has the installed entry's name and comes first, so the program it
// starts opens .viz files for this user, the package's too: an entry the user
// asked for stays until its program is gone, whichever copy starts. An entry
// of ours whose program is gone is taken away at every start; one whose
// program is there never is. Nothing outside the user's data folder is ever
// written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace izav {

// The three files as installed, relative to a data folder.
inline constexpr const char* kDesktopEntryPath = "applications/DuvorudIzav.desktop";
inline constexpr const char* kMimePackagePath = "mime/packages/duvorudizav.xml";
inline constexpr const char* kIconPath = "icons/hicolor/scalable/apps/DuvorudIzav.svg";

// The shipped files' text.
std::string_view ShippedDesktopEntry();
std::string_view ShippedMimePackage();
std::string_view ShippedIcon();

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share;
// empty when neither is known.
std::filesystem::path UserDataFolder();
// $XDG_DATA_DIRS (its absolute entries), else /usr/local/share and /usr/share.
std::vector<std::filesystem::path> SystemDataFolders();

// The entry's "Exec" value that starts `program` with the chosen files: the
// path quoted and escaped as desktop entries want it. Empty for a path no
// entry can hold (a control character in it).
std::string DesktopExecValue(const std::filesystem::path& program);
// The user's entry: the shipped one, starting `program`, marked as the one
// the user asked for when `asked`; empty as above.
std::string UserDesktopEntry(const std::filesystem::path& program, bool asked = false);

// Whether the entry `entry` (a desktop file's text) starts `program`: its
// command, found on PATH when it names no folder, is that same file.
bool DesktopEntryStarts(std::string_view entry, const std::filesystem::path& program);

// Runs a tool (the name, found on PATH, then its arguments) and waits for
// it; a tool that is not installed is passed over quietly.
using DesktopToolRunner = std::function<void(const std::vector<std::string>& command)>;
void RunDesktopTool(const std::vector<std::string>& command);

// What one registration changed.
struct DesktopRegistration {
    bool entry = false, mimePackage = false, icon = false;
    bool Changed() const { return entry || mimePackage || icon; }
};

// Whether `program` lies in the build tree it was built in (its folder's
// parent holds the tree's CMakeCache.txt), not in an installed place.
bool IsBuildTreeProgram(const std::filesystem::path& program);

// When a registration writes the user's files for a program of no installed
// entry: at a start, only for a program outside its build tree; when the
// user asks for it, for any program.
enum class DesktopWrite { AtStart, Asked };

// Brings the user's files in `userData` up to date for `program` and runs
// the refresh tools for what changed (the desktop database, the MIME
// database, the icon cache where the user has one); `systemData` are the
// folders an installed entry may lie in. A file that cannot be written is
// left as it was. First an entry of ours whose program no longer exists is
// taken away, with our MIME package and icon.
DesktopRegistration RegisterDesktop(const std::filesystem::path& userData,
                                    const std::vector<std::filesystem::path>& systemData,
                                    const std::filesystem::path& program,
                                    const DesktopToolRunner& run = RunDesktopTool,
                                    DesktopWrite write = DesktopWrite::AtStart);

// What a registration the user asked for (`make register`) came to: the
// user's entry starts `program` (Written), and takes the place of an
// installed entry that starts another program (WrittenOverInstalled); an
// installed entry starts it and the user needs none (Installed); or the entry
// could not be written.
enum class AskedRegistration { Written, WrittenOverInstalled, Installed, NotWritten };
AskedRegistration RegisterDesktopAsked(const std::filesystem::path& userData,
                                       const std::vector<std::filesystem::path>& systemData,
                                       const std::filesystem::path& program,
                                       const DesktopToolRunner& run = RunDesktopTool);

// The installed entry the desktop would take without the user's own: the
// first system folder's; empty for none.
std::filesystem::path InstalledEntry(const std::vector<std::filesystem::path>& systemData);

// The start's step: the running program in the user's and system's folders.
DesktopRegistration RegisterDesktopForThisProgram();

} // namespace izav
