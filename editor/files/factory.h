// The common base of the configuration-file factories (the network remote's
// reader and writer, the import reader), and the three questions the editor
// asks about a file before it opens it: is it a configuration file, of which
// type, in which format version. The answers come from the file name's
// extension and the archive comment.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "editor/files/archive_comment.h"

class IConfigDocument;

class CFactory {
public:
    CFactory() = default;
    virtual ~CFactory();
    CFactory(const CFactory&) = delete;
    CFactory& operator=(const CFactory&) = delete;

    // The configuration type (ConfigDocumentType) of a file: -1 unless the
    // extension of its name is "viz" in any case, or when the file cannot be
    // read or carries no comment; else the number after "Type:" in the comment
    // (any number a foreign comment gives). Never raises.
    int GetDocumentType(const std::filesystem::path& file) const;

    // The major and minor format version from the comment, -1 when the
    // archive has no comment. A file that cannot be opened raises
    // CFileException to the caller.
    int GetDocumentVersionMajor(const std::filesystem::path& file) const;
    int GetDocumentVersionMinor(const std::filesystem::path& file) const;

    // The three together from one reading of the archive (opening a large
    // file asks for all three): the type as GetDocumentType gives it, and
    // while it is not -1 the version as the two above give it. Never raises.
    struct DocumentKind {
        int type = -1;
        int major = -1;
        int minor = -1;
    };
    DocumentKind GetDocumentKind(const std::filesystem::path& file) const;

    // The text after the last "." of the name, empty when it has none.
    static std::string GetFileExtension(std::string_view name);

    // The number in the three characters of `comment` that start `offset`
    // characters after `key` (after position -1 when the key is missing), read
    // as a leading decimal number; out-of-range parts read as empty, giving 0.
    static int ReadCommentNumber(std::string_view comment, std::string_view key, int offset);

    // The document being written or read (not owned); null until a job starts.
    IConfigDocument* GetDocument() const { return m_pDocument; }
    const std::filesystem::path& GetWorkingFolder() const { return m_workingFolder; }

protected:
    IConfigDocument* m_pDocument = nullptr;
    std::filesystem::path m_workingFolder; // extracted into, or written into
};
