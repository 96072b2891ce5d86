// The small rules of bringing configurations in from outside a VIZ file:
// the list of the four files imported last, where a converted older file is
// put, which family an import is made for, the comment its archive carries,
// and the names a configuration may take on a memory card. Pure functions
// over the settings and texts, so that each rule is tested on its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CRegistry;

namespace izav {

// "Import File1" to "Import File4", newest first.
inline constexpr int kImportFiles = 4;
std::string ImportFileValueName(int index); // 1-based
// The four entries as they are stored (empty ones included).
std::vector<std::string> ReadImportFileList(CRegistry& registry);
// Puts `path` first in the list; an entry equal to it moves up, the others
// shift down and the fourth drops out.
void AddToImportFileList(CRegistry& registry, const std::string& path);

// Where a converted older file is packed: the application folder and the
// source's stem with ".viz" (a name without an extension keeps its whole name).
std::filesystem::path ImportTargetPath(const std::filesystem::path& applicationFolder,
                                       const std::string& source);

// The family an import is made for, from "VEVARUD_LastDocumentType": 2 for
// the older family, 1 for anything else (missing, 0 or a stray value),
// since 1 is the only family this editor makes.
int ImportKindFromSetting(std::uint32_t value);
// The archive comment of an import for the kind; empty for a kind that is
// neither family.
std::string ImportArchiveComment(int kind);

// The export dialog's file name edit.
enum class ExportNameCheck { Accepted, InvalidCharacter, TooLong };
ExportNameCheck CheckExportName(const std::string& utf8Name);
// The name written to the card: ".viz" appended unless it ends in it (any case).
std::string CompleteExportName(const std::string& utf8Name);

inline constexpr const char* kExportCaption = "Export to MMC";

// The name a document fetched from a remote is given: the remote's own name
// reduced to a plain file name, or empty when fewer than 5 characters are left.
std::string UploadedDocumentName(const std::string& remoteName);

} // namespace izav
