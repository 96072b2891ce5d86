#include "editor/shell/import_rules.h"

#include <cstdio>

#include "editor/documents/communicator.h"
#include "platform/registry.h"

namespace izav {

namespace {

bool EndsWithVizAnyCase(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return tail == ".viz";
}

// Characters, not bytes, for the user's limits of 250 and 255.
size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

std::string ImportFileValueName(int index) {
    return "Import File" + std::to_string(index);
}

std::vector<std::string> ReadImportFileList(CRegistry& registry) {
    std::vector<std::string> list;
    for (int i = 1; i <= kImportFiles; ++i)
        list.push_back(registry.GetImportFilePath(ImportFileValueName(i)));
    return list;
}

void AddToImportFileList(CRegistry& registry, const std::string& path) {
    std::vector<std::string> old = ReadImportFileList(registry);
    if (old[0] == path && old[1] != path && old[2] != path && old[3] != path)
        return;
    // The entry equal to the path (the second, third or fourth, tried in that
    // order) leaves its place; the ones above it move down by one.
    int gap = kImportFiles - 1; // a new path pushes the fourth out
    for (int i = 1; i < kImportFiles; ++i)
        if (old[i] == path) {
            gap = i;
            break;
        }
    for (int i = gap; i > 0; --i)
        registry.SaveImportFilePath(ImportFileValueName(i + 1), old[i - 1]);
    registry.SaveImportFilePath(ImportFileValueName(1), path);
}

std::filesystem::path ImportTargetPath(const std::filesystem::path& applicationFolder,
                                       const std::string& source) {
    std::filesystem::path stem = std::filesystem::path(source).stem();
    if (stem.empty() || stem == "." || stem == "..")
        stem = "Import";
    return applicationFolder / (stem.string() + ".viz");
}

int ImportKindFromSetting(std::uint32_t value) {
    return value == 2 ? 2 : 1;
}

std::string ImportArchiveComment(int kind) {
    char text[64];
    if (kind == 1)
        std::snprintf(text, sizeof text, "Type:%03d\nVersion:002.000\n", 100);
    else if (kind == 2)
        std::snprintf(text, sizeof text, "Type:%03d\nVersion:001.000\n", 5);
    else
        return {};
    return text;
}

ExportNameCheck CheckExportName(const std::string& name) {
    for (unsigned char c : name) {
        switch (c) {
        case '*':
        case '?':
        case '<':
        case '>':
        case '|':
        case '"':
        case ':':
        case '/':
        case '\\':
            return ExportNameCheck::InvalidCharacter;
        default:
            // Control characters have no place in a file name either.
            if (c < 0x20 || c == 0x7F)
                return ExportNameCheck::InvalidCharacter;
        }
    }
    const size_t length = Utf8Length(name);
    if (length > 250 && !EndsWithVizAnyCase(name))
        return ExportNameCheck::TooLong;
    // The card's file system takes 255 bytes per name, the ending included.
    if (length >= 255 || CompleteExportName(name).size() > 255)
        return ExportNameCheck::TooLong;
    return ExportNameCheck::Accepted;
}

std::string CompleteExportName(const std::string& name) {
    return EndsWithVizAnyCase(name) ? name : name + ".viz";
}

std::string UploadedDocumentName(const std::string& remoteName) {
    std::string name = PlainRemoteFileName(remoteName);
    return Utf8Length(name) > 4 ? name : std::string();
}

} // namespace izav
