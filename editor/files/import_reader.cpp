// The load, the section walk, the id maps and the assembly of the import
// reader. The record readers are in import_reader_records.cpp.
#include "editor/files/import_reader.h"

#include "editor/files/config_document.h"
#include "editor/files/viz_reader_records.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"

namespace izav {
namespace {

using viz::ForEachElement;
using viz::Is;

// The maps start with this many buckets; a translated configuration holds a
// few hundred records of each kind.
constexpr size_t kMapBuckets = 257;
constexpr int kPageWidth = viz::kPageWidth;
constexpr int kPageHeight = viz::kPageHeight;

void Trace(const std::string& text) {
    IZAV_TRACE(TRACE_ERROR, "ERROR: " + text);
}

template <class T>
ImportSlot<T>* FindSlot(std::unordered_map<int32_t, ImportSlot<T>>& map, int32_t id) {
    if (id <= 0)
        return nullptr;
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

// Get-or-create of one kind: a stored object of another kind is never handed
// out as this one.
template <class T, class Make>
T* ObtainSlot(std::unordered_map<int32_t, ImportSlot<T>>& map, int32_t id, int kind, Make make,
              const char* what) {
    if (id <= 0)
        return nullptr;
    auto [it, created] = map.try_emplace(id);
    ImportSlot<T>& slot = it->second;
    if (created) {
        slot.owned = make();
        if (!slot.owned) {
            map.erase(it);
            return nullptr;
        }
        slot.object = slot.owned.get();
        slot.kind = kind;
    } else if (slot.kind != kind) {
        Trace(std::string(what) + " " + std::to_string(id) + " of kind " +
              std::to_string(slot.kind) + " is named as kind " + std::to_string(kind) +
              "; skipped");
        return nullptr;
    }
    return slot.object;
}

} // namespace

bool LoadImportedArchitecture(IConfigDocument* document, const VizLoadControl& control) {
    IZAV_TRACE_FN("CFactoryHJV::LoadArchitecture");
    return LoadConfigurationArchive(
        document, control, [&](const pugi::xml_document& xml, const ConfigurationFiles& files) {
            CImportReader reader(*document, files, control);
            return reader.Read(xml) == CImportReader::Result::Loaded;
        });
}

CImportReader::CImportReader(IConfigDocument& document, ConfigurationFiles files,
                             const VizLoadControl& control)
    : m_document(document), m_files(std::move(files)), m_control(control) {
    m_strings.reserve(kMapBuckets);
    m_extData.reserve(kMapBuckets);
    m_actions.reserve(kMapBuckets);
    m_actionLists.reserve(kMapBuckets);
    m_items.reserve(kMapBuckets);
    m_hardkeys.reserve(kMapBuckets);
    m_pages.reserve(kMapBuckets);
    m_modules.reserve(kMapBuckets);
    m_bitmaps.reserve(kMapBuckets);
    m_transparency.reserve(kMapBuckets);
}

CImportReader::~CImportReader() {
    CleanUp();
}

int32_t CImportReader::GetNodeID(const pugi::xml_node& node) {
    const int32_t id = XmlNodeId(node);
    return id > 0 ? id : 0;
}

bool CImportReader::WalkTree(const pugi::xml_document& xml, bool& found) {
    found = false;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || !Is(node, "ConfigurationFile"))
            continue;
        found = true;
        ReadVersion(node);
        if (!WalkCF(node))
            return false;
    }
    return true;
}

CImportReader::Result CImportReader::Read(const pugi::xml_document& xml) {
    bool found = false;
    if (!WalkTree(xml, found))
        return Result::Cancelled;
    if (!found) {
        Trace("the document holds no ConfigurationFile element");
        return Result::NoConfiguration;
    }
    if (!m_rootsRead) {
        Trace("the document holds no Roots section");
        return Result::NoRoots;
    }
    CheckFrames();
    const Result result = BuildTree();
    if (result == Result::Loaded)
        ResolveLinks();
    CleanUp();
    return result;
}

// ---------------------------------------------------------------------------
// Section walk

void CImportReader::ReadVersion(const pugi::xml_node& cf) {
    m_version = 0;
    for (pugi::xml_attribute a = cf.first_attribute(); a; a = a.next_attribute()) {
        if (std::string_view(a.name()) == "Version" && ReadDecimal(a.value()) == 2)
            m_version = 2;
    }
}

bool CImportReader::WalkCF(const pugi::xml_node& cf) {
    return WalkSections(cf, m_control, 5.0f, 90.0f,
                        [this](const pugi::xml_node& section) { WalkSection(section); });
}

void CImportReader::WalkSection(const pugi::xml_node& section) {
    using Reader = void (CImportReader::*)(const pugi::xml_node&);
    static const struct {
        const char* name;
        Reader reader;
    } kSections[] = {
        {"Bitmaps", &CImportReader::WalkBitmap},
        {"ModuleExtDatas", &CImportReader::WalkModuleExtData},
        {"Actions", &CImportReader::WalkAction},
        {"ActionLists", &CImportReader::WalkActionlist},
        {"Strings", &CImportReader::WalkString},
        {"Keys", &CImportReader::WalkKey},
        {"Pages", &CImportReader::WalkPage},
        {"Modules", &CImportReader::WalkModule},
    };
    // A section's records go into one map; room for all of them is made
    // once (the children are counted once more, which costs far less).
    size_t records = 0;
    for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling())
        ++records;
    if (Is(section, "Items"))
        m_items.reserve(m_items.size() + records);
    else if (Is(section, "Actions"))
        m_actions.reserve(m_actions.size() + records);
    else if (Is(section, "Pages"))
        m_pages.reserve(m_pages.size() + records);
    if (Is(section, "Items")) {
        // The kind element, the item's first child, decides the reader.
        ForEachElement(section, [this](const pugi::xml_node& item) {
            const pugi::xml_node kind = item.first_child();
            if (!kind || kind.type() != pugi::node_element)
                return;
            if (Is(kind, "BUTTON"))
                WalkButton(kind);
            else if (Is(kind, "PANEL"))
                WalkPanel(kind);
            else if (Is(kind, "FRAME"))
                WalkFrame(kind);
            else if (Is(kind, "STATUSFIELD"))
                WalkStatusField(kind);
        });
        return;
    }
    if (Is(section, "Roots")) {
        if (pugi::xml_node root = section.first_child()) {
            m_rootsRead = true;
            WalkRoots(root);
        }
        return;
    }
    if (Is(section, "UserComments")) {
        if (m_version == 2) {
            CSysPropsZOR120& props = m_document.GetSystemProperties();
            ZODSegHeader header = props.GetZODSegHeader();
            header.SetVersionString(XmlText(section.first_child()));
            props.SetZODSegHeader(header);
        }
        return;
    }
    for (const auto& s : kSections) {
        if (Is(section, s.name)) {
            ForEachElement(section,
                           [this, &s](const pugi::xml_node& record) { (this->*s.reader)(record); });
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Maps

const std::string& CImportReader::GetString(int32_t id) {
    static const std::string kNone;
    if (id <= 0)
        return kNone;
    return m_strings[id];
}

CExtendedData CImportReader::GetExtendedData(int32_t id) {
    return id > 0 ? m_extData[id] : CExtendedData();
}

CAction* CImportReader::GetAction(int32_t id, int kind) {
    return ObtainSlot(
        m_actions, id, kind,
        [kind]() -> std::unique_ptr<CAction> {
            switch (kind) {
            case kIRCode:
                return std::make_unique<CActionIRCode>();
            case kAlias:
                return std::make_unique<CActionAlias>();
            case kBeep:
                return std::make_unique<CActionBeep>();
            case kDelay:
                return std::make_unique<CActionDelay>();
            default:
                return nullptr;
            }
        },
        "action");
}

CAction* CImportReader::FindAction(int32_t id) {
    ImportSlot<CAction>* slot = FindSlot(m_actions, id);
    return slot ? slot->object : nullptr;
}

std::vector<CAction*>& CImportReader::GetActionList(int32_t id) {
    return m_actionLists[id];
}

CWidget* CImportReader::GetItem(int32_t id, int kind) {
    const size_t before = m_items.size();
    CWidget* item = ObtainSlot(
        m_items, id, kind,
        [this, kind]() -> std::unique_ptr<CWidget> {
            std::unique_ptr<CWidget> made;
            switch (kind) {
            case kButton:
                made = std::make_unique<CWidgetButton>();
                break;
            case kPanel:
                made = std::make_unique<CWidgetPanel>();
                break;
            case kStatusField:
                made = std::make_unique<CWidgetStatusField>();
                break;
            case kFrame:
                made = std::make_unique<CWidgetFrame>();
                break;
            default:
                return nullptr;
            }
            // The document also tells the item which store its bitmaps are in.
            made->SetDocument(&m_document);
            return made;
        },
        "item");
    if (item && kind == kFrame && m_items.size() > before)
        m_frameIds.push_back(id);
    return item;
}

CWidget* CImportReader::FindItem(int32_t id) {
    ImportSlot<CWidget>* slot = FindSlot(m_items, id);
    return slot ? slot->object : nullptr;
}

CHardkey* CImportReader::GetHardkey(int32_t id) {
    return ObtainSlot(
        m_hardkeys, id, 0,
        [this] {
            auto key = std::make_unique<CHardkey>();
            key->SetDocument(&m_document);
            return key;
        },
        "key");
}

CFolderPage* CImportReader::GetPage(int32_t id) {
    return ObtainSlot(
        m_pages, id, 0,
        [this] {
            auto page = std::make_unique<CFolderPage>();
            page->SetDocument(&m_document);
            return page;
        },
        "page");
}

CFolderDevice* CImportReader::GetModule(int32_t id) {
    return ObtainSlot(
        m_modules, id, 0,
        [this] {
            auto device = std::make_unique<CFolderDevice>();
            device->SetDocument(&m_document);
            return device;
        },
        "module");
}

// ---------------------------------------------------------------------------
// Assembly

std::unique_ptr<CFolderDevice> CImportReader::TakeModule(int32_t id, const char* role) {
    ImportSlot<CFolderDevice>* slot = FindSlot(m_modules, id);
    if (!slot) {
        if (id != 0)
            Trace(std::string("the ") + role + " module " + std::to_string(id) + " is not defined");
        return nullptr;
    }
    if (!slot->owned) {
        Trace(std::string("module ") + std::to_string(id) + " is named again as " + role +
              "; placed once");
        return nullptr;
    }
    return std::move(slot->owned);
}

bool CImportReader::AddPageChain(CFolderDevice* device, bool homePages) {
    std::unordered_set<int32_t> visited;
    for (int32_t id = device->GetFirstPageID(); id != 0;) {
        if (m_control.Cancelled())
            return false;
        if (!visited.insert(id).second) {
            Trace("page chain returns to page " + std::to_string(id) + "; the chain is cut there");
            break;
        }
        ImportSlot<CFolderPage>* slot = FindSlot(m_pages, id);
        if (!slot)
            break;
        if (!slot->owned) {
            Trace("page " + std::to_string(id) + " is named by a second chain; placed once");
            break;
        }
        CFolderPage* page = slot->object;
        id = page->GetNextID();
        if (homePages)
            page->SetFolderType(FOLDER_HOME_PAGE);
        // The editor keeps a hidden page's name in brackets, as it does a
        // device's; the caption and the label page take them off again.
        if (page->IsHidden())
            page->SetFolderName(CFolder::SetHiddenFolderName(page->GetFolderName()));
        device->AddFolder(std::move(slot->owned));
    }
    return true;
}

void CImportReader::AddHomePage(CFolderDevice* home) {
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(FOLDER_HOME_PAGE);
    page->SetFolderName("Home Page");
    page->SetPosition(0, 0);
    page->SetDocument(&m_document);
    page->SetDimension(kPageWidth, kPageHeight, false);
    home->AddFolder(std::move(page));
}

void CImportReader::MoveRootPagesHome(CFolderDevice* root, CFolderDevice* home) {
    // The file's home page can arrive in its system module, which becomes the
    // root: the tree shows no ordinary page under the root and no file keeps
    // the root, so such a page would be lost to the user. It becomes a home
    // page after the home device's own, in the system module's order; the
    // aliases aimed at it follow in ResolveLinks.
    // A root with a full set of system pages keeps them in front: the device
    // and page overview templates, then the system page, which the system
    // properties edit. Only what follows them is a home page. A shorter set
    // cannot be the system pages (the system page is the third); the
    // translator's home-page rule puts the old home page there alone. The
    // translator puts nothing else there (it writes an older file's system
    // list as ordinary devices), so only a hand-made file brings the set.
    constexpr int kSystemPageTypes[] = {FOLDER_DEVICE_OVERVIEW_TEMPLATE,
                                        FOLDER_PAGE_OVERVIEW_TEMPLATE, FOLDER_SYSTEM_PAGE};
    constexpr int kNrOfSystemPages = 3;
    int first = 0;
    if (root->GetNrOfFolders() >= kNrOfSystemPages) {
        for (; first < kNrOfSystemPages; ++first)
            if (CFolder* page = root->GetFolder(first))
                page->SetFolderType(kSystemPageTypes[first]);
    }
    for (int i = first; i < root->GetNrOfFolders();) {
        auto* page = dynamic_cast<CFolderPage*>(root->GetFolder(i));
        if (!page || page->GetFolderType() != FOLDER_PAGE) {
            ++i;
            continue;
        }
        std::unique_ptr<CFolder> taken = root->DetachFolder(i);
        page->SetFolderType(FOLDER_HOME_PAGE);
        home->AddFolder(std::move(taken));
        m_movedPages.insert(page);
        IZAV_TRACE(TRACE_COMMAND, "page \"" + page->GetFolderName() +
                                      "\" of the system module moved to the home device \"" +
                                      home->GetFolderName() + "\" as a home page");
    }
    m_movedFrom = root;
    m_movedTo = home;
}

void CImportReader::MoveRootKeysHome(CFolderDevice* root, CFolderDevice* home) {
    // Under the translator's home-page rule the old home module's key lists
    // are written into its system module (the root) and the home module comes
    // empty; no file keeps the root, so the user's programmed keys would be
    // lost. Only then (the home device's keys run nothing, the root's do)
    // each root key's actions move to the home device's key of the same id;
    // otherwise the root holds copies of the home device's keys and stays.
    const auto runsSomething = [](const CFolder* device) {
        for (int i = 0; i < device->GetNrOfHardkeys(); ++i) {
            const CHardkey* key = device->GetHardkey(i);
            if (key && key->GetNrOfActions() > 0)
                return true;
        }
        return false;
    };
    if (runsSomething(home) || !runsSomething(root))
        return;
    for (int i = 0; i < root->GetNrOfHardkeys(); ++i) {
        CHardkey* from = root->GetHardkey(i);
        if (!from || from->GetNrOfActions() == 0)
            continue;
        CHardkey* to = nullptr;
        for (int k = 0; k < home->GetNrOfHardkeys() && !to; ++k) {
            CHardkey* key = home->GetHardkey(k);
            if (key && key->GetHardkeyID() == from->GetHardkeyID())
                to = key;
        }
        if (!to)
            continue;
        const int count = from->GetNrOfActions();
        for (int a = 0; a < count; ++a) {
            if (std::unique_ptr<CAction> action = from->SetActionToNULL(a))
                to->AddAction(std::move(action));
        }
        from->RemoveAllActions(); // the emptied slots
        to->SetFunctionID(from->GetFunctionID());
        from->SetFunctionID(CFunctionID());
        IZAV_TRACE(TRACE_COMMAND, "hard key \"" + to->GetHardkeyName() +
                                      "\" of the system module moved to the home device \"" +
                                      home->GetFolderName() + "\" with " + std::to_string(count) +
                                      " actions");
    }
    m_keysFrom = root;
    m_keysTo = home;
}

bool CImportReader::AddModuleChain(int32_t first, bool templates) {
    std::unordered_set<int32_t> visited;
    for (int32_t id = first; id != 0;) {
        if (m_control.Cancelled())
            return false;
        if (!visited.insert(id).second) {
            Trace("module chain returns to module " + std::to_string(id) +
                  "; the chain is cut there");
            break;
        }
        ImportSlot<CFolderDevice>* slot = FindSlot(m_modules, id);
        if (!slot)
            break;
        const int32_t next = slot->object->GetNextID();
        // A module placed already (in another role or chain) is passed over;
        // the chain goes on after it.
        if (std::unique_ptr<CFolderDevice> device =
                TakeModule(id, templates ? "template" : "device")) {
            CFolderDevice* placed = device.get();
            if (templates)
                placed->SetDeviceTemplate(true);
            if (placed->IsHidden())
                placed->SetFolderName(CFolder::SetHiddenFolderName(placed->GetFolderName()));
            // Placed before its pages, so that whatever it holds belongs to
            // the document even when the load stops half-way.
            m_document.AddFolder(std::move(device), true);
            if (!AddPageChain(placed, false))
                return false;
        }
        id = next;
    }
    return true;
}

CImportReader::Result CImportReader::BuildTree() {
    // The root: the system module itself when there is one.
    std::unique_ptr<CFolder> root = TakeModule(m_systemModule, "system");
    CFolderDevice* rootModule = static_cast<CFolderDevice*>(root.get());
    if (!root) {
        Trace("no system module; an empty root is made");
        root = std::make_unique<CFolderHome>();
        root->SetDocument(&m_document);
    }
    root->SetFolderType(FOLDER_ROOT);
    root->SetFolderName("Vevarud");
    m_document.AddFolder(std::move(root), true);
    if (rootModule && !AddPageChain(rootModule, false))
        return Result::Cancelled;

    std::unique_ptr<CFolderDevice> home = TakeModule(m_home, "home");
    if (!home) {
        Trace("the Roots section names no home module that can be placed");
        return Result::NoHome;
    }
    CFolderDevice* placedHome = home.get();
    placedHome->SetFolderType(FOLDER_HOME_DEVICE);
    m_document.AddFolder(std::move(home), true);
    if (!AddPageChain(placedHome, true))
        return Result::Cancelled;
    if (rootModule) {
        MoveRootPagesHome(rootModule, placedHome);
        MoveRootKeysHome(rootModule, placedHome);
    }
    if (placedHome->GetNrOfFolders() == 0)
        AddHomePage(placedHome);

    if (!AddModuleChain(m_firstDevice, false) || !AddModuleChain(m_firstTemplate, true))
        return Result::Cancelled;
    return Result::Loaded;
}

bool CImportReader::AimsAtMovedPage(const CActionAlias& alias) const {
    if (m_movedPages.empty() || alias.GetFolderDevice() != m_movedFrom)
        return false;
    if (alias.GetAliasType() == ALIAS_JUMP)
        return m_movedPages.count(alias.GetFolderPage()) > 0;
    if (alias.GetAliasType() == ALIAS_BUTTON && alias.GetWidgetButton()) {
        for (const CFolderPage* page : m_movedPages) {
            if (page->GetWidgetIndex(alias.GetWidgetButton()) >= 0)
                return true;
        }
    }
    return false;
}

void CImportReader::ResolveLinks() {
    for (CActionAlias* alias : m_aliasCopies) {
        // A page moved from the root to the home device takes the aliases
        // naming it there along; the counts are raised afterwards, on the
        // targets the alias names then.
        if (AimsAtMovedPage(*alias))
            alias->SetFolderDevice(m_movedTo);
        // So do the key aliases naming the root once its keys moved: they
        // name the old home module's keys.
        if (m_keysFrom && alias->GetAliasType() == ALIAS_HARDKEY &&
            alias->GetFolderDevice() == m_keysFrom)
            alias->SetFolderDevice(m_keysTo);
        CFolderDevice* device = alias->GetFolderDevice();
        if (!device)
            continue;
        if (alias->GetAliasType() == ALIAS_BUTTON && alias->GetWidgetButton()) {
            for (int i = 0; i < device->GetNrOfFolders(); ++i) {
                auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(i));
                if (page && page->GetWidgetIndex(alias->GetWidgetButton()) >= 0) {
                    alias->SetFolderPage(page);
                    break;
                }
            }
        } else if (alias->GetAliasType() == ALIAS_HARDKEY && alias->GetHardkeyID() != -1) {
            for (int i = 0; i < device->GetNrOfHardkeys(); ++i) {
                CHardkey* key = device->GetHardkey(i);
                if (key && key->GetHardkeyID() == alias->GetHardkeyID()) {
                    alias->SetHardkey(key);
                    break;
                }
            }
        }
    }
}

void CImportReader::CountLinks() {
    // Every copy is counted by the rule the model lowers counts by (all the
    // targets its type needs, once each), placed or not: an unplaced copy
    // lowers them again when it is freed, and a placed copy whose target is
    // freed stops counting on the others. So the counts that remain are
    // exactly those of the aliases the document holds.
    for (CActionAlias* alias : m_aliasCopies) {
        if (alias->GetDocument())
            viz::RaiseAliasLinks(*alias);
    }
    m_aliasCopies.clear();
}

void CImportReader::CheckFrames() {
    // A frame's members must be items of the frame's own page; any other
    // named item (on another page, on none, another frame) leaves the frame.
    for (const int32_t id : m_frameIds) {
        const ImportSlot<CWidget>& slot = m_items.at(id);
        auto* frame = static_cast<CWidgetFrame*>(slot.object);
        CFolderPage* page = slot.owned ? nullptr : frame->GetParentFolder();
        std::vector<CWidget*> strays;
        for (CWidget* member : frame->GetMembers().Items()) {
            if (member && (!page || member->GetHoldingPage() != page))
                strays.push_back(member);
        }
        for (CWidget* member : strays) {
            frame->ForgetMember(member);
            member->SetGrouped(GROUP_FREE);
            m_frameMembers.erase(member);
        }
        if (page)
            frame->RecalculateFrameCoord();
    }
}

void CImportReader::CleanUp() {
    if (!m_aliasCopies.empty())
        CountLinks();
    // What the assembly did not place goes now. The aliases naming it are
    // told by the model's back-references, so nothing is left dangling.
    m_frameMembers.clear();
    m_frameIds.clear();
    m_movedPages.clear();
    m_movedFrom = nullptr;
    m_movedTo = nullptr;
    m_keysFrom = nullptr;
    m_keysTo = nullptr;
    m_placedKeys.clear();
    m_actionLists.clear();
    m_items.clear();
    m_pages.clear();
    m_modules.clear();
    m_hardkeys.clear();
    m_actions.clear();
    m_strings.clear();
    m_extData.clear();
    if (CBitmapSet* store = m_document.GetBitmapSet()) {
        for (int index : m_bitmapHolds)
            store->RemoveBitmap(index);
    }
    m_bitmapHolds.clear();
    m_bitmaps.clear();
    m_bitmapFiles = CBitmapFileLoads();
    m_transparency.clear();
}

} // namespace izav
