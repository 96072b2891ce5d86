// `make register`: makes the named program (the build tree's editor) the one
// the user's desktop opens .viz files with, as an installed program's start
// would. The editor's own start never does this for a build tree.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "editor/shell/desktop_registration.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    const fs::path program = fs::canonical(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], ec.message().c_str());
        return 1;
    }
    const fs::path data = izav::UserDataFolder();
    if (data.empty()) {
        std::fprintf(stderr, "%s: neither XDG_DATA_HOME nor HOME names a folder\n", argv[0]);
        return 1;
    }
    const fs::path file = data / izav::kDesktopEntryPath;
    switch (izav::RegisterDesktopAsked(data, izav::SystemDataFolders(), program)) {
    case izav::AskedRegistration::Written:
        std::printf("%s: %s now opens .viz files with %s\n", argv[0], file.c_str(),
                    program.c_str());
        return 0;
    case izav::AskedRegistration::WrittenOverInstalled:
        std::printf("%s: %s now opens .viz files with %s for this user, in place of the "
                    "installed %s, until that program is gone or the file is deleted\n",
                    argv[0], file.c_str(), program.c_str(),
                    izav::InstalledEntry(izav::SystemDataFolders()).c_str());
        return 0;
    case izav::AskedRegistration::Installed:
        std::printf("%s: an installed entry already starts %s; nothing written\n", argv[0],
                    program.c_str());
        return 0;
    case izav::AskedRegistration::NotWritten:
        break;
    }
    std::fprintf(stderr, "%s: %s could not be written\n", argv[0], file.c_str());
    return 1;
}
