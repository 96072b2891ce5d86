/*
 * Keeps a document in memory and installs its own bitmap resources for as long as it lives. The
 * constructor stores the provider it replaces and the destructor puts that one back, so documents
 * whose lives overlap must be destroyed in the reverse order of their creation.
 */
#include "support/files/fake_config_document.h"

#include "support/files/viz_fixture.h"

namespace izav::test {

// m_resources is declared before m_previousResources, so it is already built when its address is
// handed over.
FakeConfigDocument::FakeConfigDocument() : m_previousResources(SetBitmapResources(&m_resources)) {}

FakeConfigDocument::~FakeConfigDocument() {
    // Items release their bitmaps as they go, so the tree goes first.
    m_folders.RemoveAllFolders();
    SetBitmapResources(m_previousResources);
}

std::optional<std::vector<std::uint8_t>>
FakeConfigDocument::Resources::GetBitmapResource(int resourceId) const {
    if (resourceId != 462 && resourceId != 464)
        return std::nullopt;
    // The last argument is the only difference between the two images.
    const std::string bmp = viz::TinyBmp(60, 36, resourceId == 462 ? 0x40 : 0xC0);
    return std::vector<std::uint8_t>(bmp.begin(), bmp.end());
}

// An index outside the table gives 0, the same as a stored colour of 0.
COLORREF FakeConfigDocument::GetColor(int index) const {
    return index >= 0 && index < static_cast<int>(m_colors.size()) ? m_colors[index] : 0;
}

int FakeConfigDocument::BitmapRefs(int index) const {
    const CCeBitmap* b = m_bitmaps.GetBitmap(index);
    return b ? b->GetRef() : 0;
}

int FakeConfigDocument::LiveBitmaps() const {
    int n = 0;
    for (int i = 0; i < m_bitmaps.GetNrOfBitmaps(); ++i)
        n += m_bitmaps.GetBitmap(i) != nullptr;
    return n;
}

int FakeConfigDocument::ResourceIndex(int resourceId) {
    const int index = m_bitmaps.AddBitmap(resourceId);
    m_bitmaps.RemoveBitmap(index);
    return index;
}

} // namespace izav::test
