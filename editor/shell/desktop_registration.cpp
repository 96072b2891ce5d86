#include "editor/shell/desktop_registration.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace izav {
namespace {

// The shipped entry, MIME package and icon, in that order, from share/desktop.
constexpr std::string_view kShipped[] = {
#include "desktop_files.inc"
};

// Marks the user's entry as the one a start wrote, so that only that one is
// ever taken away again.
constexpr std::string_view kGeneratedKey = "X-DuvorudIzav-Generated=true";
// Marks the entry the user asked for (`make register`): no start of another
// program replaces it while its own program is there.
constexpr std::string_view kAskedKey = "X-DuvorudIzav-Asked=true";
// Larger files are no copy of ours and are replaced unread.
constexpr std::uintmax_t kLargestOwnFile = 1 << 20;

bool ReadSmallFile(const fs::path& file, std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kLargestOwnFile || ec)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return static_cast<bool>(in);
}

// Written beside the file and renamed over it: a reader never sees half a file.
bool WriteWhole(const fs::path& file, std::string_view text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path next = file.string() + ".new";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            fs::remove(next, ec);
            return false;
        }
    }
    fs::rename(next, file, ec);
    if (ec)
        fs::remove(next, ec);
    return !ec;
}

// Makes `file` hold `text`; true when it was written.
bool Ensure(const fs::path& file, std::string_view text) {
    std::string now;
    if (ReadSmallFile(file, now) && now == text)
        return false;
    return WriteWhole(file, text);
}

// Removes `file` when `isOurs` says it is our copy; true when it went.
bool RemoveOwn(const fs::path& file, const std::function<bool(const std::string&)>& isOurs) {
    std::string now;
    if (!ReadSmallFile(file, now) || !isOurs(now))
        return false;
    std::error_code ec;
    return fs::remove(file, ec);
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The "Exec" value of the main group, with the string escapes undone.
std::string ExecOf(std::string_view entry) {
    bool inMain = false;
    for (const std::string& line : Lines(entry)) {
        if (!line.empty() && line[0] == '[') {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.rfind("Exec=", 0) != 0)
            continue;
        std::string value;
        for (size_t i = 5; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char c = line[++i];
                value += c == 's' ? ' ' : c == 't' ? '\t' : c == 'n' ? '\n' : c;
            } else {
                value += line[i];
            }
        }
        return value;
    }
    return {};
}

// The command's first word, its quotes and escapes undone.
std::string FirstWord(const std::string& exec) {
    std::string word;
    size_t i = 0;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (i + 1 < exec.size() && (exec[i] == '\\' || (exec[i] == '%' && exec[i + 1] == '%')))
                ++i;
            word += exec[i];
        }
        return word;
    }
    for (; i < exec.size() && exec[i] != ' '; ++i) {
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            ++i;
        word += exec[i];
    }
    return word;
}

fs::path FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream in(path ? path : "");
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty())
            continue;
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Whether the program the entry starts is there: a named file, or a command
// found on PATH.
bool EntryProgramExists(std::string_view entry) {
    const std::string command = FirstWord(ExecOf(entry));
    if (command.empty())
        return false;
    if (command.find('/') == std::string::npos)
        return !FindOnPath(command).empty();
    return ::access(command.c_str(), X_OK) == 0;
}

std::vector<fs::path> AbsoluteFolders(const char* list) {
    std::vector<fs::path> folders;
    std::istringstream in(list);
    for (std::string dir; std::getline(in, dir, ':');)
        if (!dir.empty() && dir[0] == '/')
            folders.push_back(dir);
    return folders;
}

// The installed entry that the desktop takes: the first system folder's.
bool SystemEntryStarts(const std::vector<fs::path>& systemData, const fs::path& program) {
    for (const fs::path& folder : systemData) {
        std::string entry;
        if (ReadSmallFile(folder / kDesktopEntryPath, entry))
            return DesktopEntryStarts(entry, program) && fs::exists(folder / kMimePackagePath);
    }
    return false;
}

} // namespace

std::string_view ShippedDesktopEntry() {
    return kShipped[0];
}
std::string_view ShippedMimePackage() {
    return kShipped[1];
}
std::string_view ShippedIcon() {
    return kShipped[2];
}

fs::path UserDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / ".local" / "share";
    return {};
}

std::vector<fs::path> SystemDataFolders() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::vector<fs::path> folders = AbsoluteFolders(dirs ? dirs : "");
    if (folders.empty())
        folders = {"/usr/local/share", "/usr/share"};
    return folders;
}

std::string DesktopExecValue(const fs::path& program) {
    // Inside the quotes ", `, $ and \ take a backslash; then the value's own
    // escaping doubles every backslash; a % is written twice.
    std::string value = "\"";
    for (const char c : program.string()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return {};
        if (c == '"' || c == '`' || c == '$')
            value += "\\\\";
        if (c == '\\')
            value += "\\\\\\";
        if (c == '%')
            value += '%';
        value += c;
    }
    return value + "\"";
}

std::string UserDesktopEntry(const fs::path& program, bool asked) {
    const std::string exec = DesktopExecValue(program);
    if (exec.empty())
        return {};
    std::string entry;
    for (const std::string& line : Lines(ShippedDesktopEntry()))
        entry += (line.rfind("Exec=", 0) == 0 ? "Exec=" + exec + " %F" : line) + "\n";
    entry += std::string(kGeneratedKey) + "\n";
    if (asked)
        entry += std::string(kAskedKey) + "\n";
    return entry;
}

bool DesktopEntryStarts(std::string_view entry, const fs::path& program) {
    const std::string command = FirstWord(ExecOf(entry));
    if (command.empty())
        return false;
    const fs::path file =
        command.find('/') == std::string::npos ? FindOnPath(command) : fs::path(command);
    std::error_code ec;
    return !file.empty() && file.is_absolute() && fs::equivalent(file, program, ec);
}

void RunDesktopTool(const std::vector<std::string>& command) {
    if (command.empty())
        return;
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return; // not installed: the desktop finds the files at its next scan
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool IsBuildTreeProgram(const fs::path& program) {
    std::error_code ec;
    return fs::is_regular_file(program.parent_path().parent_path() / "CMakeCache.txt", ec);
}

DesktopRegistration RegisterDesktop(const fs::path& userData,
                                    const std::vector<fs::path>& systemData,
                                    const fs::path& program, const DesktopToolRunner& run,
                                    DesktopWrite write) {
    DesktopRegistration changed;
    if (userData.empty() || !userData.is_absolute())
        return changed;
    const fs::path entry = userData / kDesktopEntryPath;
    const fs::path mime = userData / kMimePackagePath;
    const fs::path icon = userData / kIconPath;
    const auto generated = [](const std::string& text) {
        return text.find(kGeneratedKey) != std::string::npos;
    };
    const auto removeOurs = [&] {
        changed.entry = RemoveOwn(entry, generated) || changed.entry;
        changed.mimePackage =
            RemoveOwn(mime, [](const std::string& text) { return text == ShippedMimePackage(); }) ||
            changed.mimePackage;
        changed.icon =
            RemoveOwn(icon, [](const std::string& text) { return text == ShippedIcon(); }) ||
            changed.icon;
    };
    // An entry of ours that starts nothing any more (its build tree deleted,
    // its program moved) would leave .viz files opening with nothing.
    if (RemoveOwn(entry, [&](const std::string& text) {
            return generated(text) && !EntryProgramExists(text);
        })) {
        changed.entry = true;
        removeOurs();
    }
    // An entry of ours that starts another program that is there is what
    // the user chose last (`make register`, or a start of that copy): a
    // start leaves it alone, and only the user's own asking replaces it.
    std::string now;
    const bool ours = ReadSmallFile(entry, now) && generated(now);
    const bool startsThis = ours && DesktopEntryStarts(now, program);
    const bool askedForOther =
        ours && !startsThis && now.find(kAskedKey) != std::string::npos && EntryProgramExists(now);
    if (SystemEntryStarts(systemData, program) && write == DesktopWrite::AtStart) {
        // Installed: the system's files serve. A copy of ours that starts
        // this very program only repeats them and would shadow them once
        // this program is updated or moved; one for another program stays.
        if (startsThis || !ours)
            removeOurs();
    } else if ((write == DesktopWrite::Asked || !IsBuildTreeProgram(program)) &&
               (write == DesktopWrite::Asked || !askedForOther)) {
        // The entry the user asked for keeps its mark at the starts after.
        const bool asked = write == DesktopWrite::Asked ||
                           (startsThis && now.find(kAskedKey) != std::string::npos);
        const std::string text = UserDesktopEntry(program, asked);
        if (text.empty())
            return changed;
        changed.entry = Ensure(entry, text) || changed.entry;
        changed.mimePackage = Ensure(mime, ShippedMimePackage()) || changed.mimePackage;
        changed.icon = Ensure(icon, ShippedIcon()) || changed.icon;
    }
    if (changed.entry)
        run({"update-desktop-database", "-q", (userData / "applications").string()});
    if (changed.mimePackage)
        run({"update-mime-database", (userData / "mime").string()});
    // Without a cache of the user's icons the desktop reads the folder itself;
    // a cache that is there must learn of the icon.
    const fs::path icons = userData / "icons" / "hicolor";
    std::error_code ec;
    if (changed.icon && fs::exists(icons / "icon-theme.cache", ec))
        run({"gtk-update-icon-cache", "-q", "-t", "-f", icons.string()});
    return changed;
}

AskedRegistration RegisterDesktopAsked(const fs::path& userData,
                                       const std::vector<fs::path>& systemData,
                                       const fs::path& program, const DesktopToolRunner& run) {
    if (SystemEntryStarts(systemData, program)) {
        // The package's entry starts it already: a copy of ours would only
        // shadow it.
        RegisterDesktop(userData, systemData, program, run);
        return AskedRegistration::Installed;
    }
    RegisterDesktop(userData, systemData, program, run, DesktopWrite::Asked);
    // Decided by what is there now: a file that could not be written is
    // left as it was, and is not this program's entry.
    std::string entry;
    if (!ReadSmallFile(userData / kDesktopEntryPath, entry) || !DesktopEntryStarts(entry, program))
        return AskedRegistration::NotWritten;
    return InstalledEntry(systemData).empty() ? AskedRegistration::Written
                                              : AskedRegistration::WrittenOverInstalled;
}

fs::path InstalledEntry(const std::vector<fs::path>& systemData) {
    for (const fs::path& folder : systemData) {
        std::error_code ec;
        if (fs::is_regular_file(folder / kDesktopEntryPath, ec))
            return folder / kDesktopEntryPath;
    }
    return {};
}

DesktopRegistration RegisterDesktopForThisProgram() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty())
        return {};
    return RegisterDesktop(UserDataFolder(), SystemDataFolders(), program);
}

} // namespace izav
