// CKRFLoadContext: the state of one load of a binary ZEV file. It reads the
// version word, selects the model, hands the file to the record reader of
// that version and collects the modules of the three chains.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "translator/config/krf_module.h"

class CKRFLoadContext;

// The record reader of one file version: reads the whole file into the
// context.
class IKRFRecordReader {
public:
    virtual ~IKRFRecordReader() = default;
    virtual bool Load(const std::filesystem::path& path) = 0;
};

// The reader of a version word; nullptr for a word that has none.
std::unique_ptr<IKRFRecordReader> KRFCreateRecordReader(uint32_t version, CKRFLoadContext& context);

class CKRFLoadContext {
public:
    static constexpr int kChains = 3;

    CKRFLoadContext() = default;
    CKRFLoadContext(const CKRFLoadContext&) = delete;
    CKRFLoadContext& operator=(const CKRFLoadContext&) = delete;

    // True when the version's reader read the file.
    bool Load(const std::filesystem::path& path);

    void AppendModule(int chain, std::unique_ptr<CKRFModule> module) {
        m_modules.Append(chain, std::move(module));
    }
    std::vector<std::unique_ptr<CKRFModule>> TakeModules(int chain) {
        return m_modules.Take(chain);
    }
    CKRFModule* BeginChain(int chain) { return m_modules.Begin(chain); }
    CKRFModule* NextInChain(int chain) { return m_modules.Next(chain); }
    void DeleteModules() { m_modules.Clear(); }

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
    std::string m_name;
    uint32_t m_version = 0;
    bool m_headerFlags[3] = {};
    uint8_t m_rfChannel = 0;
};
