/*
 * Keeps its own copies of buttons, panels, frames, pages and devices, and builds new objects from
 * them for a paste. The Set methods copy in: they empty the one shared bitmap store, then fill it
 * while copying the item. The Get methods copy out into a document or a gallery's store, and leave
 * the held item for further pastes. Both ways run through the same helpers, steered by a
 * Direction. An alias leaves the clipboard only for the document it was copied from, and only
 * while its targets still hang in that document's tree.
 */
#include "editor/documents/clipboard.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "editor/documents/doc_base.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/model/action.h"
#include "editor/model/hardkey.h"
#include "editor/model/trace_log.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace {

constexpr const char* kLinksCaption = "Moving and Copying an Object";

// Bitmap, fill color and text color are each kept per state, so the loops in CopyButton run over
// states 0 to 3.
constexpr int kNrOfButtonStates = 4;
// Deep enough for any real tree; guards against a folder put inside itself.
constexpr int kMaxTreeDepth = 64;

// True when the folder is held, through its chain of holders, by the
// document's top set. Holders are never stale, so this is a lookup in the
// live tree that costs the depth of the folder.
bool FolderInDocument(const CFolder* folder, IModelOwner* document) {
    // A null document gives no top set, so the loop is not entered and the answer is false. A null
    // folder ends the same way, which lets callers pass a button's holding page or a key set's
    // owner unchecked.
    const CFolderSet* top = document ? document->GetTopFolders() : nullptr;
    // For a page inside a top-level device, the first pass finds the device's set, which is not
    // the top one, and steps up to the device. The second pass finds the top set and answers true.
    for (int depth = 0; folder && top && depth < kMaxTreeDepth; ++depth) {
        const CFolderSet* holder = folder->GetHolderSet();
        if (!holder)
            return false;
        if (holder == top)
            return true;
        // A set without an owner folder gives null here, which ends the loop with false.
        folder = holder->GetOwnerFolder();
    }
    return false;
}

// Every target the alias type counts on is set and still an object of the
// document's tree. A target that died meanwhile has already cleared its
// field; one that was only taken out (kept by the history) has no holder.
bool AliasTargetsLive(const CActionAlias& alias, IModelOwner* document) {
    CFolderDevice* device = alias.GetFolderDevice();
    CFolderPage* page = alias.GetFolderPage();
    switch (alias.GetAliasType()) {
    case ALIAS_JUMP:
        return device && page && FolderInDocument(device, document) &&
               FolderInDocument(page, document);
    case ALIAS_BUTTON: {
        // The page named by the alias and the page holding the button are read from different
        // objects, so each is checked by itself.
        const CWidgetButton* button = alias.GetWidgetButton();
        return device && page && button && FolderInDocument(device, document) &&
               FolderInDocument(page, document) &&
               FolderInDocument(button->GetHoldingPage(), document);
    }
    case ALIAS_HARDKEY: {
        const CHardkey* key = alias.GetHardkey();
        // A hard key sits in a set owned by a folder, not on a page, so the walk starts at that
        // owner. The alias's page plays no part for this type.
        const CHardkeySet* keys = key ? key->GetHolderSet() : nullptr;
        return device && keys && FolderInDocument(device, document) &&
               FolderInDocument(keys->GetOwnerFolder(), document);
    }
    // An unknown alias type counts as dead, so PasteAlias leaves it out.
    default:
        return false;
    }
}

// The action's class agrees with its type code (readers dispatch on the code).
bool ClassMatchesType(const CAction& action) {
    // CopyAction asks this before anything else, and the static_cast in PasteAlias depends on the
    // answer. A type code not listed here gives false, so such an action is not copied at all.
    switch (action.GetActionType()) {
    case ACTION_IRCODE:
        return dynamic_cast<const CActionIRCode*>(&action) != nullptr;
    case ACTION_ALIAS:
        return dynamic_cast<const CActionAlias*>(&action) != nullptr;
    case ACTION_BEEP:
        return dynamic_cast<const CActionBeep*>(&action) != nullptr;
    case ACTION_DELAY:
        return dynamic_cast<const CActionDelay*>(&action) != nullptr;
    default:
        return false;
    }
}

// Sets a held item's bitmap indexes to -1 without touching its geometry.
// Held items have no document, so nothing is released anywhere.
void DropBitmapIndexes(CWidget* widget) {
    // An item that still has a document is left alone, because its indexes belong to that
    // document's bitmaps.
    if (!widget || widget->GetDocument())
        return;
    widget->RemoveBitmaps();
    // The qualified call reaches CWidget's own version, which the call above does not run by
    // itself when the item's class has one of its own.
    widget->CWidget::RemoveBitmaps();
}

// Null is accepted because ForgetHeldBitmapIndexes passes the result of a dynamic_cast, which is
// null for a folder that is not a page.
void DropPageBitmapIndexes(const CFolderPage* page) {
    if (!page)
        return;
    for (int i = 0; i < page->GetNrOfWidgets(); ++i)
        DropBitmapIndexes(page->GetWidget(i));
}

// Looks at the document's top-level folders only. With no document the answer is false, so a
// device pasted without one keeps its watch flag.
bool HasWatchDevice(const CDocBase* document) {
    if (!document)
        return false;
    for (int i = 0; i < document->GetNrOfFolders(); ++i) {
        const auto* device = dynamic_cast<const CFolderDevice*>(document->GetFolder(i));
        if (device && device->GetWatchDevice())
            return true;
    }
    return false;
}

// Runs a paste that makes new objects: running out of memory answers null
// (whatever was already made is released with it, counts included).
template <class Make> auto NullOnBadAlloc(const char* what, Make make) -> decltype(make()) {
    // Only std::bad_alloc becomes null; other exceptions travel on to the caller. The type `make`
    // returns must accept nullptr, as a unique_ptr does.
    try {
        return make();
    } catch (const std::bad_alloc&) {
        IZAV_TRACE(TRACE_ERROR, std::string(what) + ": out of memory");
        return nullptr;
    }
}

} // namespace

// Starts with a blank item of each kind, so a Get before any Set copies a blank object instead of
// answering null.
CClipboard::CClipboard()
    : m_device(std::make_unique<CFolderDevice>()), m_page(std::make_unique<CFolderPage>()),
      m_button(std::make_unique<CWidgetButton>()), m_panel(std::make_unique<CWidgetPanel>()),
      m_frame(std::make_unique<CWidgetFrame>()) {
    IZAV_TRACE_FN("CClipboard::CClipboard");
    m_bitmaps.RemoveAllBitmaps();
}

// The held items go before the bitmaps are removed, since their indexes and store pointers refer
// to m_bitmaps.
CClipboard::~CClipboard() {
    IZAV_TRACE_FN("CClipboard::~CClipboard");
    m_type = CB_EMPTY;
    m_device.reset();
    m_page.reset();
    m_button.reset();
    m_panel.reset();
    m_frame.reset();
    m_sourceDoc = nullptr;
    m_bitmaps.RemoveAllBitmaps();
}

int CClipboard::GetClipboardType() const {
    IZAV_TRACE_FN("CClipboard::GetClipboardType");
    return m_type;
}

// The pointer is not owned. It decides which document may receive aliases, as PasteAlias compares
// the paste target with it, and it has to be cleared through ForgetDocument before the document
// goes away.
void CClipboard::SetDocBase(CDocBase* document) {
    IZAV_TRACE_FN("CClipboard::SetDocBase");
    m_sourceDoc = document;
}

CDocBase* CClipboard::GetDocBase() const {
    IZAV_TRACE_FN("CClipboard::GetDocBase");
    return m_sourceDoc;
}

void CClipboard::SetText(const std::string& text) {
    IZAV_TRACE_FN("CClipboard::SetText");
    m_text = text;
}

// The reference is to the member itself, so the next SetText changes what the caller sees through
// it.
const std::string& CClipboard::GetText() const {
    IZAV_TRACE_FN("CClipboard::GetText");
    return m_text;
}

// Copying in a button or a panel overwrites this value with the item's own transparency.
void CClipboard::SetTransparency(int transparency) {
    IZAV_TRACE_FN("CClipboard::SetTransparency");
    m_transparency = transparency;
}

int CClipboard::GetTransparency() const {
    IZAV_TRACE_FN("CClipboard::GetTransparency");
    return m_transparency;
}

// Answers for aliases only: after copying a button that holds nothing but IR codes and delays it
// is false. CopyAction raises the flag on the way in, and each Set method that takes an item
// clears it before copying.
bool CClipboard::IsActionsPresent() const {
    IZAV_TRACE_FN("CClipboard::IsActionsPresent");
    return m_hasAliases;
}

// The range check relies on CB_EMPTY being the lowest type and CB_SELECTION the highest. A value
// outside leaves the current type as it was.
bool CClipboard::SetClipboardType(int type) {
    IZAV_TRACE_FN("CClipboard::SetClipboardType");
    if (type < CB_EMPTY || type > CB_SELECTION)
        return false;
    m_type = type;
    return true;
}

// The held copies stay usable; only the pointers to the document are cleared. With m_sourceDoc
// null no target matches it any more, so aliases are dropped from later pastes.
void CClipboard::ForgetDocument(const CDocBase* document) {
    IZAV_TRACE_FN("CClipboard::ForgetDocument");
    if (!document)
        return;
    if (m_sourceDoc == document)
        m_sourceDoc = nullptr;
    // Of the held objects, the page of a selection and the frame are the ones given the source
    // document at the end of their copy, so these two are checked.
    if (m_page && m_page->GetDocument() == document)
        m_page->SetDocument(nullptr);
    if (m_frame && m_frame->GetDocument() == document)
        m_frame->SetDocument(nullptr);
}

// ---- Bitmaps ----

void CClipboard::EmptyBitmapStore() {
    // The two steps belong together. An index left in a held item after the store is emptied could
    // come to name a bitmap of the next copy, and the item would be pasted with a foreign picture.
    m_bitmaps.RemoveAllBitmaps();
    ForgetHeldBitmapIndexes();
}

void CClipboard::ForgetHeldBitmapIndexes() {
    DropBitmapIndexes(m_button.get());
    DropBitmapIndexes(m_panel.get());
    // Frame members are owned by the held frame and are on no held page, so the page loops below
    // do not reach them.
    if (m_frame)
        for (CWidget* member : m_frame->GetMembers().Items())
            DropBitmapIndexes(member);
    DropPageBitmapIndexes(m_page.get());
    if (m_device)
        for (int i = 0; i < m_device->GetNrOfFolders(); ++i)
            DropPageBitmapIndexes(dynamic_cast<const CFolderPage*>(m_device->GetFolder(i)));
}

const CBitmapSet* CClipboard::SourceStore(const CWidget* source, CDocBase* document,
                                          Direction direction) const {
    // An item that names its own store is read from there; held copies do, since
    // ReleaseToClipboard gives them m_bitmaps. Otherwise a copy out reads the clipboard's store
    // and a copy in reads the source document's. Null means no store is known, and CopyBitmap then
    // copies nothing.
    if (source && source->GetBitmapStore())
        return source->GetBitmapStore();
    if (direction == Direction::Out)
        return &m_bitmaps;
    return document ? document->GetBitmapSet() : nullptr;
}

int CClipboard::CopyBitmap(const CBitmapSet* from, int index, CDocBase* document,
                           Direction direction, CDimension& dimension) {
    // Index -1 stands for an item without a bitmap, so it is passed on as -1 without a trace
    // message.
    if (index == -1 || !from)
        return -1;
    const CCeBitmap* bitmap = from->GetBitmap(index);
    if (!bitmap) {
        IZAV_TRACE(TRACE_BITMAPS, "CClipboard: no bitmap at the item's index, left out");
        return -1;
    }
    int copied = -1;
    BitmapDimension size;
    // The direction and the document pick the destination: copying in goes to m_bitmaps, copying
    // out to the document's set, and copying out without a document to m_outStore. If none
    // applies, `copied` stays -1 and the item is left without a bitmap.
    if (direction == Direction::In) {
        copied = m_bitmaps.AddBitmap(bitmap);
        size = m_bitmaps.GetDimension(copied);
    } else if (document) {
        copied = document->SetBitmap(bitmap);
        size = document->GetBitmapSet()->GetDimension(copied);
    } else if (m_outStore) {
        copied = m_outStore->AddBitmap(bitmap);
        if (copied >= 0)
            size = m_outStore->GetDimension(copied);
    }
    if (copied < 0)
        return -1;
    // The caller's dimension is written on success only, so a result of -1 leaves it as it was
    // passed in.
    dimension = CDimension(size.GetHeight(), size.GetWidth());
    return copied;
}

void CClipboard::GiveDocument(CWidget* target, CDocBase* document, Direction direction) {
    target->SetDocument(document);
    // From here on the copy's indexes refer to the clipboard's store, so a
    // copy abandoned half-way never releases a bitmap of the source document.
    if (direction == Direction::In)
        target->SetBitmapStore(&m_bitmaps);
}

void CClipboard::ReleaseToClipboard(CWidget* target) {
    // Ends a copy in: without a document the held item can outlive the one it came from, and its
    // indexes are looked up in the clipboard's store.
    target->SetDocument(nullptr);
    target->SetBitmapStore(&m_bitmaps);
}

// ---- Actions ----

std::unique_ptr<CAction> CClipboard::PasteAlias(const CAction& action, CDocBase* target) {
    // The cast relies on CopyAction having checked the class against the type code.
    const auto& alias = static_cast<const CActionAlias&>(action);
    // Aliases name objects of the document they were copied from.
    if (!target || target != m_sourceDoc || !AliasTargetsLive(alias, target))
        return nullptr;
    auto copy = std::make_unique<CActionAlias>();
    copy->SetActionType(ACTION_ALIAS);
    copy->SetAliasType(alias.GetAliasType());
    // Counted from the start, so that a copy dropped before it is placed
    // lowers what it raised.
    copy->SetDocument(target);
    CFolderDevice* device = alias.GetFolderDevice();
    CFolderPage* page = alias.GetFolderPage();
    // Each target named by the copy has its link count raised once: two for a jump (page and
    // device), three for a button alias, two for a hard key alias. The pointers are used unchecked
    // because AliasTargetsLive has tested exactly those this type needs. A new alias type needs a
    // case in both places.
    switch (alias.GetAliasType()) {
    case ALIAS_JUMP:
        copy->SetFolderDevice(device);
        copy->SetFolderPage(page);
        page->IncreaseLink();
        device->IncreaseLink();
        break;
    case ALIAS_BUTTON:
        copy->SetFolderDevice(device);
        copy->SetFolderPage(page);
        copy->SetWidgetButton(alias.GetWidgetButton());
        alias.GetWidgetButton()->IncreaseLink();
        page->IncreaseLink();
        device->IncreaseLink();
        break;
    case ALIAS_HARDKEY:
        copy->SetFolderDevice(device);
        copy->SetHardkey(alias.GetHardkey());
        device->IncreaseLink();
        alias.GetHardkey()->IncreaseLink();
        break;
    // Not reached for a type AliasTargetsLive refuses; it keeps a type added only there from being
    // pasted without its targets.
    default:
        return nullptr;
    }
    return copy;
}

std::unique_ptr<CAction> CClipboard::CopyAction(const CAction& action, CDocBase* document,
                                                Direction direction) {
    if (!ClassMatchesType(action)) {
        IZAV_TRACE(TRACE_ERROR, "CClipboard: an action whose class and type disagree, left out");
        return nullptr;
    }
    // Actions other than aliases are cloned the same way in both directions, as they need no check
    // against the target document.
    if (action.GetActionType() != ACTION_ALIAS)
        return izav::CloneAction(action);
    if (direction == Direction::Out)
        return PasteAlias(action, document);
    // Raised on the way in only, so a paste does not change what IsActionsPresent answers.
    m_hasAliases = true;
    // Same targets, no document: not counted on them.
    return izav::CloneAction(action);
}

void CClipboard::CopyActions(const CActionSet& from, CActionSet& to, CDocBase* document,
                             Direction direction, bool* metAlias) {
    // Held actions get no owner, so a held alias does not count on its targets. The document takes
    // part only on the way out.
    IModelOwner* owner = direction == Direction::Out ? document : nullptr;
    for (int i = 0; i < from.GetNrOfActions(); ++i) {
        const CAction* action = from.GetAction(i);
        if (!action)
            continue;
        // Noted before the copy is tried, so the caller learns of an alias in the source even when
        // that alias is then left out.
        if (metAlias && action->GetActionType() == ACTION_ALIAS)
            *metAlias = true;
        std::unique_ptr<CAction> copy = CopyAction(*action, document, direction);
        // Actions that cannot be copied are skipped and the rest keep their order: IR code, dead
        // alias, delay becomes IR code, delay.
        if (!copy)
            continue;
        copy->SetDocument(owner);
        // Appends to what `to` already holds. A caller that wants the copied actions alone has to
        // empty the set first, as SetFolderDevice does.
        to.AddAction(std::move(copy));
    }
}

// ---- Items ----

void CClipboard::CopyWidgetButton(const CWidgetButton* source, CWidgetButton* target,
                                  CDocBase* document, Direction direction) {
    IZAV_TRACE_FN("CClipboard::CopyWidgetButton");
    if (!source || !target)
        return;
    CopyButton(source, target, document, direction, SourceStore(source, document, direction));
}

// The source store is a parameter so that a gallery button can be read from the gallery's store,
// which SourceStore could not find from a document.
void CClipboard::CopyButton(const CWidgetButton* source, CWidgetButton* target, CDocBase* document,
                            Direction direction, const CBitmapSet* from) {
    GiveDocument(target, document, direction);
    // When pasting into a gallery the new indexes refer to the gallery's store, so the target must
    // point to it before its bitmaps are removed and set below.
    if (direction == Direction::Out && !document && m_outStore)
        target->SetBitmapStore(m_outStore);
    // A reused target gives back what it held before, so no index leaks.
    target->RemoveBitmaps();
    target->CWidget::RemoveBitmaps();

    // The argument false asks for the real size, not the size zoomed for a view.
    target->SetDimension(source->GetDimension(false), false);
    target->SetFontSize(source->GetFontSize());
    target->SetFunctionID(source->GetFunctionID());
    target->SetLabel(source->GetLabel());
    target->SetPosition(source->GetPosition(false), false);
    target->SetWidgetType(source->GetWidgetType());
    target->SetButtonType(source->GetButtonType());
    target->SetGID(source->GetGID());
    target->SetGrouped(source->IsGrouped());
    target->SetTransparency(source->GetTransparency());
    target->SetTransparentColorIndex(source->GetTransparentColorIndex());
    for (int state = 0; state < kNrOfButtonStates; ++state) {
        // Read anew for each state, because SetBitmap for the state before may have changed the
        // size.
        CDimension dimension = target->GetDimension(false);
        const int index =
            CopyBitmap(from, source->GetBitmap(state), document, direction, dimension);
        // SetBitmap gets the bitmap's size when one was copied. For a state without a bitmap it
        // gets the target's present size, so that state does not alter the geometry.
        target->SetBitmap(state, index, index < 0 ? target->GetDimension(false) : dimension);
    }
    for (int state = 0; state < kNrOfButtonStates; ++state) {
        target->SetColor(state, source->GetColor(state));
        target->SetColorText(state, source->GetColorText(state));
    }
    if (direction == Direction::In)
        ReleaseToClipboard(target);

    bool metAlias = false;
    CopyActions(source->GetActionSet(), target->GetActionSet(), document, direction, &metAlias);
    // Marks the held page, whose HasLinks decides whether GetPageForPaste asks the user. This is
    // why SetSelectedWidgets and SetFolderPage put a new m_page in place before they copy any
    // button.
    if (metAlias && m_page)
        m_page->SetHasLinks(true);
}

// Follows the course of CopyButton with one bitmap and one pair of colors, and without actions, so
// a panel never raises the alias flag.
void CClipboard::CopyWidgetPanel(const CWidgetPanel* source, CWidgetPanel* target,
                                 CDocBase* document, Direction direction) {
    IZAV_TRACE_FN("CClipboard::CopyWidgetPanel");
    if (!source || !target)
        return;
    const CBitmapSet* from = SourceStore(source, document, direction);
    GiveDocument(target, document, direction);
    target->RemoveBitmaps();

    target->SetDimension(source->GetDimension(false), false);
    target->SetFontSize(source->GetFontSize());
    target->SetLabel(source->GetLabel());
    target->SetPosition(source->GetPosition(false), false);
    target->SetWidgetType(source->GetWidgetType());
    target->SetPanelType(source->GetPanelType());
    target->SetGrouped(source->IsGrouped());
    target->SetGID(source->GetGID());
    target->SetTransparency(source->GetTransparency());
    target->SetTransparentColorIndex(source->GetTransparentColorIndex());
    CDimension dimension = target->GetDimension(false);
    const int index = CopyBitmap(from, source->GetPanelBitmap(), document, direction, dimension);
    target->SetBitmap(index, index < 0 ? target->GetDimension(false) : dimension);
    target->SetColor(source->GetColor());
    target->SetColorText(source->GetColorText());
    if (direction == Direction::In)
        ReleaseToClipboard(target);
}

// Answers null for a null source and for an item that is neither a button nor a panel; callers
// skip these. `metAlias` may be null, and is only ever set to true, so the caller starts it at
// false.
std::unique_ptr<CWidget> CClipboard::CopyItem(const CWidget* source, CDocBase* document,
                                              Direction direction, bool* metAlias) {
    if (const auto* button = dynamic_cast<const CWidgetButton*>(source)) {
        auto copy = std::make_unique<CWidgetButton>();
        CopyWidgetButton(button, copy.get(), document, direction);
        if (metAlias) {
            // Looks at the source's actions, not the copy's, because a paste may have dropped
            // aliases from the copy.
            for (int i = 0; i < button->GetNrOfActions(); ++i) {
                const CAction* action = button->GetAction(i);
                if (action && action->GetActionType() == ACTION_ALIAS)
                    *metAlias = true;
            }
        }
        return copy;
    }
    if (const auto* panel = dynamic_cast<const CWidgetPanel*>(source)) {
        auto copy = std::make_unique<CWidgetPanel>();
        CopyWidgetPanel(panel, copy.get(), document, direction);
        return copy;
    }
    return nullptr;
}

void CClipboard::AddItemToPage(CFolderPage& page, std::unique_ptr<CWidget> item,
                               Direction direction) {
    // Taken before the move: afterwards `item` is empty and the page owns the object.
    CWidget* raw = item.get();
    page.AddWidget(std::move(item));
    // Adding gave the copy the page's document; a held copy has none and
    // its indexes refer to the clipboard's store.
    if (direction == Direction::In)
        ReleaseToClipboard(raw);
}

// ---- Buttons, panels, frames, selections ----

void CClipboard::SetWidgetButton(CDocBase* source, const CWidgetButton* button) {
    IZAV_TRACE_FN("CClipboard::SetWidgetButton");
    m_hasAliases = false;
    // Only one of button and panel stays held, since the drawing methods look for a button first
    // and would otherwise show the wrong item. A null `button` still drops the panel, but leaves
    // the held button and the bitmaps.
    m_panel.reset();
    if (!m_button)
        m_button = std::make_unique<CWidgetButton>();
    if (!button)
        return;
    m_sourceDoc = source;
    EmptyBitmapStore();
    // Built aside and swapped in at the end, so a copy that throws leaves the earlier button in
    // place, though its bitmaps are already gone.
    auto held = std::make_unique<CWidgetButton>();
    CopyWidgetButton(button, held.get(), source, Direction::In);
    m_transparency = button->GetTransparency();
    m_button = std::move(held);
}

void CClipboard::SetWidgetButton(const CBitmapSet* galleryStore, const CWidgetButton* button) {
    IZAV_TRACE_FN("CClipboard::SetWidgetButton");
    m_hasAliases = false;
    m_panel.reset();
    if (!m_button)
        m_button = std::make_unique<CWidgetButton>();
    // This overload sets the type itself; after the other Set methods the caller does it through
    // SetClipboardType.
    m_type = CB_BUTTON;
    if (!button)
        return;
    // With no source document PasteAlias refuses every target, so aliases of a gallery button are
    // not pasted.
    m_sourceDoc = nullptr;
    EmptyBitmapStore();
    // Without a document the copy keeps the real size as its zoomed one:
    // the views zoom it for the document it is dragged over.
    auto held = std::make_unique<CWidgetButton>();
    // The gallery's store is handed over directly, since without a document SourceStore would find
    // one only if the button named it itself.
    CopyButton(button, held.get(), nullptr, Direction::In, galleryStore);
    m_transparency = button->GetTransparency();
    m_button = std::move(held);
}

void CClipboard::SetWidgetPanel(CDocBase* source, const CWidgetPanel* panel) {
    IZAV_TRACE_FN("CClipboard::SetWidgetPanel");
    // A panel carries no aliases: a flag left from an earlier copy would ask
    // the links question for nothing.
    m_hasAliases = false;
    // The reverse of SetWidgetButton: the button has to go, or GetWidgetRect and GetWidgetCeBitmap
    // would pick it before the panel.
    m_button.reset();
    if (!m_panel)
        m_panel = std::make_unique<CWidgetPanel>();
    if (!panel)
        return;
    m_sourceDoc = source;
    EmptyBitmapStore();
    auto held = std::make_unique<CWidgetPanel>();
    CopyWidgetPanel(panel, held.get(), source, Direction::In);
    m_transparency = panel->GetTransparency();
    m_panel = std::move(held);
}

void CClipboard::SetWidgetFrame(CDocBase* source, const CWidgetFrame* frame) {
    IZAV_TRACE_FN("CClipboard::SetWidgetFrame");
    m_hasAliases = false;
    // A null frame keeps the held frame and the bitmaps; only the alias flag has been cleared by
    // then.
    if (!frame)
        return;
    m_sourceDoc = source;
    EmptyBitmapStore();
    auto held = std::make_unique<CWidgetFrame>();
    held->SetHasLinks(false);
    for (CWidget* member : frame->GetMembers().Items()) {
        bool metAlias = false;
        std::unique_ptr<CWidget> copy = CopyItem(member, source, Direction::In, &metAlias);
        if (!copy)
            continue;
        if (metAlias)
            held->SetHasLinks(true);
        // The held frame owns its members because no page does. In a copied page or selection the
        // page owns the items and the frame only refers to them, through AddWidget.
        held->AddOwnedWidget(std::move(copy));
    }
    held->SetDocument(source);
    m_frame = std::move(held);
}

void CClipboard::SetSelectedWidgets(CDocBase* source, const CFolderPage* page) {
    IZAV_TRACE_FN("CClipboard::SetSelectedWidgets");
    m_hasAliases = false;
    // Filled in place: the button copy marks this page when it meets an alias.
    m_page = std::make_unique<CFolderPage>();
    m_page->SetHasLinks(false);
    // Without a page an empty one is held, so nothing of an earlier selection can be pasted. The
    // bitmaps and m_sourceDoc stay as they were.
    if (!page) {
        m_page->SetDocument(source);
        return;
    }
    m_sourceDoc = source;
    // Every other copy empties the store too; a selection copy that only
    // added to it would grow the store with every drag start.
    EmptyBitmapStore();

    // Ties a copied item to its original, so that the frames can be rebuilt among the copies.
    // Group 0 means no frame has been found for it.
    struct Pair {
        const CWidget* source;
        CWidget* copy;
        int group;
    };
    std::vector<Pair> pairs;
    for (const CWidget* item : page->GetWidgetSet().SelectedInOrder()) {
        std::unique_ptr<CWidget> copy = CopyItem(item, source, Direction::In);
        if (!copy)
            continue;
        CWidget* raw = copy.get();
        AddItemToPage(*m_page, std::move(copy), Direction::In);
        pairs.push_back({item, raw, 0});
    }

    // The first item met from a frame opens a new group number, and every selected member of that
    // frame gets it. With four items, the first and third in one frame and the fourth in another,
    // the groups end as 1, 0, 1, 2.
    int groups = 0;
    for (Pair& pair : pairs) {
        if (pair.group != 0)
            continue;
        const CWidgetFrame* frame = page->FindIndex(pair.source);
        if (!frame)
            continue;
        ++groups;
        // Only selected items are in `pairs`, so a partly selected frame is rebuilt with the
        // selected members alone.
        for (Pair& other : pairs)
            if (frame->IsMember(other.source))
                other.group = groups;
    }
    for (int group = 1; group <= groups; ++group) {
        auto frame = std::make_unique<CWidgetFrame>();
        for (const Pair& pair : pairs)
            if (pair.group == group)
                frame->AddWidget(pair.copy);
        if (frame->GetNrOfMembers() > 0)
            m_page->AddWidgetFrame(std::move(frame));
    }
    // Tells GetPageForPaste where the selection came from, so pasting it back into the same
    // document asks no question about links.
    m_page->SetDocument(source);
}

std::unique_ptr<CWidgetButton> CClipboard::GetWidgetButton(CDocBase* target) {
    IZAV_TRACE_FN("CClipboard::GetWidgetButton");
    return NullOnBadAlloc("CClipboard::GetWidgetButton", [&] {
        auto button = std::make_unique<CWidgetButton>();
        button->SetDocument(target);
        // When a panel copy has dropped the held button, this call does nothing and the caller
        // gets a blank button with its document set, not null.
        CopyWidgetButton(m_button.get(), button.get(), target, Direction::Out);
        return button;
    });
}

std::unique_ptr<CWidgetButton> CClipboard::GetWidgetButton(CBitmapSet* store) {
    IZAV_TRACE_FN("CClipboard::GetWidgetButton");
    if (!store || !m_button)
        return nullptr;
    return NullOnBadAlloc("CClipboard::GetWidgetButton", [&] {
        auto button = std::make_unique<CWidgetButton>();
        m_outStore = store;
        // Clears m_outStore when the lambda ends, also when an exception ends it. CopyBitmap and
        // CopyButton read that member, so a pointer left behind would steer a later copy without a
        // document into this store.
        struct Reset {
            CBitmapSet*& store;
            ~Reset() { store = nullptr; }
        } reset{m_outStore};
        // No document is passed, so PasteAlias refuses the button's aliases and the gallery gets
        // its other actions only.
        CopyButton(m_button.get(), button.get(), nullptr, Direction::Out,
                   SourceStore(m_button.get(), nullptr, Direction::Out));
        return button;
    });
}

std::unique_ptr<CWidgetPanel> CClipboard::GetWidgetPanel(CDocBase* target) {
    IZAV_TRACE_FN("CClipboard::GetWidgetPanel");
    return NullOnBadAlloc("CClipboard::GetWidgetPanel", [&] {
        auto panel = std::make_unique<CWidgetPanel>();
        panel->SetDocument(target);
        CopyWidgetPanel(m_panel.get(), panel.get(), target, Direction::Out);
        return panel;
    });
}

std::unique_ptr<CWidgetFrame> CClipboard::GetWidgetFrame(CDocBase* target) {
    IZAV_TRACE_FN("CClipboard::GetWidgetFrame");
    return NullOnBadAlloc("CClipboard::GetWidgetFrame", [&] {
        auto frame = std::make_unique<CWidgetFrame>();
        frame->SetDocument(target);
        // With no frame held the result is an empty frame, not null.
        if (m_frame)
            for (CWidget* member : m_frame->GetMembers().Items())
                if (std::unique_ptr<CWidget> copy = CopyItem(member, target, Direction::Out))
                    frame->AddOwnedWidget(std::move(copy));
        // Has to come after all members are in, as the frame's rectangle is worked out from them.
        frame->RecalculateFrameCoord();
        return frame;
    });
}

// Hands out the held page itself, not a copy. The clipboard goes on owning it, and the next
// selection or page copied in destroys it.
CFolderPage* CClipboard::GetPageForPaste(CDocBase* target) {
    IZAV_TRACE_FN("CClipboard::GetPageForPaste");
    if (!m_page)
        return nullptr;
    // The question comes up only for a page that holds aliases and is bound for another document,
    // where those aliases would be left out. A null answer can mean that nothing is held or that
    // the user declined.
    if (m_page->GetDocument() != target && m_page->HasLinks()) {
        const izav::MsgAnswer answer = izav::Notifier().MessageBox(
            izav::IDS_MOVE_LINKS, izav::MsgButtons::YesNo, izav::MsgIcon::Warning, kLinksCaption);
        if (answer != izav::MsgAnswer::Yes)
            return nullptr;
    }
    return m_page.get();
}

// ---- Pages, devices and hard keys ----

void CClipboard::CopyPage(const CFolderPage& source, CFolderPage& target, CDocBase* document,
                          Direction direction) {
    // The page gets its document before any item is added, because adding an item hands the page's
    // document on to it.
    if (direction == Direction::Out)
        target.SetDocument(document);
    target.SetFolderName(source.GetFolderName());
    target.SetFolderType(source.GetFolderType());
    target.SetDimension(source.GetDimension(false), false);
    target.SetPosition(source.GetPosition());
    target.SetMaxNrOfWidgets(source.GetMaxNrOfWidgets());
    target.SetMaxSizeKB(source.GetMaxSizeKB());
    target.SetHidden(source.IsHidden());

    // Pairs each original with its copy. The frames are done in a second pass, since a member can
    // only be looked up here once all items are copied.
    std::vector<std::pair<const CWidget*, CWidget*>> copies;
    for (int i = 0; i < source.GetNrOfWidgets(); ++i) {
        const CWidget* item = source.GetWidget(i);
        std::unique_ptr<CWidget> copy = item ? CopyItem(item, document, direction) : nullptr;
        if (!copy)
            continue;
        copies.emplace_back(item, copy.get());
        AddItemToPage(target, std::move(copy), direction);
    }
    for (int f = 0; f < source.GetNrOfWidgetFrames(); ++f) {
        const CWidgetFrame* frame = source.GetWidgetFrame(f);
        if (!frame)
            continue;
        auto copy = std::make_unique<CWidgetFrame>();
        for (CWidget* member : frame->GetMembers().Items()) {
            for (const auto& [original, itemCopy] : copies) {
                if (original != member)
                    continue;
                itemCopy->SetGrouped(GROUP_FRAME_MEMBER);
                copy->AddWidget(itemCopy);
                break;
            }
        }
        // A frame none of whose members could be copied groups nothing.
        if (copy->GetNrOfMembers() == 0)
            continue;
        // On the way in the frame is left without a document and its rectangle is not worked out;
        // that happens for the pasted frame, in the target document.
        if (direction == Direction::Out) {
            copy->SetDocument(document);
            copy->RecalculateFrameCoord();
        }
        target.AddWidgetFrame(std::move(copy));
    }
}

void CClipboard::SetFolderPage(CDocBase* source, const CFolderPage* page) {
    IZAV_TRACE_FN("CClipboard::SetFolderPage");
    // A null page changes nothing at all, whereas SetSelectedWidgets replaces the held page by an
    // empty one.
    if (!page)
        return;
    m_hasAliases = false;
    m_sourceDoc = source;
    EmptyBitmapStore();
    // Replaced before the copy starts, so that CopyButton marks the new page and not the old one
    // when it meets an alias.
    m_page = std::make_unique<CFolderPage>();
    CopyPage(*page, *m_page, source, Direction::In);
}

namespace {

// A page or device pasted into a configuration is as wide as the pages are
// there: the width follows that configuration's tools setting, which need not
// be the one it was copied under (and Undo of the setting gives every page
// the width of the setting).
void FitToDocument(CFolder& folder, const CDocBase* document) {
    // Only the width changes: a page 240 wide and 300 high, pasted where pages are 320 wide,
    // becomes 320 by 300. For another kind of document, or none, the cast gives null and the size
    // stays.
    if (const auto* network = dynamic_cast<const CDocRIV4100*>(document))
        folder.SetDimension(network->GetPageWidth(), folder.GetDimension(false).GetHeight(), false);
}

} // namespace

std::unique_ptr<CFolderPage> CClipboard::GetFolderPage(CDocBase* target) {
    IZAV_TRACE_FN("CClipboard::GetFolderPage");
    if (!m_page)
        return nullptr;
    return NullOnBadAlloc("CClipboard::GetFolderPage", [&] {
        auto page = std::make_unique<CFolderPage>();
        CopyPage(*m_page, *page, target, Direction::Out);
        // Must follow CopyPage, which sets the size the page was copied with.
        FitToDocument(*page, target);
        return page;
    });
}

// Holds what is copied alike in both directions. Pages and actions need a direction and are left
// to the callers, which also set the GID and the function ID themselves, after the pages are
// added.
void CClipboard::CopyDeviceFields(const CFolderDevice& source, CFolderDevice& target) {
    target.SetFolderName(source.GetFolderName());
    target.SetFolderType(source.GetFolderType());
    target.SetDimension(source.GetDimension(false), false);
    target.SetExtendedData(source.GetExtendedData());
    target.SetPosition(source.GetPosition());
    target.SetDeviceTemplate(source.GetDeviceTemplate());
    target.SetHidden(source.IsHidden());
    target.SetWatchDevice(source.GetWatchDevice());
}

// Copies the whole key apart from its actions, for a new held key. PasteHardkeys writes fewer
// fields, because there the key already exists.
void CClipboard::CopyHardkeyFields(const CHardkey& source, CHardkey& target) {
    target.SetFunctionID(source.GetFunctionID());
    target.SetGID(source.GetGID());
    target.SetHardkeyID(source.GetHardkeyID());
    target.SetHardkeyLabel(source.GetHardkeyLabel());
    target.SetHardkeyName(source.GetHardkeyName());
    target.SetHardkeyType(source.GetHardkeyType());
    target.SetProgramable(source.IsProgrammable());
}

void CClipboard::SetFolderDevice(CDocBase* source, const CFolderDevice* device) {
    IZAV_TRACE_FN("CClipboard::SetFolderDevice");
    if (!device)
        return;
    m_hasAliases = false;
    m_sourceDoc = source;
    EmptyBitmapStore();
    m_device = std::make_unique<CFolderDevice>();
    CopyDeviceFields(*device, *m_device);
    CopyHardkeys(device);
    for (int i = 0; i < device->GetNrOfFolders(); ++i) {
        // Folders in the device that are not pages are left out of the copy.
        const auto* page = dynamic_cast<const CFolderPage*>(device->GetFolder(i));
        if (!page)
            continue;
        auto copy = std::make_unique<CFolderPage>();
        CopyPage(*page, *copy, source, Direction::In);
        m_device->AddFolder(std::move(copy));
    }
    m_device->SetGID(device->GetGID());
    m_device->RemoveAllActions();
    CopyActions(device->GetActionSet(), m_device->GetActionSet(), source, Direction::In, nullptr);
    m_device->SetFunctionID(device->GetFunctionID());
}

void CClipboard::CopyHardkeys(const CFolderDevice* device) {
    IZAV_TRACE_FN("CClipboard::CopyHardkeys");
    if (!device || !m_device)
        return;
    m_device->RemoveAllHardkeys();
    for (int i = 0; i < device->GetNrOfHardkeys(); ++i) {
        const CHardkey* key = device->GetHardkey(i);
        if (!key)
            continue;
        auto copy = std::make_unique<CHardkey>();
        CopyHardkeyFields(*key, *copy);
        // The document can be null here: on the way in the actions get no owner and no alias is
        // checked against a document.
        CopyActions(key->GetActionSet(), copy->GetActionSet(), nullptr, Direction::In, nullptr);
        m_device->AddHardkey(std::move(copy));
    }
}

std::unique_ptr<CFolderDevice> CClipboard::GetFolderDevice(CDocBase* target) {
    IZAV_TRACE_FN("CClipboard::GetFolderDevice");
    if (!m_device)
        return nullptr;
    return NullOnBadAlloc("CClipboard::GetFolderDevice", [&] {
        // The result has no hard keys from the clipboard; PasteHardkeys brings those to a device
        // that already has its keys. Putting the new device into the document is left to the
        // caller.
        auto device = std::make_unique<CFolderDevice>();
        device->SetDocument(target);
        CopyDeviceFields(*m_device, *device);
        FitToDocument(*device, target);
        // A configuration has one watch device; a copy of it pasted beside
        // it becomes an ordinary device.
        if (device->GetWatchDevice() && HasWatchDevice(target))
            device->SetWatchDevice(false);
        for (int i = 0; i < m_device->GetNrOfFolders(); ++i) {
            const auto* page = dynamic_cast<const CFolderPage*>(m_device->GetFolder(i));
            if (!page)
                continue;
            auto copy = std::make_unique<CFolderPage>();
            CopyPage(*page, *copy, target, Direction::Out);
            // The device and each of its pages carry their own size, so every page is fitted as
            // well.
            FitToDocument(*copy, target);
            device->AddFolder(std::move(copy));
        }
        device->SetGID(m_device->GetGID());
        CopyActions(m_device->GetActionSet(), device->GetActionSet(), target, Direction::Out,
                    nullptr);
        device->SetFunctionID(m_device->GetFunctionID());
        return device;
    });
}

void CClipboard::PasteHardkeys(CDocBase* target, CFolderDevice* device) {
    IZAV_TRACE_FN("CClipboard::PasteHardkeys");
    if (!target || !device || !m_device)
        return;
    // Held keys are matched to the device's own keys by hard key ID, not by position. A held key
    // whose ID the device lacks is skipped, and no key is added.
    for (int i = 0; i < m_device->GetNrOfHardkeys(); ++i) {
        const CHardkey* held = m_device->GetHardkey(i);
        if (!held)
            continue;
        for (int k = 0; k < device->GetNrOfHardkeys(); ++k) {
            CHardkey* key = device->GetHardkey(k);
            if (!key || key->GetHardkeyID() != held->GetHardkeyID())
                continue;
            // ID, name, type and the programmable setting stay those of the device's own key;
            // function ID, GID and label come from the held one, and its actions are added.
            key->SetFunctionID(held->GetFunctionID());
            key->SetGID(held->GetGID());
            key->SetHardkeyLabel(held->GetHardkeyLabel());
            CopyActions(held->GetActionSet(), key->GetActionSet(), target, Direction::Out, nullptr);
        }
    }
}

// ---- Drawing a dragged item ----

CRect CClipboard::GetWidgetRect() const {
    IZAV_TRACE_FN("CClipboard::GetWidgetRect");
    CDimension size;
    if (m_button) {
        size = m_button->GetDimension(true);
        // A button copied without a document may have no zoomed size; when both sides are 0 the
        // real size is used, so the dragged outline is not empty.
        if (size.GetWidth() == 0 && size.GetHeight() == 0)
            size = m_button->GetDimension(false);
    } else if (m_panel) {
        size = m_panel->GetDimension(true);
    } else {
        return CRect();
    }
    return CRect{0, 0, size.GetWidth(), size.GetHeight()};
}

// Picks the item in the same order as GetWidgetRect, and shows a button by its state 0 bitmap. The
// bitmap belongs to the clipboard's store, so the pointer must not be kept past the next copy in,
// which empties that store.
CCeBitmap* CClipboard::GetWidgetCeBitmap() const {
    IZAV_TRACE_FN("CClipboard::GetWidgetCeBitmap");
    if (m_button)
        return m_bitmaps.GetBitmap(m_button->GetBitmap(0));
    if (m_panel)
        return m_bitmaps.GetBitmap(m_panel->GetPanelBitmap());
    return nullptr;
}

IDeviceBitmap* CClipboard::GetWidgetBitmap() const {
    IZAV_TRACE_FN("CClipboard::GetWidgetBitmap");
    const CCeBitmap* bitmap = GetWidgetCeBitmap();
    return bitmap ? bitmap->GetBitmap() : nullptr;
}

const izav::Image* CClipboard::GetPngImage() const {
    IZAV_TRACE_FN("CClipboard::GetPngImage");
    const CCeBitmap* bitmap = GetWidgetCeBitmap();
    return bitmap ? bitmap->GetImage() : nullptr;
}

// Needs the clipboard type to agree with the held item, which the other drawing methods do not ask
// for. If SetClipboardType was not called to match, the color is 0.
COLORREF CClipboard::GetWidgetColor() const {
    IZAV_TRACE_FN("CClipboard::GetWidgetColor");
    if (m_type == CB_BUTTON && m_button)
        return m_button->GetColor(0);
    if (m_type == CB_PANEL && m_panel)
        return m_panel->GetColor();
    return 0;
}
