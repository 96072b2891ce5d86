// The Gallery window: a dialog with a notebook of the "Bitmaps" and
// "Buttons" pages. Modeless it is the main frame's "Gallery" window; modal
// (ShowTab(0, true), DoModal) it is the bitmap pages' picker and answers the
// chosen picture's full path.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "editor/gallery/bitmap_page_logic.h"
#include "editor/gallery/button_page_logic.h"

class CCeBitmap;
class CDocBase;
class COdbcConnection;
class CListBoxODBitmaps;
class CListBoxODButtons;
class CWidgetButton;
class wxCheckBox;
class wxTreeCtrl;
class CTreeCtrlCategories;
class CPropShtGallery;
class wxButton;

// A page of the sheet.
class CPropPgeGal : public wxPanel {
public:
    CPropPgeGal(wxWindow* parent, const wxString& caption);

    void SetDlgOwner(CPropShtGallery* sheet) { m_owner = sheet; }
    CPropShtGallery* GetDlgOwner() const { return m_owner; }
    const wxString& Caption() const { return m_caption; }

    virtual bool DeleteCategory(int category);
    virtual bool RenameCategory(int category, const std::string& name);
    virtual bool IsBitmapPage() const;
    virtual bool IsButtonPage() const;

    virtual CTreeCtrlCategories* Tree() const { return nullptr; }
    // The screen rectangle of the list of the last drag (empty before one).
    void SetDragSourceRect(const wxRect& rect) { m_dragSource = rect; }
    wxRect GetDragSourceRect() const { return m_dragSource; }

    // The category shown (empty under " All" and without a selection).
    std::optional<int> ShownCategory() const;

protected:
    // Selects the new (or the existing) category in the tree.
    void ShowNewCategory(const izav::gallery::CBitmapPageLogic::NewCategoryResult& result,
                         const std::string& name);
    // Asks "Enter new category"; empty when cancelled.
    std::optional<std::string> AskNewCategory();

private:
    CPropShtGallery* m_owner = nullptr;
    wxString m_caption;
    wxRect m_dragSource;
};

class CPropPgeGalBitmap : public CPropPgeGal {
public:
    enum { IDC_TREE = 1086, IDC_LIST = 1004, IDC_NEW = 1012, IDC_IMPORT = 1011 };

    CPropPgeGalBitmap(wxWindow* parent, CPropShtGallery* sheet);

    bool DeleteCategory(int category) override;
    bool RenameCategory(int category, const std::string& name) override;
    bool IsBitmapPage() const override { return true; }
    CTreeCtrlCategories* Tree() const override { return m_tree; }

    bool DeleteBitmap(const std::string& fileName);
    bool DeleteBitmap(int bitmap);
    bool DragBitmap(int category, const std::string& fileName, bool copy);

    // The handlers, callable by tests.
    void OnInitDialog();
    void OnSelchangedCategories();
    void OnSelchangeListBitmaps();
    // Adds (or selects) a category by name, as "New category..." does after its question.
    void NewCategory(const std::string& name);
    // Imports files into the selected category, as "Import..." does after its dialog.
    void ImportFiles(const std::vector<std::filesystem::path>& files);

    bool ShowsAll() const;
    CListBoxODBitmaps* List() const { return m_list; }
    const izav::gallery::CKeptBitmapNames& KeptNames() const { return m_names; }
    wxButton* ImportButton() const { return m_import; }
    wxButton* NewCategoryButton() const { return m_new; }

private:
    izav::gallery::CBitmapPageLogic Logic() const;
    void OnNewCat(wxCommandEvent&);
    void OnImport(wxCommandEvent&);

    CPropShtGallery* m_sheet;
    CTreeCtrlCategories* m_tree = nullptr;
    CListBoxODBitmaps* m_list = nullptr;
    wxButton* m_new = nullptr;
    wxButton* m_import = nullptr;
    // The names of the categories shown, while the gallery stays as it was.
    izav::gallery::CKeptBitmapNames m_names;
};

// The button page: the button categories, the buttons of the chosen one,
// the chosen button's action list and the gallery's default button.
class CPropPgeGalButton : public CPropPgeGal {
public:
    enum {
        IDC_TREE = 1086,
        IDC_LIST = 1003,
        IDC_ACTIONS = 1030,
        IDC_INCLUDE = 1021,
        IDC_NEW = 1012,
        IDC_DEFAULT = 1029,
        IDC_IMPORT = 1085,
        IDC_PREVIEW = 1089,
        IDC_DUPLICATE = 1088,
        IDC_PROPERTIES = 1087
    };

    CPropPgeGalButton(wxWindow* parent, CPropShtGallery* sheet);
    ~CPropPgeGalButton() override;

    bool IsButtonPage() const override { return true; }
    bool DeleteCategory(int category) override;
    bool RenameCategory(int category, const std::string& name) override;
    CTreeCtrlCategories* Tree() const override { return m_tree; }

    bool DeleteButton(int button);
    // A button dropped on a category: a copy of `button` (galleryId -1) or a
    // move of the gallery button; the list is refreshed afterwards.
    bool DragButton(int category, const CWidgetButton* button, int galleryId);

    // The handlers, callable by tests.
    void OnInitDialog();
    void OnSelchangedCategories() { RefreshButtonListBox(); }
    void OnSelchangeListButtons() { RefreshActionList(); }
    void OnIncludeActionList();
    void OnSetAsDefault();
    // Adds (or selects) a category by name, as "New category..." does after its question.
    void NewCategory(const std::string& name);
    // Stores a configuration's button into the selected category, as
    // "Import..." does after its dialog.
    void ImportButton(const CWidgetButton* button);

    void RefreshButtonListBox();
    void RefreshActionList();
    void ShowDefaultButton();
    // The default button's preview drawn into `area` of a DC.
    void DrawPreview(wxDC& dc, const wxRect& area) const;

    int GetIncludeActions() const { return m_includeActions; }
    void SetIncludeActions(int value);

    CListBoxODButtons* List() const { return m_list; }
    wxTreeCtrl* ActionTree() const { return m_actions; }
    wxWindow* PreviewArea() const { return m_preview; }
    wxCheckBox* IncludeActionsControl() const { return m_include; }
    wxButton* ImportButtonControl() const { return m_import; }
    wxButton* DefaultButtonControl() const { return m_default; }
    const std::optional<izav::gallery::DefaultPreview>& Preview() const { return m_defaultButton; }
    // The buttons of the categories shown (their ids, and the faces read
    // for the rows drawn), kept while the gallery stays.
    const izav::gallery::CKeptCategoryRows<izav::gallery::GalleryButtonEntry>& KeptFaces() const {
        return m_faces;
    }
    // At most this many buttons are kept.
    static constexpr std::size_t kMaxFaces = 20000;

private:
    izav::gallery::CButtonPageLogic Logic() const;
    void OnNewCat(wxCommandEvent&);
    void OnImport(wxCommandEvent&);

    CPropShtGallery* m_sheet;
    CTreeCtrlCategories* m_tree = nullptr;
    CListBoxODButtons* m_list = nullptr;
    wxTreeCtrl* m_actions = nullptr;
    wxCheckBox* m_include = nullptr;
    wxButton* m_new = nullptr;
    wxButton* m_default = nullptr;
    wxButton* m_import = nullptr;
    wxWindow* m_preview = nullptr;
    int m_includeActions = 0;
    std::optional<izav::gallery::DefaultPreview> m_defaultButton;
    std::unique_ptr<CCeBitmap> m_defaultPicture;
    izav::gallery::CKeptCategoryRows<izav::gallery::GalleryButtonEntry> m_faces{kMaxFaces};
};

class CPropShtGallery : public wxDialog {
public:
    // Opens the gallery connection (shared, counted by the sheets).
    CPropShtGallery(const wxString& caption, wxWindow* parent, int firstPage = 0);
    ~CPropShtGallery() override;

    // Modeless use.
    bool Create(wxWindow* parent, long style = wxDEFAULT_DIALOG_STYLE);
    // Picker use: wxID_OK with a chosen path, else wxID_CANCEL (2).
    int DoModal();
    int ShowTab(int tab, bool exclusive);

    std::string GetFullPathBitmap() const { return m_fullPath; }
    void SetFullPathBitmap(const std::string& path) { m_fullPath = path; }
    static std::filesystem::path GetPathBitmaps();
    COdbcConnection* Connection() const;

    void SetTreeCtrlWhileEditing(CTreeCtrlCategories* tree) { m_editing = tree; }
    CTreeCtrlCategories* GetTreeCtrlWhileEditing() const { return m_editing; }
    // Code 1 from the main frame: the window stores its selection and place and goes.
    int OwnMessageHandler(int code);
    // Where "Import..." of the button page finds the open configurations (the shell's).
    static void SetOpenDocuments(std::function<std::vector<CDocBase*>()> source);
    static std::vector<CDocBase*> OpenDocuments();

    void SavePosition();
    void RestorePosition();
    void SaveSelection();
    void RestoreSelection();

    bool IsModalSheet() const { return m_modal; }
    CPropPgeGalBitmap* BitmapPage() const { return m_bitmapPage; }
    CPropPgeGalButton* ButtonPage() const { return m_buttonPage; }
    wxNotebook* Notebook() const { return m_book; }
    // The picker's OK: ends the modal run (OK only with a chosen path).
    void Choose();

private:
    void Build();
    void OnInitDialog();
    void OnClose(wxCloseEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxWindow* m_parentWindow;
    wxString m_caption;
    int m_firstPage;
    bool m_showBitmapPage = true;
    bool m_showButtonPage = true;
    bool m_initialised = false;
    bool m_modal = false;
    bool m_holdsConnection = false;
    CTreeCtrlCategories* m_editing = nullptr;
    std::string m_fullPath;
    wxNotebook* m_book = nullptr;
    CPropPgeGalBitmap* m_bitmapPage = nullptr;
    CPropPgeGalButton* m_buttonPage = nullptr;
};
