/*
 * Tells whether a file is a configuration file, and of which type and format version, from its
 * name and the archive's global comment, without unpacking an entry. The type and kind queries go
 * through ConfigurationComment, which checks the extension, notes why a file is refused and turns
 * a CFileException into an empty comment. The separate version queries go through ReadVersion,
 * which skips the extension check and lets that exception reach the caller. Both paths end in
 * ReadCommentNumber, which picks numbers out by position.
 */
#include "editor/files/factory.h"

#include <algorithm>
#include <cctype>

#include "editor/files/compression.h"
#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "platform/exceptions.h"

CFactory::~CFactory() = default;

// Splits at the last dot: "a.b.viz" gives "viz", while "name." gives an empty string. Pass a bare
// file name, since a dot in a folder name would count too.
std::string CFactory::GetFileExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(name.substr(dot + 1));
}

int CFactory::ReadCommentNumber(std::string_view comment, std::string_view key, int offset) {
    const size_t found = comment.find(key);
    // A missing key counts as position -1, so "Type:" with offset 5 then reads from index 4
    // instead of failing.
    const long long start =
        (found == std::string_view::npos ? -1LL : static_cast<long long>(found)) + offset;
    // Must come before the cast and substr: a negative start would turn into a huge index, and
    // substr throws when the start is past the end.
    if (start < 0 || static_cast<size_t>(start) >= comment.size())
        return 0;
    // Blanks and a sign use up part of the three characters, so the value stays within -99 to 999
    // and cannot overflow.
    const std::string_view part = comment.substr(static_cast<size_t>(start), 3);
    // The leading decimal number, as the C library reads one: blanks, a sign, digits.
    size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i])))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-'))
        negative = part[i++] == '-';
    int value = 0;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9')
        value = value * 10 + (part[i++] - '0');
    return negative ? -value : value;
}

namespace {

// The comment of a file whose name ends in ".viz" (in any case); empty for
// any other name, a file that cannot be read, or one without a comment.
std::string ConfigurationComment(const std::filesystem::path& file) {
    std::string ext = CFactory::GetFileExtension(file.filename().string());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != "viz") {
        izav::NoteLoadFailure("its name does not end in \".viz\"");
        return {};
    }
    try {
        std::error_code ec;
        // The error_code overloads keep a missing file from throwing here; it goes on to
        // GetGlobalComment, whose CFileException is caught below.
        if (std::filesystem::is_regular_file(file, ec) && std::filesystem::is_empty(file, ec)) {
            izav::NoteLoadFailure("the file is empty");
            return {};
        }
        std::string comment = izav::CCompression().GetGlobalComment(file);
        if (comment.empty())
            izav::NoteLoadFailure("the archive has no comment naming its kind");
        return comment;
    } catch (const CFileException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CFactory::GetDocumentType: ") + e.what());
        izav::NoteLoadFailure(e);
        return {};
    }
}

} // namespace

int CFactory::GetDocumentType(const std::filesystem::path& file) const {
    IZAV_TRACE_FN("CFactory::GetDocumentType");
    const std::string comment = ConfigurationComment(file);
    if (comment.empty())
        return CONFIG_DOC_NONE;
    return ReadCommentNumber(comment, "Type:", 5);
}

CFactory::DocumentKind CFactory::GetDocumentKind(const std::filesystem::path& file) const {
    IZAV_TRACE_FN("CFactory::GetDocumentKind");
    DocumentKind kind;
    const std::string comment = ConfigurationComment(file);
    if (comment.empty())
        return kind;
    kind.type = ReadCommentNumber(comment, "Type:", 5);
    // A comment may itself say "Type:-1"; the versions then stay -1 as well.
    if (kind.type != -1) {
        kind.major = ReadCommentNumber(comment, "Version:", 8);
        // Offset 12 skips the 8 characters of the key, three of the major number and one
        // separator: "Version:001.020" gives 1 and 20.
        kind.minor = ReadCommentNumber(comment, "Version:", 12);
    }
    return kind;
}

namespace {

// The version number `offset` characters after "Version:"; -1 without a comment.
int ReadVersion(const std::filesystem::path& file, int offset) {
    const std::string comment = izav::CCompression().GetGlobalComment(file);
    if (comment.empty())
        return -1;
    return CFactory::ReadCommentNumber(comment, "Version:", offset);
}

} // namespace

int CFactory::GetDocumentVersionMajor(const std::filesystem::path& file) const {
    IZAV_TRACE_FN("CFactory::GetDocumentVersionMajor");
    return ReadVersion(file, 8);
}

int CFactory::GetDocumentVersionMinor(const std::filesystem::path& file) const {
    IZAV_TRACE_FN("CFactory::GetDocumentVersionMinor");
    return ReadVersion(file, 12);
}
