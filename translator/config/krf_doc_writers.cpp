// The XML writers of the three dialects: the V_2_0 document. Its records are
// written by krf_xml_records_v2.cpp and krf_xml_items_v2.cpp.
//
// Nothing of a failed job stays behind: the XML text goes to a file beside
// the target that is synced and renamed over it only at the end, and the
// bitmap files (and the Bitmaps folder, when the job made it) are removed
// again when any write failed.
//
// V_2_0 and V_3_0 gather their records in sections that the file holds one
// after the other: the document is walked twice, once to number the records
// and count each section's text, once to write each section to its place.
#include <algorithm>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_strings.h"

namespace {

std::function<std::tm()>& Clock() {
    static std::function<std::tm()> clock;
    return clock;
}

} // namespace

void CKRFDoc::SetClock(std::function<std::tm()> clock) {
    Clock() = std::move(clock);
}

std::tm CKRFDoc::Now() {
    if (Clock())
        return Clock()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

bool CKRFDoc::WriteXmlV1(const std::filesystem::path& path) {
    return WriteXmlJob(path, m_productIndex, KRFXmlV2Job::kV1);
}

bool CKRFDoc::WriteXmlV2(const std::filesystem::path& path, int productIndex) {
    return WriteXmlJob(path, productIndex, KRFXmlV2Job::kV2);
}

bool CKRFDoc::WriteXmlV3(const std::filesystem::path& path, int productIndex) {
    return WriteXmlJob(path, productIndex, KRFXmlV2Job::kV3);
}

namespace {

struct ProductRow {
    const char* oem;
    const char* product;
};

ProductRow ProductOf(int index, bool v3) {
    switch (index) {
    case 0:
        return {"DIRERUV", "LZK1700"};
    case 1:
        return {"DIRERUV", "MQ310"};
    case 2:
        return v3 ? ProductRow{"DIRERUV", "LZK3600"} : ProductRow{"", ""};
    case 3:
        return v3 ? ProductRow{"DIRERUV", "MQ440"} : ProductRow{"", ""};
    case 4:
        return v3 ? ProductRow{"", ""} : ProductRow{"BELMOR", "VB370"};
    case 5:
        return v3 ? ProductRow{"BELMOR", "VB520"} : ProductRow{"", ""};
    default:
        return {"", ""};
    }
}

constexpr int kModuleSteps = 96;

} // namespace

void CKRFDoc::BeginXmlV2Job(const std::filesystem::path& folder, int productIndex) {
    BeginXmlJob(folder, productIndex, KRFXmlV2Job::kV2);
}

void CKRFDoc::BeginXmlJob(const std::filesystem::path& folder, int productIndex, int dialect) {
    m_productIndex = productIndex;
    m_xmlJob = std::make_unique<KRFXmlV2Job>();
    m_xmlJob->dialect = static_cast<KRFXmlV2Job::Dialect>(dialect);
    m_xmlJob->bitmapFolder = folder / "Bitmaps";
    if (dialect != KRFXmlV2Job::kV1)
        TranslateApp().ResetIds(); // V_1_0 numbers on from the previous job
    m_userTimerState[0] = m_userTimerState[1] = -1;
    m_userTimerState[2] = 0;
    PrepareWrittenSets(nullptr);
}

void CKRFDoc::EndXmlV2Job() {
    m_xmlJob.reset();
}

void CKRFDoc::PrepareWrittenSets(CKRFModule* system) {
    KRFXmlV2Job& job = *m_xmlJob;
    job.pageModules.clear();
    job.writtenModules.clear();
    const bool rule = system && HomePageRuleApplies();
    CKRFModule* home = FirstModule(0);
    for (int chain = 0; chain < kChains; ++chain) {
        for (const auto& m : m_modules.Chain(chain)) {
            if (chain == 0 && m.get() != home)
                continue; // only the first home module is written
            if (chain == 2 && m.get() != FirstModule(2) && m->IsTemplate())
                continue; // the system pass takes the modules without the flag
            if (rule && m.get() == home) {
                // Its keys and its first page go to the System module.
                job.writtenModules[home] = system;
                job.pageModules[home->FirstPage()] = system;
                continue;
            }
            job.writtenModules.emplace(m.get(), m.get());
            for (const CKRFPanel* p : m->Pages())
                job.pageModules.emplace(p, m.get());
        }
    }
    if (system)
        job.writtenModules[system] = system;
}

void CKRFDoc::StepProgress(int steps) {
    KRFXmlV2Job& job = *m_xmlJob;
    job.FlushLargeSections();
    job.progressDone += steps;
    TranslateApp().SetProgress(static_cast<int32_t>(100 * job.progressDone / job.progressPlanned));
}

namespace {

// Items placed below `frame`, each frame counted with its own; the count
// stops once it reaches `cap`.
uint64_t Placements(const CKRFFrame& frame, uint64_t cap) {
    uint64_t n = 0;
    for (int i = 0; i < frame.ChildCount() && n < cap; ++i) {
        const CKRFWidget* child = frame.ChildAt(i, nullptr, nullptr);
        ++n;
        if (child->Kind() == CB_FRAME)
            n += Placements(*static_cast<const CKRFFrame*>(child), cap - n);
    }
    return n;
}

} // namespace

uint64_t CKRFDoc::LeastItemsWritten(uint64_t cap) const {
    // The pages that are certainly written, each once: every written
    // module's chain of pages up to the first repeat, and of the home module
    // only its first page (under the home-page rule the others are not).
    std::unordered_set<const CKRFPanel*> pages;
    for (const auto& [module, writtenAs] : m_xmlJob->writtenModules) {
        for (const CKRFPanel* p : module->Pages()) {
            if (!pages.insert(p).second)
                break;
            if (module == FirstModule(0))
                break;
        }
    }
    uint64_t n = 0;
    for (const CKRFPanel* p : pages)
        if (n < cap)
            n += Placements(*p, cap - n);
    return n;
}

bool CKRFDoc::WriteXmlJob(const std::filesystem::path& path, int productIndex, int dialect) {
    m_productIndex = productIndex;
    if (path.empty())
        return false;
    BeginXmlJob(path.parent_path(), productIndex, dialect);
    KRFXmlV2Job& job = *m_xmlJob;
    // A document that is sure to outgrow the limit is refused before a byte
    // of it is written (frames have no form in V_1_0: its items are few).
    const uint64_t mostItems =
        KRFXmlV2Job::MaxOutputBytes() / KRFXmlV2Job::MinItemBytes(job.dialect);
    job.tooLarge = dialect != KRFXmlV2Job::kV1 && LeastItemsWritten(mostItems + 1) > mostItems;
    std::unique_ptr<KRFXmlFile> file = job.tooLarge ? nullptr : KRFXmlFile::Create(path);
    if (!file) {
        if (job.tooLarge)
            TranslateApp().SetLastErrorId(IDS_TRX_TOO_LARGE);
        EndXmlV2Job();
        return false;
    }
    job.output = file.get();
    if (dialect == KRFXmlV2Job::kV1) {
        // "<name>_bmp": the file's name without its folder and from its last dot.
        std::string stem = path.filename().string();
        if (const size_t dot = stem.rfind('.'); dot != std::string::npos)
            stem.resize(dot);
        job.bitmapFolderText = ".\\" + stem + "_bmp";
        job.bitmapFolder = path.parent_path() / (stem + "_bmp");
    }

    std::error_code ec;
    bool ok = true;
    if (std::filesystem::create_directory(job.bitmapFolder, ec))
        job.madeBitmapFolder = true;
    else if (ec || std::filesystem::symlink_status(job.bitmapFolder, ec).type() !=
                       std::filesystem::file_type::directory)
        ok = false; // "Bitmaps" is there but is no folder of its own (a file, a link elsewhere)

    ok = ok &&
         (dialect == KRFXmlV2Job::kV1 ? WriteXmlV1Document(*file) : WriteXmlV2Document(*file)) &&
         !job.failed && !file->Failed();
    job.FinishBitmapFiles(false); // those of a pass that stopped early, to be removed
    ok = ok && job.CheckSize() && file->Commit();
    if (job.tooLarge)
        TranslateApp().SetLastErrorId(IDS_TRX_TOO_LARGE);
    if (!ok) {
        for (const auto& written : job.writtenBitmapFiles)
            std::filesystem::remove(written, ec);
        if (job.madeBitmapFolder)
            std::filesystem::remove(job.bitmapFolder, ec); // only when empty
    }
    EndXmlV2Job();
    return ok;
}

void CKRFDoc::RestartXmlJob() {
    KRFXmlV2Job& job = *m_xmlJob;
    job.keyRecords.clear();
    job.writtenActions = {};
    job.BeginListPass();
    job.usedListIds = {};
    job.writtenItems = {};
    job.bitmapRefs.clear();
    job.bitmapsComplete = false;
    job.identity = {};
    job.inTimer = false;
    m_userTimerState[0] = m_userTimerState[1] = -1;
    m_userTimerState[2] = 0;
    PrepareWrittenSets(nullptr);
}

void CKRFDoc::MergeEqualBitmaps(const std::vector<CKRFBitmap*>& registry) {
    auto& app = TranslateApp();
    // In registry order; size and sum sort them into buckets first.
    std::unordered_map<uint64_t, std::vector<CKRFBitmap*>> kept;
    for (CKRFBitmap* b : registry) {
        if (app.MappedBitmap(b) == b) {
            auto& bucket = kept[(uint64_t{b->Size()} << 32) | b->Checksum()];
            const auto twin = std::find_if(bucket.begin(), bucket.end(),
                                           [b](const CKRFBitmap* k) { return k->Equals(*b); });
            if (twin == bucket.end())
                bucket.push_back(b);
            else
                app.MapBitmap(b, *twin);
        }
        StepProgress();
    }
}

bool CKRFDoc::WriteXmlV2Document(KRFXmlFile& out) {
    KRFXmlV2Job& job = *m_xmlJob;
    auto& app = TranslateApp();
    // The first pass numbers and counts; the second draws the same ids
    // again and writes.
    app.BeginIdTrial();
    job.BeginSections(true, nullptr);
    out.SetCounting(true);
    bool ok = WriteXmlV2Pass(out, true);
    const uint64_t size = out.Size();
    if (ok && !job.failed && !job.tooLarge) {
        app.RepeatIdTrial();
        RestartXmlJob();
        job.BeginSections(false, &out);
        out.SetCounting(false);
        ok = WriteXmlV2Pass(out, false);
        if (out.Size() != size)
            job.failed = true;
    }
    app.EndIdTrial();
    job.BeginSections(false, nullptr);
    return ok;
}

bool CKRFDoc::WriteXmlV2Pass(KRFXmlFile& out, bool numbering) {
    KRFXmlV2Job& job = *m_xmlJob;
    auto& app = TranslateApp();
    KRFXmlFile* file = &out;

    // Key pre-pass: KEY records are numbered before anything else.
    for (int chain = 0; chain < kChains; ++chain) {
        for (const auto& m : m_modules.Chain(chain)) {
            for (int slot = 0; slot < CKRFModule::kKeySlots; ++slot) {
                CKRFActionList* list = m->KeyActionList(slot);
                if (!list && !m->KeyLabel(slot).empty()) {
                    m->SetKeyActionList(slot, new CKRFActionList());
                    list = m->KeyActionList(slot);
                }
                if (list)
                    job.keyRecords[list] = app.NextId();
            }
        }
    }

    const std::vector<CKRFBitmap*> registry = app.RegisteredBitmaps();
    if (numbering) {
        // Both passes step through the modules and the bitmaps; the equal
        // bitmaps are merged once.
        const int64_t pass =
            int64_t{kModuleSteps} * (static_cast<int64_t>(m_modules.Chain(1).size()) +
                                     static_cast<int64_t>(m_modules.Chain(2).size()) + 1) +
            static_cast<int64_t>(registry.size()) + 3;
        job.progressPlanned = 2 * pass + static_cast<int64_t>(registry.size());
        MergeEqualBitmaps(registry);
    }

    const bool v3 = job.V3();
    WriteLine(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteLine(file, "<!--written by ZEVTranslate -->");
    WriteLine(file, v3 ? "<ConfigurationFile Mode=\"STANDARD\" Version=\"3\">"
                       : "<ConfigurationFile Mode=\"STANDARD\">");
    const int sectionCount = v3 ? KRFXmlV2Job::kUserTimers + 1 : KRFXmlV2Job::kSections;
    for (int s = 0; s < sectionCount; ++s) {
        job.sections[s].reserve(s == KRFXmlV2Job::kModules ? 4096 : 1 << 16);
        KRFAppend(job.sections[s], "\t\t<%s>", KRFXmlV2Job::kSectionNames[s]);
    }

    // The bitmaps' records, each with its file; in the numbering pass the
    // files are made by helpers while the modules are numbered (the ids
    // drawn in the records' order first) and the records are counted after
    // them, once every file is made.
    const auto bitmapRecords = [&] {
        for (CKRFBitmap* b : registry) {
            if (app.MappedBitmap(b) == b)
                WriteBitmapV2(file, b, ".\\Bitmaps");
            StepProgress();
            if (job.failed)
                return false;
        }
        return true;
    };
    if (numbering) {
        std::vector<CKRFBitmap*> kept;
        for (CKRFBitmap* b : registry)
            if (app.MappedBitmap(b) == b)
                kept.push_back(b);
        job.StartBitmapFiles(kept, app.IsColourModel());
    } else if (!bitmapRecords()) {
        return false;
    }
    job.bitmapsComplete = true;

    // The System module exists from the start: under the home-page rule the
    // home page and the home module's keys are written as its own.
    auto system = std::make_unique<CKRFModule>();
    system->SetName("System");
    PrepareWrittenSets(system.get());
    const bool rule = HomePageRuleApplies();
    CKRFModule* home = FirstModule(0);
    CKRFPanel* homePage = rule ? home->FirstPage() : nullptr;

    int64_t homeId = -1, deviceId = -1, templateId = -1;
    std::unique_ptr<CKRFModule> newHome;
    if (home) {
        if (rule) {
            newHome = std::make_unique<CKRFModule>();
            newHome->SetName("Home");
            job.writtenModules[newHome.get()] = newHome.get();
            WriteModuleV2(file, newHome.get(), 0, false);
            homeId = newHome->Id();
        } else {
            homeId = home->Id();
            for (CKRFModule* m = home; m;)
                m = WriteModuleV2(file, m, 0, false);
        }
    }
    StepProgress(kModuleSteps); // planned whether there is a home module or not

    const auto firstOf = [this](int chain, bool templates) -> CKRFModule* {
        for (const auto& m : m_modules.Chain(chain))
            if (m->IsTemplate() == templates)
                return m.get();
        return nullptr;
    };
    const auto pass = [&](CKRFModule* first, int chain, bool templates) {
        for (CKRFModule* m = first; m;) {
            m = WriteModuleV2(file, m, chain, templates);
            StepProgress(kModuleSteps);
        }
    };
    if (CKRFModule* first = firstOf(1, false)) {
        deviceId = first->Id();
        pass(first, 1, false);
    }
    if (CKRFModule* first = firstOf(1, true)) {
        templateId = first->Id();
        pass(first, 1, true);
    }
    if (CKRFModule* first = FirstModule(2)) {
        if (deviceId == -1)
            deviceId = first->Id();
        pass(first, 2, false);
    }

    // The System module: the home module's hard keys (copies, or under the
    // rule the keys themselves) and, under the rule, the home page.
    if (home) {
        for (int slot = 0; slot < CKRFModule::kKeySlots; ++slot) {
            if (CKRFActionList* list = home->KeyActionList(slot)) {
                if (rule) {
                    system->SetKeyActionList(slot, list);
                } else {
                    system->SetKeyActionList(slot, list->CopyFor(this));
                    job.keyRecords[system->KeyActionList(slot)] = app.NextId();
                }
            }
            system->SetKeyLabel(slot, home->KeyLabel(slot));
        }
    }
    if (homePage)
        system->AddPage(homePage);
    WriteModuleV2(file, system.get(), 0, false);
    const uint32_t systemId = system->Id();
    system.reset();
    if (homePage)
        homePage->SetModule(home); // the page is the home module's again
    newHome.reset();

    if (numbering) {
        job.FinishBitmapFiles();
        if (!bitmapRecords())
            return false;
    }

    // The timers' own lists close the ActionLists; the last timer is still open.
    if (v3 && UserTimerState(0) != -1)
        KRFAppend(job[KRFXmlV2Job::kUserTimers], "\t\t\t</%s>", "USERTIMER");
    for (int s = 0; s < sectionCount; ++s) {
        job.WriteSection(*file, s);
        if (s == KRFXmlV2Job::kActionLists)
            job.WriteSection(*file, KRFXmlV2Job::kTimerLists);
        std::string tail;
        KRFAppend(tail, "\t\t</%s>", KRFXmlV2Job::kSectionNames[s]);
        tail += "\n\n";
        WriteLine(file, tail);
        job.sections[s].Release();
    }
    StepProgress();

    const ProductRow product = ProductOf(m_productIndex, v3);
    WriteLineF(file, "\t\t<%s>", "Roots");
    WriteLine(file, "\t\t\t<ROOT>");
    WriteLineF(file, "\t\t\t\t<OEMID>%s</OEMID>", product.oem);
    WriteLineF(file, "\t\t\t\t<ProductID>%s</ProductID>", product.product);
    WriteLine(file, "\t\t\t\t<UserCF>");
    WriteLine(file, "\t\t\t\t\t<SETTINGS>");
    WriteLineF(file, "\t\t\t\t\t\t<CFReadOnly>%s</CFReadOnly>", m_readOnly ? "true" : "false");
    WriteLineF(file, "\t\t\t\t\t\t<CFModified>%s</CFModified>", "false");
    WriteLine(file, "\t\t\t\t\t</SETTINGS>");
    StepProgress();
    if (v3) {
        WriteLineF(file, "\t\t\t\t\t<SystemModule id=\"%d\"/>", systemId);
        if (templateId != -1)
            WriteLineF(file, "\t\t\t\t\t<TemplateModule id=\"%d\"/>", templateId);
        if (homeId != -1)
            WriteLineF(file, "\t\t\t\t\t<Home id=\"%d\"/>", homeId);
        if (deviceId != -1)
            WriteLineF(file, "\t\t\t\t\t<Device id=\"%d\"/>", deviceId);
        WriteLineF(file, "\t\t\t\t\t<UserAreaTopMargin>%d</UserAreaTopMargin>", 0);
        WriteLineF(file, "\t\t\t\t\t<UserAreaBottomMargin>%d</UserAreaBottomMargin>", 0);
        if (UserTimerState(0) != -1)
            WriteLineF(file, "\t\t\t\t\t<UserTimer id=\"%d\"/>", UserTimerState(0));
    } else {
        if (homeId != -1)
            WriteLineF(file, "\t\t\t\t\t<Home id=\"%d\"/>", homeId);
        if (deviceId != -1)
            WriteLineF(file, "\t\t\t\t\t<Device id=\"%d\"/>", deviceId);
        WriteLineF(file, "\t\t\t\t\t<SystemModule id=\"%d\"/>", systemId);
        if (templateId != -1)
            WriteLineF(file, "\t\t\t\t\t<TemplateModule id=\"%d\"/>", templateId);
    }
    WriteLine(file, "\t\t\t\t</UserCF>");
    WriteLine(file, "\t\t\t</ROOT>");
    WriteLineF(file, "\t\t</%s>", "Roots");
    StepProgress();
    WriteLine(file, "</ConfigurationFile>");
    return true;
}
