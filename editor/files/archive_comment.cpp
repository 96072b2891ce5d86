/*
 * Formats the typed archive comment and pairs each known configuration type with its format
 * version.
 */
#include "editor/files/archive_comment.h"

#include <cstdio>

namespace izav {

std::string MakeArchiveComment(int type, int versionMajor, int versionMinor) {
    // Type 4 with 3 and 100 takes 25 characters; three eleven-character ints would take 49, so the
    // text fits.
    char text[64];
    const int n = std::snprintf(text, sizeof text, "Type:%03d\nVersion:%03d.%03d\n", type,
                                versionMajor, versionMinor);
    return std::string(text, static_cast<size_t>(n));
}

std::string MakeArchiveComment(ConfigDocumentType type) {
    switch (type) {
    case CONFIG_DOC_RIV4100:
        return MakeArchiveComment(type, 3, 100);
    case CONFIG_DOC_IMPORTED_ZEV:
        return MakeArchiveComment(type, 2, 0);
    case CONFIG_DOC_OLDER_FAMILY:
        return MakeArchiveComment(type, 1, 0);
    default:
        return {};
    }
}

} // namespace izav
