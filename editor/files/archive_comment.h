// The archive comment that types a configuration file: ASCII text
// "Type:TTT\nVersion:MMM.mmm\n" stored as the ZIP global comment, each number
// three decimal digits with leading zeros, no terminating zero.
#pragma once

#include <string>

// The configuration type recorded in the archive comment.
enum ConfigDocumentType : int {
    CONFIG_DOC_NONE = -1,          // not a configuration file
    CONFIG_DOC_RIV4100 = 4,        // configuration of the network remote, format 003.100
    CONFIG_DOC_OLDER_FAMILY = 5,   // configuration of the older remote family, 001.000
    CONFIG_DOC_IMPORTED_ZEV = 100, // translated from an older binary file, 002.000
};

namespace izav {

// The comment of gallery export files; not of the typed form.
inline constexpr char kGalleryArchiveComment[] = "V_1_0_0_0";

// "Type:%03d\nVersion:%03d.%03d\n".
std::string MakeArchiveComment(int type, int versionMajor, int versionMinor);

// The comment the system writes for a configuration type: 4 with 003.100,
// 100 with 002.000, 5 with 001.000; empty for any other type.
std::string MakeArchiveComment(ConfigDocumentType type);

} // namespace izav
