// The configuration files of a network document as the download, the
// memory-card export and the merge write and read them: the document seen
// by the configuration-file factory, and the writer and reader runs with
// their failures reported.
#pragma once

#include <filesystem>

#include "editor/files/config_document.h"

class CDocRIV4100;

// The document as the factory sees it. Everything is the document's own:
// its tree, bitmaps, colours, system properties and file name.
class CDocConfigDocument : public IConfigDocument {
public:
    explicit CDocConfigDocument(CDocRIV4100& document) : m_document(document) {}

    float GetZoomFactor() const override;
    bool RemoveBitmap(int index) override;
    CFolderSet* GetTopFolders() override;
    bool IsNetworkFamily() const override;
    CBitmapSet* GetBitmapSet() override;
    std::filesystem::path GetFileName() const override;
    COLORREF GetColor(int index) const override;
    CSysPropsZOR120& GetSystemProperties() override;

private:
    CDocRIV4100& m_document;
};

namespace izav {

// Writes the document packed into `target` (an existing file is replaced
// only by a complete one). False after the writer's own message, or after
// one message with the archive's error.
bool WriteConfigurationFile(CDocRIV4100& document, const std::filesystem::path& target);

// Reads the document's file (its file name) into the document, which holds
// no folders. Whatever was read names the document itself afterwards. False
// when the load failed (the reader reports its errors).
bool ReadConfigurationFile(CDocRIV4100& document);

// The part of a path text after its last '\' or '/'.
std::string FileNamePart(const std::string& path);

} // namespace izav
