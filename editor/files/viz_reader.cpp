#include "editor/files/viz_reader.h"

#include <cstring>
#include <new>
#include <string_view>

#include "editor/files/compression.h"
#include "editor/files/config_document.h"
#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/notifier.h"

namespace izav {

const char* const kVizUnknownModuleMessage =
    "A problem occured during load of configuration file!\nProbably changes have been made "
    "manually in this file!";

namespace {

using namespace viz;

// Clears the working folder when the load leaves, on every path.
class WorkingFolderGuard {
public:
    explicit WorkingFolderGuard(std::filesystem::path dir) : m_dir(std::move(dir)) {}
    ~WorkingFolderGuard() {
        if (!m_dir.empty())
            CleanUpDir(m_dir);
    }
    WorkingFolderGuard(const WorkingFolderGuard&) = delete;
    WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;

private:
    std::filesystem::path m_dir;
};

void SetFlag(std::atomic<bool>* flag, bool value) {
    if (flag)
        flag->store(value);
}

} // namespace

bool LoadVizArchitecture(IConfigDocument* document, const VizLoadControl& control) {
    IZAV_TRACE_FN("CFactoryRIV4100::LoadArchitecture");
    return LoadConfigurationArchive(
        document, control,
        [&](const pugi::xml_document& xml, const std::filesystem::path& folder) {
            CVizReader reader(*document, folder, control);
            return reader.Read(xml) == CVizReader::Result::Loaded;
        },
        [&](const std::filesystem::path& xmlFile,
            const std::filesystem::path& folder) -> std::optional<bool> {
            CVizReader reader(*document, folder, control);
            if (const std::optional<CVizReader::Result> result = reader.ReadInSlices(xmlFile))
                return *result == CVizReader::Result::Loaded;
            return std::nullopt;
        });
}

bool LoadConfigurationArchive(IConfigDocument* document, const VizLoadControl& control,
                              const ConfigurationRead& read,
                              const SlicedConfigurationRead& sliced) {
    if (!document)
        return false;
    document->GetTopFolders()->RemoveAllFolders();

    const std::filesystem::path folder = WorkingFolder("DATA");
    if (folder.empty() || !CleanUpDir(folder)) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the working folder DATA can't be prepared");
        return false;
    }
    WorkingFolderGuard guard(folder);

    // Unpacking and parsing can't be interrupted; the flag stays set when the
    // unpacking fails, as the job ends right after.
    SetFlag(control.noCancel, true);
    try {
        CCompression zip;
        if (!zip.Extract(document->GetFileName(), folder))
            return false;
    } catch (const CFileException& e) {
        ReportFileException(e);
        NoteLoadFailure(e);
        return false;
    } catch (const CArchiveException& e) {
        NoteLoadFailure(std::string("the archive is damaged (") + e.what() + ")");
        return false;
    }

    // A document too large for memory ends the load like a damaged one.
    try {
        const std::filesystem::path xmlFile = viz::FindNoCase(folder, "ConfigEdit.xml");
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(xmlFile, ec)))
            NoteLoadFailure("the archive holds no ConfigEdit.xml");
        SetFlag(control.noCancel, false);
        if (sliced) {
            // A slice reader that gives up has changed nothing but the system
            // properties it read; they are put back for the whole-document read.
            CSysPropsZOR120& props = document->GetSystemProperties();
            const ZODSegHeader header = props.GetZODSegHeader();
            const ZODSettings settings = props.GetZODSettings();
            if (const std::optional<bool> loaded = sliced(xmlFile, folder)) {
                if (*loaded)
                    return true;
                document->GetTopFolders()->RemoveAllFolders();
                return false;
            }
            props.SetZODSegHeader(header);
            props.SetZODSettings(settings);
        }
        SetFlag(control.noCancel, true);
        pugi::xml_document xml;
        std::string why;
        const bool parsed = XmlLoadFile(xml, xmlFile, &why);
        SetFlag(control.noCancel, false);
        if (!parsed) {
            NoteLoadFailure(why);
            return false;
        }

        const bool loaded = read(xml, folder);
        SetFlag(control.noCancel, true);
        xml.reset();
        SetFlag(control.noCancel, false);
        if (loaded)
            return true;
    } catch (const std::bad_alloc&) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: out of memory while loading the configuration");
        NoteLoadFailure("the configuration does not fit in the memory");
        SetFlag(control.noCancel, false);
    }
    document->GetTopFolders()->RemoveAllFolders();
    return false;
}

CVizReader::CVizReader(IConfigDocument& document, std::filesystem::path workingFolder,
                       const VizLoadControl& control)
    : m_document(document), m_workingFolder(std::move(workingFolder)), m_control(control) {}

CVizReader::~CVizReader() {
    CleanUp();
}

bool CVizReader::Cancelled() const {
    return m_control.Cancelled();
}

void CVizReader::SetProgress(float value) {
    m_control.SetProgress(value);
}

void CVizReader::AddProgress(float step) {
    m_control.AddProgress(step);
}

CVizReader::Result CVizReader::Read(const pugi::xml_document& xml) {
    bool found = false;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (!Is(node, "ConfigurationFile"))
            continue;
        found = true;
        if (!WalkCF(node))
            return Result::Cancelled;
    }
    if (!found) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the document holds no ConfigurationFile element");
        NoteLoadFailure("ConfigEdit.xml holds no ConfigurationFile element");
        return Result::NoConfiguration;
    }
    return Assemble();
}

CVizReader::Result CVizReader::Assemble() {
    if (!GetModule())
        return Result::Cancelled;
    SetProgress(90.0f);
    return Result::Loaded;
}

// ---------------------------------------------------------------------------
// Section walk

namespace {

// Walks the element children of `parent` in file order, spreading `share` of
// the progress over all its children and checking for cancel before each.
bool WalkChildSections(const pugi::xml_node& parent, const VizLoadControl& control, float share,
                       const std::function<void(const pugi::xml_node&)>& walk) {
    size_t children = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        ++children;
    const float step = children ? share / static_cast<float>(children) : 0.0f;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (control.Cancelled())
            return false;
        control.AddProgress(step);
        if (child.type() == pugi::node_element)
            walk(child);
    }
    return true;
}

} // namespace

bool WalkSections(const pugi::xml_node& cf, const VizLoadControl& control, float from, float to,
                  const std::function<void(const pugi::xml_node&)>& walk) {
    control.SetProgress(from);
    if (!WalkChildSections(cf, control, to - from, walk))
        return false;
    control.SetProgress(to);
    return true;
}

bool CVizReader::WalkSlice(const pugi::xml_node& slice, float share) {
    return WalkChildSections(slice, m_control, share,
                             [this](const pugi::xml_node& section) { WalkSection(section); });
}

bool CVizReader::WalkCF(const pugi::xml_node& cf) {
    return WalkSections(cf, m_control, 0.0f, 50.0f,
                        [this](const pugi::xml_node& section) { WalkSection(section); });
}

void CVizReader::WalkSection(const pugi::xml_node& section) {
    using Reader = void (CVizReader::*)(const pugi::xml_node&);
    static const struct {
        const char* name;
        Reader reader;
    } kSections[] = {
        {"Bitmaps", &CVizReader::WalkBitmap},
        {"Modules", &CVizReader::WalkModule},
        {"Pages", &CVizReader::WalkPage},
        {"Items", nullptr},
        {"Labels", &CVizReader::WalkLabel},
        {"ActionLists", &CVizReader::WalkActionlist},
        {"Actions", &CVizReader::WalkAction},
        {"ExtendedData", &CVizReader::WalkModuleExtData},
        {"CFRoots", nullptr},
        {"SegHeaders", &CVizReader::WalkSegHeader},
        {"Settings", &CVizReader::WalkSettings},
    };
    const char* const name = section.name();
    if (Is(name, "CFRoots")) {
        if (pugi::xml_node first = section.first_child())
            WalkCFRoot(first);
        return;
    }
    if (Is(name, "Items")) {
        // The first child node decides: "type" with the text F000 (any case)
        // is a panel, "type" with any other text a button or hard key; an
        // item that starts otherwise (a comment, another element) is not read.
        ForEachElement(section, [this](const pugi::xml_node& item) {
            const pugi::xml_node first = item.first_child();
            if (!first || first.type() != pugi::node_element || !Is(first, "type"))
                return;
            if (EqualsNoCase(XmlText(first), "F000"))
                WalkItemPanel(item);
            else
                WalkItem(item);
        });
        return;
    }
    for (const auto& s : kSections) {
        if (s.reader && Is(name, s.name)) {
            ForEachElement(section,
                           [this, &s](const pugi::xml_node& record) { (this->*s.reader)(record); });
            return;
        }
    }
}

void CVizReader::WalkSegHeader(const pugi::xml_node& node) {
    ZODSegHeader header;
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "version")) {
            header.SetVersionString(XmlText(child));
        } else if (Is(n, "toolsenable")) {
            if (XmlText(child) == "0") {
                header.SetToolsRadioStatus(0);
                m_pages.ForEach([](PageRecord& page) {
                    page.page->SetDimension(kPageWidthNoTools, kPageHeight, false);
                });
            }
        }
    });
    m_document.GetSystemProperties().SetZODSegHeader(header);
}

void CVizReader::WalkCFRoot(const pugi::xml_node& node) {
    CSysPropsZOR120& props = m_document.GetSystemProperties();
    ZODSegHeader header = props.GetZODSegHeader();
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "Optimization_type")) {
            header.SetSliderPos(XmlDecimal(child));
        } else if (Is(n, "threshold_size")) {
            // The writer indexes its threshold table with this value.
            const int32_t index = XmlDecimal(child);
            if (index >= 0 && index <= 8)
                header.SetSliderPosn(index);
            else
                IZAV_TRACE(TRACE_ERROR, "ERROR: threshold_size out of range ignored");
        }
    });
    props.SetZODSegHeader(header);
}

void CVizReader::WalkSettings(const pugi::xml_node& node) {
    ZODSettings settings;
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "lcdtimeout"))
            settings.SetLCDTimeOut(XmlHex(child));
        else if (Is(n, "lcdbacklighttimeout"))
            settings.SetBackLightTimeOut(XmlHex(child));
    });
    m_document.GetSystemProperties().SetZODSettings(settings);
}

// ---------------------------------------------------------------------------
// Assembly

std::vector<CVizReader::PagePlan> CVizReader::PlanChain(const ModuleRecord& module) {
    std::vector<PagePlan> chain;
    std::unordered_set<int32_t> visited;
    int counter = 1;
    for (int32_t number = module.firstPage; number != 0;) {
        PageRecord* record = m_pages.Find(number);
        if (!record)
            break;
        if (!visited.insert(number).second) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: page chain returns to page " + std::to_string(number) +
                                        "; the chain is cut there");
            break;
        }
        if (m_plannedPages.count(record)) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: page " + std::to_string(number) +
                                        " is named by a second chain and placed once");
            break;
        }
        m_plannedPages.insert(record);
        PagePlan plan;
        plan.record = record;
        plan.counter = counter;
        for (int32_t itemNumber : record->items) {
            ItemRecord* item = m_items.Find(itemNumber);
            if (!item)
                continue;
            const bool button =
                (item->type == kItemButton || item->type == kItemGidButton) && item->button;
            const bool panel = item->type == kItemPanel && item->panel;
            if (!button && !panel)
                continue;
            if (!m_plannedItems.insert(item).second) {
                IZAV_TRACE(TRACE_ERROR, "ERROR: item " + std::to_string(itemNumber) +
                                            " is named twice and placed once");
                continue;
            }
            plan.items.push_back(item);
        }
        chain.push_back(std::move(plan));
        number = record->next;
        ++counter;
    }
    return chain;
}

void CVizReader::AddHomePage(CFolderDevice* home) {
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(FOLDER_HOME_PAGE);
    page->SetFolderName("Home Page");
    page->SetPosition(0, 0);
    const bool tools =
        m_document.GetSystemProperties().GetZODSegHeader().GetToolsRadioStatus() != 0;
    page->SetDimension(tools ? kPageWidth : kPageWidthNoTools, kPageHeight, false);
    home->AddFolder(std::move(page));
}

bool CVizReader::GetModule() {
    auto root = std::make_unique<CFolderHome>();
    root->SetFolderType(FOLDER_ROOT);
    root->SetFolderName("Vevarud");
    root->SetDocument(&m_document);
    m_document.AddFolder(std::move(root), false);

    // Unknown module types are reported and dropped; the rest keep their file
    // order, except that the first home module goes first (index 1), as in a
    // new document. A later home module is kept as an ordinary device.
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        if (it->type != kModuleHome && it->type != kModuleDevice) {
            Notifier().MessageBox(kVizUnknownModuleMessage, MsgButtons::OK, MsgIcon::None);
            it = m_modules.erase(it);
        } else {
            ++it;
        }
    }
    ModuleRecord* home = nullptr;
    for (ModuleRecord& m : m_modules) {
        if (m.type != kModuleHome)
            continue;
        if (!home) {
            home = &m;
        } else {
            IZAV_TRACE(TRACE_ERROR, "ERROR: a second home module is read as a device");
            m.type = kModuleDevice;
        }
    }
    CFolderDevice* homeFolder = nullptr;
    if (!home) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: no home module; a home device is made");
        auto made = std::make_unique<CFolderDevice>();
        made->SetFolderType(FOLDER_HOME_DEVICE);
        made->SetFolderName("Home");
        made->SetDimension(kPageWidth, kPageHeight, false);
        made->SetDocument(&m_document);
        homeFolder = made.get();
        m_document.AddFolder(std::move(made), false);
    }
    auto place = [&](ModuleRecord& m) {
        CFolderDevice* device = m.device;
        const bool isHome = m.type == kModuleHome;
        device->SetFolderType(isHome ? FOLDER_HOME_DEVICE : FOLDER_DEVICE);
        device->SetFolderName(GetLabel(m.nameLabel));
        device->SetExtendedData(GetExtData(m.extData));
        device->SetWatchDevice(m.watchDevice);
        if (!isHome)
            device->SetHidden(m.hidden);
        device->SetDocument(&m_document);
        m_document.AddFolder(std::move(m.owned), false);
    };
    if (home) {
        place(*home);
        homeFolder = home->device;
    }
    for (ModuleRecord& m : m_modules) {
        if (&m != home)
            place(m);
    }

    AddProgress(5.0f);
    const float step = m_modules.empty() ? 0.0f : 35.0f / static_cast<float>(m_modules.size());

    // Decide first what goes where, so that alias targets are looked up only
    // among objects the document will hold.
    std::vector<std::vector<PagePlan>> chains;
    chains.reserve(m_modules.size());
    for (const ModuleRecord& m : m_modules)
        chains.push_back(PlanChain(m));

    for (size_t i = 0; i < m_modules.size(); ++i) {
        if (Cancelled())
            return false;
        AddProgress(step);
        GetPage(m_modules[i], chains[i]);
    }
    if (homeFolder && homeFolder->GetNrOfFolders() == 0) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the home device has no page; a home page is made");
        AddHomePage(homeFolder);
    }
    for (ModuleRecord& m : m_modules) {
        if (Cancelled())
            return false;
        for (int32_t key : m.keys)
            GetHardkey(key, m.device);
    }
    CleanUp();
    return true;
}

void CVizReader::CleanUp() {
    // Unplaced objects go with their records. Every alias names placed
    // objects only, so deleting them leaves no alias dangling; the model's
    // back-references would catch one anyway.
    m_plannedPages.clear();
    m_plannedItems.clear();
    m_items.Clear();
    m_pages.Clear();
    m_modules.clear();
    m_bitmaps.Clear();
    m_extData.Clear();
    m_actionLists.Clear();
    m_actions.Clear();
    m_labels.Clear();
    m_bitmapIndex.clear();
    m_bitmapFiles = CBitmapFileLoads();
    m_resourceIndex.clear();
}

} // namespace izav
