#include "support/files/fake_config_document.h"

#include <fstream>
#include <iterator>

namespace izav::test {

FakeConfigDocument::FakeConfigDocument() = default;

FakeConfigDocument::~FakeConfigDocument() {
    // Items release their bitmaps as they go, so the tree goes first.
    m_folders.RemoveAllFolders();
}

bool FakeConfigDocument::RemoveBitmap(int index) {
    if (index < 0 || index >= static_cast<int>(m_bitmaps.size()) || m_bitmaps[index].refs == 0)
        return false;
    --m_bitmaps[index].refs;
    return true;
}

COLORREF FakeConfigDocument::GetColor(int index) const {
    return index >= 0 && index < static_cast<int>(m_colors.size()) ? m_colors[index] : 0;
}

int FakeConfigDocument::Store(std::string key, CDimension size, std::filesystem::path file) {
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        if (m_bitmaps[i].refs > 0 && m_bitmaps[i].key == key) {
            ++m_bitmaps[i].refs;
            return static_cast<int>(i);
        }
    }
    m_bitmaps.push_back({std::move(key), 1, size, std::move(file)});
    return static_cast<int>(m_bitmaps.size()) - 1;
}

int FakeConfigDocument::SetBitmap(const std::filesystem::path& file) {
    // Only BMP files: width and height from the information header.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++m_decodes;
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return -1;
    auto le32 = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                static_cast<unsigned char>(bytes[at + 3]) << 24);
    };
    const int width = le32(18), height = le32(22);
    return Store(bytes, CDimension(height < 0 ? -height : height, width), file);
}

int FakeConfigDocument::SetBitmap(int resourceId) {
    if (resourceId != 462 && resourceId != 464)
        return -1;
    return Store("resource:" + std::to_string(resourceId), CDimension(36, 60), {});
}

bool FakeConfigDocument::AddBitmapReference(int index) {
    if (index < 0 || index >= static_cast<int>(m_bitmaps.size()) || m_bitmaps[index].refs == 0)
        return false;
    ++m_bitmaps[index].refs;
    return true;
}

CDimension FakeConfigDocument::GetBitmapDimension(int index) const {
    if (index < 0 || index >= static_cast<int>(m_bitmaps.size()) || m_bitmaps[index].refs == 0)
        return CDimension();
    return m_bitmaps[index].size;
}

int FakeConfigDocument::LiveBitmaps() const {
    int n = 0;
    for (const auto& b : m_bitmaps)
        n += b.refs > 0;
    return n;
}

} // namespace izav::test
