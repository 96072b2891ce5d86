// Picks one button of an open configuration: a sorted list of the open
// documents and the tree of the chosen one's devices, pages and buttons.
// OK is enabled only while a button is selected.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/imaglist.h>

class CDocBase;
class CWidgetButton;
class wxChoice;
class wxTreeCtrl;
class wxTreeEvent;

namespace izav::dialogs {

class CDlgImportButton : public wxDialog {
public:
    // `documents`: the open documents (the caller's document manager's).
    CDlgImportButton(wxWindow* parent, std::vector<CDocBase*> documents);

    // The chosen button (in the chosen document's model); null when none.
    CWidgetButton* GetSelectedButton() const { return m_button; }

    wxChoice* GetCombo() const { return m_combo; }
    wxTreeCtrl* GetTree() const { return m_tree; }
    wxWindow* GetOkButton() const { return m_ok; }

    void OnSelchangeConfigFile();
    void PopulateTree();

private:
    void OnSelchangedTree(wxTreeEvent& event);

    std::vector<CDocBase*> m_documents;
    wxFont m_font;
    wxImageList m_images;
    wxChoice* m_combo = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    wxWindow* m_ok = nullptr;
    CDocBase* m_document = nullptr;
    CWidgetButton* m_button = nullptr;
};

} // namespace izav::dialogs
