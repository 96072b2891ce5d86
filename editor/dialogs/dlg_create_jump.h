// The dialogs that pick the target of an alias action from a tree of the
// document: a page to jump to, or a button or hard key to link to. Both mark
// what is being configured and refuse it; they preselect the present target
// when an alias is edited, else the target the document remembers from the
// last jump or link (nothing when that target is gone).
#pragma once

#include <wx/dialog.h>
#include <wx/treectrl.h>

class CDocBase;
class CDocRIV4100;
class CFolder;
class CFolderDevice;
class CFolderPage;
class CHardkey;
class CWidgetButton;

namespace izav::dialogs {

// What a tree item stands for; the image says which kind it is.
class CTargetItem : public wxTreeItemData {
public:
    CTargetItem(int index, CFolderDevice* device, CFolderPage* page = nullptr,
                CWidgetButton* button = nullptr, CHardkey* hardkey = nullptr)
        : index(index), device(device), page(page), button(button), hardkey(hardkey) {}
    int index; // among the document's folders, the device's pages, the page's items, the keys
    CFolderDevice* device;
    CFolderPage* page;
    CWidgetButton* button;
    CHardkey* hardkey;
};

} // namespace izav::dialogs

class CDlgCreateJump : public wxDialog {
public:
    enum Image {
        IMG_DEVICE = 1,
        IMG_HIDDEN_DEVICE,
        IMG_TEMPLATE,
        IMG_PAGE,
        IMG_HIDDEN_PAGE,
        IMG_CURRENT_PAGE,
        IMG_HOME_DEVICE
    };

    explicit CDlgCreateJump(wxWindow* parent = nullptr);

    void SetDocument(CDocBase* document) { m_document = document; }
    void SetCurrentFolder(CFolder* folder) { m_current = folder; }
    void SetFolderDevice(CFolderDevice* device) { m_device = device; }
    void SetFolderPage(CFolderPage* page) { m_page = page; }
    void SetEditMode(bool edit) { m_edit = edit; }
    CFolderDevice* GetFolderDevice() const { return m_device; }
    CFolderPage* GetFolderPage() const { return m_page; }

    // Fills the tree and selects the target (OnInitDialog).
    void InitDialog_();
    int ShowModal() override;
    // OK (or a double click on a leaf): false while the dialog stays.
    bool OnOK();
    wxTreeCtrl* Tree() const { return m_tree; }

private:
    void PopulateTree(CFolderPage* select);
    CDocRIV4100* Network() const;

    wxTreeCtrl* m_tree;
    CDocBase* m_document = nullptr;
    CFolder* m_current = nullptr;
    CFolderPage* m_page = nullptr;
    CFolderDevice* m_device = nullptr;
    bool m_edit = false;
};

class CDlgCreateLink : public wxDialog {
public:
    enum Image {
        IMG_DEVICE = 1,
        IMG_HIDDEN_DEVICE,
        IMG_TEMPLATE,
        IMG_PAGE,
        IMG_HIDDEN_PAGE,
        IMG_BUTTON,
        IMG_CURRENT_BUTTON,
        IMG_HARDKEY,
        IMG_CURRENT_HARDKEY,
        IMG_HOME_DEVICE
    };
    enum LinkType { LINK_BUTTON = 0, LINK_HARDKEY = 1 };

    explicit CDlgCreateLink(wxWindow* parent = nullptr);

    void SetDocument(CDocBase* document) { m_document = document; }
    void SetCurrentWidget(CWidgetButton* button) { m_currentButton = button; }
    void SetCurrentHardkey(CHardkey* hardkey) { m_currentHardkey = hardkey; }
    void SetLinkType(int type) { m_linkType = type; }
    void SetFolderDevice(CFolderDevice* device) { m_device = device; }
    void SetFolderPage(CFolderPage* page) { m_page = page; }
    void SetWidgetButton(CWidgetButton* button) { m_button = button; }
    void SetHardkey(CHardkey* hardkey) { m_hardkey = hardkey; }
    void SetEditMode(bool edit) { m_edit = edit; }
    int GetLinkType() const { return m_linkType; }
    CFolderDevice* GetFolderDevice() const { return m_device; }
    CFolderPage* GetFolderPage() const { return m_page; }
    CWidgetButton* GetWidgetButton() const { return m_button; }
    CHardkey* GetHardkey() const { return m_hardkey; }

    void InitDialog_();
    int ShowModal() override;
    bool OnOK();
    wxTreeCtrl* Tree() const { return m_tree; }

private:
    void PopulateTree();
    CDocRIV4100* Network() const;
    void LoadButtons(wxTreeItemId parent, CFolderDevice* device, CFolderPage* page);
    void LoadHardkeys(wxTreeItemId parent, CFolderDevice* home);

    wxTreeCtrl* m_tree;
    CDocBase* m_document = nullptr;
    int m_linkType = LINK_BUTTON;
    CFolderDevice* m_device = nullptr;
    CFolderPage* m_page = nullptr;
    CWidgetButton* m_button = nullptr;
    CWidgetButton* m_currentButton = nullptr;
    CHardkey* m_currentHardkey = nullptr;
    CHardkey* m_hardkey = nullptr;
    bool m_edit = false;
    // What PopulateTree selects: the present target (edit) or the last one.
    CFolderDevice* m_selectDevice = nullptr;
    CFolderPage* m_selectPage = nullptr;
    CWidgetButton* m_selectButton = nullptr;
    CHardkey* m_selectHardkey = nullptr;
};
