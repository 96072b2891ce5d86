// A document for the configuration-file tests: a network-family document with
// its folder tree, system properties, a small colour table and a real bitmap
// store. While one lives, the built-in bitmap resources 462 and 464 are two
// distinct 60 by 36 images.
#pragma once

#include <filesystem>
#include <vector>

#include "editor/files/config_document.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder.h"
#include "editor/model/image_services.h"

namespace izav::test {

class FakeConfigDocument : public IConfigDocument {
public:
    FakeConfigDocument();
    ~FakeConfigDocument() override;
    FakeConfigDocument(const FakeConfigDocument&) = delete;
    FakeConfigDocument& operator=(const FakeConfigDocument&) = delete;

    // IModelOwner
    float GetZoomFactor() const override { return 1.0f; }
    bool RemoveBitmap(int index) override { return m_bitmaps.RemoveBitmap(index); }
    CFolderSet* GetTopFolders() override { return &m_folders; }
    bool IsNetworkFamily() const override { return true; }
    CBitmapSet* GetBitmapSet() override { return &m_bitmaps; }

    // IConfigDocument
    std::filesystem::path GetFileName() const override { return m_fileName; }
    COLORREF GetColor(int index) const override;
    CSysPropsZOR120& GetSystemProperties() override { return m_props; }

    void SetFileName(std::filesystem::path file) { m_fileName = std::move(file); }
    void AddColor(COLORREF colour) { m_colors.push_back(colour); }

    // The reference count of the bitmap at `index`, 0 for an empty slot.
    int BitmapRefs(int index) const;
    int LiveBitmaps() const; // slots holding a bitmap
    // The index the store gives a resource (adding and releasing it again).
    int ResourceIndex(int resourceId);

private:
    class Resources : public IBitmapResources {
    public:
        std::optional<std::vector<std::uint8_t>> GetBitmapResource(int resourceId) const override;
    };

    Resources m_resources;
    const IBitmapResources* m_previousResources;
    CBitmapSet m_bitmaps;
    CFolderSet m_folders;
    CSysPropsZOR120 m_props;
    std::vector<COLORREF> m_colors;
    std::filesystem::path m_fileName;
};

} // namespace izav::test
