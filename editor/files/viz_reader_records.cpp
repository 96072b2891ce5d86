// The record readers and lookups of the VIZ reader: what each record element
// of ConfigEdit.xml is read into, and how the assembly turns record numbers
// into labels, bitmaps, actions, pages, items and hard keys.
#include <cstring>

#include "editor/files/config_document.h"
#include "editor/files/viz_reader.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/geometry.h"
#include "editor/model/hardkey.h"
#include "editor/model/trace_log.h"

namespace izav {
namespace {

using namespace viz;

// A hostile file can name one long action list from every button; past this
// many built actions the rest are left out rather than exhausting memory.
constexpr size_t kMaxActionsBuilt = 4'000'000;
// Labels are a few characters on the remote; a longer one is cut so that one
// huge label named by every item can't multiply into gigabytes.
constexpr size_t kMaxLabelLength = 64 * 1024;

int32_t Dec(const pugi::xml_node& node) {
    return XmlDecimal(node);
}
int32_t Hex(const pugi::xml_node& node) {
    return XmlHex(node);
}

// Position and size elements set one coordinate and keep the other; no
// page holds anything beyond the bound.
bool ReadGeometry(const char* n, const pugi::xml_node& child, CPoint& pos, CDimension& dim) {
    // The value is parsed only in the branch whose name matches, so an element this function
    // refuses is never read as a number.
    const auto value = [&child] { return izav::ClampFileCoordinate(Dec(child)); };
    if (Is(n, "position_x"))
        pos.x = value();
    else if (Is(n, "position_y"))
        pos.y = value();
    else if (Is(n, "dimension_width"))
        dim.SetWidth(value());
    else if (Is(n, "dimension_height"))
        dim.SetHeight(value());
    else
        return false;
    // True means a coordinate was taken. Callers store it as their "sized" flag, and because they
    // test the name first, the flag can't fall back to false once a width or height was seen.
    return true;
}

} // namespace

// Matches one name in one directory, so a path with several parts needs one call per part, as
// ConfinedFile does. An exact match wins over one that differs in case; without either, the exact
// path comes back although nothing exists there, and the caller has to check it.
std::filesystem::path viz::FindNoCase(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    std::filesystem::path exact = dir / name;
    // symlink_status looks at the entry itself, so a link whose target is missing still counts as
    // present and ends the search.
    if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found)
        return exact;
    // With an error code, a directory that is missing or can't be opened gives an empty range
    // instead of throwing. If several entries differ only in case, the first one listed is taken,
    // and that order is not defined.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (EqualsNoCase(entry.path().filename().string(), name))
            return entry.path();
    }
    return exact;
}

// Counts the alias on the targets it names: device and page for a jump, device, page and button
// for a button alias, device and key for a hard-key alias. The targets are dereferenced without
// further tests, so the IsComplete check has to stay first; an alias that fails it raises no
// count, not even on targets already set.
void viz::RaiseAliasLinks(const CActionAlias& alias) {
    if (!alias.IsComplete())
        return;
    alias.GetFolderDevice()->IncreaseLink();
    switch (alias.GetAliasType()) {
    case ALIAS_JUMP:
        alias.GetFolderPage()->IncreaseLink();
        break;
    case ALIAS_BUTTON:
        alias.GetFolderPage()->IncreaseLink();
        alias.GetWidgetButton()->IncreaseLink();
        break;
    case ALIAS_HARDKEY:
        alias.GetHardkey()->IncreaseLink();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Record readers

void CVizReader::WalkBitmap(const pugi::xml_node& node) {
    // Only the path text is kept here. The image is loaded when LoadItemBitmap first needs this
    // number, so a record no placed item names costs no decoding.
    viz::BitmapRecord r;
    r.number = XmlNodeId(node);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "data"))
            r.data = XmlToken(child);
    });
    m_bitmaps.Store(std::move(r));
}

// Creates the device at once but keeps its name, first page, extended data and keys as record
// numbers, to be looked up during assembly. Aliases can therefore point to a device before it has
// been filled or placed.
void CVizReader::WalkModule(const pugi::xml_node& node) {
    ModuleRecord r;
    r.owned = std::make_unique<CFolderDevice>();
    // The plain pointer stays good after `owned` is moved into the tree or the vector of modules
    // grows, because the device itself doesn't move. GetDevicePtr relies on this.
    r.device = r.owned.get();
    r.number = XmlNodeId(node);
    // Starting from the device's own values lets a file that gives only one coordinate, say a
    // width, keep the default for the other.
    CPoint pos = r.device->GetPosition();
    CDimension dim = r.device->GetDimension(false);
    bool sized = false;
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "type"))
            r.type = Hex(child);
        else if (Is(n, "position_x") || Is(n, "position_y"))
            ReadGeometry(n, child, pos, dim);
        else if (Is(n, "dimension_width") || Is(n, "dimension_height"))
            sized = ReadGeometry(n, child, pos, dim);
        else if (Is(n, "watchdevice"))
            r.watchDevice = Dec(child) == 1;
        else if (Is(n, "Hidden"))
            r.hidden = ReadTruth(XmlToken(child));
        else if (Is(n, "name"))
            r.nameLabel = XmlNodeId(child);
        else if (Is(n, "firstpage"))
            r.firstPage = XmlNodeId(child);
        else if (Is(n, "extdata"))
            r.extData = XmlNodeId(child);
        else if (Is(n, "key"))
            r.keys.push_back(XmlNodeId(child));
    });
    r.device->SetPosition(pos);
    if (sized)
        r.device->SetDimension(dim, false);
    // Modules go into a vector rather than a record table, so two with the same number are both
    // kept; GetDevicePtr answers the first.
    m_modules.push_back(std::move(r));
}

void CVizReader::WalkModuleExtData(const pugi::xml_node& node) {
    viz::ExtDataRecord r;
    r.number = XmlNodeId(node);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "udp_trxcodesetid")) {
            r.codeSet = Hex(child);
        } else if (Is(n, "udp_trxdeviceid")) {
            r.device = Hex(child);
        } else if (Is(n, "udp_trxbrandid")) {
            r.brand = Hex(child);
        } else if (Is(n, "hubbo_hostname")) {
            r.hostName = XmlToken(child);
            // The presence of the host name element is what marks an extender, even when its text
            // is empty. GetExtData later passes this value on as the signal type.
            r.extender = 1;
        }
    });
    m_extData.Store(std::move(r));
}

void CVizReader::WalkPage(const pugi::xml_node& node) {
    PageRecord r;
    r.owned = std::make_unique<CFolderPage>();
    r.page = r.owned.get();
    r.page->SetFolderType(FOLDER_PAGE);
    // No size is read from a page element, so each page gets the fixed page size here.
    r.page->SetDimension(kPageWidth, kPageHeight, false);
    r.number = XmlNodeId(node);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "name"))
            r.nameLabel = XmlNodeId(child);
        else if (Is(n, "item"))
            r.items.push_back(XmlNodeId(child));
        else if (Is(n, "next"))
            r.next = XmlNodeId(child);
    });
    m_pages.Store(std::move(r));
}

// Builds a button whatever type code the element holds, since hard keys are read from such items
// too (see GetHardkey). Colors, font and geometry are set directly; label, bitmaps and action list
// stay numbers until GetItem or GetHardkey looks them up.
void CVizReader::WalkItem(const pugi::xml_node& node) {
    ItemRecord r;
    r.ownedButton = std::make_unique<CWidgetButton>();
    CWidgetButton* b = r.button = r.ownedButton.get();
    b->SetWidgetType(WIDGET_BUTTON);
    b->SetButtonType(BUTTON_TYPE_ORDINARY);
    r.number = XmlNodeId(node);
    CPoint pos = b->GetPosition(false);
    CDimension dim = b->GetDimension(false);
    bool sized = false;
    auto rgb = [&](const pugi::xml_node& child) {
        // One scanner in the record serves all color elements of the item, so its value has to be
        // taken right after each scan.
        r.rgb.Scan(XmlText(child));
        return static_cast<COLORREF>(r.rgb.Value());
    };
    // The palette form sets the same colors as the RGB form. When an item holds both for one
    // color, the element that comes later in the file wins.
    auto palette = [&](const pugi::xml_node& child) { return m_document.GetColor(Dec(child)); };
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "type")) {
            r.type = Hex(child);
        } else if (Is(n, "color_normal_RGB")) {
            b->SetColor(BUTTON_ACTIVE_RELEASED, rgb(child));
        } else if (Is(n, "color_pressed_RGB")) {
            b->SetColor(BUTTON_ACTIVE_PRESSED, rgb(child));
        } else if (Is(n, "color_txt_normal_RGB")) {
            b->SetColorText(BUTTON_ACTIVE_RELEASED, rgb(child));
        } else if (Is(n, "color_txt_pressed_RGB")) {
            b->SetColorText(BUTTON_ACTIVE_PRESSED, rgb(child));
        } else if (Is(n, "color_normal")) {
            b->SetColor(BUTTON_ACTIVE_RELEASED, palette(child));
        } else if (Is(n, "color_pressed")) {
            b->SetColor(BUTTON_ACTIVE_PRESSED, palette(child));
        } else if (Is(n, "color_txt_normal")) {
            b->SetColorText(BUTTON_ACTIVE_RELEASED, palette(child));
        } else if (Is(n, "color_txt_pressed")) {
            b->SetColorText(BUTTON_ACTIVE_PRESSED, palette(child));
        } else if (Is(n, "font")) {
            // A negative size in the file becomes 0.
            b->SetFontSize(std::max(0, Dec(child)));
        } else if (Is(n, "position_x") || Is(n, "position_y")) {
            ReadGeometry(n, child, pos, dim);
        } else if (Is(n, "dimension_width") || Is(n, "dimension_height")) {
            sized = ReadGeometry(n, child, pos, dim);
        } else if (Is(n, "label")) {
            r.label = XmlNodeId(child);
        } else if (Is(n, "bitmap_normal")) {
            r.bitmapNormal = XmlNodeId(child);
        } else if (Is(n, "bitmap_pressed")) {
            r.bitmapPressed = XmlNodeId(child);
        } else if (Is(n, "actionlist")) {
            r.actionList = XmlNodeId(child);
        } else if (Is(n, "gid")) {
            r.gid = Hex(child);
            r.hasGid = true;
        } else if (Is(n, "udp_functionid")) {
            r.functionId = Hex(child);
            r.hasFunctionId = true;
        }
    });
    b->SetPosition(pos, false);
    // Without a width or height element SetDimension isn't called at all, and the button keeps the
    // size it was constructed with.
    if (sized)
        b->SetDimension(dim, false);
    m_items.Store(std::move(r));
}

// Panels are stored in the same table as buttons, so both share one range of numbers. Such a
// record has no button pointer, which is how GetItem and GetWidgetPtr tell it from a button.
void CVizReader::WalkItemPanel(const pugi::xml_node& node) {
    ItemRecord r;
    r.ownedPanel = std::make_unique<CWidgetPanel>();
    CWidgetPanel* p = r.panel = r.ownedPanel.get();
    p->SetWidgetType(WIDGET_PANEL);
    r.number = XmlNodeId(node);
    CPoint pos = p->GetPosition(false);
    CDimension dim = p->GetDimension(false);
    bool sized = false;
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "type")) {
            // The element decided that this record holds a panel; the type code is only noted.
            // GetPage chooses by the code, and GetItemPanel or GetItem then refuses a record that
            // holds the other kind.
            r.type = Hex(child);
        } else if (Is(n, "color_normal_RGB")) {
            r.rgb.Scan(XmlText(child));
            p->SetColor(static_cast<COLORREF>(r.rgb.Value()));
        } else if (Is(n, "color_txt_normal_RGB")) {
            r.rgb.Scan(XmlText(child));
            p->SetColorText(static_cast<COLORREF>(r.rgb.Value()));
        } else if (Is(n, "color_normal")) {
            p->SetColor(m_document.GetColor(Dec(child)));
        } else if (Is(n, "color_txt_normal")) {
            p->SetColorText(m_document.GetColor(Dec(child)));
        } else if (Is(n, "font")) {
            p->SetFontSize(std::max(0, Dec(child)));
        } else if (Is(n, "position_x") || Is(n, "position_y")) {
            ReadGeometry(n, child, pos, dim);
        } else if (Is(n, "dimension_width") || Is(n, "dimension_height")) {
            sized = ReadGeometry(n, child, pos, dim);
        } else if (Is(n, "label")) {
            r.label = XmlNodeId(child);
        } else if (Is(n, "bitmap_normal")) {
            r.bitmapNormal = XmlNodeId(child);
        }
    });
    p->SetPosition(pos, false);
    if (sized)
        p->SetDimension(dim, false);
    m_items.Store(std::move(r));
}

void CVizReader::WalkLabel(const pugi::xml_node& node) {
    viz::LabelRecord r;
    r.number = XmlNodeId(node);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "chars")) {
            r.chars = XmlText(child);
            // The limit counts bytes, so at most 65536 of them are kept from this element.
            if (r.chars.size() > kMaxLabelLength)
                r.chars.resize(kMaxLabelLength);
        } else if (Is(n, "extended_char")) {
            // Codes are bytes of the code page; 0 adds nothing, and a value
            // outside a byte can't be a character (kept as a list, one such
            // value can't shift the characters after it).
            r.hasExtended = true;
            const int32_t code = Dec(child);
            // The codes 72, 0, 300, 105 leave the two bytes 72 and 105, which is "Hi". Codes past
            // the length limit are dropped in the same way.
            if (code > 0 && code < 256 && r.extended.size() < kMaxLabelLength)
                r.extended.push_back(static_cast<uint8_t>(code));
        }
    });
    m_labels.Store(std::move(r));
}

// Keeps the action numbers in file order, duplicates included, because that is the order in which
// AppendActions adds the steps. A number listed twice yields two separate actions.
void CVizReader::WalkActionlist(const pugi::xml_node& node) {
    viz::ActionListRecord r;
    r.number = XmlNodeId(node);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "action"))
            r.actions.push_back(XmlNodeId(child));
    });
    m_actionLists.Store(std::move(r));
}

// Reads the fields of every kind of action into one record without looking at the type, so the
// type element may come anywhere among them. GetAction later uses just the fields its type needs.
void CVizReader::WalkAction(const pugi::xml_node& node) {
    viz::ActionRecord r;
    r.number = XmlNodeId(node);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "type")) {
            r.type = Hex(child);
        } else if (Is(n, "moduleptr")) {
            r.module = XmlNodeId(child);
        } else if (Is(n, "pageptr")) {
            r.page = XmlNodeId(child);
        } else if (Is(n, "buttonptr") || Is(n, "keyid")) {
            // Both elements share one field: for a button alias it is an item number, for a
            // hard-key alias the position of the key. MakeAlias decides by the alias type.
            r.button = XmlNodeId(child);
        } else if (Is(n, "duration")) {
            // "type;duration", where the type is the first character alone.
            const std::string text = XmlText(child);
            const size_t semi = text.find(';');
            // "1;500" gives type 1 and duration 500, and "12;500" gives the same because one
            // character is taken for the type. Plain "500" sets the duration and leaves the type
            // at its default.
            if (semi != std::string::npos) {
                r.durationType = ReadDecimal(std::string_view(text).substr(0, 1));
                r.duration = ReadDecimal(std::string_view(text).substr(semi + 1));
            } else {
                r.duration = ReadDecimal(text);
            }
        } else if (Is(n, "frequency")) {
            r.frequency = Dec(child);
        } else if (Is(n, "volume")) {
            r.volume = Dec(child);
        } else if (Is(n, "code")) {
            // Each element adds one byte in file order. Only the low eight bits count, so 1A2 is
            // stored as A2.
            r.code.push_back(static_cast<uint8_t>(Hex(child) & 0xFF));
        }
    });
    m_actions.Store(std::move(r));
}

// ---------------------------------------------------------------------------
// Lookups

std::string CVizReader::GetLabel(int32_t number) {
    const viz::LabelRecord* r = m_labels.Find(number);
    if (!r)
        return std::string();
    // One extended_char element is enough to make the list replace the plain text, even if every
    // code in it was dropped; the label is then empty.
    if (!r->hasExtended)
        return r->chars;
    return std::string(r->extended.begin(), r->extended.end());
}

// Works on the text alone and never touches the disk. It returns the path with forward slashes and
// without empty or "." parts: ".\Bitmaps\tv.png" loses its leading dot, the separator left in
// front gives an empty part that is skipped, and the result is "Bitmaps/tv.png".
std::string viz::ConfinedEntryPath(std::string_view path) {
    if (path.empty())
        return {};
    // The writers write ".\Bitmaps\name"; the file must lie inside the
    // configuration. Absolute paths, drive letters and ".." are refused,
    // so a file can't make the editor read (and later save or send) any
    // image of the user's, or block on a device file.
    const std::string original(path);
    if (path.front() == '.' && path.size() > 1 && (path[1] == '\\' || path[1] == '/'))
        path.remove_prefix(1);
    else if (path.front() == '\\' || path.front() == '/' ||
             path.find(':') != std::string_view::npos) {
        IZAV_TRACE(TRACE_ERROR,
                   "ERROR: bitmap path outside the configuration refused: " + original);
        return {};
    }
    std::string relative;
    size_t start = 0;
    // The last part ends at the size of the path, which puts `start` one past it and stops the
    // loop. A path that ends in a separator gives one more, empty part, hence `<=`.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Refused outright rather than resolved, so "a/../b" fails too although it would stay
        // inside the folder.
        if (part == "..") {
            IZAV_TRACE(TRACE_ERROR,
                       "ERROR: bitmap path outside the configuration refused: " + original);
            return {};
        }
        if (!relative.empty())
            relative += '/';
        relative += part;
    }
    // Can be empty without an error, for example for "." alone; ConfinedFile treats that like a
    // refusal.
    return relative;
}

std::filesystem::path viz::ConfinedFile(const std::filesystem::path& folder,
                                        std::string_view path) {
    const std::string relative = ConfinedEntryPath(path);
    if (relative.empty())
        return {};
    std::filesystem::path resolved = folder;
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        // Archives made on Windows may differ in case from the document.
        resolved = viz::FindNoCase(resolved, relative.substr(start, end - start));
        start = end + 1;
    }
    std::error_code ec;
    // The type of the last entry itself is tested, without following a link there. A link, a
    // directory, a device or a missing file all give an empty path.
    if (std::filesystem::symlink_status(resolved, ec).type() !=
        std::filesystem::file_type::regular) {
        return {};
    }
    return resolved;
}

// An unknown number gives default data. For a known one all three ids are set, so an id the file
// left out is passed on with the record's default.
CExtendedData CVizReader::GetExtData(int32_t number) {
    CExtendedData data;
    const viz::ExtDataRecord* r = m_extData.Find(number);
    if (!r)
        return data;
    CCodeSetID codeSet;
    codeSet.SetCodeSetId(r->codeSet);
    CDeviceID device;
    device.SetDeviceId(r->device);
    CBrandID brand;
    brand.SetBrandId(r->brand);
    data.SetCodeSetId(codeSet);
    data.SetDeviceId(device);
    data.SetBrandId(brand);
    data.SetHostName(r->hostName);
    data.SetSignalType(r->extender);
    return data;
}

CFolderDevice* CVizReader::GetDevicePtr(int32_t number) {
    for (const ModuleRecord& m : m_modules) {
        if (m.number == number)
            return m.device;
    }
    return nullptr;
}

CFolderPage* CVizReader::GetPagePtr(int32_t number) {
    const PageRecord* r = m_pages.Find(number);
    // The planned set holds record addresses, so it must be filled before the first action is
    // built, and the records must not move afterwards. With an empty set every jump would lose its
    // page.
    return r && m_plannedPages.count(r) ? r->page : nullptr;
}

CWidgetButton* CVizReader::GetWidgetPtr(int32_t number) {
    const ItemRecord* r = m_items.Find(number);
    // The button pointer is tested as well, since it is null for a panel and for an item whose
    // button GetHardkey has released.
    return r && r->button && m_plannedItems.count(r) ? r->button : nullptr;
}

// An alias is built even when no target is found; each target found is set
// and counts the alias once. A hard-key alias names the device's key by its
// position from 1; a jump looks its page up only when the device is found.
std::unique_ptr<CAction> CVizReader::MakeAlias(int aliasType, const viz::ActionRecord& r) {
    auto alias = std::make_unique<CActionAlias>();
    alias->SetActionType(ACTION_ALIAS);
    alias->SetAliasType(aliasType);
    CFolderDevice* device = GetDevicePtr(r.module);
    if (device)
        alias->SetFolderDevice(device);
    CFolderPage* page = nullptr;
    // A button alias looks its page up even when the device was not found, unlike a jump.
    if (aliasType == ALIAS_BUTTON || (aliasType == ALIAS_JUMP && device))
        page = GetPagePtr(r.page);
    if (page)
        alias->SetFolderPage(page);
    if (aliasType == ALIAS_BUTTON) {
        if (CWidgetButton* button = GetWidgetPtr(r.button))
            alias->SetWidgetButton(button);
    } else if (aliasType == ALIAS_HARDKEY && device) {
        // The position is turned into an index from 0, so a keyid of 3 asks for key 2.
        if (CHardkey* key = device->GetHardkey(r.button - 1))
            alias->SetHardkey(key);
    }
    // Has to follow all the setters, since it reads the targets back from the alias. A target set
    // after it would not be counted.
    viz::RaiseAliasLinks(*alias);
    return alias;
}

// Builds a new object on each call, so lists that name the same action don't share it. An unknown
// number or type gives null, which AppendActions leaves out without counting it.
std::unique_ptr<CAction> CVizReader::GetAction(int32_t number) {
    const viz::ActionRecord* r = m_actions.Find(number);
    if (!r)
        return nullptr;
    switch (r->type) {
    case XML_TYPE_ACTION_DELAY: {
        auto delay = std::make_unique<CActionDelay>();
        delay->SetActionType(ACTION_DELAY);
        // The file's number is scaled by a thousandth, so 1500 becomes a delay of 1.5. The beep
        // below takes its duration unscaled.
        delay->SetDelay(static_cast<float>(r->duration * 0.001));
        return delay;
    }
    case XML_TYPE_ACTION_BEEP: {
        auto beep = std::make_unique<CActionBeep>();
        beep->SetActionType(ACTION_BEEP);
        beep->SetFrequency(r->frequency);
        beep->SetDuration(static_cast<int>(r->duration));
        beep->SetVolume(static_cast<float>(r->volume));
        return beep;
    }
    // Old and current type codes load into the same kind of action.
    case XML_TYPE_ACTION_BUTTON_ALIAS:
    case XML_TYPE_ACTION_BUTTON_ALIAS_OLD:
        return MakeAlias(ALIAS_BUTTON, *r);
    case XML_TYPE_ACTION_HARDKEY_ALIAS:
    case XML_TYPE_ACTION_HARDKEY_ALIAS_OLD:
        return MakeAlias(ALIAS_HARDKEY, *r);
    case XML_TYPE_ACTION_JUMP:
    case XML_TYPE_ACTION_JUMP_OLD:
        return MakeAlias(ALIAS_JUMP, *r);
    case XML_TYPE_ACTION_IR_LEARNED:
    case XML_TYPE_ACTION_IR_LEARNED_OLD:
    case XML_TYPE_ACTION_IR_DATABASE:
    case XML_TYPE_ACTION_IR_SPECIFIC: {
        // 0D33 (a database code with its own extended data) is rebuilt too,
        // so a save and load keep the step; its own code-database numbers
        // are not in the file and take their defaults.
        auto ir = std::make_unique<CActionIRCode>();
        ir->SetActionType(ACTION_IRCODE);
        ir->SetIRCodeType(r->type == XML_TYPE_ACTION_IR_DATABASE   ? IRCODE_NORMAL
                          : r->type == XML_TYPE_ACTION_IR_SPECIFIC ? IRCODE_SPECIFIC
                                                                   : IRCODE_LEARNED);
        ir->SetDurationType(r->durationType);
        ir->SetDuraration(r->duration);
        // Only a learned code takes its bytes from the file; for the other two kinds any bytes in
        // the record are ignored.
        if (ir->GetIRCodeType() == IRCODE_LEARNED) {
            CCode code;
            for (uint8_t byte : r->code)
                code.AddCodeElement(byte);
            ir->SetCode(code);
        }
        return ir;
    }
    default:
        return nullptr;
    }
}

// Serves buttons and hard keys alike. The builder arrives as a member pointer because GetAction is
// private and this free function could not name it itself.
template <class Owner>
static void AppendActions(CVizReader& reader, const viz::ActionListRecord& list, Owner* owner,
                          std::unique_ptr<CAction> (CVizReader::*build)(int32_t), size_t& built,
                          bool& traced) {
    for (int32_t number : list.actions) {
        // The count is the reader's own and runs across all lists. Once it is reached, the current
        // list stops where it is and every later one adds nothing, while `traced` keeps the
        // message to a single line in the log.
        if (built >= kMaxActionsBuilt) {
            if (!traced)
                IZAV_TRACE(TRACE_ERROR, "ERROR: too many actions; the rest are left out");
            traced = true;
            return;
        }
        if (std::unique_ptr<CAction> action = (reader.*build)(number)) {
            owner->AddAction(std::move(action));
            ++built;
        }
    }
}

void CVizReader::GetActionlist(int32_t number, CWidgetButton* button) {
    button->SetDocument(&m_document);
    if (const viz::ActionListRecord* list = m_actionLists.Find(number))
        AppendActions(*this, *list, button, &CVizReader::GetAction, m_actionsBuilt, m_budgetTraced);
}

void CVizReader::GetActionlist(int32_t number, CHardkey* hardkey) {
    if (const viz::ActionListRecord* list = m_actionLists.Find(number))
        AppendActions(*this, *list, hardkey, &CVizReader::GetAction, m_actionsBuilt,
                      m_budgetTraced);
}

// Tries in turn the image already loaded for this number, the file its record names, and the
// built-in resource. The result is a store index, or a negative value that callers must test
// before using it.
int CVizReader::LoadItemBitmap(int32_t number, int resource) {
    CBitmapSet* store = m_document.GetBitmapSet();
    if (!store)
        return -1;
    // Every item naming a bitmap takes one reference in the store; a file is
    // decoded once, however many records and items name it.
    auto share = [store](int index) {
        CCeBitmap* bitmap = store->GetBitmap(index);
        if (!bitmap)
            return false;
        bitmap->IncreaseRef();
        return true;
    };
    if (auto it = m_bitmapIndex.find(number); it != m_bitmapIndex.end()) {
        if (share(it->second))
            return it->second;
    } else {
        const viz::BitmapRecord* record = m_bitmaps.Find(number);
        // A missing record or an empty path goes on to the resource. A failure isn't remembered in
        // m_bitmapIndex, so the next item naming this number comes through here again.
        const int index =
            !record || record->data.empty() ? -1 : m_bitmapFiles.Add(*store, m_files, record->data);
        if (index >= 0) {
            m_bitmapIndex.emplace(number, index);
            return index;
        }
    }
    // Items whose own image can't be loaded share one store entry per resource, so released and
    // pressed defaults are each added once.
    if (auto it = m_resourceIndex.find(resource); it != m_resourceIndex.end()) {
        if (share(it->second))
            return it->second;
    }
    const int index = store->AddBitmap(resource);
    if (index >= 0)
        m_resourceIndex[resource] = index;
    return index;
}

CDimension CVizReader::GetBitmapDimension(int index) {
    // The store isn't tested for null because callers get here only with an index from
    // LoadItemBitmap, which gives none without a store.
    const BitmapDimension d = m_document.GetBitmapSet()->GetDimension(index);
    return CDimension(d.height, d.width);
}

// Completes a button from its record but leaves it owned there; GetPage moves it into the page
// afterwards.
CWidgetButton* CVizReader::GetItem(ItemRecord& r) {
    CWidgetButton* b = r.button;
    // Null for a panel record and for a button that has already been placed, so one item can't end
    // up on two pages.
    if (!b || !r.ownedButton)
        return nullptr;
    b->SetDocument(&m_document);
    if (r.label != 0)
        b->SetLabel(GetLabel(r.label));
    if (r.bitmapNormal != 0) {
        // The default image stands in only when the item names a bitmap that can't be loaded; with
        // number 0 no bitmap is set.
        const int index = LoadItemBitmap(r.bitmapNormal, kDefaultReleasedBitmap);
        if (index >= 0)
            b->SetBitmap(BUTTON_ACTIVE_RELEASED, index, GetBitmapDimension(index));
    }
    if (r.bitmapPressed != 0) {
        const int index = LoadItemBitmap(r.bitmapPressed, kDefaultPressedBitmap);
        if (index >= 0)
            b->SetBitmap(BUTTON_ACTIVE_PRESSED, index, GetBitmapDimension(index));
    }
    // The writer writes "gid" and "udp_functionid" whenever the button has
    // them, 0 included, so their presence is what counts.
    if (r.hasGid) {
        // A GID excludes the button's own actions and function: if the file holds them as well,
        // they are not read into the button.
        b->SetGID(r.gid);
    } else {
        if (r.actionList != 0)
            GetActionlist(r.actionList, b);
        if (r.hasFunctionId)
            b->SetFunctionID(CFunctionID(r.functionId));
    }
    return b;
}

CWidgetPanel* CVizReader::GetItemPanel(ItemRecord& r) {
    CWidgetPanel* p = r.panel;
    if (!p || !r.ownedPanel)
        return nullptr;
    p->SetDocument(&m_document);
    if (r.label != 0)
        p->SetLabel(GetLabel(r.label));
    if (r.bitmapNormal != 0) {
        const int index = LoadItemBitmap(r.bitmapNormal, kDefaultReleasedBitmap);
        if (index >= 0)
            p->SetBitmap(index, GetBitmapDimension(index));
    }
    return p;
}

// Moves the planned pages and their items into the module's device, in the order of the chain. The
// device needs its name and folder type before this call, as both are used for the pages.
void CVizReader::GetPage(ModuleRecord& module, const std::vector<PagePlan>& chain) {
    CFolderDevice* device = module.device;
    const std::string deviceName = device->GetFolderName();
    for (const PagePlan& plan : chain) {
        PageRecord& r = *plan.record;
        // An empty owner means the page already sits in a device, so it is passed over.
        if (!r.owned)
            continue;
        CFolderPage* page = r.page;
        page->SetDocument(&m_document);
        // Without a name label, the second page of a device called "TV" becomes "TV 2".
        page->SetFolderName(r.nameLabel != 0 ? GetLabel(r.nameLabel)
                                             : deviceName + " " + std::to_string(plan.counter));
        for (ItemRecord* item : plan.items) {
            if (item->type == XML_TYPE_ITEM_PANEL) {
                // Ownership moves only after the item was completed. If the type code and the
                // stored kind disagree, nothing is added and the record stays as it was.
                if (GetItemPanel(*item))
                    page->AddWidget(std::move(item->ownedPanel));
            } else if (GetItem(*item)) {
                page->AddWidget(std::move(item->ownedButton));
            }
        }
        if (device->GetFolderType() == FOLDER_HOME_DEVICE)
            page->SetFolderType(FOLDER_HOME_PAGE);
        // Empties the record's owner, which is what the check at the top of the loop relies on.
        // The plain page pointer stays, so aliases built later still find the page.
        device->AddFolder(std::move(r.owned));
    }
}

// The key elements of a module name ordinary items. The item's type code tells which of the
// device's existing keys takes its values, so no key is created here.
void CVizReader::GetHardkey(int32_t number, CFolderDevice* device) {
    ItemRecord* r = m_items.Find(number);
    if (!r || !device)
        return;
    int32_t code = r->type;
    // Codes above this bound carry an added flag; taking it off brings them back into the range
    // tested next.
    if (code > kXmlTypeGidKeyAbove)
        code -= kXmlHardkeyGidFlag;
    // The first code of the range is key 0, so first + 3 is key 3. A code outside the range finds
    // no key and its values are dropped, but the item is still released below.
    CHardkey* key = code >= kXmlTypeDefaultKeyFirst && code <= kXmlTypeDefaultKeyLast
                        ? device->GetHardkey(code - kXmlTypeDefaultKeyFirst)
                        : nullptr;
    if (key) {
        if (r->hasGid) {
            key->SetGID(r->gid);
        } else {
            if (r->actionList != 0)
                GetActionlist(r->actionList, key);
            if (r->hasFunctionId)
                key->SetFunctionID(CFunctionID(r->functionId));
        }
        // The label applies with or without a GID, unlike the actions and the function.
        if (r->label != 0)
            key->SetHardkeyLabel(GetLabel(r->label));
    }
    // The item only carried the key's values. One that a page holds (a file
    // naming a button as a key) stays where it is.
    if (r->ownedButton && !m_plannedItems.count(r)) {
        // The pointer is cleared along with the button so that GetWidgetPtr can't hand out a freed
        // one. The record's numbers remain, so a second key element naming this item still reads
        // its values.
        r->ownedButton.reset();
        r->button = nullptr;
    }
}

} // namespace izav
