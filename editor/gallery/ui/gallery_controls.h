// The gallery's controls: the bitmap list (entries of 50 pixels with the
// picture and its size), the category tree (" All" first, rename with F2 or a
// slow click, Delete asks) and the tree's drop target. Drags run on the
// editor's own drag manager; the content waits in the one CDragDropData.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/treectrl.h>
#include <wx/vlbox.h>

#include "editor/docview/drag_manager.h"
#include "editor/gallery/bitmap_page_logic.h"
#include "editor/gallery/button_page_logic.h"
#include "editor/gallery/ui/picture_cache.h"

class CBitmapSet;
class CCeBitmap;
class CDragDropData;
class CPropPgeGal;
class CPropPgeGalBitmap;
class CPropPgeGalButton;
class CWidgetButton;
class CPropShtGallery;

namespace izav::gallery::ui {

// The transfer object the gallery's drags fill (the application's; a
// private one until the shell sets it).
CDragDropData& DragData();
void SetDragData(CDragDropData* data);

// Where a picture of `picture` size goes inside `area`: unscaled when it
// fits with a margin, else stretched keeping its proportions (computed in
// floating point, cut to whole pixels at the end). `left` is the x of the
// edge the picture keeps 2 pixels from. An empty rectangle for a picture or
// area without size.
wxRect OutputBitmap(const wxRect& area, const wxSize& picture, int left);

// A model picture as a window bitmap (a PNG picture drawn over white); an
// invalid bitmap for none.
wxBitmap BitmapOf(const CCeBitmap* picture);
// Draws a picture into its place, scaled when the place is not its size.
void DrawPicture(wxDC& dc, const wxBitmap& picture, const wxRect& to);

} // namespace izav::gallery::ui

// What the gallery's two lists share: entries of 50 pixels on the window's
// or the highlight's colour, Delete deleting the selected entry, a press
// arming the drag of the entry under it, no scrolling by the wheel.
class CGalleryListBox : public wxVListBox, public izav::IDragSource {
public:
    static constexpr int kEntryHeight = 50;

    // The Delete key (a handler tests call straight away).
    virtual void DeleteSelected() = 0;

protected:
    // `name` names the list in the trace.
    CGalleryListBox(wxWindow* parent, wxWindowID id, const wxSize& size, const char* name);

private:
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

    const char* m_name;
};

class CListBoxODBitmaps : public CGalleryListBox {
public:
    CListBoxODBitmaps(wxWindow* parent, wxWindowID id);

    void SetDlgOwner(CPropShtGallery* sheet) { m_sheet = sheet; }
    void SetParentView(CPropPgeGalBitmap* page) { m_page = page; }

    // Appends an entry; its index.
    int AddEntry(const std::string& text);
    // Appends an entry per file name of `folder`, pictures set, in one step.
    void AddEntries(std::vector<std::string> names, const std::filesystem::path& folder);
    // The file of an entry's picture. It is decoded when its row is first
    // drawn (and kept, Pictures()); an entry whose file does not decode is
    // drawn empty.
    void SetItemBitmap(int entry, const std::string& path);
    void DeleteEntry(int entry);
    // Empties the list; the decoded pictures are kept for the next entries.
    void ResetContent();
    std::string GetText(int entry) const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The picture of an entry, or an invalid bitmap.
    wxBitmap GetPicture(int entry) const;
    const izav::gallery::ui::CPictureCache& Pictures() const { return m_pictures; }

    void DeleteSelected() override;
    // Fills the transfer object as a drag of the selected entry does.
    bool FillDragData();

    // --- IDragSource: a press arms the drag of the entry under it ---
    bool OnDragBegin() override;
    // A drop that moved the bitmap takes its entry out.
    void OnDragEnd(const izav::DragEnd& end) override;

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;

    struct Entry {
        std::string text;
        std::string path;      // of the picture; empty for none
        bool inFolder = false; // the picture is the file `text` of m_folder instead
    };
    std::string PathOf(const Entry& entry) const;
    std::vector<Entry> m_entries;
    // The folder (with its separator) of the entries AddEntries added: their
    // paths are made when drawn, not for every entry of a long list.
    std::string m_folder;
    // Drawing a row decodes its picture: the store changes under a const draw.
    mutable izav::gallery::ui::CPictureCache m_pictures;
    CPropShtGallery* m_sheet = nullptr;
    CPropPgeGalBitmap* m_page = nullptr;
    int m_dragged = -1; // the entry of the drag in progress
};

// The button list: entries of 50 pixels with the state-0 and state-1
// pictures, the label in the remote's face and the button's size. It is
// given the buttons' ids (GalleryButtonEntry); a row's face is read when the
// row is first drawn (or its button asked for), with those of the rows
// around it in one read, and kept in the entry; a picture is decoded when
// its row is first drawn and kept, as in the bitmap list (Pictures()). An
// entry's whole model button (actions, pictures in the list's bitmap store)
// is made when first asked for (a choice, a drag), by the maker the page
// gives; the list owns it.
class CListBoxODButtons : public CGalleryListBox {
public:
    using Entries = std::shared_ptr<const std::vector<izav::gallery::GalleryButtonEntry>>;
    using ReadFaces =
        std::function<std::vector<izav::gallery::GalleryButtonFace>(const std::vector<int>& ids)>;
    using MakeButton = std::function<std::unique_ptr<CWidgetButton>(
        const izav::gallery::GalleryButtonFace& face, CBitmapSet& store)>;

    CListBoxODButtons(wxWindow* parent, wxWindowID id);
    ~CListBoxODButtons() override;

    void SetDlgOwner(CPropShtGallery* sheet) { m_sheet = sheet; }
    void SetParentView(CPropPgeGalButton* page) { m_page = page; }
    CPropPgeGalButton* GetParentView() const { return m_page; }
    void SetButtonMaker(MakeButton make) { m_make = std::move(make); }
    // What reads the faces of at most izav::gallery::kButtonsAtOnce ids.
    void SetFaceReader(ReadFaces read) { m_read = std::move(read); }

    // Appends an entry per button, in one step; the list holds them.
    void AddButtons(Entries entries);
    // An entry's face, read when first asked for; null without the entry.
    const izav::gallery::GalleryButtonFace* Face(int entry) const;
    // An entry's whole button, made when first asked for; null without one
    // (also for a button gone from the gallery since the list was filled).
    CWidgetButton* GetButton(int entry) const;
    int GetButtonId(int entry) const;
    // Deletes the buttons, empties the bitmap store and the list; the
    // decoded pictures are kept for the next entries.
    void RemoveAllButtons();
    int Count() const { return static_cast<int>(m_buttons.size()); }
    CBitmapSet& Store() { return *m_store; }
    // The window picture of a store index (made once).
    const wxBitmap& Picture(int index) const;
    const izav::gallery::ui::CPictureCache& Pictures() const { return m_faces; }

    // Asks "Are you sure to delete this button ?".
    void DeleteSelected() override;
    // Fills the transfer object as a drag of the selected entry does.
    bool FillDragData();

    bool OnDragBegin() override;
    void OnDragEnd(const izav::DragEnd& end) override;

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    static void DrawColourFace(wxDC& dc, const CWidgetButton& button, int state,
                               const wxRect& area);

    struct Entry {
        const izav::gallery::GalleryButtonEntry* entry = nullptr; // in m_shown
        mutable std::unique_ptr<CWidgetButton> button;
    };
    std::vector<Entries> m_shown; // what the entries belong to
    std::vector<Entry> m_buttons;
    std::unique_ptr<CBitmapSet> m_store;
    mutable std::map<int, wxBitmap> m_pictures;
    // Drawing a row decodes its pictures: the store changes under a const draw.
    mutable izav::gallery::ui::CPictureCache m_faces;
    MakeButton m_make;
    ReadFaces m_read;
    CPropShtGallery* m_sheet = nullptr;
    CPropPgeGalButton* m_page = nullptr;
};

class CTreeCtrlCategories;

class COleTreeCtrlDropTarget : public izav::IDropTarget {
public:
    explicit COleTreeCtrlDropTarget(CTreeCtrlCategories* tree);

    izav::DragEffect OnDragOver(const wxPoint& client, int modifiers) override;
    void OnDragLeave() override;
    // Move when the source should remove its entry, else copy.
    izav::DragEffect OnDrop(const wxPoint& client, izav::DragEffect effect, int modifiers) override;

    // The drop itself at a point of the tree's client area, with the effect
    // the last drag-over chose; whether the source should remove its entry.
    bool Drop(const wxPoint& at, wxDragResult effect);
    // The decision of a drag-over at a point, Ctrl held or not.
    wxDragResult Decide(const wxPoint& at, bool ctrl);

private:
    CTreeCtrlCategories* m_tree;
};

class CTreeCtrlCategories : public wxTreeCtrl {
public:
    CTreeCtrlCategories(wxWindow* parent, wxWindowID id);

    void SetParentView(CPropPgeGal* page) { m_page = page; }
    CPropPgeGal* GetParentView() const { return m_page; }
    // The image list and the drop target.
    void Initialize();
    COleTreeCtrlDropTarget* GetDragTarget() const { return m_dropTarget.get(); }
    // The screen rectangle of the list the last drag started from.
    wxRect GetDragSourceRect() const;

    // Root items: " All" first, then the categories in sorted order.
    wxTreeItemId AddItem(const std::string& text, int category);
    int GetCategory(const wxTreeItemId& item) const;
    std::string GetText(const wxTreeItemId& item) const;
    // The item with this text, or an invalid id.
    wxTreeItemId FindItem(const std::string& text) const;
    std::vector<wxTreeItemId> Items() const;
    // Every item's image back to 0, or one marked.
    void MarkItem(const wxTreeItemId& marked);

    // The Delete key.
    void DeleteSelected();
    // The end of a label edit with this text; whether the item took it.
    bool EndLabelEdit(const wxTreeItemId& item, const std::string& text);

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);

    CPropPgeGal* m_page = nullptr;
    wxTreeItemId m_root;
    std::unique_ptr<COleTreeCtrlDropTarget> m_dropTarget;
    izav::CDropTargetRegistration m_dropRegistration;
};
