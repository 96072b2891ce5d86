// CKRFModule: one module of a configuration (the home module, a device or a
// system module) with its pages, bitmaps, its own action list and the action
// lists and labels of its hard keys. A document owns its modules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translator/config/krf_lazy_id.h"

class CKRFActionList;
class CKRFBitmap;
class CKRFPanel;

class CKRFModule {
public:
    static constexpr int kKeySlots = 21;
    enum Flag : int { kTemplate = 0, kReadOnly = 1, kFlag2 = 2, kFlag3 = 3, kFlag4 = 4 };

    CKRFModule() = default;
    ~CKRFModule();
    CKRFModule(const CKRFModule&) = delete;
    CKRFModule& operator=(const CKRFModule&) = delete;

    uint32_t Id() { return m_id.Get(); }

    // The page gets a use and this module as its module; it goes in front of
    // `before` when that is one of the pages, else at the end.
    void AddPage(CKRFPanel* page, CKRFPanel* before = nullptr);
    CKRFPanel* BeginPages();
    CKRFPanel* NextPage();
    CKRFPanel* FirstPage() const { return m_pages.empty() ? nullptr : m_pages.front(); }
    // The pages in order, for walks that must not move the page cursor.
    const std::vector<CKRFPanel*>& Pages() const { return m_pages; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    bool Contains(const CKRFPanel* page) const;

    bool GetFlag(int flag) const { return flag >= 0 && flag < 5 && m_flags[flag]; }
    void SetFlag(int flag, bool value) {
        if (flag >= 0 && flag < 5)
            m_flags[flag] = value;
    }
    bool IsTemplate() const { return GetFlag(kTemplate); }
    bool IsReadOnly() const { return GetFlag(kReadOnly); }

    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // Index taken modulo 2.
    void SetBitmap(int index, CKRFBitmap* bitmap);
    CKRFBitmap* Bitmap(int index) const { return m_bitmaps[index & 1]; }

    void SetActionList(CKRFActionList* list);
    CKRFActionList* ActionList() const { return m_actionList; }
    // Slots 0..20; others are ignored (and read as none).
    void SetKeyActionList(int slot, CKRFActionList* list);
    CKRFActionList* KeyActionList(int slot) const;
    void SetKeyLabel(int slot, const std::string& label);
    const std::string& KeyLabel(int slot) const;
    uint16_t KeyGid(int slot) const { return IsSlot(slot) ? m_keyGids[slot] : 0; }

    uint8_t RfExtender() const { return m_rfExtender; }
    void SetRfExtender(uint8_t value) { m_rfExtender = value; }

private:
    static bool IsSlot(int slot) { return slot >= 0 && slot < kKeySlots; }

    KRFLazyId m_id;
    bool m_flags[5] = {};
    std::string m_name;
    std::vector<CKRFPanel*> m_pages; // a use held each
    size_t m_pageCursor = 0;
    CKRFBitmap* m_bitmaps[2] = {}; // a use held each
    CKRFActionList* m_actionList = nullptr;
    std::array<CKRFActionList*, kKeySlots> m_keyLists{};
    std::array<std::string, kKeySlots> m_keyLabels;
    std::array<uint16_t, kKeySlots> m_keyGids{};
    uint8_t m_rfExtender = 0;
};

// The modules of the three chains (0 home, 1 devices, 2 system), owned, in
// chain order, each chain with its iteration cursor. Chain numbers outside
// 0..2 hold nothing.
class KRFModuleChains {
public:
    static constexpr int kChains = 3;

    bool Append(int chain, std::unique_ptr<CKRFModule> module);
    // Takes the module out and deletes it; false when it is not in the chain.
    bool Remove(int chain, const CKRFModule* module);
    std::vector<std::unique_ptr<CKRFModule>> Take(int chain);
    void Clear();

    CKRFModule* Begin(int chain);
    CKRFModule* Next(int chain);
    CKRFModule* First(int chain) const;
    const std::vector<std::unique_ptr<CKRFModule>>& Chain(int chain) const;
    bool Contains(const CKRFModule* module) const;

private:
    static bool IsChain(int chain) { return chain >= 0 && chain < kChains; }
    std::array<std::vector<std::unique_ptr<CKRFModule>>, kChains> m_lists;
    std::array<size_t, kChains> m_cursors{};
};
