// The application folder and its working folders.
//
// All writable state of the editor lives in one per-user folder that the
// program owns (mode 0700): $DUVORUDIZAV_HOME when set, else
// $XDG_DATA_HOME/DuvorudIzav (~/.local/share/DuvorudIzav). The working
// folders ("DATA", "DATA_DOWNLOAD", ...) sit directly below it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace izav {

// The application folder, created with mode 0700 when missing. Empty when it
// cannot be determined or created.
std::filesystem::path ApplicationFolder();

// The one spelling of a working folder's name. The editor's writers say
// "Data" where its readers say "DATA"; on the original file system they name
// one folder, so names are matched without regard to case against the known
// working folders. Unknown names are returned as given.
std::string WorkingFolderName(std::string_view name);

// ApplicationFolder()/WorkingFolderName(name), created (mode 0700) when
// missing. `name` may hold several components separated by '/' or '\'
// ("Gallery\Bitmaps"). A folder the editor empties and fills on its own
// ("DATA", "DATA_DOWNLOAD", "DATA_UPLOAD", "SIMULATOR", "RECOVERY", "Import")
// that is a symbolic link is replaced by a real private folder: the link
// alone goes, what it leads to is never touched. Empty when the folder
// cannot be made.
std::filesystem::path WorkingFolder(std::string_view name);

// Deletes everything below `dir` and keeps `dir` itself. Refuses (returns
// false, deletes nothing) an empty path, "/", the application folder itself,
// anything outside it, and a `dir` that is a symbolic link. Symbolic links
// below `dir` are removed as links; their targets are never touched.
// Read-only sub-folders are made u+rwx first, so that they can be emptied.
// True when the folder is empty afterwards.
bool CleanUpDir(const std::filesystem::path& dir);

// The read-only bit of a file attribute byte; the other bits mean nothing here.
inline constexpr unsigned kAttributeReadOnly = 0x01;
// Gives every regular file below `dir` the attribute byte: without the
// read-only bit it becomes u+w, with it it loses its write bits. Every
// sub-folder becomes u+rwx, so that what lies in it can be changed and
// deleted. Links are never followed and special files are left alone;
// what cannot be changed stays as it is. Refuses (false, nothing changed)
// the folders CleanUpDir refuses.
bool SetFileAttributes(const std::filesystem::path& dir, unsigned attributes);

} // namespace izav
