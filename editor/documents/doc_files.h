// Opening a configuration file into a new network document through the load
// jobs: what the shell's open command does once it has made the document.
#pragma once

#include <string>

class CDocRIV4100;

namespace izav {

// Names the document by `path` and loads the file through the load job
// (PROG_LOAD_IMPORTED_ZEV when `imported`, else PROG_LOAD). A file the user
// may not write opens with the read-only-file flag (Save then asks for a
// name); its permissions are never changed. The file's identity is noted
// before it is read, and what killed saves left in its folder is removed. When the job does not end
// with OK (a failed or cancelled load), "Could not load the configuration file." is shown and the
// half-made document is closed without a save prompt. True when the file was loaded.
bool OpenConfigurationFile(CDocRIV4100& document, const std::string& path, bool imported);

// The string-table text `stringId` with its "%s" replaced by `value`.
std::string MessageWith(int stringId, const std::string& value);

// Message IDS_FILE_CHANGED for the file `path`: it was changed by another
// program since the document read or wrote it; replace it (Yes), keep it and
// choose another name (No), or write nothing (Cancel)?
std::string FileChangedText(const std::string& path);

// Message IDS_FILE_GONE for the file `path`: another program removed or
// renamed it since the document read or wrote it; save there all the same
// (Yes), choose another name (No), or write nothing (Cancel)?
std::string FileGoneText(const std::string& path);

// Message IDS_FILE_NOW_FOLDER: a folder took the place of the file `path`;
// save under another name (SaveAs) or write nothing (Cancel)?
std::string FileNowFolderText(const std::string& path);

// Message IDS_FILE_NOW_LINK: the name `path` is now a symbolic link that
// leads to `linked`, another file than before; replace that file (Yes),
// choose another name (No), or write nothing (Cancel)?
std::string FileNowLinkText(const std::string& path, const std::string& linked);

// Message IDS_FILE_LOCKED: another program kept the file `path` locked
// through the save; try again (Retry), choose another name (SaveAs), or write
// nothing (Cancel)?
std::string FileLockedText(const std::string& path);

// Message IDS_HARD_LINKS_KEEP_OLD: the file `path` that was saved had other
// names, which keep the old file.
std::string HardLinksKeepOldText(const std::string& path);

// The text after the last path separator ('/' here, '\' in names that
// come from the original platform).
std::string FileNamePart(const std::string& path);

// The name a save dialog proposes for a document named `path`: its file name
// part, with every "Untitled" made "Unnamed".
std::string ProposedSaveName(const std::string& path);

// `path` with "." + `extension` added unless it already ends with the
// extension (in any case).
std::string WithExtension(const std::string& path, const std::string& extension);

} // namespace izav
