#include "translator/config/krf_reader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_actions.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_strings.h"

namespace {

constexpr uint32_t kMagic = 0x4B524600;
constexpr uint32_t kExtraHeaderWord = 0x00020000;
constexpr size_t kHeaderSize = 60; // the leading block and seven words
constexpr int kPageWidth = 240;
constexpr uint8_t kModuleNotBuilt = 0x80;
constexpr uint8_t kChildSkipped = 0x80;
constexpr uint8_t kChildButton = 1;
constexpr uint32_t kPanelHidden = 0x80000000;
constexpr uint32_t kPanelNameMask = 0x00FFFFFF;

uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

int16_t S16(std::span<const uint8_t> b, size_t at) {
    return static_cast<int16_t>(U16(b, at));
}

uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// Frees a shared object that nothing holds yet.
template <class T> void Discard(T* object) {
    if (object) {
        object->AddUse();
        object->Release();
    }
}

// A code above the font table's size means its last font.
int FontCode(uint8_t code) {
    return std::min<int>(code, kZEVMaxFontCode);
}

// Entry `e` of a colour byte of four 2-bit entries, entry 0 in the top bits.
uint32_t PackedColour(uint8_t byte, int e) {
    return (byte >> (6 - 2 * e)) & 3u;
}

bool IsSpecialTarget(uint32_t word) {
    switch (word) {
    case KRFJumpTarget::kNoTarget:
    case KRFJumpTarget::kNextPage:
    case KRFJumpTarget::kPreviousPage:
    case KRFJumpTarget::kGoBack:
    case KRFJumpTarget::kGoForward:
        return true;
    default:
        return false;
    }
}

} // namespace

const CKRFReader::ModuleLayout CKRFReader::kBaseModule = {
    65, 8, {{0, 52}, {1, 56}, {}, {}}, 2, 60, 64, -1, false};

// One level of records inside records; past the limit the load aborts.
class CKRFReader::Nesting {
public:
    explicit Nesting(CKRFReader& reader) : m_reader(reader) {
        if (++m_reader.m_depth > kMaxNesting)
            m_reader.Abort();
    }
    ~Nesting() { --m_reader.m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    CKRFReader& m_reader;
};

CKRFReader::CKRFReader(CKRFLoadContext& context) : m_context(context) {}

CKRFReader::~CKRFReader() {
    m_unchained.clear();
    ReleaseMaps();
}

void CKRFReader::ReleaseMaps() {
    m_modules.clear();
    for (auto& [pos, b] : m_bitmaps)
        b->Release();
    m_bitmaps.clear();
    for (auto& [pos, b] : m_buttons)
        b->Release();
    m_buttons.clear();
    for (auto& [pos, p] : m_panels)
        p->Release();
    m_panels.clear();
    for (auto& [pos, c] : m_codes)
        c->Release();
    m_codes.clear();
    for (auto& [pos, l] : m_lists)
        l.list->Release();
    m_lists.clear();
}

std::span<const uint8_t> CKRFReader::Slice(uint64_t pos, uint64_t size) {
    if (pos > m_file.size() || size > m_file.size() - pos) {
        Abort();
        return {};
    }
    return m_file.subspan(static_cast<size_t>(pos), static_cast<size_t>(size));
}

bool CKRFReader::Spend(bool frame) {
    if (++m_objects > kObjectBudget) {
        // Said once, as the reason of the refusal: the file may be sound,
        // only larger than one load builds.
        if (m_abort == 0)
            TranslateApp().SetLastErrorId(IDS_TRX_TOO_MANY_OBJECTS);
        Abort();
        return false;
    }
    if (frame && ++m_frames > kFrameBudget) {
        Abort();
        return false;
    }
    return true;
}

// --- the file -------------------------------------------------------------

bool CKRFReader::Load(std::span<const uint8_t> file) {
    auto& app = TranslateApp();
    m_file = file;
    m_abort = 0;
    const auto refuse = [&app](int message) {
        app.SetLastErrorId(message);
        app.SetProgress(95);
        return false;
    };
    if (file.size() < kHeaderSize)
        return refuse(IDS_TRX_LOAD_ERROR);
    const uint32_t magic = U32(file, 32);
    const uint32_t version = U32(file, 36);
    const uint32_t size = U32(file, 40);
    const uint32_t headerRecord = U32(file, 44);
    const uint32_t heads[CKRFLoadContext::kChains] = {U32(file, 48), U32(file, 52), U32(file, 56)};
    if (magic != kMagic)
        return refuse(IDS_TRX_WRONG_MAGIC);
    if (!(version & 1))
        return refuse(IDS_TRX_WRONG_VERSION);
    m_context.SetVersionWord(version);
    // The word after the chain heads is read and not used.
    if ((version & kExtraHeaderWord) && file.size() < kHeaderSize + 4)
        return refuse(IDS_TRX_LOAD_ERROR);
    if (file.size() < size)
        return refuse(IDS_TRX_HEADER_SIZE);

    try {
        // Counting: each chain from its head, each module's link only. A
        // position met twice, in one chain or in two, would loop or list a
        // module twice.
        size_t count = 0;
        for (uint32_t head : heads) {
            for (uint32_t pos = head; pos != 0 && m_abort == 0; ++count) {
                if (!m_chainModules.insert(pos).second) {
                    Abort();
                    break;
                }
                ReadModule(pos, false);
            }
        }
        // A file without modules loads as an empty configuration.
        const int step = count ? static_cast<int>(90 / count) : 0;
        int progress = 5;

        ReadHeaderRecord(headerRecord);

        for (int chain = 0; chain < CKRFLoadContext::kChains; ++chain) {
            for (uint32_t pos = heads[chain]; pos != 0 && m_abort == 0; progress += step) {
                app.SetProgress(progress);
                const uint32_t at = pos;
                if (!ReadModule(pos, true))
                    continue;
                // Built through an alias before, or now: the chain takes it.
                auto it = m_unchained.find(at);
                if (it == m_unchained.end()) {
                    Abort();
                    break;
                }
                m_context.AppendModule(chain, std::move(it->second));
                m_unchained.erase(it);
            }
        }

        if (m_abort == 0)
            m_context.SetName(ReadString(U32(file, 0)));
    } catch (const std::exception&) {
        Abort();
        app.SetLastErrorId(IDS_TRX_LOAD_ERROR);
    }

    if (m_abort != 0) {
        m_context.DeleteModules();
        m_unchained.clear();
        ReleaseMaps();
        app.SetProgress(95);
        return false;
    }

    // Read to the end: what the records keep of the file stays, the rest goes.
    m_context.ReleaseUnkeptFile();
    auto holds = std::make_unique<KRFRecordHolds>();
    for (auto& [pos, module] : m_unchained)
        holds->KeepModule(std::move(module));
    m_unchained.clear();
    holds->Reserve(m_panels.size(), m_buttons.size());
    for (auto& [pos, panel] : m_panels)
        holds->HoldPanel(panel);
    for (auto& [pos, button] : m_buttons)
        holds->HoldButton(button);
    m_context.SetRecordHolds(std::move(holds));
    ReleaseMaps();
    app.SetProgress(95);
    return true;
}

// --- strings and bitmaps --------------------------------------------------

std::string CKRFReader::ReadString(uint32_t pos) {
    if (pos == 0 || m_abort != 0)
        return {};
    const auto length = Slice(pos, 1);
    if (m_abort != 0 || (length[0] & 0x80))
        return {};
    const auto text = Slice(uint64_t{pos} + 1, length[0]);
    if (m_abort != 0)
        return {};
    return std::string(text.begin(), text.end());
}

CKRFBitmap* CKRFReader::ReadBitmap(uint32_t pos) {
    if (pos == 0 || m_abort != 0)
        return nullptr;
    if (CKRFBitmap* const* known = m_bitmaps.Find(pos))
        return *known;
    if (pos >= m_file.size()) {
        Abort();
        return nullptr;
    }
    if (!Spend())
        return nullptr;
    // A record in the context's file is viewed there, which the bitmap keeps.
    const auto& file = m_context.File();
    const bool inFile = file && file->data() == m_file.data() && file->size() == m_file.size();
    auto* bitmap = inFile ? new CKRFBitmap(file, pos) : new CKRFBitmap(m_file.subspan(pos));
    if (!bitmap->IsValid()) {
        CKRFBitmap::Discard(bitmap);
        Abort();
        return nullptr;
    }
    if (inFile)
        m_context.KeepFileRange(pos, bitmap->Size());
    bitmap->AddUse();
    m_bitmaps.Add(pos, bitmap);
    return bitmap;
}

// --- actions --------------------------------------------------------------

void CKRFReader::ReadJump(uint32_t target, CKRFActionList* list) {
    switch (target) {
    case KRFJumpTarget::kNoTarget:
    case KRFJumpTarget::kNextPage:
    case KRFJumpTarget::kPreviousPage:
        list->SetJumpTarget(KRFJumpTarget::Special(static_cast<KRFJumpTarget::Kind>(target)));
        return;
    case KRFJumpTarget::kGoBack:
    case KRFJumpTarget::kGoForward:
        // Only the older models know going back and forward.
        if (TranslateApp().IsOlderFamily())
            list->SetJumpTarget(KRFJumpTarget::Special(static_cast<KRFJumpTarget::Kind>(target)));
        return;
    default: {
        uint32_t at = target;
        CKRFPanel* page = ReadPanel(at);
        if (m_abort == 0)
            list->SetJumpTarget(KRFJumpTarget::Page(page));
        return;
    }
    }
}

CKRFAction* CKRFReader::ReadActions(std::span<const uint8_t, kActionEntrySize> entry,
                                    CKRFActionList* list) {
    if (m_abort != 0)
        return nullptr;
    const uint8_t type = entry[0];
    const uint32_t first = U32(entry, 1);
    const uint32_t second = U32(entry, 5);
    std::unique_ptr<CKRFAction> action;
    switch (type) {
    case 0:
        return nullptr;
    case ACTION_IRCODE: {
        CKRFActionIRCode* code = ReadIRCode(second);
        if (code && list && !list->Add(code))
            return nullptr;
        return code;
    }
    case ACTION_BUTTONALIAS:
        if (CKRFButton* button = ReadButton(second))
            action = std::make_unique<CKRFActionAlias>(button);
        break;
    case ACTION_PAGEJUMP_RECORD:
        // Sets the list's jump target; a timer's entry has no list to set.
        if (list)
            ReadJump(second, list);
        return nullptr;
    case ACTION_DELAY:
        action = std::make_unique<CKRFActionDelay>(second);
        break;
    case ACTION_KEYALIAS:
    case ACTION_DEVICEALIAS: {
        uint32_t at = first;
        CKRFModule* module = ReadModule(at, true);
        if (!module)
            break;
        if (type == ACTION_KEYALIAS)
            action = std::make_unique<CKRFActionAlias>(module, static_cast<int32_t>(second));
        else
            action = std::make_unique<CKRFActionAlias>(module);
        break;
    }
    case ACTION_TIMER:
        // A timer's own entries hold no timer: it could name itself.
        if (!list)
            return nullptr;
        action.reset(ReadTimer(second));
        break;
    case ACTION_BEEP:
        action = CKRFActionBeep::FromWord(second);
        break;
    case ACTION_JUMP:
        if (!TranslateApp().IsOlderFamily()) {
            if (list)
                ReadJump(second, list);
            return nullptr;
        }
        if (IsSpecialTarget(second)) {
            action = std::make_unique<CKRFActionJump>(
                KRFJumpTarget::Special(static_cast<KRFJumpTarget::Kind>(second)));
        } else {
            uint32_t at = second;
            CKRFPanel* page = ReadPanel(at);
            action = std::make_unique<CKRFActionJump>(KRFJumpTarget::Page(page));
        }
        break;
    default:
        Abort();
        return nullptr;
    }
    if (!action || m_abort != 0 || !Spend())
        return nullptr;
    CKRFAction* result = action.get();
    if (list && !list->Add(std::move(action)))
        return nullptr;
    return list ? result : action.release();
}

CKRFActionList* CKRFReader::ReadActionList(uint32_t pos) {
    if (pos == 0 || m_abort != 0)
        return nullptr;
    Nesting nesting(*this);
    const auto head = Slice(pos, 2);
    if (m_abort != 0 || !Spend())
        return nullptr;
    if (const SharedList* known = m_lists.Find(pos)) {
        // Read again, the record would make the same actions anew: they
        // count against the budget as made, but are shared.
        for (size_t i = 1; i < known->spends; ++i)
            if (!Spend())
                return nullptr;
        return CKRFActionList::SharingActionsOf(*known->list);
    }
    auto* list = new CKRFActionList();
    const unsigned count = head[1];
    // Only a list of IR codes, pauses and beeps is shared: reading it again
    // reads nothing else, so sharing changes no outcome of the load.
    bool plain = true;
    size_t spends = 1;
    for (unsigned i = 0; i < count && m_abort == 0; ++i) {
        const auto entry =
            Slice(uint64_t{pos} + 2 + uint64_t{i} * kActionEntrySize, kActionEntrySize);
        if (m_abort != 0)
            break;
        const uint8_t type = entry[0];
        plain = plain &&
                (type == 0 || type == ACTION_IRCODE || type == ACTION_DELAY || type == ACTION_BEEP);
        spends += type == ACTION_DELAY || type == ACTION_BEEP ? 1 : 0;
        ReadActions(entry.first<kActionEntrySize>(), list);
    }
    if (m_abort != 0) {
        Discard(list);
        return nullptr;
    }
    if (plain) {
        list->AddUse();
        m_lists.Add(pos, SharedList{list, spends});
    }
    return list;
}

CKRFActionIRCode* CKRFReader::ReadIRCode(uint32_t pos) {
    return ReadIRCodeOf(pos, false);
}

CKRFActionIRCode* CKRFReader::ReadIRCodeOf(uint32_t pos, bool databaseIds) {
    if (pos == 0 || m_abort != 0)
        return nullptr;
    if (CKRFActionIRCode* const* known = m_codes.Find(pos))
        return *known;
    const auto length = Slice(pos, 2);
    if (m_abort != 0)
        return nullptr;
    // The length counts the whole record; one too short for its own fields
    // is refused.
    const size_t fields = databaseIds ? 12 : 6;
    const uint16_t size = U16(length, 0);
    if (size < fields) {
        Abort();
        return nullptr;
    }
    const auto record = Slice(pos, size);
    if (m_abort != 0)
        return nullptr;
    const std::string label = ReadString(U32(record, 2));
    if (m_abort != 0 || !Spend())
        return nullptr;
    uint16_t brand = 0, codeSet = 0;
    uint8_t device = 0, function = 0;
    if (databaseIds) {
        brand = U16(record, 6);
        codeSet = U16(record, 8);
        device = record[10];
        function = record[11];
    }
    // Words past the code's store are cut.
    auto words = record.subspan(fields);
    words = words.first(std::min(words.size(), CKRFActionIRCode::kWords * 2));
    auto code = CKRFActionIRCode::CreateFromBytes(words, label, brand, codeSet, function, device);
    if (!code) {
        Abort();
        return nullptr;
    }
    CKRFActionIRCode* shared = code.release();
    shared->AddUse();
    m_codes.Add(pos, shared);
    return shared;
}

CKRFActionTimer* CKRFReader::ReadTimer(uint32_t pos) {
    if (pos == 0 || m_abort != 0)
        return nullptr;
    Nesting nesting(*this);
    const auto record = Slice(pos, 30);
    if (m_abort != 0 || !Spend())
        return nullptr;
    auto timer = std::make_unique<CKRFActionTimer>();
    timer->SetStart(record[4], U16(record, 6));
    timer->SetStop(record[8], U16(record, 10));
    timer->SetStartAction(ReadActions(record.subspan<12, kActionEntrySize>(), nullptr));
    timer->SetStopAction(ReadActions(record.subspan<21, kActionEntrySize>(), nullptr));
    if (m_abort != 0)
        return nullptr;
    return timer.release();
}

// --- widgets --------------------------------------------------------------

CKRFButton* CKRFReader::ReadButton(uint32_t pos) {
    return ReadButtonOf(pos, false);
}

CKRFButton* CKRFReader::ReadButtonOf(uint32_t pos, bool colourBytes) {
    if (pos == 0 || m_abort != 0)
        return nullptr;
    if (CKRFButton* const* known = m_buttons.Find(pos))
        return *known;
    Nesting nesting(*this);
    const auto head = Slice(pos, colourBytes ? 50 : 38);
    if (m_abort != 0 || !Spend())
        return nullptr;
    auto* button = new CKRFButton();
    button->SetSize(U16(head, 0), U16(head, 2));
    // In the map before its contents: an alias in its own actions finds it.
    button->AddUse();
    m_buttons.Add(pos, button);
    for (int s = 0; s < 4; ++s)
        button->SetBitmap(s >> 1, s & 1, ReadBitmap(U32(head, 18 + 4 * static_cast<size_t>(s))));
    button->SetLabel(ReadString(U32(head, 8)));
    button->SetSecondText(ReadString(U32(head, 12)));
    button->SetFontSizeCode(FontCode(head[16]));
    button->SetActionList(ReadActionList(U32(head, 4)));
    for (int s = 0; s < 4; ++s) {
        for (int e = 0; e < 4; ++e) {
            if (colourBytes) // entries 3, 2, 1, 0 in file order
                button->SetColour(s >> 1, s & 1, 3 - e, head[34 + 4 * static_cast<size_t>(s) + e]);
            else
                button->SetColour(s >> 1, s & 1, e, PackedColour(head[34 + s], e));
        }
    }
    // A failed button stays in the map, which lets go of it with the load.
    return m_abort == 0 ? button : nullptr;
}

CKRFFrame* CKRFReader::ReadFrame(uint32_t pos) {
    return ReadFrameOf(pos, false);
}

CKRFFrame* CKRFReader::ReadFrameOf(uint32_t pos, bool colourBytes) {
    if (pos == 0 || m_abort != 0)
        return nullptr;
    // Frames are read anew for every reference, so a frame that holds
    // itself, directly or further down, would never end.
    if (!m_framePath.insert(pos).second) {
        Abort();
        return nullptr;
    }
    ++m_frameDepth;
    struct PathEntry {
        CKRFReader& reader;
        uint32_t pos;
        ~PathEntry() {
            reader.m_framePath.erase(pos);
            --reader.m_frameDepth;
        }
    } pathEntry{*this, pos};
    if (m_frameDepth > kMaxFrameDepth) {
        Abort();
        return nullptr;
    }
    Nesting nesting(*this);
    const size_t headSize = colourBytes ? 23 : 20;
    const auto head = Slice(pos, headSize);
    if (m_abort != 0 || !Spend(true))
        return nullptr;
    auto* frame = new CKRFFrame();
    frame->SetSize(U16(head, 0), U16(head, 2));
    frame->SetBitmap(ReadBitmap(U32(head, 8)));
    frame->SetFrameText(ReadString(U32(head, 4)));
    frame->SetFontSizeCode(FontCode(head[16]));
    for (int e = 0; e < 4; ++e) {
        if (colourBytes)
            frame->SetColour(3 - e, head[17 + static_cast<size_t>(e)]);
        else
            frame->SetColour(e, PackedColour(head[17], e));
    }
    ReadChildren(*frame, uint64_t{pos} + headSize, head[colourBytes ? 22 : 19]);
    if (m_abort != 0) {
        Discard(frame);
        return nullptr;
    }
    return frame;
}

void CKRFReader::ReadChildren(CKRFFrame& parent, uint64_t at, unsigned count) {
    parent.ReserveChildren(static_cast<int>(count));
    for (unsigned i = 0; i < count && m_abort == 0 && parent.FreeSlots() > 0; ++i) {
        const auto entry = Slice(at + uint64_t{i} * kChildEntrySize, kChildEntrySize);
        if (m_abort != 0)
            return;
        const uint32_t child = U32(entry, 4);
        const uint8_t kind = entry[8];
        // An entry without a record is skipped like one marked so.
        if ((kind & kChildSkipped) || child == 0)
            continue;
        CKRFWidget* widget = nullptr;
        if (kind == kChildButton)
            widget = ReadButton(child);
        else
            widget = ReadFrame(child);
        if (!widget) {
            Abort();
            return;
        }
        // Placing costs a search of the parent's slots: it counts against
        // the budget, so that wide nests of shared buttons end early too.
        if (parent.AddChild(widget, S16(entry, 0), S16(entry, 2)) < 0 && widget->UseCount() == 0)
            Discard(widget);
        if (!Spend())
            return;
    }
}

CKRFPanel* CKRFReader::ReadPanel(uint32_t& pos) {
    const uint32_t at = pos;
    pos = 0;
    if (at == 0 || m_abort != 0)
        return nullptr;
    Nesting nesting(*this);
    const auto head = Slice(at, 10);
    if (m_abort != 0)
        return nullptr;
    const uint32_t next = U32(head, 0);
    if (CKRFPanel* const* known = m_panels.Find(at)) {
        pos = next;
        return *known;
    }
    if (!Spend(true))
        return nullptr;
    auto* panel = new CKRFPanel();
    panel->SetSize(kPageWidth, TranslateApp().FileScreenHeight());
    const uint32_t nameWord = U32(head, 4);
    panel->SetName(ReadString(nameWord & kPanelNameMask));
    panel->SetHidden((nameWord & kPanelHidden) != 0);
    // In the map before its children: a jump inside it finds it.
    panel->AddUse();
    m_panels.Add(at, panel);
    // Its frames count their depth from this page, also when the page is
    // read from inside a frame of another page (through a jump).
    const int frameDepth = std::exchange(m_frameDepth, 0);
    ReadChildren(*panel, uint64_t{at} + 10, head[9]);
    m_frameDepth = frameDepth;
    if (m_abort != 0)
        return nullptr;
    pos = next;
    return panel;
}

// --- modules and the header record ----------------------------------------

CKRFModule* CKRFReader::ReadModule(uint32_t& pos, bool create) {
    return ReadModuleOf(pos, create, kBaseModule);
}

CKRFModule* CKRFReader::ReadModuleOf(uint32_t& pos, bool create, const ModuleLayout& layout) {
    const uint32_t at = pos;
    pos = 0;
    if (at == 0 || m_abort != 0)
        return nullptr;
    const auto head = Slice(at, layout.size);
    if (m_abort != 0)
        return nullptr;
    const uint32_t next = U32(head, 0);
    if (!create || (head[layout.flags] & kModuleNotBuilt)) {
        pos = next;
        return nullptr;
    }
    if (const auto it = m_modules.find(at); it != m_modules.end()) {
        pos = next;
        return it->second;
    }
    CKRFModule* module = BuildModule(at, head, layout);
    if (module)
        pos = next;
    return module;
}

CKRFModule* CKRFReader::BuildModule(uint32_t pos, std::span<const uint8_t> head,
                                    const ModuleLayout& layout) {
    Nesting nesting(*this);
    if (m_abort != 0 || !Spend())
        return nullptr;
    auto owned = std::make_unique<CKRFModule>();
    CKRFModule* module = owned.get();
    // In the map at once: aliases inside it find it. It stays the reader's
    // until a chain takes it.
    m_modules.emplace(pos, module);
    m_unchained.emplace(pos, std::move(owned));

    const uint8_t flags = head[layout.flags];
    module->SetFlag(CKRFModule::kTemplate, flags & 0x40);
    module->SetFlag(CKRFModule::kFlag2, flags & 0x20);
    if (layout.familyFlags)
        module->SetFlag(CKRFModule::kFlag4, flags & 0x10);
    module->SetFlag(CKRFModule::kFlag3, flags & 0x02);
    module->SetFlag(CKRFModule::kReadOnly, flags & 0x01);
    module->SetName(ReadString(U32(head, 4)));
    module->SetBitmap(0, ReadBitmap(U32(head, 8)));
    module->SetBitmap(1, ReadBitmap(U32(head, 12)));
    module->SetActionList(ReadActionList(U32(head, 16)));
    for (int k = 0; k < layout.keys; ++k)
        module->SetKeyActionList(k, ReadActionList(U32(head, 20 + 4 * static_cast<size_t>(k))));
    for (int i = 0; i < layout.labelCount; ++i)
        module->SetKeyLabel(layout.labels[i].slot, ReadString(U32(head, layout.labels[i].offset)));
    // A page met again, in this chain or another module's, would loop or
    // sit in two modules.
    for (uint32_t page = U32(head, layout.firstPanel); page != 0 && m_abort == 0;) {
        if (!m_chainPanels.insert(page).second) {
            Abort();
            break;
        }
        if (CKRFPanel* panel = ReadPanel(page))
            module->AddPage(panel);
    }
    if (layout.extender >= 0)
        module->SetRfExtender(head[static_cast<size_t>(layout.extender)]);
    // A failed module stays the reader's, which deletes it with the load.
    return m_abort == 0 ? module : nullptr;
}

bool CKRFReader::ReadHeaderRecord(uint32_t pos) {
    return ReadHeaderRecordOf(pos, 10, -1);
}

bool CKRFReader::ReadHeaderRecordOf(uint32_t pos, size_t size, int channelOffset) {
    if (pos == 0 || m_abort != 0)
        return m_abort == 0;
    const auto record = Slice(pos, size);
    if (m_abort != 0)
        return false;
    m_context.SetHeaderFlags(U32(record, 0));
    if (channelOffset >= 0)
        m_context.SetRfChannel(record[static_cast<size_t>(channelOffset)]);
    return true;
}
