// CKRFLoadContext: the state of one load of a binary ZEV file. It reads the
// version word, selects the model, hands the file to the record reader of
// that version and collects the modules of the three chains.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "translator/config/krf_module.h"

class CKRFButton;
class CKRFLoadContext;
class CKRFPanel;

// The record reader of one file version: reads the whole file, held in
// memory, into the context.
class IKRFRecordReader {
public:
    virtual ~IKRFRecordReader() = default;
    virtual bool Load(std::span<const uint8_t> file) = 0;
};

// Records of one load that no chain's module holds: modules reached only
// through aliases (and the home chain's modules after the first), and a use
// of every page and button, which aliases and jumps name without holding.
// Whoever keeps these keeps every such pointer valid; the document keeps
// them as long as its contents.
class KRFRecordHolds {
public:
    KRFRecordHolds() = default;
    ~KRFRecordHolds() { Clear(); }
    KRFRecordHolds(const KRFRecordHolds&) = delete; // holds uses: not copyable
    KRFRecordHolds& operator=(const KRFRecordHolds&) = delete;

    void KeepModule(std::unique_ptr<CKRFModule> module);
    void HoldPanel(CKRFPanel* panel);    // takes a use
    void HoldButton(CKRFButton* button); // takes a use
    // Makes room for as many pages and buttons at once.
    void Reserve(size_t panels, size_t buttons) {
        m_panels.reserve(panels);
        m_buttons.reserve(buttons);
    }
    // Deletes the kept modules and lets go of the uses.
    void Clear();

    size_t ModuleCount() const { return m_modules.size(); }

private:
    std::vector<std::unique_ptr<CKRFModule>> m_modules;
    std::vector<CKRFPanel*> m_panels;
    std::vector<CKRFButton*> m_buttons;
};

// The reader of a version word; nullptr for a word that has none.
std::unique_ptr<IKRFRecordReader> KRFCreateRecordReader(uint32_t version, CKRFLoadContext& context);

class CKRFLoadContext {
public:
    static constexpr int kChains = 3;

    CKRFLoadContext() = default;
    CKRFLoadContext(const CKRFLoadContext&) = delete;
    CKRFLoadContext& operator=(const CKRFLoadContext&) = delete;

    // Largest file that is read at all.
    static constexpr uintmax_t kMaxFileSize = uintmax_t{64} << 20;

    // True when the version's reader read the file.
    bool Load(const std::filesystem::path& path);
    // The file being read (null outside Load): records that keep parts of
    // it (bitmaps) keep it alive instead of copying those parts.
    const std::shared_ptr<const std::vector<uint8_t>>& File() const { return m_file; }
    // Notes that a record keeps the `size` bytes at `offset` of the file.
    void KeepFileRange(size_t offset, size_t size) { m_keptRanges.emplace_back(offset, size); }
    // Gives the rest of the file back, once it has been read to the end
    // and nothing but the kept records will read it again.
    void ReleaseUnkeptFile();

    void AppendModule(int chain, std::unique_ptr<CKRFModule> module) {
        m_modules.Append(chain, std::move(module));
    }
    std::vector<std::unique_ptr<CKRFModule>> TakeModules(int chain) {
        return m_modules.Take(chain);
    }
    CKRFModule* BeginChain(int chain) { return m_modules.Begin(chain); }
    CKRFModule* NextInChain(int chain) { return m_modules.Next(chain); }
    void DeleteModules() { m_modules.Clear(); }

    // The records that must outlive the load with its modules (the reader's
    // at the end of a good load); nullptr when there are none.
    void SetRecordHolds(std::unique_ptr<KRFRecordHolds> holds) { m_holds = std::move(holds); }
    std::unique_ptr<KRFRecordHolds> TakeRecordHolds() { return std::move(m_holds); }

    // Header flags 1..3: bits 0..2 of the header record's first word.
    bool HeaderFlag(int n) const { return n >= 1 && n <= 3 && m_headerFlags[n - 1]; }
    void SetHeaderFlags(uint32_t attributes);
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    uint32_t VersionWord() const { return m_version; }
    void SetVersionWord(uint32_t version) { m_version = version; }
    uint8_t RfChannel() const { return m_rfChannel; }
    void SetRfChannel(uint8_t channel) { m_rfChannel = channel; }

private:
    KRFModuleChains m_modules;
    std::unique_ptr<KRFRecordHolds> m_holds;
    std::shared_ptr<const std::vector<uint8_t>> m_file;
    std::vector<std::pair<size_t, size_t>> m_keptRanges; // offset, size
    std::string m_name;
    uint32_t m_version = 0;
    bool m_headerFlags[3] = {};
    uint8_t m_rfChannel = 0;
};
