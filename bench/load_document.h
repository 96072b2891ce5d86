// A bare network document for the benchmarks that load a file into the model
// alone: folders, bitmaps and system properties, no views or history.
#pragma once

#include <filesystem>

#include "editor/files/config_document.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/model.h"

namespace izav::bench {

class BenchDocument : public IConfigDocument {
public:
    ~BenchDocument() override { m_folders.RemoveAllFolders(); }
    float GetZoomFactor() const override { return 1.0f; }
    bool RemoveBitmap(int index) override { return m_bitmaps.RemoveBitmap(index); }
    CFolderSet* GetTopFolders() override { return &m_folders; }
    bool IsNetworkFamily() const override { return true; }
    CBitmapSet* GetBitmapSet() override { return &m_bitmaps; }
    std::filesystem::path GetFileName() const override { return m_file; }
    COLORREF GetColor(int) const override { return 0; }
    CSysPropsZOR120& GetSystemProperties() override { return m_props; }
    std::filesystem::path m_file;

private:
    CBitmapSet m_bitmaps;
    CFolderSet m_folders;
    CSysPropsZOR120 m_props;
};

} // namespace izav::bench
