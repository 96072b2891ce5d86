// A document for the configuration-file tests: a network-family document with
// its folder tree, system properties, a small colour table and a bitmap
// store that shares identical files and counts references, as the real
// store does. Built-in resources 462 and 464 are 60 by 36.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "editor/files/config_document.h"
#include "editor/model/folder.h"

namespace izav::test {

class FakeConfigDocument : public IConfigDocument {
public:
    FakeConfigDocument();
    ~FakeConfigDocument() override;
    FakeConfigDocument(const FakeConfigDocument&) = delete;
    FakeConfigDocument& operator=(const FakeConfigDocument&) = delete;

    // IModelOwner
    float GetZoomFactor() const override { return 1.0f; }
    bool RemoveBitmap(int index) override;
    CFolderSet* GetTopFolders() override { return &m_folders; }
    bool IsNetworkFamily() const override { return true; }
    CBitmapSet* GetBitmapSet() override { return nullptr; }

    // IConfigDocument
    std::filesystem::path GetFileName() const override { return m_fileName; }
    COLORREF GetColor(int index) const override;
    CSysPropsZOR120& GetSystemProperties() override { return m_props; }
    int SetBitmap(const std::filesystem::path& file) override;
    int SetBitmap(int resourceId) override;
    bool AddBitmapReference(int index) override;
    CDimension GetBitmapDimension(int index) const override;

    void SetFileName(std::filesystem::path file) { m_fileName = std::move(file); }
    void AddColor(COLORREF colour) { m_colors.push_back(colour); }

    struct StoredBitmap {
        std::string key;  // file bytes or "resource:N"
        int refs = 0;
        CDimension size;
        std::filesystem::path file;
    };
    const std::vector<StoredBitmap>& Bitmaps() const { return m_bitmaps; }
    int LiveBitmaps() const;  // slots holding a bitmap
    int FileDecodes() const { return m_decodes; }

private:
    int Store(std::string key, CDimension size, std::filesystem::path file);

    CFolderSet m_folders;
    CSysPropsZOR120 m_props;
    std::vector<COLORREF> m_colors;
    std::vector<StoredBitmap> m_bitmaps;
    std::filesystem::path m_fileName;
    int m_decodes = 0;
};

}  // namespace izav::test
