/*
 * Fills a document from a binary file, keeps its modules in three chains and answers questions
 * about them. LoadZEV makes its records in the document's arena, then moves them out of the load
 * context into the chains and m_records. Those two holders must be emptied before the arena gives
 * its memory back. The lookups walk the listed modules only.
 */
#include "translator/config/krf_doc.h"

#include <algorithm>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_load_context.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"

CKRFDoc::CKRFDoc() {
    // Copied once here, so ModelVersionWord keeps the values of construction time, whereas LoadZEV
    // asks the application again to set m_family.
    const auto& app = TranslateApp();
    m_modelVersionWords[0] = app.ModelVersionWord();
    m_modelVersionWords[1] = app.ModelSecondVersionWord();
}

CKRFDoc::~CKRFDoc() {
    DeleteContents();
}

bool CKRFDoc::LoadZEV(const std::filesystem::path& path) {
    auto& app = TranslateApp();
    // Declared before the context, so it is destroyed after it: the arena is still current while
    // the context clears up what was not taken.
    const KRFArena::Scope records(m_arena);
    CKRFLoadContext context;
    app.SetProgress(2);
    if (!context.Load(path))
        return false;
    m_records = context.TakeRecordHolds();
    if (!m_records)
        m_records = std::make_unique<KRFRecordHolds>();
    for (int chain = 0; chain < kChains; ++chain) {
        // Of the home chain only the first module is listed; the others stay
        // alive beside the lists, as aliases may name them.
        for (auto& module : context.TakeModules(chain)) {
            // FirstModule(0) is null until the first home module is added, so that one goes to the
            // chain and those after it to m_records.
            if (chain == 0 && FirstModule(0))
                m_records->KeepModule(std::move(module));
            else
                AddModule(chain, std::move(module));
        }
    }
    m_headerFlag1 = context.HeaderFlag(1);
    m_readOnly = context.HeaderFlag(2);
    m_homePageFlag = context.HeaderFlag(3);
    m_name = context.Name();
    m_versionWord = context.VersionWord();
    m_rfChannel = context.RfChannel();
    m_loaded = true;
    const uint32_t model = app.ModelVersionWord();
    m_family = model == 0x00000A01 || model == 0x00000B01;
    return true;
}

bool CKRFDoc::AddModule(int chain, std::unique_ptr<CKRFModule> module) {
    // A refused module must not be counted, so the count rises only after Append accepts it.
    if (!m_modules.Append(chain, std::move(module)))
        return false;
    ++m_moduleCount;
    return true;
}

void CKRFDoc::RemoveModule(int chain, CKRFModule* module) {
    if (m_modules.Remove(chain, module))
        --m_moduleCount;
}

void CKRFDoc::DeleteContents() {
    // The order matters: modules go first because they may point at what m_records keeps, and the
    // arena last because destructors still run inside its memory.
    m_modules.Clear();
    m_moduleCount = 0;
    m_records.reset();
    // The records are gone: their memory goes at once.
    m_arena.Release();
}

// A home module kept only in m_records is not searched, so its pages count as not contained.
bool CKRFDoc::ContainsPage(const CKRFPanel* page) const {
    if (!page)
        return false;
    for (int chain = 0; chain < kChains; ++chain)
        for (const auto& m : m_modules.Chain(chain))
            if (m->Contains(page))
                return true;
    return false;
}

bool CKRFDoc::ContainsWidget(const CKRFWidget* widget) const {
    if (!widget)
        return false;
    for (int chain = 0; chain < kChains; ++chain)
        for (const auto& m : m_modules.Chain(chain)) {
            const auto& pages = m->Pages();
            if (std::any_of(pages.begin(), pages.end(),
                            [widget](const CKRFPanel* p) { return p->Contains(widget); }))
                return true;
        }
    return false;
}

bool CKRFDoc::HomePageRuleApplies() const {
    if (!m_homePageFlag)
        return false;
    const CKRFModule* home = FirstModule(0);
    const CKRFPanel* first = home ? home->FirstPage() : nullptr;
    return first && first->PageName() == "home";
}

bool CKRFDoc::FirstCodeIds(CKRFActionList* list, uint16_t& brandId, uint16_t& codeSetId,
                           uint8_t& deviceId, uint8_t& functionId) {
    // Cleared before any check, so a false return leaves all four values at 0 and never what the
    // caller had in them.
    brandId = codeSetId = 0;
    deviceId = functionId = 0;
    if (!list || !list->IsUsed())
        return false;
    for (int i = 0; i < list->Count(); ++i) {
        const CKRFAction* a = list->At(i);
        // Other actions are passed over: in a list of delay, IR code, IR code, the values come
        // from index 1.
        if (a->Type() != ACTION_IRCODE)
            continue;
        const auto* code = static_cast<const CKRFActionIRCode*>(a);
        brandId = code->BrandId();
        codeSetId = code->CodeSetId();
        deviceId = code->DeviceId();
        functionId = code->FunctionId();
        return true;
    }
    return false;
}
