// The Gallery window: a dialog with a notebook of the "Bitmaps" and
// "Buttons" pages. Modeless it is the main frame's "Gallery" window; modal
// (ShowTab(0, true), DoModal) it is the bitmap pages' picker and answers the
// chosen picture's full path.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "editor/gallery/bitmap_page_logic.h"

class COdbcConnection;
class CListBoxODBitmaps;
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

    // The category shown (empty under " All" and without a selection).
    std::optional<int> ShownCategory() const;
    bool ShowsAll() const;
    CListBoxODBitmaps* List() const { return m_list; }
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
};

// The button page: its category tree (button group). The button list, the
// action tree and the default-button preview are not built yet.
class CPropPgeGalButton : public CPropPgeGal {
public:
    CPropPgeGalButton(wxWindow* parent, CPropShtGallery* sheet);
    bool IsButtonPage() const override { return true; }
    bool RenameCategory(int category, const std::string& name) override;
    CTreeCtrlCategories* Tree() const override { return m_tree; }
    void OnInitDialog();
    int GetIncludeActions() const { return m_includeActions; }
    void SetIncludeActions(int value) { m_includeActions = value; }

private:
    CPropShtGallery* m_sheet;
    CTreeCtrlCategories* m_tree = nullptr;
    int m_includeActions = 0;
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
    int OwnMessageHandler(int code);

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
