// One recorded edit of a configuration (a history entry): its code, the
// values the edit replaced, references to the live objects it touched and,
// for a removal, the removed object itself.
//
// Ownership is explicit: an entry either owns a removed object (handed over
// with a Keep* call, released again with a Take* call) or merely refers to a
// live one; a referenced object is never deleted by the entry. While an
// object is kept, its bitmaps live in the entry's own store (the object's
// indexes refer to that store) and the aliases it holds are out of the link
// counts (they have no document); taking it back for a document returns both.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/documents/view_services.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/geometry.h"
#include "editor/model/records.h"
#include "editor/model/values.h"
#include "editor/model/widget.h"

class CDocBase;
class CWidgetButton;
class CWidgetFrame;
class CWidgetPanel;
class CWidgetStatusField;

enum UndoElementType : int {
    UNDO_BUTTON_ADD = 101,
    UNDO_STATUSFIELD_ADD = 102,
    UNDO_BUTTON_DELETE = 103,
    UNDO_STATUSFIELD_DELETE = 104,
    UNDO_BUTTON_LABEL = 105,
    UNDO_BUTTON_FONTSIZE = 106,
    UNDO_BUTTON_POSITION = 107,
    UNDO_STATUSFIELD_POSITION = 108,
    UNDO_BUTTON_DIMENSION = 109,
    UNDO_BUTTON_COLORS = 110,
    UNDO_BUTTON_BITMAP_PRESSED = 111,
    UNDO_BUTTON_BITMAP_RELEASED = 112,
    UNDO_BUTTON_TRANSPARENCY = 113,
    UNDO_BUTTON_BITMAPS = 115,
    UNDO_BUTTON_ACTIONS = 116,
    UNDO_PANEL_ADD = 151,
    UNDO_PANEL_DELETE = 152,
    UNDO_PANEL_LABEL = 153,
    UNDO_PANEL_FONTSIZE = 154,
    UNDO_PANEL_POSITION = 155,
    UNDO_PANEL_DIMENSION = 156,
    UNDO_PANEL_COLORS = 157,
    UNDO_PANEL_BITMAP = 158,
    UNDO_PANEL_TRANSPARENCY = 160,
    UNDO_PAGE_ADD = 201,
    UNDO_PAGE_DELETE = 202,
    UNDO_PAGE_NAME = 203,
    UNDO_PAGE_SHOWHIDE = 204,
    UNDO_DEVICE_ADD = 301,
    UNDO_DEVICE_DELETE = 302,
    UNDO_DEVICE_NAME = 303,
    UNDO_DEVICE_VERSION = 304,
    UNDO_SETTINGS_TIMEOUTS = 305,
    UNDO_DEVICE_SHOWHIDE = 306,
    UNDO_DEVICE_TEMPLATE = 307,
    UNDO_FILE_PROTECTED = 308,
    UNDO_DEVICE_RF = 309,
    UNDO_DEVICE_ACTIONS = 310,
    UNDO_WATCH_DEVICE = 311,
    UNDO_FRAME_UNGROUP = 401,
    UNDO_FRAME_GROUP = 402,
    UNDO_FRAME_ADD = 403,
    UNDO_FRAME_DELETE = 404,
    UNDO_FRAME_POSITION = 405,
    UNDO_SELECTION_ADD = 406,
    UNDO_SELECTION_POSITION = 407,
    UNDO_SELECTION_DELETE = 408,
    UNDO_ZOOM = 450,
    UNDO_ZORDER = 500,
    UNDO_TREE_MOVEUP = 551,
    UNDO_TREE_MOVEDOWN = 552,
    UNDO_TREE_DROP_PAGE = 553,
    UNDO_TREE_DROP_DEVICE = 554,
    // A page dragged to another device of the configuration.
    UNDO_TREE_MOVE_PAGE = 555,
    // Several edits made by one user action (CHistoryGroup): one entry.
    UNDO_COMPOUND = 600,
};

class CUndoRedoElement {
public:
    static constexpr int kNrOfButtonStates = 4;

    CUndoRedoElement();
    // Frees exactly what the entry owns: a kept object (with everything it
    // holds), the own bitmaps, the kept actions. Referenced objects stay.
    virtual ~CUndoRedoElement();
    CUndoRedoElement(const CUndoRedoElement&) = delete;
    CUndoRedoElement& operator=(const CUndoRedoElement&) = delete;

    int GetElementType() const { return m_type; }
    void SetElementType(int type) { m_type = type; }

    // The number the document gave the configuration this entry leads back
    // to when it is applied (for an edit's entry, the configuration before
    // the edit; CDocBase::GetHistoryState). 0 when the entry was not recorded
    // through a commit (it then leads to a configuration of no number) and
    // for a zoom step, which changes no configuration.
    void SetHistoryState(std::uint64_t state) { m_historyState = state; }
    std::uint64_t GetHistoryState() const { return m_historyState; }

    // True when the entry refers to `object` (any reference, the widget order,
    // the selection, or inside what it keeps). The history drops entries that
    // name an object which leaves the model outside the history.
    virtual bool RefersTo(const void* object) const;
    // True when a reference of the entry (not what it keeps) is one of `objects`.
    bool NamesAny(const std::unordered_set<const void*>& objects) const;
    // Every object the entry keeps alive (the kept object and everything
    // below it); empty when it owns nothing.
    void CollectOwned(std::unordered_set<const void*>& out) const;
    bool OwnsKeptObject() const;

    // --- Indexes and positions ---
    void SetWidgetIndex(int index) { m_index = index; }
    int GetWidgetIndex() const { return m_index; }
    void SetFolderIndex(int index) { m_index = index; }
    int GetFolderIndex() const { return m_index; }
    // Kept for the producers of drag moves; ownership makes it redundant here
    // (an entry that does not own an object never deletes it).
    void SetKeepObjects(bool keep) { m_keepObjects = keep; }
    bool GetKeepObjects() const { return m_keepObjects; }
    void SetIndex(int first, int second) { m_pair = {first, second}; }
    void GetIndex(int& first, int& second) const { first = m_pair[0], second = m_pair[1]; }
    void SetTransparentIndex(int mode, int colorIndex) { m_pair = {mode, colorIndex}; }
    void GetTransparentIndex(int& mode, int& colorIndex) const {
        mode = m_pair[0], colorIndex = m_pair[1];
    }
    void SetWatchDeviceIndexes(int former, int next) { m_pair = {former, next}; }
    void GetWatchDeviceIndexes(int& former, int& next) const {
        former = m_pair[0], next = m_pair[1];
    }
    void SetTreeDropDeviceIndexes(int from, int to) { m_drag = {from, to, -1}; }
    void GetTreeDropDeviceIndexes(int& from, int& to) const { from = m_drag[0], to = m_drag[1]; }
    void SetTreeDropPageIndexes(int device, int from, int to) { m_drag = {from, to, device}; }
    void GetTreeDropPageIndexes(int& device, int& from, int& to) const {
        from = m_drag[0], to = m_drag[1], device = m_drag[2];
    }
    // A page move between two devices: applying the entry moves the page at
    // (fromDevice, fromIndex) to (toDevice, toIndex), top-folder and page
    // indexes.
    void SetPageMoveIndexes(int fromDevice, int fromIndex, int toDevice, int toIndex) {
        m_pageMove = {fromDevice, fromIndex, toDevice, toIndex};
    }
    void GetPageMoveIndexes(int& fromDevice, int& fromIndex, int& toDevice, int& toIndex) const {
        fromDevice = m_pageMove[0], fromIndex = m_pageMove[1];
        toDevice = m_pageMove[2], toIndex = m_pageMove[3];
    }
    void SetZoomFactor(float factor) { m_zoom = factor; }
    float GetZoomFactor() const { return m_zoom; }
    void SetTreeItem(TreeItemHandle item) { m_treeItem = item; }
    TreeItemHandle GetTreeItem() const { return m_treeItem; }

    // --- Button copy ---
    void SetButtonLabel(const std::string& label) { m_label = label; }
    std::string GetButtonLabel() const { return m_label; }
    void SetButtonFontSize(int size) { m_fontSize = size; }
    int GetButtonFontSize() const { return m_fontSize; }
    void SetButtonPosition(int x, int y) { m_position = {x, y}; }
    CPoint GetButtonPosition() const { return m_position; }
    void SetButtonDimension(const CDimension& d) { m_dimension = d; }
    CDimension GetButtonDimension() const { return m_dimension; }
    // `text` true: the text colour of the state, else its background colour.
    void SetButtonColors(bool text, int state, COLORREF colour);
    COLORREF GetButtonColors(bool text, int state) const;
    // A copy of the bitmap goes into the own store (shared with an identical
    // one); none (or a refused copy) leaves -1 for the state.
    void SetButtonBitmap(int state, const CCeBitmap* bitmap);
    const CCeBitmap* GetButtonBitmap(int state) const;

    // --- Panel copy (the same fields as the button's state 0) ---
    void SetPanelLabel(const std::string& label) { m_label = label; }
    std::string GetPanelLabel() const { return m_label; }
    void SetPanelFontSize(int size) { m_fontSize = size; }
    int GetPanelFontSize() const { return m_fontSize; }
    void SetPanelPosition(int x, int y) { m_position = {x, y}; }
    CPoint GetPanelPosition() const { return m_position; }
    void SetPanelDimension(const CDimension& d) { m_dimension = d; }
    CDimension GetPanelDimension() const { return m_dimension; }
    void SetPanelColors(bool text, COLORREF colour) { SetButtonColors(text, 0, colour); }
    COLORREF GetPanelColors(bool text) const { return GetButtonColors(text, 0); }
    void SetPanelBitmap(const CCeBitmap* bitmap) { SetButtonBitmap(0, bitmap); }
    const CCeBitmap* GetPanelBitmap() const { return GetButtonBitmap(0); }

    void SetStatusFieldPosition(int x, int y) { m_position = {x, y}; }
    CPoint GetStatusFieldPosition() const { return m_position; }

    // --- Page and device copies ---
    void SetFolderPageName(const std::string& name) { m_label = name; }
    std::string GetFolderPageName() const { return m_label; }
    void SetFolderPageShowHide(bool hidden) { m_hidden = hidden; }
    bool GetFolderPageShowHide() const { return m_hidden; }
    void SetFolderDeviceName(const std::string& name) { m_label = name; }
    std::string GetFolderDeviceName() const { return m_label; }
    void SetFolderDeviceShowHide(bool hidden) { m_hidden = hidden; }
    bool GetFolderDeviceShowHide() const { return m_hidden; }
    void SetDeviceTemplate(bool isTemplate) { m_template = isTemplate; }
    bool GetDeviceTemplate() const { return m_template; }
    void SetDeviceRF(int iChannel, int iExtender) { m_pair = {iChannel, iExtender}; }
    void GetDeviceRF(int& iChannel, int& iExtender) const {
        iChannel = m_pair[0], iExtender = m_pair[1];
    }
    // The device's whole extended data (ids, signal type, host name, channel
    // and extender), which a settings or extender change replaced. An entry
    // without it restores the channel and extender alone.
    void SetDeviceExtendedData(const CExtendedData& data) {
        m_extendedData = data;
        m_hasExtendedData = true;
        m_pair = {data.GetChannelId().GetChannelID(), data.GetExtenderId().GetExtenderID()};
    }
    bool HasDeviceExtendedData() const { return m_hasExtendedData; }
    const CExtendedData& GetDeviceExtendedData() const { return m_extendedData; }
    // Keeps copies of the device's action list, function ID and GID, and of
    // each hard key's list, function ID and GID (in key order); the device
    // and its keys keep their own actions.
    void SetDeviceActions(const CFolderDevice& device);
    // The kept action lists (with function IDs and GIDs) of a device and its
    // hard keys.
    CFolderDevice& GetDeviceCopy() { return m_deviceCopy; }

    // --- System properties ---
    void SetCFSegHeaderVersionString(const std::string& text) { m_label = text; }
    std::string GetCFSegHeaderVersionString() const { return m_label; }
    // The whole segment header (tools status, optimisation and threshold
    // with the text); an entry without one restores the text alone.
    void SetCFSegHeader(const ZODSegHeader& header) {
        m_segHeader = header;
        m_hasSegHeader = true;
        m_label = header.GetVersionString();
    }
    bool HasCFSegHeader() const { return m_hasSegHeader; }
    const ZODSegHeader& GetCFSegHeader() const { return m_segHeader; }
    void SetCFSettingLCDTimeout(int seconds) { m_pair[0] = seconds; }
    int GetCFSettingLCDTimeout() const { return m_pair[0]; }
    void SetCFSettingLCDBacklightTimeout(int seconds) { m_pair[1] = seconds; }
    int GetCFSettingLCDBacklightTimeout() const { return m_pair[1]; }

    // --- Button actions ---
    void SetGID(int gid) { m_gid = gid; }
    int GetGID() const { return m_gid; }
    void SetFunctionID(const CFunctionID& id) { m_functionID = id; }
    CFunctionID GetFunctionID() const { return m_functionID; }
    // Empties the kept actions, then keeps a copy of each of the button's
    // IR code, alias, beep and delay actions (aliases uncounted; a beep keeps
    // its duration with the fraction of its tenths).
    void CreateCopyWidgetButton(const CWidgetButton& button);
    CActionSet& GetActionSet() { return m_actions; }
    int GetNrOfActions() const { return m_actions.GetNrOfActions(); }
    CAction* GetAction(int index) const { return m_actions.GetAction(index); }

    // --- Widget order (references only) ---
    void SetWidgetSet(const CWidgetSet& set) { m_order.CopyWidgets(set); }
    const CWidgetRefs& GetWidgetSet() const { return m_order; }
    // A grouping's move of its members next to each other: the slots they
    // held (ascending) and where their run starts on a page of `count`
    // slots, so that its Undo and Redo move them back and forth without a
    // copy of the page's order.
    void SetGatheredSlots(std::vector<int> slots, int start, int count) {
        m_gathered = std::move(slots);
        m_gatheredStart = start;
        m_gatheredCount = count;
    }
    const std::vector<int>& GetGatheredSlots() const { return m_gathered; }
    int GetGatheredStart() const { return m_gatheredStart; }
    int GetGatheredCount() const { return m_gatheredCount; }

    // --- Frames and selections ---
    void SetFrameWidgetPositions(const CWidgetFrame& frame);
    void SetFrameWidgetIndexes(const CWidgetFrame& frame, const CFolderPage& page);
    // The point or index at a position; (0, 0) or -1 outside what was kept.
    CPoint GetFrameWidgetPosition(int index) const;
    int GetFrameWidgetIndex(int index) const;
    // The frame's place in its page's list of frames when it left the list
    // (the list's order is the page's state); -1 when unknown, and it then
    // goes last.
    void SetFrameIndex(int index) { m_frameIndex = index; }
    int GetFrameIndex() const { return m_frameIndex; }

    // --- Selections of several widgets ---
    // The selected widgets and the frames among them (references); with a
    // page, every widget is given that page as its parent.
    void SetSelection(const std::vector<CWidget*>& widgets,
                      const std::vector<CWidgetFrame*>& frames);
    const std::vector<CWidget*>& GetSelectionWidgets() const { return m_selection; }
    const std::vector<CWidgetFrame*>& GetSelectionFrames() const { return m_selectionFrames; }
    // Appends the real position of each selected widget, in order.
    void SetSelectionPositions();
    // (0, 0) outside what was kept.
    CPoint GetSelectionPosition(int index) const { return GetFrameWidgetPosition(index); }
    // Takes over a selected widget or frame that left `document` (deleted
    // selections); it joins the selection.
    // `index` is the widget's place on its page when it left (-1 unknown);
    // putting the selection back restores the places it knows.
    void KeepSelectionWidget(std::unique_ptr<CWidget> widget, CDocBase* document, int index = -1);
    int GetKeptIndex(const CWidget* widget) const;
    // `index` is the frame's place in its page's list when it left (-1
    // unknown).
    void KeepSelectionFrame(std::unique_ptr<CWidgetFrame> frame, int index = -1);
    int GetKeptFrameIndex(const CWidgetFrame* frame) const;
    // Hands the kept selection back: its widgets ready for `document`, in
    // selection order, then its frames.
    void TakeSelection(CDocBase* document, std::vector<std::unique_ptr<CWidget>>& widgets,
                       std::vector<std::unique_ptr<CWidgetFrame>>& frames);
    bool KeepsSelection() const { return !m_keptSelection.empty() || !m_keptFrames.empty(); }

    // --- References to live objects ---
    void SetDocBase(CDocBase* document) { m_document = document; }
    CDocBase* GetDocBase() const { return m_document; }
    void SetWidgetButton(CWidgetButton* button) { m_button = button; }
    CWidgetButton* GetWidgetButton() const { return m_button; }
    void SetWidgetStatusField(CWidgetStatusField* field) { m_statusField = field; }
    CWidgetStatusField* GetWidgetStatusField() const { return m_statusField; }
    void SetWidgetPanel(CWidgetPanel* panel) { m_panel = panel; }
    CWidgetPanel* GetWidgetPanel() const { return m_panel; }
    void SetWidgetFrame(CWidgetFrame* frame) { m_frame = frame; }
    CWidgetFrame* GetWidgetFrame() const { return m_frame; }
    void SetFolderPage(CFolderPage* page) { m_page = page; }
    CFolderPage* GetFolderPage() const { return m_page; }
    void SetFolderDevice(CFolderDevice* device) { m_device = device; }
    CFolderDevice* GetFolderDevice() const { return m_device; }
    // The button, panel or status field the entry names.
    CWidget* GetWidget() const;

    // --- Kept (removed) objects ---
    // Takes over a widget (button, panel or status field) that left `document`:
    // it becomes the entry's widget reference; its bitmaps move into the own
    // store and its aliases leave the link counts. Null is ignored.
    void KeepWidget(std::unique_ptr<CWidget> widget, CDocBase* document);
    // The same for a page (its widgets) or a device (its pages, keys, actions).
    void KeepFolder(std::unique_ptr<CFolder> folder, CDocBase* document);
    // Hands the kept widget back ready for `document`: its bitmaps are in the
    // document's store again (its real size unchanged). The caller puts it
    // into the model and then restores the links (izav::RestoreOutgoingLinks).
    // Null when the entry keeps none.
    std::unique_ptr<CWidget> TakeWidget(CDocBase* document);
    std::unique_ptr<CFolder> TakeFolder(CDocBase* document);
    // Takes over a frame that left its page: a dissolved frame whose members
    // stay on the page (401), or, with KeepFrameMember for each member in
    // member order, a frame removed with its members (404). It becomes the
    // entry's frame reference.
    void KeepFrame(std::unique_ptr<CWidgetFrame> frame);
    void KeepFrameMember(std::unique_ptr<CWidget> member, CDocBase* document);
    // Hands the kept frame back; its members (when it kept them) are ready for
    // `document` and come out in member order, the frame then holds none.
    std::unique_ptr<CWidgetFrame> TakeFrame(CDocBase* document,
                                            std::vector<std::unique_ptr<CWidget>>* members);
    bool KeepsFrame() const { return m_ownedFrame != nullptr; }
    bool KeepsWidget() const { return m_ownedWidget != nullptr; }
    bool KeepsFolder() const { return m_ownedFolder != nullptr; }
    // TakeWidget / TakeFolder when the entry keeps exactly `object` (compared
    // by address); null otherwise.
    std::unique_ptr<CWidget> TakeKeptWidget(const CWidget* object, CDocBase* document);
    std::unique_ptr<CFolder> TakeKeptFolder(const CFolder* object, CDocBase* document);

    CBitmapSet& GetOwnBitmaps() { return m_bitmaps; }

    // --- The edits of one user action (UNDO_COMPOUND) ---
    // Owned, oldest first; the step applies them newest first.
    void AddPart(std::unique_ptr<CUndoRedoElement> part);
    // The newest part, handed over; null when none is left.
    std::unique_ptr<CUndoRedoElement> TakeLastPart();
    int GetNrOfParts() const { return static_cast<int>(m_parts.size()); }

    // --- Links the edit removed ---
    // The aliases of other items that a removal took out of their lists
    // (ClearLinks with a list): kept here, out of the counts, until the
    // entry's step puts them back. The holders of their lists are references.
    void KeepRemovedLinks(CRemovedAliases removed);
    bool KeepsRemovedLinks() const { return !m_removedLinks.empty(); }
    // Puts every kept alias back into its holder's list at its place (the
    // last removed first) and counts it again for `document`; the holders
    // must be in the configuration again.
    void RestoreRemovedLinks(IModelOwner* document);

private:
    // A widget that left `document` for this entry: its aliases leave the
    // counts, its bitmaps move into the own store.
    void Detach(CWidget& widget, CDocBase* document);

    int m_type = -1;
    std::uint64_t m_historyState = 0;
    int m_index = -1;
    bool m_keepObjects = false;
    std::array<int, 2> m_pair{0, -1};
    std::array<int, 3> m_drag{-1, -1, -1};
    std::array<int, 4> m_pageMove{-1, -1, -1, -1};
    float m_zoom = 1.0f;

    // The copy of the values an edit replaced.
    std::string m_label;
    ZODSegHeader m_segHeader;
    bool m_hasSegHeader = false;
    int m_fontSize = -1;
    CPoint m_position;
    CDimension m_dimension;
    std::array<COLORREF, kNrOfButtonStates> m_textColors{};
    std::array<COLORREF, kNrOfButtonStates> m_backColors{};
    std::array<int, kNrOfButtonStates> m_bitmapIndexes{-1, -1, -1, -1};
    bool m_hidden = false;
    bool m_template = false;
    CExtendedData m_extendedData;
    bool m_hasExtendedData = false;
    CFolderDevice m_deviceCopy;

    CWidgetRefs m_order;
    std::vector<int> m_gathered;
    int m_gatheredStart = 0;
    int m_gatheredCount = 0;
    CActionSet m_actions;
    CFunctionID m_functionID;
    int m_gid = -1;

    CDocBase* m_document = nullptr;
    CWidgetButton* m_button = nullptr;
    CWidgetStatusField* m_statusField = nullptr;
    CWidgetPanel* m_panel = nullptr;
    CWidgetFrame* m_frame = nullptr;
    CFolderPage* m_page = nullptr;
    CFolderDevice* m_device = nullptr;

    std::vector<CWidget*> m_selection;
    // How many of m_selection SetSelection gave (the rest name kept items).
    size_t m_selectionGiven = 0;
    std::vector<CWidgetFrame*> m_selectionFrames;
    std::vector<CPoint> m_positions;
    std::vector<int> m_widgetIndexes;
    int m_frameIndex = -1;
    TreeItemHandle m_treeItem = kNoTreeItem;

    // Declared after everything that may refer into them and before the own
    // store, so that a kept object goes before the bitmaps its indexes name.
    CBitmapSet m_bitmaps;
    std::unique_ptr<CWidget> m_ownedWidget;
    std::unique_ptr<CFolder> m_ownedFolder;
    std::unique_ptr<CWidgetFrame> m_ownedFrame;
    std::vector<std::unique_ptr<CWidget>> m_keptSelection;
    std::vector<std::pair<const CWidget*, int>> m_keptIndexes;
    // Where GetKeptIndex found the last one: the next is asked for after it.
    mutable size_t m_keptIndexNext = 0;
    std::vector<std::unique_ptr<CWidgetFrame>> m_keptFrames;
    std::vector<std::pair<const CWidgetFrame*, int>> m_keptFrameIndexes;
    CRemovedAliases m_removedLinks;
    std::vector<std::unique_ptr<CUndoRedoElement>> m_parts;
};

namespace izav {

// Lowers the link counts of the targets of every counted alias the object
// holds (buttons, hard keys, device actions, all pages of a device) and
// takes the object's document away, so nothing it holds counts any more.
void ReleaseOutgoingLinks(CWidget& widget);
void ReleaseOutgoingLinks(CFolder& folder);
void ReleaseOutgoingLinks(CActionSet& actions);
// Gives the object `document` (its items' zoomed geometry follows the
// document's zoom) and raises the link counts of the targets of every alias
// it holds whose targets are all set and that did not count yet.
void RestoreOutgoingLinks(CWidget& widget, IModelOwner* document);
void RestoreOutgoingLinks(CFolder& folder, IModelOwner* document);
void RestoreOutgoingLinks(CActionSet& actions, IModelOwner* document);

} // namespace izav
