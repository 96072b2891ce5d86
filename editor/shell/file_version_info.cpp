/*
 * Hands out the program's version texts, which are macros fixed at compile time; each getter
 * returns its own std::string copy, so changing a text takes a rebuild.
 */
#include "editor/shell/file_version_info.h"

#include "version_texts.h"

std::string CFileVersionInfo::GetProductName() const {
    return IZAV_VERSION_PRODUCT_NAME;
}
std::string CFileVersionInfo::GetProductVersion() const {
    return IZAV_VERSION_PRODUCT_VERSION;
}
std::string CFileVersionInfo::GetLegalCopyright() const {
    return IZAV_VERSION_LEGAL_COPYRIGHT;
}
std::string CFileVersionInfo::GetComments() const {
    return IZAV_VERSION_COMMENTS;
}
std::string CFileVersionInfo::GetSpecialBuild() const {
    return IZAV_VERSION_SPECIAL_BUILD;
}
