// The editor's own clipboard (never the system one): deep copies of a
// device, a page, a button, a panel, a frame with its members or the
// selected items of a page, with the bitmaps they use, ready to be pasted
// into the document they came from or into another one.
//
// Ownership: the clipboard owns every held object and its own bitmap store.
// Held items belong to no document and their bitmap indexes refer to the
// clipboard's store; held alias actions belong to no document, so they were
// never counted and destroying them changes no link count. Each paste makes
// new objects that the caller owns; the held content stays and can be pasted
// again. The source document is only referred to: the application calls
// ForgetDocument when a document goes, after which aliases are dropped on
// paste. Every alias target is also looked up in the target document's live
// tree before its count is raised, so a target removed since the copy is
// never counted.
//
// UI thread only.
#pragma once

#include <memory>
#include <string>

#include "editor/documents/commands.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/geometry.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"

class CAction;
class CActionSet;
class CDocBase;
class CHardkey;
class IDeviceBitmap;
class IModelOwner;

namespace izav {
class Image;
}

class CClipboard {
public:
    // In: from a document into the clipboard (the document is the source).
    // Out: from the clipboard into a document (the document is the target).
    enum class Direction { In, Out };

    CClipboard();
    virtual ~CClipboard();
    CClipboard(const CClipboard&) = delete; // owns its copies and their bitmaps
    CClipboard& operator=(const CClipboard&) = delete;

    // --- Type and source ---
    int GetClipboardType() const;
    // Accepts -1 and 0..10; any other value answers false and keeps the type.
    bool SetClipboardType(int type);
    void SetDocBase(CDocBase* document);
    CDocBase* GetDocBase() const;
    // The document is going: forget it as the source (held aliases are then
    // dropped on every paste). Nothing else in the clipboard refers to it.
    void ForgetDocument(const CDocBase* document);

    // --- Copying in (the caller sets the type first) ---
    void SetWidgetButton(CDocBase* source, const CWidgetButton* button);
    // The gallery's form: the button's bitmap indexes refer to `galleryStore`;
    // no source document; sets the type to CB_BUTTON.
    void SetWidgetButton(const CBitmapSet* galleryStore, const CWidgetButton* button);
    void SetWidgetPanel(CDocBase* source, const CWidgetPanel* panel);
    // Copies of the frame's buttons and panels, owned by the held frame.
    void SetWidgetFrame(CDocBase* source, const CWidgetFrame* frame);
    // The selected buttons and panels of the page with the frames among them.
    void SetSelectedWidgets(CDocBase* source, const CFolderPage* page);
    // A device with its pages, items, frames, hard keys and device actions.
    void SetFolderDevice(CDocBase* source, const CFolderDevice* device);
    // Replaces the held device's hard keys by copies of the device's.
    void CopyHardkeys(const CFolderDevice* device);
    // A page with its buttons, panels and frames.
    void SetFolderPage(CDocBase* source, const CFolderPage* page);
    void SetText(const std::string& text);
    const std::string& GetText() const;

    // --- Pasting out (new objects for the caller to place) ---
    // Null when nothing can be made.
    std::unique_ptr<CWidgetButton> GetWidgetButton(CDocBase* target);
    // The gallery's form: a new button without a document whose pictures are
    // added to `store` (an identical picture there is shared) and whose
    // indexes refer to it.
    std::unique_ptr<CWidgetButton> GetWidgetButton(CBitmapSet* store);
    // The gallery id (BUT_ID) of a button dragged from the gallery, -1 for none.
    void SetOriginalID(int id) { m_originalId = id; }
    int GetOriginalID() const { return m_originalId; }
    std::unique_ptr<CWidgetPanel> GetWidgetPanel(CDocBase* target);
    // A new frame that owns its new members (take them with
    // ReleaseOwnedMembers, add them to the page and rebuild the frame there).
    std::unique_ptr<CWidgetFrame> GetWidgetFrame(CDocBase* target);
    // The held page of a selection, still owned by the clipboard; the caller
    // copies its items with CopyWidgetButton/CopyWidgetPanel. Pasting links
    // and jumps into another document asks first; No answers null.
    CFolderPage* GetPageForPaste(CDocBase* target);
    // A new device for the target, without hard keys: the document gives it
    // its default keys when it is inserted, then PasteHardkeys fills them.
    std::unique_ptr<CFolderDevice> GetFolderDevice(CDocBase* target);
    // For each held hard key, every key of `device` with the same hard key ID
    // takes its function ID, GID and label, and copies of its actions after
    // its own.
    void PasteHardkeys(CDocBase* target, CFolderDevice* device);
    std::unique_ptr<CFolderPage> GetFolderPage(CDocBase* target);

    // --- Shared copying routines (also used by the layout view) ---
    // Copy one item into an item the caller made. `document` is the source
    // for In and the target for Out. The source's bitmap indexes refer to
    // the store it records (for In without one, the document's; for Out,
    // the clipboard's).
    void CopyWidgetButton(const CWidgetButton* source, CWidgetButton* target, CDocBase* document,
                          Direction direction);
    void CopyWidgetPanel(const CWidgetPanel* source, CWidgetPanel* target, CDocBase* document,
                         Direction direction);

    // --- What the views read while an item is dragged ---
    // (0, 0, width, height) of the held button, else of the held panel, at
    // the zoomed size (a button's real size when its zoomed one is 0 by 0);
    // empty when neither is held.
    CRect GetWidgetRect() const;
    // The stored bitmap of the held button's state 0, else of the held
    // panel; null when there is none.
    CCeBitmap* GetWidgetCeBitmap() const;
    // Its device bitmap (null until the views made one) and its PNG image.
    IDeviceBitmap* GetWidgetBitmap() const;
    const izav::Image* GetPngImage() const;
    // State 0 background of the held button for CB_BUTTON, of the held panel
    // for CB_PANEL, else 0.
    COLORREF GetWidgetColor() const;
    void SetTransparency(int transparency);
    int GetTransparency() const;
    // True when the last copy brought alias actions in.
    bool IsActionsPresent() const;

    // --- The held objects (read-only views for the callers and tests) ---
    const CFolderDevice* GetHeldDevice() const { return m_device.get(); }
    const CFolderPage* GetHeldPage() const { return m_page.get(); }
    const CWidgetButton* GetHeldButton() const { return m_button.get(); }
    const CWidgetPanel* GetHeldPanel() const { return m_panel.get(); }
    const CWidgetFrame* GetHeldFrame() const { return m_frame.get(); }
    const CBitmapSet& GetBitmapSet() const { return m_bitmaps; }

private:
    // Empties the store at the start of a copy; the held objects of other
    // kinds keep their geometry but lose indexes that would now point at
    // bitmaps that are not theirs.
    void EmptyBitmapStore();
    void ForgetHeldBitmapIndexes();

    // One bitmap from `from` into the store of the direction: its new index
    // and the bitmap's own dimension; -1 when it is missing or can't be copied.
    int CopyBitmap(const CBitmapSet* from, int index, CDocBase* document, Direction direction,
                   CDimension& dimension);
    const CBitmapSet* SourceStore(const CWidget* source, CDocBase* document,
                                  Direction direction) const;
    // Gives `target` the document of the copy; for In its indexes then refer
    // to the clipboard's store at once.
    void GiveDocument(CWidget* target, CDocBase* document, Direction direction);
    // Ends an In copy: the item belongs to no document again.
    void ReleaseToClipboard(CWidget* target);

    // Appends copies of `from`'s actions to `to` (whose owner has the
    // document of the direction). Aliases follow the paste rules.
    void CopyActions(const CActionSet& from, CActionSet& to, CDocBase* document,
                     Direction direction, bool* metAlias);
    std::unique_ptr<CAction> CopyAction(const CAction& action, CDocBase* document,
                                        Direction direction);
    std::unique_ptr<CAction> PasteAlias(const CAction& action, CDocBase* target);

    // A new button or panel copied from `source`; null for other kinds.
    // `metAlias` is set when a copied button had an alias.
    std::unique_ptr<CWidget> CopyItem(const CWidget* source, CDocBase* document,
                                      Direction direction, bool* metAlias = nullptr);
    // The button copy with the store that the source's indexes refer to.
    void CopyButton(const CWidgetButton* source, CWidgetButton* target, CDocBase* document,
                    Direction direction, const CBitmapSet* from);
    // Adds a copied item to a page and restores what adding changes.
    void AddItemToPage(CFolderPage& page, std::unique_ptr<CWidget> item, Direction direction);
    void CopyPage(const CFolderPage& source, CFolderPage& target, CDocBase* document,
                  Direction direction);
    void CopyDeviceFields(const CFolderDevice& source, CFolderDevice& target);
    void CopyHardkeyFields(const CHardkey& source, CHardkey& target);

    int m_type = CB_EMPTY;
    std::unique_ptr<CFolderDevice> m_device;
    std::unique_ptr<CFolderPage> m_page;
    std::unique_ptr<CWidgetButton> m_button;
    std::unique_ptr<CWidgetPanel> m_panel;
    std::unique_ptr<CWidgetFrame> m_frame;
    CBitmapSet m_bitmaps;
    std::string m_text;
    CDocBase* m_sourceDoc = nullptr;
    int m_transparency = 0;
    bool m_hasAliases = false;
    int m_originalId = -1;
    // Where a paste without a document puts its pictures (GetWidgetButton(CBitmapSet*)).
    CBitmapSet* m_outStore = nullptr;
};
