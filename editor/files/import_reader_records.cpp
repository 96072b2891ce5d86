// The record readers of the import reader: what each record element of the
// translator's document sets on the objects of the id maps.
#include <algorithm>

#include "editor/files/config_document.h"
#include "editor/files/import_reader.h"
#include "editor/files/viz_reader_records.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/geometry.h"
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

// The longest code text and font name the dialect has room for.
constexpr size_t kMaxCodeText = 9'999;
constexpr size_t kMaxFontName = 19;
// Strings are a few characters on the remote; a longer one is cut so that one
// huge string named by every item can't multiply into gigabytes.
constexpr size_t kMaxStringLength = 64 * 1024;
// A hostile document can name one long action list, or one long string, from
// every owner. What the copies may take in all is bounded (about the memory of
// the largest real configurations many times over); past it, the rest are left
// out rather than exhausting memory.
constexpr size_t kMaxCopiedBytes = size_t{512} << 20;
// Charged on top of the code bytes so that a list of actions without codes uses up the budget as
// well: at 256 bytes each, the 512 MiB of kMaxCopiedBytes allow 2,097,152 such copies.
constexpr size_t kActionCopyCost = 256; // an action object, before its code bytes

// The ASCII ranges are spelled out so the answer doesn't depend on the locale. A backslash isn't
// plain, so a text holding an escape can't take the shortcut in UnescapeText.
bool IsPlainChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

void Trace(const std::string& text) {
    IZAV_TRACE(TRACE_ERROR, "ERROR: " + text);
}

// Used for GIDs, function IDs and the extended-data ids, while delays, key IDs and transparent
// colour indexes go through Dec. A new field needs the right one of the two: the digits 10 mean
// sixteen here and ten there.
int32_t Hex(const pugi::xml_node& node) {
    return XmlHex(node);
}

int32_t Dec(const pugi::xml_node& node) {
    return XmlDecimal(node);
}

// The translator numbers hard keys by the older remotes' key table; the
// network family has five, Vol+, Vol-, Chan+, Chan- and Mute. Their older
// numbers become the network family's; every other number stays as it is
// (and finds no key of a device to replace).
int32_t NetworkKeyId(int32_t keyId) {
    // WalkKey applies this to a key's own ID and WalkAction to the key an alias names. Both must
    // go through the same mapping, or an alias to 17 would no longer match the key that was stored
    // as HARDKEY_ID_MUTE.
    switch (keyId) {
    case 8: // Vol+
        return HARDKEY_ID_VOLUME_UP;
    case 9: // Vol-
        return HARDKEY_ID_VOLUME_DOWN;
    case 10: // Chan+
        return HARDKEY_ID_CHANNEL_UP;
    case 11: // Chan-
        return HARDKEY_ID_CHANNEL_DOWN;
    case 17: // Mute
        return HARDKEY_ID_MUTE;
    default:
        return keyId;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Value forms

std::string CImportReader::UnescapeText(const std::string& text) {
    if (std::all_of(text.begin(), text.end(), IsPlainChar))
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // All four characters of an escape must be there, hence i + 3: "\x41" at the very end
        // still counts, while a text that ends in "\x4" keeps those three characters as they are.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
            // For "\x41" this is 4 * 16 + 1 = 65, the letter A. The result goes straight to `out`
            // and isn't scanned again, so "\x5Cx41" becomes the four characters "\x41" and not
            // "A".
            const char byte = static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            if (byte != '\0')
                out += byte;
            // The whole escape is skipped even when its byte was 0 and dropped, so "A\x00B"
            // becomes "AB".
            i += 4;
        } else {
            // A backslash that starts no complete escape is copied alone and the scan goes on at
            // the next character, so a backslash followed by "\x41" gives a backslash and then
            // "A".
            out += text[i++];
        }
    }
    return out;
}

bool CImportReader::ParseCode(const std::string& text, std::vector<std::uint8_t>& bytes) {
    // Cleared before the first test, so a caller that reuses its vector finds it empty after a
    // refusal and not filled with the previous code.
    bytes.clear();
    if (text.size() > kMaxCodeText)
        return false;
    const std::string_view all(text);
    // Without a ";" find returns npos, and substr then takes the whole text.
    const std::string_view codeText = all.substr(0, all.find(';'));
    int32_t count = 0;
    size_t i = 0;
    while (i < codeText.size() && IsScanSpace(codeText[i]))
        ++i;
    const size_t countStart = i;
    while (i < codeText.size() && codeText[i] >= '0' && codeText[i] <= '9')
        ++i;
    // The count must start with a digit. A sign isn't skipped, so "-3 01" is refused here, as are
    // an empty text and one that starts with ";".
    if (i == countStart)
        return false;
    if (ScanDecimals(codeText.substr(countStart, i - countStart), &count, 1) != 1 || count < 1)
        return false;
    // The loop is bounded by the text and not by the count: at the end of the text `number` is
    // empty and the loop stops, so a huge count reserves nothing. "2 1F 3" gives the bytes 31 and
    // 3; numbers beyond the count are ignored, so "1 0A FF" gives just 10.
    while (bytes.size() < static_cast<size_t>(count)) {
        while (i < codeText.size() && IsScanSpace(codeText[i]))
            ++i;
        const size_t start = i;
        while (i < codeText.size() && !IsScanSpace(codeText[i]))
            ++i;
        const std::string_view number = codeText.substr(start, i - start);
        if (number.empty() ||
            !std::all_of(number.begin(), number.end(), [](char c) { return HexDigit(c) >= 0; }))
            break;
        // The low 8 bits of the number (its last two digits), however long it is.
        int byte = HexDigit(number.back());
        // "1A2B" gives 11 + 16 * 2 = 43 (hexadecimal 2B), and a single digit such as "7" stands
        // for itself. Working from the end means a long number can't overflow.
        if (number.size() > 1)
            byte += 16 * HexDigit(number[number.size() - 2]);
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    // Also reached when a word that isn't hexadecimal stopped the loop early. "3 01 02" is refused
    // as a whole, so no caller sees half a code.
    if (bytes.size() < static_cast<size_t>(count)) {
        bytes.clear();
        return false;
    }
    return true;
}

bool CImportReader::ValueText(const pugi::xml_node& value, const char* inner,
                              std::string& text) const {
    const pugi::xml_node first = value.first_child();
    if (!first)
        return false;
    // In version 2 `inner` plays no part and the first child may be the plain text itself. In the
    // other dialect an element of another name in first place makes the value count as missing,
    // even if the right one follows it.
    if (m_version != 2 && (first.type() != pugi::node_element || !Is(first, inner)))
        return false;
    text = XmlText(first);
    return true;
}

bool CImportReader::ReadPair(const pugi::xml_node& value, const char* inner, int32_t& a,
                             int32_t& b) const {
    std::string text;
    int32_t numbers[2] = {0, 0};
    // Both numbers must be present before either output is written, so after false the caller's
    // values are unchanged and it skips its setter.
    if (!ValueText(value, inner, text) || ScanDecimals(text, numbers, 2) != 2)
        return false;
    // Positions and sizes only: no page holds anything beyond the bound.
    a = izav::ClampFileCoordinate(numbers[0]);
    b = izav::ClampFileCoordinate(numbers[1]);
    return true;
}

bool CImportReader::ReadColour(const pugi::xml_node& value, COLORREF& colour) const {
    std::string text;
    // A value without usable text leaves `colour` untouched, and the callers then keep the colour
    // the item already has.
    if (!ValueText(value, "RGB", text))
        return false;
    XmlRgb rgb;
    rgb.Scan(text);
    colour = static_cast<COLORREF>(rgb.Value());
    return true;
}

bool CImportReader::ReadFontSize(const pugi::xml_node& value, int& size) const {
    std::string text;
    if (!ValueText(value, "NameSize", text))
        return false;
    // "%s %d": a name of at most 19 characters, which is not used, then the size.
    size_t i = 0;
    while (i < text.size() && IsScanSpace(text[i]))
        ++i;
    const size_t start = i;
    while (i < text.size() && !IsScanSpace(text[i]))
        ++i;
    // For "Sans 12" the name ends at index 4 and " 12" is left for the number. A name of 20
    // characters or more refuses the whole value, although the name itself isn't kept.
    if (i == start || i - start > kMaxFontName)
        return false;
    int32_t number = 0;
    if (ScanDecimals(std::string_view(text).substr(i), &number, 1) != 1)
        return false;
    // Zero and negative sizes all become 0, so callers get no negative font size.
    size = number < 1 ? 0 : number;
    return true;
}

// ---------------------------------------------------------------------------
// Bitmaps

void CImportReader::WalkBitmap(const pugi::xml_node& node) {
    const int32_t id = GetNodeID(node);
    // GetNodeID gives 0 for a missing or unusable id, in references as well as in records. A
    // record stored under 0 would therefore be found by every reference that lacks an id.
    if (id == 0)
        return;
    CBitmapSet* store = m_document.GetBitmapSet();
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "FileName")) {
            // A document without a bitmap set and a file that can't be added both end as an index
            // below 0. Nothing is recorded for them, and the items that name the bitmap are later
            // turned away by TakeBitmap.
            const int index = !store ? -1 : m_bitmapFiles.Add(*store, m_files, XmlToken(child));
            if (index < 0)
                return;
            // The reader holds this use until the end of the load; each item
            // showing the bitmap takes its own.
            m_bitmapHolds.push_back(index);
            // A second FileName for the same id replaces the index here, while m_bitmapHolds keeps
            // an entry for each successful Add, because each of them is a use of its own.
            m_bitmaps[id] = index;
        } else if (Is(child, "TransparentColorIndex")) {
            // Recorded even when the bitmap file could not be added. That has no effect on items,
            // since UseBitmap returns before it reaches SetTransparency when the bitmap is
            // unknown.
            m_transparency[id] = Dec(child);
        }
    });
}

bool CImportReader::TakeBitmap(int32_t bitmapId, int& index, CDimension& dimension) {
    const auto it = m_bitmaps.find(bitmapId);
    CBitmapSet* store = m_document.GetBitmapSet();
    // UseBitmap relies on this test: after true, the store and its bitmap at `index` exist, so it
    // calls IncreaseRef without checking for null again.
    if (it == m_bitmaps.end() || !store || !store->GetBitmap(it->second))
        return false;
    index = it->second;
    const BitmapDimension d = store->GetDimension(index);
    dimension = CDimension(d.height, d.width);
    return true;
}

void CImportReader::SetTransparency(CWidget* item, int32_t bitmapId) {
    // An id without a recorded index gives -1, which switches transparency off; index 0 is a real
    // colour and switches it on. The setting belongs to the item and not to one state, so the last
    // bitmap given to an item decides, and one without a transparent colour clears what an earlier
    // one set.
    const auto it = m_transparency.find(bitmapId);
    const int colourIndex = it == m_transparency.end() ? -1 : it->second;
    item->SetTransparentColorIndex(colourIndex);
    item->SetTransparency(colourIndex != -1 ? 2 : 0);
}

void CImportReader::UseBitmap(CWidget* item, int state, int32_t bitmapId) {
    int index = -1;
    CDimension dimension;
    if (!TakeBitmap(bitmapId, index, dimension))
        return;
    // The use is counted only when the item takes the bitmap, and the one it
    // showed before in that state is given back.
    const int previous = item->GetBitmap(state);
    // `previous` has to be read before this call, which replaces it. When the item refuses the
    // bitmap, neither count is touched.
    if (!item->SetBitmap(state, index, dimension))
        return;
    CBitmapSet* store = m_document.GetBitmapSet();
    // Raised before the previous one is released, so that showing the same bitmap again takes its
    // count from, say, 2 to 3 and back to 2 without a dip in between.
    store->GetBitmap(index)->IncreaseRef();
    if (previous >= 0)
        store->RemoveBitmap(previous);
    SetTransparency(item, bitmapId);
}

void CImportReader::UseBitmap(CWidgetPanel* panel, int32_t bitmapId) {
    int index = -1;
    CDimension dimension;
    if (!TakeBitmap(bitmapId, index, dimension))
        return;
    // A panel has one bitmap and no states, and its SetBitmap gives no result that is looked at
    // here, so the use is counted in every case once TakeBitmap has succeeded.
    const int previous = panel->GetPanelBitmap();
    panel->SetBitmap(index, dimension);
    CBitmapSet* store = m_document.GetBitmapSet();
    store->GetBitmap(index)->IncreaseRef();
    if (previous >= 0)
        store->RemoveBitmap(previous);
    SetTransparency(panel, bitmapId);
}

// ---------------------------------------------------------------------------
// Extended data, strings, actions

void CImportReader::WalkModuleExtData(const pugi::xml_node& node) {
    const int32_t id = GetNodeID(node);
    if (id == 0)
        return;
    // Creates the entry if needed, so a second record with the same id adds its fields to the
    // first. GetExtendedData hands out copies: a module or action that asked for this id before
    // the record was read doesn't see these fields.
    CExtendedData& data = m_extData[id];
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "UDP_TRXDeviceID")) {
            CDeviceID v;
            v.SetDeviceId(Hex(child));
            data.SetDeviceId(v);
        } else if (Is(child, "UDP_TRXCodeSetID")) {
            CCodeSetID v;
            v.SetCodeSetId(Hex(child));
            data.SetCodeSetId(v);
        } else if (Is(child, "UDP_TRXBrandID")) {
            CBrandID v;
            v.SetBrandId(Hex(child));
            data.SetBrandId(v);
        } else if (Is(child, "ChannelID")) {
            CChannelID v;
            v.SetChannelID(Hex(child));
            data.SetChannelId(v);
        } else if (Is(child, "ExtenderID")) {
            CExtenderID v;
            v.SetExtenderID(Hex(child));
            data.SetExtenderId(v);
        }
    });
}

void CImportReader::WalkString(const pugi::xml_node& node) {
    const int32_t id = GetNodeID(node);
    if (id == 0)
        return;
    std::string& text = m_strings[id];
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (!Is(child, "Value"))
            return;
        text = UnescapeText(XmlText(child));
        // Measured after unescaping, so an escape of four characters counts as one byte. The cut
        // comes at 65,536 bytes; of several Value elements the last one stays.
        if (text.size() > kMaxStringLength)
            text.resize(kMaxStringLength);
    });
}

void CImportReader::WalkAction(const pugi::xml_node& node) {
    const int32_t id = GetNodeID(node);
    if (id == 0)
        return;
    // The name of the child picks the class of the action. GetAction gives null when the id is
    // already stored as another kind, and that is what makes the static_casts below valid; in a
    // record with both a Delay and a Beep the first one wins.
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "Delay")) {
            if (auto* delay = static_cast<CActionDelay*>(GetAction(id, kDelay))) {
                delay->SetActionType(ACTION_DELAY);
                // The document's number is scaled by a thousandth: 1500 is stored as 1.5.
                delay->SetDelay(static_cast<float>(Dec(child) * 0.001));
            }
        } else if (Is(child, "Beep")) {
            auto* beep = static_cast<CActionBeep*>(GetAction(id, kBeep));
            if (!beep)
                return;
            beep->SetActionType(ACTION_BEEP);
            std::string text;
            int32_t v[3] = {0, 0, 0};
            if (!ValueText(child, "DurationFrequencyVolume", text))
                return;
            // The number of values found isn't tested, because `v` starts as zeros: whatever the
            // text leaves out stays 0, and a missing duration then becomes the minimum of 1 below.
            ScanDecimals(text, v, 3);
            // Whole hundreds, rounded down: 250 gives 2, while 99 gives 0 and is raised to 1 so
            // that the beep has a duration.
            const int32_t tenths = v[0] / 100;
            beep->SetDuration(static_cast<int>(tenths == 0 ? 1 : tenths));
            beep->SetFrequency(v[1]);
            beep->SetVolume(static_cast<float>(v[2]));
        } else if (Is(child, "JUMPALIAS") || Is(child, "BUTTONALIAS") || Is(child, "KEYALIAS")) {
            // Tested before GetAction, so an empty alias element doesn't create an action. An
            // action list that names it then finds nothing to add, unless the id was already
            // stored.
            if (!child.first_child())
                return;
            auto* alias = static_cast<CActionAlias*>(GetAction(id, kAlias));
            if (!alias)
                return;
            // The last branch needs no test of its own because the condition above lets just these
            // three names in. A fourth alias element would have to be added in both places.
            const int aliasType = Is(child, "JUMPALIAS")     ? ALIAS_JUMP
                                  : Is(child, "BUTTONALIAS") ? ALIAS_BUTTON
                                                             : ALIAS_HARDKEY;
            alias->SetActionType(ACTION_ALIAS);
            alias->SetAliasType(aliasType);
            // Modules, pages and buttons are fetched with get-or-create, since an alias may name
            // one whose record comes later; that record then fills in the same object. Placing
            // moves the ownership and not the object, so the pointers stored here stay valid. A
            // hard key is kept as a key ID instead of a pointer.
            ForEachElement(child, [&](const pugi::xml_node& ref) {
                const int32_t target = GetNodeID(ref);
                if (Is(ref, "ModuleRef")) {
                    if (CFolderDevice* device = GetModule(target))
                        alias->SetFolderDevice(device);
                } else if (aliasType == ALIAS_JUMP && Is(ref, "PageRef")) {
                    if (CFolderPage* page = GetPage(target))
                        alias->SetFolderPage(page);
                } else if (aliasType == ALIAS_BUTTON && Is(ref, "ButtonRef")) {
                    if (auto* button = static_cast<CWidgetButton*>(GetItem(target, kButton)))
                        alias->SetWidgetButton(button);
                } else if (aliasType == ALIAS_HARDKEY && Is(ref, "KeyRef")) {
                    alias->SetHardkeyID(NetworkKeyId(target));
                }
            });
        } else if (Is(child, "IRCODE")) {
            auto* ir = static_cast<CActionIRCode*>(GetAction(id, kIRCode));
            if (!ir)
                return;
            ir->SetActionType(ACTION_IRCODE);
            const pugi::xml_node first = child.first_child();
            // An empty IRCODE ends here too, since pugixml gives a null node whose type isn't
            // node_element. The action stays in the map, without a code type from this record.
            if (first.type() != pugi::node_element)
                return;
            if (Is(first, "DBCODE")) {
                ir->SetIRCodeType(IRCODE_NORMAL);
            } else if (Is(first, "BASICIRCODE")) {
                ir->SetIRCodeType(IRCODE_LEARNED);
                WalkIRCode(first, ir);
            } else if (Is(first, "SPECIFICDBCODE")) {
                // A database code of another device than its module's: the
                // function, and the device, code set and brand it belongs to.
                ir->SetIRCodeType(IRCODE_SPECIFIC);
                // The extended data is copied into the action at this point, so the record it
                // names must have been read before the action.
                ForEachElement(first, [&](const pugi::xml_node& c) {
                    if (Is(c, "UDP_FunctionID"))
                        ir->SetFunctionID(CFunctionID(Hex(c)));
                    else if (Is(c, "ModuleExtData"))
                        ir->SetExtendedData(GetExtendedData(GetNodeID(c)));
                });
            }
        }
    });
}

void CImportReader::WalkIRCode(const pugi::xml_node& basic, CAction* action) {
    // `action` must be a CActionIRCode, since the cast isn't checked. WalkAction passes the object
    // it got from GetAction for kIRCode.
    auto* ir = static_cast<CActionIRCode*>(action);
    ForEachElement(basic, [&](const pugi::xml_node& child) {
        if (!Is(child, "Code"))
            return;
        std::vector<std::uint8_t> bytes;
        if (!ParseCode(XmlText(child), bytes)) {
            // "0" is how a record says that it has no code. ParseCode refuses it like any count
            // below 1, but it is ordinary input and would only fill the trace.
            if (XmlToken(child) != "0")
                Trace("IR code text refused (its count does not match its numbers, or it is "
                      "too long)");
            return;
        }
        // Built from nothing for each Code element, so a second valid one replaces the first
        // instead of being appended to it. A refused text leaves an earlier code in place.
        CCode code;
        for (std::uint8_t byte : bytes)
            code.AddCodeElement(byte);
        ir->SetCode(code);
    });
}

void CImportReader::WalkActionlist(const pugi::xml_node& node) {
    const int32_t id = GetNodeID(node);
    if (id == 0)
        return;
    std::vector<CAction*>& list = GetActionList(id);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (!Is(child, "Action"))
            return;
        // Lookup only: an action must have been read before the list that names it, otherwise it
        // is left out. Document order is kept, and an action named twice is in the list twice and
        // so gets copied twice.
        if (CAction* action = FindAction(GetNodeID(child)))
            list.push_back(action);
    });
}

bool CImportReader::Charge(size_t bytes) {
    // A total that lands exactly on the limit still passes. A refused charge isn't added, so
    // m_copiedBytes stays within the limit and a smaller request can still fit later.
    if (m_copiedBytes + bytes > kMaxCopiedBytes) {
        if (!m_budgetTraced)
            Trace("the configuration copies too much; the rest of its actions and texts are "
                  "left out");
        m_budgetTraced = true;
        return false;
    }
    m_copiedBytes += bytes;
    return true;
}

std::string CImportReader::CopyString(int32_t id) {
    // The reference stays valid across Charge, which doesn't touch the strings. A text that no
    // longer fits is left out whole and not shortened.
    const std::string& text = GetString(id);
    return Charge(text.size()) ? text : std::string();
}

// The template is defined in this source file, so calling it elsewhere for an owner type not used
// here would fail to link. An owner needs an AddAction that takes a std::unique_ptr<CAction>.
template <class Owner> void CImportReader::AppendActionList(int32_t listId, Owner* owner) {
    // Looked up with find and not GetActionList, so an unknown id doesn't leave an empty list
    // behind. The copies are made now: whatever is added to the list later doesn't reach this
    // owner, so lists must be read before buttons, keys and modules.
    const auto it = m_actionLists.find(listId);
    if (listId <= 0 || it == m_actionLists.end())
        return;
    for (CAction* action : it->second) {
        const CActionIRCode* ir = AsIRCode(action);
        const size_t codeBytes = ir ? static_cast<size_t>(ir->GetCode().GetNrOfCodeElements()) : 0;
        // An infrared action with 100 code bytes costs 356, a delay 256. When the budget ends in
        // the middle of a list, the owner keeps the copies made so far, which are the front of the
        // list in its order.
        if (!Charge(kActionCopyCost + codeBytes))
            return;
        // Every owner gets its own copy: an action is never held twice.
        std::unique_ptr<CAction> copy = CloneAction(*action);
        // Taken before the move, which leaves `copy` null; the object keeps its address in its new
        // owner. The list has to hold the copies, not the originals in m_actions, because the
        // copies are what the placed owners run.
        auto* alias = dynamic_cast<CActionAlias*>(copy.get());
        owner->AddAction(std::move(copy));
        if (alias)
            m_aliasCopies.push_back(alias);
    }
}

// ---------------------------------------------------------------------------
// Items

void CImportReader::WalkButton(const pugi::xml_node& kind) {
    // `kind` is the element that says what the item is; the id is on the record around it. An id
    // already stored as another kind of item gives null, and the record is skipped.
    auto* b = static_cast<CWidgetButton*>(GetItem(GetNodeID(kind.parent()), kButton));
    if (!b)
        return;
    b->SetWidgetType(WIDGET_BUTTON);
    b->SetButtonType(BUTTON_TYPE_ORDINARY);
    // Goes through the later siblings of the same name as well, so one call with the first of them
    // reads them all. A further call for a sibling would append its action lists a second time.
    for (pugi::xml_node element = kind; element; element = element.next_sibling(kind.name())) {
        ForEachElement(element, [&](const pugi::xml_node& child) {
            const std::string_view name = child.name();
            COLORREF colour = 0;
            int32_t x = 0, y = 0;
            int size = 0;
            // The first letter alone decides for A, D, F, G, L, P and U: any child starting with
            // one of them is read as that property. Only B and T compare the whole name, so a new
            // element that shares one of the other letters needs a name test in its case.
            switch (name.empty() ? '\0' : name.front()) {
            case 'A':
                AppendActionList(GetNodeID(child), b);
                break;
            case 'B':
                if (name == "BGColor" && ReadColour(child, colour))
                    b->SetColor(BUTTON_ACTIVE_RELEASED, colour);
                else if (name == "BGColorPressed" && ReadColour(child, colour))
                    b->SetColor(BUTTON_ACTIVE_PRESSED, colour);
                else if (name == "BitmapNormal")
                    UseBitmap(b, BUTTON_ACTIVE_RELEASED, GetNodeID(child));
                else if (name == "BitmapPressed")
                    UseBitmap(b, BUTTON_ACTIVE_PRESSED, GetNodeID(child));
                break;
            case 'D':
                if (ReadPair(child, "WidthHeight", x, y))
                    b->SetDimension(x, y, false);
                break;
            case 'F':
                if (ReadFontSize(child, size))
                    b->SetFontSize(size);
                break;
            case 'G': {
                const int32_t gid = Hex(child);
                b->SetGID(gid);
                // Any other GID leaves the button type as it is, which is BUTTON_TYPE_ORDINARY
                // from the top of this method unless an earlier GID changed it.
                if (gid == 0x416)
                    b->SetButtonType(0);
                else if (gid == 0x415)
                    b->SetButtonType(1);
                else if (gid == 0x502)
                    b->SetButtonType(2);
                break;
            }
            case 'L':
                b->SetLabel(CopyString(GetNodeID(child)));
                break;
            case 'P':
                if (ReadPair(child, "PosXPosY", x, y))
                    b->SetPosition(x, y, false);
                break;
            case 'T':
                if (name == "TextColor" && ReadColour(child, colour))
                    b->SetColorText(BUTTON_ACTIVE_RELEASED, colour);
                else if (name == "TextColorPressed" && ReadColour(child, colour))
                    b->SetColorText(BUTTON_ACTIVE_PRESSED, colour);
                break;
            case 'U':
                b->SetFunctionID(CFunctionID(Hex(child)));
                break;
            default:
                break;
            }
        });
    }
}

void CImportReader::WalkPanel(const pugi::xml_node& kind) {
    auto* p = static_cast<CWidgetPanel*>(GetItem(GetNodeID(kind.parent()), kPanel));
    if (!p)
        return;
    p->SetWidgetType(WIDGET_PANEL);
    for (pugi::xml_node element = kind; element; element = element.next_sibling(kind.name())) {
        ForEachElement(element, [&](const pugi::xml_node& child) {
            COLORREF colour = 0;
            int32_t x = 0, y = 0;
            int size = 0;
            if (Is(child, "TextColor")) {
                if (ReadColour(child, colour))
                    p->SetColorText(colour);
            } else if (Is(child, "BGColor")) {
                if (ReadColour(child, colour))
                    p->SetColor(colour);
            } else if (Is(child, "Font")) {
                if (ReadFontSize(child, size))
                    p->SetFontSize(size);
            } else if (Is(child, "Position")) {
                if (ReadPair(child, "PosXPosY", x, y))
                    p->SetPosition(x, y, false);
            } else if (Is(child, "Dimension")) {
                if (ReadPair(child, "WidthHeight", x, y))
                    p->SetDimension(x, y, false);
            } else if (Is(child, "Label")) {
                p->SetLabel(CopyString(GetNodeID(child)));
            } else if (Is(child, "Bitmap")) {
                // Picks the overload for panels, which takes no state; `p` must keep its
                // CWidgetPanel type for that.
                UseBitmap(p, GetNodeID(child));
            } else if (Is(child, "GID")) {
                const int32_t gid = Hex(child);
                p->SetGID(gid);
                // Other GIDs are stored without touching the panel type, so the panel keeps the
                // one it had.
                if (gid == 0x420)
                    p->SetPanelType(9);
                else if (gid == 0x417)
                    p->SetPanelType(8);
            }
        });
    }
}

void CImportReader::WalkStatusField(const pugi::xml_node& kind) {
    auto* f = static_cast<CWidgetStatusField*>(GetItem(GetNodeID(kind.parent()), kStatusField));
    if (!f)
        return;
    f->SetWidgetType(WIDGET_STATUSFIELD);
    static const struct {
        const char* name;
        int type;
    } kKinds[] = {{"CURSORNAVIGATIONICON", STATUS_CURSOR_NAVIGATION},
                  {"TIMESTATUS", STATUS_TIME},
                  {"DATESTATUS", STATUS_DATE},
                  {"PAGENUMBERSTATUS", STATUS_PAGE_NUMBER},
                  {"BATTERYLEVELSTATUS", STATUS_BATTERY_LEVEL},
                  {"ACTIVITYICON", STATUS_ACTION_PLAY}};
    // Declared outside the loops so that the numbering runs on over repeated elements: two of them
    // with three Bitmap children each fill states 0 to 2 and 3 to 5.
    int state = 0;
    for (pugi::xml_node element = kind; element; element = element.next_sibling(kind.name())) {
        ForEachElement(element, [&](const pugi::xml_node& child) {
            int32_t x = 0, y = 0;
            int size = 0;
            if (Is(child, "Position")) {
                if (ReadPair(child, "PosXPosY", x, y))
                    f->SetPosition(x, y, false);
            } else if (Is(child, "Dimension")) {
                if (ReadPair(child, "WidthHeight", x, y))
                    f->SetDimension(x, y, false);
            } else if (Is(child, "Font")) {
                if (ReadFontSize(child, size))
                    f->SetFontSize(size);
            } else if (Is(child, "Bitmap")) {
                // States 0..7 in document order; the rest are refused.
                if (state < CWidgetStatusField::kNrOfStates)
                    UseBitmap(f, state, GetNodeID(child));
                // Counted even when the bitmap is unknown, so the ones after it keep their place:
                // if the second of three is missing, states 0 and 2 are filled and state 1 isn't.
                ++state;
            } else if (Is(child, "GID")) {
                const int32_t gid = Hex(child);
                f->SetGID(gid);
                // The type can come from a GID here or from an element name in kKinds below. Both
                // write the same field, so the one that comes later in the document wins.
                if (gid == 0x104)
                    f->SetStatusFieldType(STATUS_MODULE_NAME);
                else if (gid == 0x100)
                    f->SetStatusFieldType(STATUS_TIME);
                else if (gid == 0x101)
                    f->SetStatusFieldType(STATUS_DATE);
                else if (gid == 0x107)
                    f->SetStatusFieldType(STATUS_ACTION_PLAY);
            } else {
                for (const auto& k : kKinds) {
                    if (Is(child, k.name))
                        f->SetStatusFieldType(k.type);
                }
            }
        });
    }
}

void CImportReader::WalkFrame(const pugi::xml_node& kind) {
    auto* frame = static_cast<CWidgetFrame*>(GetItem(GetNodeID(kind.parent()), kFrame));
    if (!frame)
        return;
    frame->SetWidgetType(WIDGET_FRAME);
    ForEachElement(kind, [&](const pugi::xml_node& child) {
        if (!Is(child, "Item"))
            return;
        const int32_t id = GetNodeID(child);
        // Lookup only, so an item must be read before the frame that names it. Once it is found,
        // its slot exists in m_items, which is why the test below can use the result of find
        // without comparing it to end().
        CWidget* member = FindItem(id);
        if (!member)
            return;
        // Frames hold page items only, each in one frame.
        if (member == frame || m_items.find(id)->second.kind == kFrame ||
            m_frameMembers.count(member)) {
            Trace("item " + std::to_string(id) + " can't be a member of this frame; skipped");
            return;
        }
        member->SetGrouped(GROUP_FRAME_MEMBER);
        // The frame gets a plain pointer and doesn't become the owner here: the slot in m_items
        // keeps the member until WalkPage hands it to a page.
        frame->AddWidget(member);
        m_frameMembers.insert(member);
    });
}

// ---------------------------------------------------------------------------
// Keys, pages, modules, roots

void CImportReader::WalkKey(const pugi::xml_node& node) {
    CHardkey* key = GetHardkey(GetNodeID(node));
    if (!key)
        return;
    // GID and action list, and for firm keys the label.
    auto read = [&](const pugi::xml_node& child, bool firm) {
        if (Is(child, "GID"))
            key->SetGID(Hex(child));
        else if (Is(child, "KeyActionList"))
            AppendActionList(GetNodeID(child), key);
        else if (firm && Is(child, "Label"))
            key->SetHardkeyLabel(CopyString(GetNodeID(child)));
    };
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "HARDKEY")) {
            key->SetHardkeyType(HARDKEY_HARD);
            // From a HARDKEY just the first child is read, and a label isn't accepted there; from
            // a FIRMKEY every child element is.
            if (const pugi::xml_node first = child.first_child();
                first.type() == pugi::node_element)
                read(first, false);
        } else if (Is(child, "FIRMKEY")) {
            key->SetHardkeyType(HARDKEY_FIRM);
            ForEachElement(child, [&](const pugi::xml_node& c) { read(c, true); });
        } else if (Is(child, "KeyID")) {
            // Must end up in the same numbering as the device's default keys, because WalkModule
            // places a key by comparing the two IDs. An 8 in the document becomes
            // HARDKEY_ID_VOLUME_UP and so finds the default Vol+ key.
            key->SetHardkeyID(NetworkKeyId(Dec(child)));
        } else if (Is(child, "UDP_FunctionID")) {
            key->SetFunctionID(CFunctionID(Hex(child)));
        }
    });
}

void CImportReader::WalkPage(const pugi::xml_node& node) {
    CFolderPage* page = GetPage(GetNodeID(node));
    if (!page)
        return;
    page->SetFolderType(FOLDER_PAGE);
    // The page record's size isn't read; every page gets the fixed page size.
    page->SetDimension(viz::kPageWidth, viz::kPageHeight, false);
    page->SetDocument(&m_document);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "Name")) {
            page->SetFolderName(CopyString(GetNodeID(child)));
        } else if (Is(child, "Next")) {
            // Kept as a number for now, since the next page may not have been read yet.
            page->SetNextID(GetNodeID(child));
        } else if (Is(child, "Hidden")) {
            page->SetHidden(ReadTruth(XmlToken(child)));
        } else if (Is(child, "Item")) {
            const int32_t id = GetNodeID(child);
            // Lookup only: the items, and the frames among them, must be read before the pages
            // that place them. An unknown id is passed over without a trace.
            const auto it = id > 0 ? m_items.find(id) : m_items.end();
            if (it == m_items.end())
                return;
            ImportSlot<CWidget>& slot = it->second;
            if (!slot.owned) {
                Trace("item " + std::to_string(id) + " is named by a second page; placed once");
                return;
            }
            if (slot.kind == kFrame) {
                // A unique_ptr to the base class doesn't convert to one of the derived class, so
                // the object is released and wrapped again in the same expression. The kind stored
                // in the slot makes the cast valid, and slot.object still points to the frame
                // afterwards.
                page->AddWidgetFrame(std::unique_ptr<CWidgetFrame>(
                    static_cast<CWidgetFrame*>(slot.owned.release())));
            } else {
                page->AddWidget(std::move(slot.owned));
            }
        }
    });
}

void CImportReader::WalkModule(const pugi::xml_node& node) {
    CFolderDevice* device = GetModule(GetNodeID(node));
    if (!device)
        return;
    device->SetFolderType(FOLDER_DEVICE);
    device->SetDocument(&m_document);
    // The default keys go in first because the Key children below replace them one by one. The
    // test keeps a second record with the same id from adding another set.
    if (device->GetNrOfHardkeys() == 0)
        CFolderSet::AddHardkeysRIV4100(device);
    ForEachElement(node, [&](const pugi::xml_node& child) {
        int32_t x = 0, y = 0;
        if (Is(child, "Name")) {
            device->SetFolderName(CopyString(GetNodeID(child)));
        } else if (Is(child, "Position")) {
            if (ReadPair(child, "PosXPosY", x, y))
                device->SetPosition(x, y);
        } else if (Is(child, "Dimension")) {
            if (ReadPair(child, "WidthHeight", x, y))
                device->SetDimension(x, y, false);
        } else if (Is(child, "Next")) {
            device->SetNextID(GetNodeID(child));
        } else if (Is(child, "FirstPage")) {
            device->SetFirstPageID(GetNodeID(child));
        } else if (Is(child, "ActionList")) {
            AppendActionList(GetNodeID(child), device);
        } else if (Is(child, "ModuleExtData")) {
            device->SetExtendedData(GetExtendedData(GetNodeID(child)));
        } else if (Is(child, "Hidden")) {
            device->SetHidden(ReadTruth(XmlToken(child)));
        } else if (Is(child, "Key")) {
            const int32_t id = GetNodeID(child);
            const auto it = id > 0 ? m_hardkeys.find(id) : m_hardkeys.end();
            if (it == m_hardkeys.end())
                return;
            ImportSlot<CHardkey>& slot = it->second;
            // A key is owned by one device: after the first placement the slot holds just the
            // pointer, so a second module that names the same key keeps its default one.
            if (!slot.owned) {
                Trace("key " + std::to_string(id) + " is named again; placed once");
                return;
            }
            CHardkey* key = slot.object;
            bool placed = false;
            for (int i = 0; i < device->GetNrOfHardkeys() && !placed; ++i) {
                CHardkey* old = device->GetHardkey(i);
                if (!old || old->GetHardkeyID() != key->GetHardkeyID())
                    continue;
                // Only a default key is replaced: a key read from the
                // document stays where it was placed first.
                if (m_placedKeys.count(old)) {
                    Trace("key " + std::to_string(id) + " repeats a key ID; not placed");
                    return;
                }
                // Name, type, programmable flag and document come from the default key, so the
                // type that WalkKey set from HARDKEY or FIRMKEY is overwritten here. GID, label,
                // function ID and actions stay those that were read. This has to happen before the
                // exchange, as the default key is destroyed with `taken`.
                key->SetHardkeyName(old->GetHardkeyName());
                key->SetHardkeyType(old->GetHardkeyType());
                key->SetProgramable(old->IsProgrammable());
                key->SetDocument(old->GetDocument());
                std::unique_ptr<CHardkey> taken = std::move(slot.owned);
                device->SetHardkey(i, taken); // `taken` now holds the default key
                // Marks this key as one from the document, so that a later Key with the same key
                // ID meets the test above and doesn't push it out.
                m_placedKeys.insert(key);
                placed = true;
            }
            // The slot still owns a key that matched nothing, so it isn't lost at this point and
            // another module may still name it.
            if (!placed)
                IZAV_TRACE(TRACE_COMMAND, "key " + std::to_string(id) + " (key ID " +
                                              std::to_string(key->GetHardkeyID()) +
                                              ") is no key of the network remotes; not placed");
        }
    });
}

void CImportReader::WalkRoots(const pugi::xml_node& node) {
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "UserCF"))
            WalkUserCF(child);
    });
}

void CImportReader::WalkUserCF(const pugi::xml_node& node) {
    // Only ids are noted here; they are turned into modules when the tree is assembled. An entry
    // that is missing leaves its member at 0, the same value GetNodeID gives for no record, and a
    // repeated entry replaces the earlier one.
    ForEachElement(node, [&](const pugi::xml_node& child) {
        if (Is(child, "Home"))
            m_home = GetNodeID(child);
        else if (Is(child, "Device"))
            m_firstDevice = GetNodeID(child);
        else if (Is(child, "SystemModule"))
            m_systemModule = GetNodeID(child);
        else if (Is(child, "TemplateModule"))
            m_firstTemplate = GetNodeID(child);
    });
}

} // namespace izav
