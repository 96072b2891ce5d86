/*
 * Keeps the contents of a module and the three ordered lists that own modules. A module shares its
 * pages, bitmaps and action lists by use count: the setters and AddPage take the uses, and the
 * destructor lets go of them. The chains own their modules outright, so removing or clearing
 * deletes them, while Take hands them to the caller. Pages and chains are walked through a stored
 * cursor, so each module or chain supports one Begin/Next walk at a time; nested walks need
 * Pages() or Chain().
 */
#include "translator/config/krf_module.h"

#include <algorithm>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_widgets.h"

CKRFModule::~CKRFModule() {
    for (CKRFPanel* p : m_pages) {
        // A page kept alive elsewhere no longer belongs to this module.
        if (p->Module() == this)
            p->SetModule(nullptr);
        // Comes last for each page, since giving up the use may delete it.
        p->Release();
    }
    for (auto*& b : m_bitmaps)
        KRFHoldBitmap(b, nullptr);
    KRFHoldList(m_actionList, nullptr);
    for (auto*& l : m_keyLists)
        KRFHoldList(l, nullptr);
}

void CKRFModule::AddPage(CKRFPanel* page, CKRFPanel* before) {
    if (!page)
        return;
    page->AddUse();
    page->SetModule(this);
    auto at = m_pages.end();
    // An unknown `before` makes find return end(), so the page is appended.
    if (before)
        at = std::find(m_pages.begin(), m_pages.end(), before);
    m_pages.insert(at, page);
}

CKRFPanel* CKRFModule::BeginPages() {
    m_pageCursor = 0;
    return NextPage();
}

CKRFPanel* CKRFModule::NextPage() {
    // The cursor is an index, not an iterator, so it survives the vector growing: a page appended
    // during a walk is still reached.
    return m_pageCursor < m_pages.size() ? m_pages[m_pageCursor++] : nullptr;
}

bool CKRFModule::Contains(const CKRFPanel* page) const {
    return page && std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

void CKRFModule::SetBitmap(int index, CKRFBitmap* bitmap) {
    // Masking keeps every index in the array: 2 selects 0, and 3 or -1 selects 1.
    KRFHoldBitmap(m_bitmaps[index & 1], bitmap);
}

void CKRFModule::SetActionList(CKRFActionList* list) {
    KRFHoldList(m_actionList, list);
}

void CKRFModule::SetKeyActionList(int slot, CKRFActionList* list) {
    if (IsSlot(slot))
        KRFHoldList(m_keyLists[static_cast<size_t>(slot)], list);
}

CKRFActionList* CKRFModule::KeyActionList(int slot) const {
    return IsSlot(slot) ? m_keyLists[static_cast<size_t>(slot)] : nullptr;
}

void CKRFModule::SetKeyLabel(int slot, const std::string& label) {
    if (IsSlot(slot))
        m_keyLabels[static_cast<size_t>(slot)] = label;
}

const std::string& CKRFModule::KeyLabel(int slot) const {
    // Gives bad slots a string that outlives the call, as the result is a reference.
    static const std::string none;
    return IsSlot(slot) ? m_keyLabels[static_cast<size_t>(slot)] : none;
}

// --- chains ---------------------------------------------------------------

bool KRFModuleChains::Append(int chain, std::unique_ptr<CKRFModule> module) {
    // A refused module is deleted with the parameter, so the caller must not keep a raw pointer to
    // it.
    if (!IsChain(chain) || !module)
        return false;
    m_lists[static_cast<size_t>(chain)].push_back(std::move(module));
    return true;
}

bool KRFModuleChains::Remove(int chain, const CKRFModule* module) {
    if (!IsChain(chain))
        return false;
    auto& list = m_lists[static_cast<size_t>(chain)];
    const auto it = std::find_if(list.begin(), list.end(),
                                 [module](const auto& m) { return m.get() == module; });
    if (it == list.end())
        return false;
    auto& cursor = m_cursors[static_cast<size_t>(chain)];
    // The cursor names the next module to return. With A, B, C and cursor 2, removing A shifts C
    // to index 1, so the cursor drops to 1 and C is still next. Removing C itself leaves the
    // cursor alone.
    if (cursor > static_cast<size_t>(it - list.begin()))
        --cursor;
    // Deletes the module, so `module` dangles from here on.
    list.erase(it);
    return true;
}

std::vector<std::unique_ptr<CKRFModule>> KRFModuleChains::Take(int chain) {
    if (!IsChain(chain))
        return {};
    auto& list = m_lists[static_cast<size_t>(chain)];
    auto taken = std::move(list);
    list.clear();
    m_cursors[static_cast<size_t>(chain)] = 0;
    return taken;
}

void KRFModuleChains::Clear() {
    for (auto& list : m_lists)
        while (!list.empty())
            list.pop_back(); // last first
    m_cursors.fill(0);
}

CKRFModule* KRFModuleChains::Begin(int chain) {
    if (!IsChain(chain))
        return nullptr;
    m_cursors[static_cast<size_t>(chain)] = 0;
    return Next(chain);
}

CKRFModule* KRFModuleChains::Next(int chain) {
    if (!IsChain(chain))
        return nullptr;
    const auto& list = m_lists[static_cast<size_t>(chain)];
    auto& cursor = m_cursors[static_cast<size_t>(chain)];
    return cursor < list.size() ? list[cursor++].get() : nullptr;
}

// Leaves the cursor alone, so it can be called during a walk.
CKRFModule* KRFModuleChains::First(int chain) const {
    if (!IsChain(chain) || m_lists[static_cast<size_t>(chain)].empty())
        return nullptr;
    return m_lists[static_cast<size_t>(chain)].front().get();
}

const std::vector<std::unique_ptr<CKRFModule>>& KRFModuleChains::Chain(int chain) const {
    static const std::vector<std::unique_ptr<CKRFModule>> none;
    return IsChain(chain) ? m_lists[static_cast<size_t>(chain)] : none;
}

bool KRFModuleChains::Contains(const CKRFModule* module) const {
    if (!module)
        return false;
    // Compares addresses only and never reads through `module`.
    return std::any_of(m_lists.begin(), m_lists.end(), [module](const auto& list) {
        return std::any_of(list.begin(), list.end(),
                           [module](const auto& m) { return m.get() == module; });
    });
}
