// The data sources of the editor's three connections and the connect texts
// of the gallery's two. The gallery's password is a setting of the user
// ("VEVARUD_EDIT_GALLERY Password"); a connect text holds it, so a connect
// text is never traced or shown.
#pragma once

#include <map>
#include <string>

namespace izav {

inline constexpr const char* kGalleryDsn = "VEVARUD_EDIT_GALLERY";
inline constexpr const char* kImportDsn = "VEVARUD_EDIT_IMPORT";
inline constexpr const char* kIrCodeDsn = "RIV4100DAT";

inline constexpr const char* kDefaultGalleryPassword = "A9C1E7720F5D";

// The setting's password; the default when it is missing or holds anything
// but letters and digits (it goes into a connect text as it is).
std::string GalleryPassword();
// "ODBC;UID=Admin;PWD=<password>;DSN=VEVARUD_EDIT_GALLERY" and the same for
// VEVARUD_EDIT_IMPORT.
std::string GalleryConnectText();
std::string ImportConnectText();

// A connect text as its key=value pairs, keys in upper case. A value may be
// written in braces ("{a;b}") to hold ';'. Parts without '=' (the leading
// "ODBC") are left out; of a key given twice the first counts.
std::map<std::string, std::string> ParseConnectText(const std::string& text);

} // namespace izav
