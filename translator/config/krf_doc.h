// CKRFDoc: the document of one conversion. LoadZEV fills it from a binary
// ZEV file; the XML writers read it. It owns the modules of its three chains:
// 0 the home module, 1 the devices, 2 the system modules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "translator/config/krf_module.h"

class CKRFActionList;
class CKRFPanel;
class CKRFWidget;
class KRFRecordHolds;

class CKRFDoc {
public:
    static constexpr int kChains = 3;

    CKRFDoc();
    ~CKRFDoc();
    CKRFDoc(const CKRFDoc&) = delete;
    CKRFDoc& operator=(const CKRFDoc&) = delete;

    // Loads a binary file; true when loaded.
    bool LoadZEV(const std::filesystem::path& path);
    // The XML writers of the three dialects; true when the file was written.
    bool WriteXmlV1(const std::filesystem::path& path);
    bool WriteXmlV2(const std::filesystem::path& path, int productIndex);
    bool WriteXmlV3(const std::filesystem::path& path, int productIndex);

    // Takes `module` into chain 0..2; anything else is refused (the module is
    // then deleted) and false returned.
    bool AddModule(int chain, std::unique_ptr<CKRFModule> module);
    // Takes the module out of the chain and deletes it; ignored when it is not there.
    void RemoveModule(int chain, CKRFModule* module);
    CKRFModule* BeginModules(int chain) { return m_modules.Begin(chain); }
    CKRFModule* NextModule(int chain) { return m_modules.Next(chain); }
    CKRFModule* FirstModule(int chain) const { return m_modules.First(chain); }
    int ModuleCount() const { return m_moduleCount; }
    void DeleteContents();

    bool ContainsModule(const CKRFModule* module) const { return m_modules.Contains(module); }
    bool ContainsPage(const CKRFPanel* page) const;
    bool ContainsWidget(const CKRFWidget* widget) const;
    // The home-page flag is set and the home module's first page is named
    // exactly "home".
    bool HomePageRuleApplies() const;
    // The database values of the first IR code action of a list in use.
    static bool FirstCodeIds(CKRFActionList* list, uint16_t& brandId, uint16_t& codeSetId,
                             uint8_t& deviceId, uint8_t& functionId);

    bool IsLoaded() const { return m_loaded; }
    bool HeaderFlag1() const { return m_headerFlag1; }
    bool IsReadOnly() const { return m_readOnly; }
    bool HomePageFlag() const { return m_homePageFlag; }
    void SetHeaderFlags(bool flag1, bool readOnly, bool homePage) {
        m_headerFlag1 = flag1;
        m_readOnly = readOnly;
        m_homePageFlag = homePage;
    }
    bool IsFamilyA01B01() const { return m_family; }
    uint32_t VersionWord() const { return m_versionWord; }
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    uint8_t RfChannel() const { return m_rfChannel; }
    void SetRfChannel(uint8_t channel) { m_rfChannel = channel; }
    int ProductIndex() const { return m_productIndex; }
    // The current model's file version word (0) and second version word (1)
    // when the document was built.
    uint32_t ModelVersionWord(int which) const { return m_modelVersionWords[which & 1]; }
    // The user timer writer's state: two ids (-1: none yet) and a count.
    int32_t& UserTimerState(int which) { return m_userTimerState[std::clamp(which, 0, 2)]; }

private:
    bool m_loaded = false;
    bool m_headerFlag1 = false, m_readOnly = false, m_homePageFlag = false;
    bool m_family = false;
    uint32_t m_versionWord = 0;
    std::string m_name;
    uint8_t m_rfChannel = 0;
    uint32_t m_modelVersionWords[2] = {};
    int m_productIndex = 0;
    int m_moduleCount = 0;
    KRFModuleChains m_modules;
    // What the load built beside the chains' modules, kept while the modules
    // may point at it (aliases and jumps hold no use of their targets).
    std::unique_ptr<KRFRecordHolds> m_records;
    int32_t m_userTimerState[3] = {-1, -1, 0};
};
