/*
 * Holds the state a conversion shares: constant palette and model tables, the selected model,
 * colour conversions, the bitmap registry, and the texts and progress other threads may read.
 * SelectModel picks the table row that key names and colour conversions consult, so it has to come
 * before them; until then row 0 answers, with no keys and no colour. The registry pairs a list,
 * which keeps registration order, with a hash index of iterators into it, and the two must change
 * together.
 */
#include "translator/config/translate_app.h"

#include <algorithm>

#include "translator/config/trx_strings.h"

namespace {

constexpr ZEVRgb kTints[24] = {
    {192, 208, 240}, {144, 176, 240}, {112, 144, 208}, {80, 112, 208},  {48, 96, 224},
    {64, 80, 224},   {32, 64, 192},   {32, 48, 176},   {160, 160, 208}, {112, 112, 160},
    {80, 80, 144},   {48, 64, 144},   {48, 48, 128},   {32, 32, 112},   {16, 16, 112},
    {16, 16, 80},    {208, 176, 208}, {176, 144, 176}, {144, 128, 144}, {160, 128, 160},
    {144, 128, 144}, {144, 112, 144}, {128, 112, 128}, {128, 96, 128},
};

// A cube index is red + 6 * green + 36 * blue in steps of 51: 86 is 2 + 6 * 2 + 36 * 2, so its
// three channels are 102. Tints fill 216 to 239, greys the rest.
constexpr std::array<ZEVRgb, 256> MakePalette() {
    std::array<ZEVRgb, 256> p{};
    for (int i = 0; i < 216; ++i)
        p[i] = ZEVRgb{static_cast<uint8_t>(51 * (i % 6)), static_cast<uint8_t>(51 * ((i / 6) % 6)),
                      static_cast<uint8_t>(51 * (i / 36))};
    for (int i = 0; i < 24; ++i)
        p[216 + i] = kTints[i];
    // White is set apart because the formula below would give 256 here, which wraps to 0 in a
    // byte. The loop then runs from 240 at index 241 down to 16 at index 255.
    p[240] = ZEVRgb{255, 255, 255};
    for (int i = 241; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(256 - 16 * (i - 240));
        p[i] = ZEVRgb{v, v, v};
    }
    return p;
}

constexpr uint32_t kGreyLevels[4] = {0x02000000, 0x02555555, 0x02AAAAAA, 0x02FFFFFF};
// Matches kGreyLevels by position. These are cube entries with equal channels (0, 102, 204, 255),
// which ColorToGrey turns back into 0 to 3 at four levels.
constexpr int kColourGreyIndex[4] = {0, 86, 172, 215};

} // namespace

const std::array<ZEVRgb, 256> ZEVPaletteRgb = MakePalette();

// Row order matters: a lookup by version word stops at the first match, so of rows 3 and 4, which
// share 0x00000001, it finds row 3, and of rows 9 and 10 it finds row 9. Row 0 must stay the
// unknown model.
const std::array<ZEVModelInfo, 11> ZEVModelTable = {{
    {0, "Not supported", false, 0, 0, 0x00000000, 0x00000000, 270, false},
    {7, "VB480", true, 16, 0, 0x00000B01, 0x00020001, 270, true},
    {6, "VB330", false, 16, 0, 0x00000A01, 0x00020001, 270, true},
    {5, "VB260i", false, 8, IDS_TRX_FIRST_KEY_NAME, 0x00000001, 0x00020001, 219, true},
    {4, "VB260", false, 8, IDS_TRX_FIRST_KEY_NAME, 0x00000001, 0x00020001, 219, true},
    {4, "VB260-old", false, 8, IDS_TRX_FIRST_KEY_NAME, 0x00080001, 0x00020001, 219, true},
    {1, "LK1400", false, 8, IDS_TRX_FIRST_KEY_NAME, 0x00020001, 0x00020001, 219, false},
    {2, "LZK1400", false, 8, IDS_TRX_FIRST_KEY_NAME, 0x00060001, 0x00020001, 219, false},
    {3, "LZK2900", true, 10, 0, 0x00060301, 0x00020001, 219, false},
    {11, "HNX-7", false, 8, 0, 0x00060201, 0x00020001, 219, false},
    {12, "HNX-7RF", false, 8, 0, 0x00060201, 0x00020001, 219, false},
}};

const std::array<ZEVFontInfo, 6> ZEVFontTable = {{
    {"zazadi", 8, 1},
    {"zazadi", 10, 1},
    {"zazadi", 12, 1},
    {"zazadi", 14, 1},
    {"zazadi", 16, 1},
    {"zazadi", 18, 1},
}};

CKRFTranslateApp::CKRFTranslateApp() {
    // Stops at the 216 cube colours, the size of m_devicePalette; tints and the 16 greys are left
    // out.
    for (size_t i = 0; i < m_devicePalette.size(); ++i)
        m_devicePalette[i] = ZEVColour(ZEVPaletteRgb[i]);
    std::copy(std::begin(kGreyLevels), std::end(kGreyLevels), m_greyLevels.begin());
}

CKRFTranslateApp& TranslateApp() {
    static CKRFTranslateApp app;
    return app;
}

// --- job state ----------------------------------------------------------

void CKRFTranslateApp::SetProgress(int32_t value) {
    if (value >= 0 && value <= 100)
        m_progress.store(value, std::memory_order_relaxed);
}

void CKRFTranslateApp::SetJobName(const std::string& name) {
    std::lock_guard lock(m_textMutex);
    m_jobName = name;
}

std::string CKRFTranslateApp::GetJobName() const {
    std::lock_guard lock(m_textMutex);
    return m_jobName;
}

void CKRFTranslateApp::SetLastErrorId(int id) {
    // The message buffer holds 255 characters and its terminator.
    constexpr size_t kMaxText = 255;
    // Looked up before locking, so the mutex covers only the assignment. An empty message would
    // leave HasLastError false.
    const std::string_view text = TRXLoadString(id).substr(0, kMaxText);
    std::lock_guard lock(m_textMutex);
    m_lastError.assign(text);
}

void CKRFTranslateApp::ClearLastError() {
    std::lock_guard lock(m_textMutex);
    m_lastError.clear();
}

std::string CKRFTranslateApp::GetLastErrorText() const {
    std::lock_guard lock(m_textMutex);
    return m_lastError;
}

// Locks separately from GetLastErrorText, so the text can change between the two calls.
bool CKRFTranslateApp::HasLastError() const {
    std::lock_guard lock(m_textMutex);
    return !m_lastError.empty();
}

// --- model table --------------------------------------------------------

bool CKRFTranslateApp::IsVersionKnown(uint32_t version) const {
    return std::any_of(ZEVModelTable.begin(), ZEVModelTable.end(),
                       [version](const ZEVModelInfo& m) { return m.versionWord == version; });
}

bool CKRFTranslateApp::SelectModel(uint32_t version) {
    const auto it =
        std::find_if(ZEVModelTable.begin(), ZEVModelTable.end(),
                     [version](const ZEVModelInfo& m) { return m.versionWord == version; });
    if (it == ZEVModelTable.end())
        return false;
    m_fileRow = static_cast<int>(it - ZEVModelTable.begin());
    // A file with version word 0 selects row 0 as the file's model but keeps the earlier current
    // model.
    if (m_fileRow != 0)
        m_currentRow = m_fileRow;
    return true;
}

std::string CKRFTranslateApp::HardKeyName(int key) const {
    const int first = FirstKeyNameId();
    // Name strings are numbered consecutively from the first, so with 8 keys the valid keys are 0
    // to 7.
    if (first == 0 || key < 0 || key >= KeysPerDevice())
        return {};
    return std::string(TRXLoadString(first + key));
}

// --- colours ------------------------------------------------------------

double CKRFTranslateApp::Luminance(uint32_t colour) {
    const double red = colour & 0xFF;
    const double green = (colour >> 8) & 0xFF;
    const double blue = (colour >> 16) & 0xFF;
    // The weights are 0.2125, 0.7154 and 0.0721, each divided by 255, so black gives 0 and white
    // 1.
    return 0.0008333333333333333 * red + 0.0028054901960784316 * green +
           0.0002827450980392157 * blue;
}

int CKRFTranslateApp::ColorToGrey(int index, int levels) const {
    // Without a colour model the index is itself a grey level, 0 to 3, spread over 0 to 15 in
    // steps of 5.
    if (levels == 16 && !IsColourModel()) {
        static constexpr int kGrey16[4] = {0, 5, 10, 15};
        return index >= 0 && index < 4 ? kGrey16[index] : 0;
    }
    // Colour entries are whole bytes, so the luminance comes from the full
    // palette, not only from the 216 cube colours.
    if (index < 0 || index >= static_cast<int>(ZEVPaletteRgb.size()))
        return 0;
    const double l = Luminance(ZEVColour(ZEVPaletteRgb[index]));
    if (levels == 16)
        return static_cast<int>(l * 15 + 0.5);
    // The limits are 1/6, 1/2 and 5/6, which rounds l * 3: index 172 has luminance 0.8 and gives
    // 2.
    if (l < 0.166666)
        return 0;
    if (l < 0.5)
        return 1;
    if (l >= 0.833333)
        return 3;
    return 2;
}

int CKRFTranslateApp::ColorToIndex(uint32_t colour) const {
    const bool colourMode = IsColourModel();
    // Only values carrying the 0x02 flag byte match here: 0x02AAAAAA gives 172 on a colour model,
    // otherwise 2.
    for (int g = 0; g < 4; ++g)
        if (colour == m_greyLevels[g])
            return colourMode ? kColourGreyIndex[g] : g;
    if (!colourMode)
        return 0;
    // Only exact cube colours are found; anything else, a tint included, yields 0, the index of
    // black.
    int found = 0;
    for (int i = 0; i < static_cast<int>(m_devicePalette.size()); ++i)
        if (m_devicePalette[i] == colour)
            found = i;
    return found;
}

// --- bitmap registry ----------------------------------------------------

void CKRFTranslateApp::RegisterBitmap(CKRFBitmap* bitmap) {
    // Registering again keeps the bitmap's place and mapping. Refusing null also makes MapBitmap
    // refuse a null target.
    if (!bitmap || m_registryIndex.count(bitmap))
        return;
    m_registry.push_back({bitmap, bitmap, 0});
    m_registryIndex.emplace(bitmap, std::prev(m_registry.end()));
}

void CKRFTranslateApp::UnregisterBitmap(CKRFBitmap* bitmap) {
    const auto it = m_registryIndex.find(bitmap);
    if (it == m_registryIndex.end())
        return;
    // Copied because the erase below destroys the entry, while its mapping and count are still
    // needed.
    const RegistryEntry gone = *it->second;
    m_registry.erase(it->second);
    m_registryIndex.erase(it);
    if (gone.mapped != gone.bitmap)
        if (const auto target = m_registryIndex.find(gone.mapped); target != m_registryIndex.end())
            --target->second->standsFor;
    // Whatever stood in for a bitmap that goes stands for itself again (only
    // walked when some entry does: tearing down a document stays linear).
    if (gone.standsFor != 0)
        for (auto& e : m_registry)
            if (e.mapped == bitmap)
                e.mapped = e.bitmap;
    // Erasing leaves the bucket array allocated; swapping with a fresh map releases it.
    if (m_registry.empty())
        std::unordered_map<const CKRFBitmap*, std::list<RegistryEntry>::iterator>().swap(
            m_registryIndex);
}

bool CKRFTranslateApp::IsRegistered(const CKRFBitmap* bitmap) const {
    return m_registryIndex.count(bitmap) != 0;
}

// Follows one step only: with A mapped to B and B to C, A gives B.
CKRFBitmap* CKRFTranslateApp::MappedBitmap(const CKRFBitmap* bitmap) const {
    const auto it = m_registryIndex.find(bitmap);
    return it == m_registryIndex.end() ? nullptr : it->second->mapped;
}

bool CKRFTranslateApp::MapBitmap(const CKRFBitmap* bitmap, CKRFBitmap* to) {
    const auto it = m_registryIndex.find(bitmap);
    if (it == m_registryIndex.end() || !IsRegistered(to))
        return false;
    RegistryEntry& entry = *it->second;
    // The old target is certain to be registered, since UnregisterBitmap resets entries that
    // pointed at a removed bitmap. Moving A from B to C lowers B's count and raises C's.
    if (entry.mapped != entry.bitmap)
        --m_registryIndex.find(entry.mapped)->second->standsFor;
    entry.mapped = to;
    if (to != entry.bitmap)
        ++m_registryIndex.find(to)->second->standsFor;
    return true;
}

// Returns a copy, so the caller can unregister bitmaps while walking it; bitmaps mapped to another
// are included.
std::vector<CKRFBitmap*> CKRFTranslateApp::RegisteredBitmaps() const {
    std::vector<CKRFBitmap*> out;
    out.reserve(m_registry.size());
    for (const auto& e : m_registry)
        out.push_back(e.bitmap);
    return out;
}
