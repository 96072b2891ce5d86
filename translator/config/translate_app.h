// CKRFTranslateApp: the translator library's single application object. It
// keeps the job state that the exports report (last error, job name,
// progress), the table of known remote models with the selected model, the
// counter of XML element ids, the colour resources with their conversions,
// and the registry of live bitmap records.
//
// Job state is read from other threads while a conversion runs: the progress
// is atomic and the texts sit behind a mutex. Everything else belongs to the
// one running conversion, which the job lock keeps single.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CKRFBitmap;

struct ZEVRgb {
    uint8_t red, green, blue;
    bool operator==(const ZEVRgb&) const = default;
};

// The 256-entry device palette of the colour models: the 6 x 6 x 6 colour
// cube, 24 tints and 16 greys.
extern const std::array<ZEVRgb, 256> ZEVPaletteRgb;

// One row of the model table.
struct ZEVModelInfo {
    int modelId;
    const char* name;
    bool colour;
    int keysPerDevice;
    int firstKeyName; // string number of hard key 0's name; 0: none
    uint32_t versionWord;
    uint32_t secondVersionWord;
    int screenHeight;
    bool olderFamily; // older page-jump rules, jump target copied as an action
};
extern const std::array<ZEVModelInfo, 11> ZEVModelTable;

// The font table: only its length is used, as the largest font size code.
struct ZEVFontInfo {
    const char* face;
    int pointSize;
    uint8_t flag;
};
extern const std::array<ZEVFontInfo, 6> ZEVFontTable;
constexpr int kZEVMaxFontCode = static_cast<int>(std::tuple_size_v<decltype(ZEVFontTable)>);

// Colour value forms: red in bits 0..7, green 8..15, blue 16..23; the grey
// levels carry the palette-relative flag byte 0x02 on top.
constexpr uint32_t ZEVColour(ZEVRgb c) {
    return uint32_t{c.red} | (uint32_t{c.green} << 8) | (uint32_t{c.blue} << 16);
}

// The epochs of lazy ids (krf_lazy_id.h): an id drawn in an epoch that is
// neither kept nor the current one counts as not drawn.
struct KRFIdEpochs {
    static inline uint32_t current = 1, kept = 1;
    static bool IsKept(uint32_t epoch) { return epoch <= kept || epoch == current; }
};

class CKRFTranslateApp {
public:
    CKRFTranslateApp();
    CKRFTranslateApp(const CKRFTranslateApp&) = delete;
    CKRFTranslateApp& operator=(const CKRFTranslateApp&) = delete;

    // --- job state -------------------------------------------------------
    // Ignores values outside 0..100.
    void SetProgress(int32_t value);
    int32_t GetProgress() const { return m_progress.load(std::memory_order_relaxed); }
    void SetJobName(const std::string& name);
    std::string GetJobName() const;
    // Makes string-table message `id` (at most 255 characters) the last error.
    void SetLastErrorId(int id);
    void ClearLastError();
    std::string GetLastErrorText() const;
    bool HasLastError() const;

    // The lock that keeps conversions single: a conversion holds it for its
    // whole run; a second one that cannot take it is refused.
    std::unique_lock<std::mutex> TryBeginJob() {
        return std::unique_lock<std::mutex>(m_jobMutex, std::try_to_lock);
    }

    // --- element ids -----------------------------------------------------
    uint32_t NextId() { return m_nextId++; }
    void ResetIds() { m_nextId = 1; }
    // A writer that numbers its records in one pass and writes them in a
    // second draws every id twice: the second pass forgets the ids the first
    // gave (lazy ids carry the epoch they were drawn in) and starts the
    // counter again where the first began, so it draws the same ids.
    void BeginIdTrial() {
        KRFIdEpochs::kept = KRFIdEpochs::current++;
        m_trialFirstId = m_nextId;
    }
    void RepeatIdTrial() {
        ++KRFIdEpochs::current;
        m_nextId = m_trialFirstId;
    }
    void EndIdTrial() { KRFIdEpochs::kept = KRFIdEpochs::current; }

    // --- model table -----------------------------------------------------
    bool IsVersionKnown(uint32_t version) const;
    // Selects the first row of `version`; the current row follows unless the
    // row is 0. False, and nothing changed, for an unknown word.
    bool SelectModel(uint32_t version);
    int CurrentModelRow() const { return m_currentRow; }
    int FileModelRow() const { return m_fileRow; }

    int ModelId() const { return Current().modelId; }
    int KeysPerDevice() const { return Current().keysPerDevice; }
    int FirstKeyNameId() const { return Current().firstKeyName; }
    uint32_t ModelVersionWord() const { return Current().versionWord; }
    uint32_t ModelSecondVersionWord() const { return Current().secondVersionWord; }
    bool IsOlderFamily() const { return Current().olderFamily; }
    int ScreenHeight() const { return Current().screenHeight; }
    bool IsColourModel() const { return Current().modelId != 0 && Current().colour; }

    int FileScreenHeight() const { return File().screenHeight; }
    bool IsFileModelKnown() const { return File().modelId != 0; }
    bool IsFileColourModel() const { return IsFileModelKnown() && File().colour; }
    bool IsFileGreyModel() const { return IsFileModelKnown() && !File().colour; }

    // Name of hard key `key` of the current model; empty when it has none.
    std::string HardKeyName(int key) const;

    // --- colours ---------------------------------------------------------
    static double Luminance(uint32_t colour);
    // Grey level of palette index `index`: 16 levels when `levels` is 16,
    // else 4. An index outside 0..255 gives 0.
    int ColorToGrey(int index, int levels) const;
    int ColorToIndex(uint32_t colour) const;

    // Headless: there is no palette-based screen and so no halftone palette.
    bool IsPaletteDevice() const { return false; }
    const std::array<uint32_t, 216>& DevicePalette() const { return m_devicePalette; }
    const std::array<uint32_t, 4>& GreyLevels() const { return m_greyLevels; }

    // --- bitmap registry -------------------------------------------------
    // Live bitmaps in the order of their first registration, each mapped to
    // itself or to an equal bitmap that stands for it in the output.
    void RegisterBitmap(CKRFBitmap* bitmap);
    void UnregisterBitmap(CKRFBitmap* bitmap);
    bool IsRegistered(const CKRFBitmap* bitmap) const;
    // The bitmap that stands for `bitmap`; nullptr when it is not registered.
    CKRFBitmap* MappedBitmap(const CKRFBitmap* bitmap) const;
    // Points a registered bitmap at a registered bitmap; false otherwise.
    bool MapBitmap(const CKRFBitmap* bitmap, CKRFBitmap* to);
    std::vector<CKRFBitmap*> RegisteredBitmaps() const;
    size_t RegisteredBitmapCount() const { return m_registry.size(); }

private:
    const ZEVModelInfo& Current() const { return ZEVModelTable[m_currentRow]; }
    const ZEVModelInfo& File() const { return ZEVModelTable[m_fileRow]; }

    mutable std::mutex m_textMutex; // guards m_lastError and m_jobName
    std::string m_lastError;
    std::string m_jobName;
    std::atomic<int32_t> m_progress{0};
    std::mutex m_jobMutex;

    int m_currentRow = 0;
    int m_fileRow = 0;
    uint32_t m_nextId = 1;
    uint32_t m_trialFirstId = 1;
    std::array<uint32_t, 216> m_devicePalette{};
    std::array<uint32_t, 4> m_greyLevels{};

    struct RegistryEntry {
        CKRFBitmap* bitmap;
        CKRFBitmap* mapped;
        size_t standsFor = 0; // entries mapped to this bitmap (itself not counted)
    };
    std::list<RegistryEntry> m_registry;
    std::unordered_map<const CKRFBitmap*, std::list<RegistryEntry>::iterator> m_registryIndex;
};

// The library's application object, built on first use and living as long
// as the library.
CKRFTranslateApp& TranslateApp();
