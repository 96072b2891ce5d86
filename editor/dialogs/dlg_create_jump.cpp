/*
 * Fills a tree from the network document and lets the user pick the target of a jump or a link.
 * ShowModal calls InitDialog_, which decides what to preselect: the target already set when
 * editing, otherwise the one the document remembers. PopulateTree then appends the items, which
 * carry a CTargetItem with pointers into the model. OnOK goes the other way: it tests the image
 * and data of the selected item, copies the pointers to the members and stores the choice in the
 * document. The images are therefore part of the logic, not just looks.
 */
#include "editor/dialogs/dlg_create_jump.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/dialogs/action_icons.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/wx_text.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/widget_button.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

using izav::dialogs::CTargetItem;

namespace {

constexpr const char* kCurrent = " (Currently selected)";

wxFont TreeFont() {
    return wxFont(wxFontInfo(10).FaceName("ZazadiPico"));
}

wxTreeCtrl* MakeTree(wxDialog* dialog, int id, const wxString& text, bool link) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* intro = new wxStaticText(dialog, wxID_ANY, text);
    intro->Wrap(380);
    sizer->Add(intro, 0, wxALL, 8);
    auto* tree = new wxTreeCtrl(dialog, id, wxDefaultPosition, wxSize(380, 300),
                                wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    using izav::dialogs::ActionIcon;
    // The position of a tile in the list is the image index an item is given, so the order here
    // must agree with the IMG_ constants and with the 1, 2 and 3 in AppendDevice. AssignImageList
    // makes the tree the owner of the list that MakeIconList allocates, so it must not be deleted
    // here.
    if (link)
        tree->AssignImageList(izav::dialogs::MakeIconList({{0xffffff, 0},
                                                           {0x3c6eb4, 'D'},
                                                           {0x9aa4b0, 'D'},
                                                           {0x7c4caa, 'T'},
                                                           {0x3f9a52, 'P'},
                                                           {0xa3c7a9, 'P'},
                                                           {0xd08a2c, 'B'},
                                                           {0xc0392b, 'B'},
                                                           {0x2c8fa0, 'H'},
                                                           {0xc0392b, 'H'},
                                                           {0x24486f, 'H'}}));
    else
        tree->AssignImageList(izav::dialogs::MakeIconList({{0xffffff, 0},
                                                           {0x3c6eb4, 'D'},
                                                           {0x9aa4b0, 'D'},
                                                           {0x7c4caa, 'T'},
                                                           {0x3f9a52, 'P'},
                                                           {0xa3c7a9, 'P'},
                                                           {0xc0392b, 'P'},
                                                           {0x24486f, 'H'}}));
    tree->SetFont(TreeFont());
    sizer->Add(tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(izav::dialogs::OkCancelRow(dialog), 0, wxEXPAND | wxALL, 4);
    dialog->SetSizerAndFit(sizer);
    return tree;
}

CTargetItem* Data(const wxTreeCtrl* tree, wxTreeItemId item) {
    // Answers null for an invalid item, as with an empty selection, and for an item without a
    // CTargetItem, such as the root.
    return item.IsOk() ? dynamic_cast<CTargetItem*>(tree->GetItemData(item)) : nullptr;
}

wxString Name(const CFolder& folder, bool stripHidden) {
    std::string name = folder.GetFolderName();
    if (stripHidden)
        name = CFolder::RemoveHiddenFolderName(name);
    return izav::WxFromText(name);
}

// The device item whose data names `device`; invalid when none.
wxTreeItemId FindDevice(const wxTreeCtrl* tree, const CFolderDevice* device) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        if (CTargetItem* data = Data(tree, item); data && device && data->device == device)
            return item;
    return {};
}

void Choose(wxTreeCtrl* tree, wxTreeItemId item, wxTreeItemId device) {
    if (device.IsOk())
        tree->Expand(device);
    tree->SelectItem(item);
    // EnsureVisible also opens the levels between, which a button needs: its page item is not
    // expanded here.
    tree->EnsureVisible(item);
}

// Appends the item of the document's folder `index` when it is a device or
// the home device (`device` then names it); invalid otherwise.
wxTreeItemId AppendDevice(wxTreeCtrl* tree, const CDocRIV4100& doc, int index, int homeImage,
                          CFolderDevice*& device) {
    // `device` is set before the type is checked, so it can be non-null although no item was
    // added; the caller has to go by the returned item.
    device = dynamic_cast<CFolderDevice*>(doc.GetFolder(index));
    if (!device)
        return {};
    const int type = device->GetFolderType();
    if (type != FOLDER_DEVICE && type != FOLDER_HOME_DEVICE)
        return {};
    // Devices use the images 1 (plain), 2 (hidden) and 3 (template) in both trees.
    const int image = type == FOLDER_HOME_DEVICE   ? homeImage
                      : device->IsHidden()         ? 2
                      : device->IsDeviceTemplate() ? 3
                                                   : 1;
    // The tree takes ownership of the CTargetItem and deletes it with the item. `index` is the
    // place among all folders of the document, including those not shown.
    return tree->AppendItem(tree->GetRootItem(), Name(*device, false), image, -1,
                            new CTargetItem(index, device));
}

// The tree emptied and filled with the devices of `doc`: `onDevice(item,
// device, home)` for each device shown.
template <class OnDevice>
void ForEachDevice(wxTreeCtrl* tree, CDocRIV4100* doc, int homeImage, OnDevice onDevice) {
    // Deleting the items also deletes their data, so a second ShowModal builds the tree anew from
    // the model. The hidden root has to exist before AppendDevice can hang items from it.
    tree->DeleteAllItems();
    tree->AddRoot("");
    if (!doc)
        return;
    for (int i = 0; i < doc->GetNrOfFolders(); ++i) {
        CFolderDevice* device = nullptr;
        const wxTreeItemId deviceItem = AppendDevice(tree, *doc, i, homeImage, device);
        if (deviceItem.IsOk())
            onDevice(deviceItem, device, device->GetFolderType() == FOLDER_HOME_DEVICE);
    }
}

// The pages of the device a jump or link can reach: home pages in the home
// device, ordinary pages elsewhere.
template <class OnPage> void ForEachPage(CFolderDevice* device, bool home, OnPage onPage) {
    // `j` counts all folders of the device, so the number kept in an item is the folder's index
    // and not its row in the tree.
    for (int j = 0; j < device->GetNrOfFolders(); ++j) {
        auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(j));
        if (page && page->GetFolderType() == (home ? FOLDER_HOME_PAGE : FOLDER_PAGE))
            onPage(j, page);
    }
}

// OK and a double click on a leaf run `check`; true ends the dialog with OK.
void BindOK(wxDialog* dialog, wxTreeCtrl* tree, std::function<bool()> check) {
    izav::dialogs::BindCheckedOK(dialog, check);
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [dialog, tree, check](wxTreeEvent& event) {
        // Items with children do not confirm on a double click. A page without buttons in the link
        // tree is a leaf, so it does run `check`, and OnOK answers with its message.
        if (event.GetItem().IsOk() && !tree->ItemHasChildren(event.GetItem()) && check())
            dialog->EndModal(wxID_OK);
    });
}

} // namespace

// --- Jump ---

CDlgCreateJump::CDlgCreateJump(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Create Jump") {
    m_tree = MakeTree(this, 1002, "Select the page from the tree below where you want to jump to.",
                      false);
    BindOK(this, m_tree, [this] { return OnOK(); });
}

CDocRIV4100* CDlgCreateJump::Network() const {
    // Null when no document is set or it is of another class; InitDialog_, ForEachDevice and OnOK
    // allow for that.
    return dynamic_cast<CDocRIV4100*>(m_document);
}

void CDlgCreateJump::InitDialog_() {
    CFolderPage* select = m_page;
    // When editing, the page set before stays the one to select. A new jump starts from the page
    // last confirmed, which OnOK stored; null selects nothing.
    if (!m_edit)
        select = Network() ? Network()->GetLastJumpPage() : nullptr;
    PopulateTree(select);
}

int CDlgCreateJump::ShowModal() {
    InitDialog_();
    return wxDialog::ShowModal();
}

void CDlgCreateJump::PopulateTree(CFolderPage* select) {
    ForEachDevice(m_tree, Network(), IMG_HOME_DEVICE,
                  [&](wxTreeItemId deviceItem, CFolderDevice* device, bool home) {
                      ForEachPage(device, home, [&](int j, CFolderPage* page) {
                          int pageImage = IMG_PAGE;
                          // A hidden home page has its name stripped here and gets the plain page
                          // image, because the test below leaves the home device out.
                          wxString text = Name(*page, home && page->IsHidden());
                          if (page->IsHidden() && !home) {
                              pageImage = IMG_HIDDEN_PAGE;
                          } else if (page == m_current) {
                              // This image also bars the choice: OnOK accepts IMG_PAGE and
                              // IMG_HIDDEN_PAGE only, so a jump to the page marked as current is
                              // refused.
                              pageImage = IMG_CURRENT_PAGE;
                              text += kCurrent;
                          }
                          const wxTreeItemId item = m_tree->AppendItem(
                              deviceItem, text, pageImage, -1, new CTargetItem(j, device, page));
                          if (select && page == select)
                              Choose(m_tree, item, deviceItem);
                      });
                  });
}

bool CDlgCreateJump::OnOK() {
    const wxTreeItemId item = m_tree->GetSelection();
    CTargetItem* data = Data(m_tree, item);
    if (!Network())
        return false;
    const int image = item.IsOk() ? m_tree->GetItemImage(item) : -1;
    // Devices fail on the missing page, and the marked current page fails on its image. With no
    // document the method has already answered false without a message.
    if (!data || !data->page || (image != IMG_PAGE && image != IMG_HIDDEN_PAGE)) {
        izav::Notifier().MessageBox(izav::IDS_SELECT_PAGE, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        return false;
    }
    m_device = data->device;
    m_page = data->page;
    Network()->SetLastJumpPage(m_page);
    return true;
}

// --- Link ---

CDlgCreateLink::CDlgCreateLink(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Create Link") {
    m_tree = MakeTree(
        this, 1058,
        "You can create a link from the button you just have selected to another one.\nTo create "
        "this link, select a button in the tree view below. The action list assigned to this "
        "button will be linked to the button you are configuring.",
        true);
    BindOK(this, m_tree, [this] { return OnOK(); });
}

CDocRIV4100* CDlgCreateLink::Network() const {
    return dynamic_cast<CDocRIV4100*>(m_document);
}

void CDlgCreateLink::InitDialog_() {
    CDocRIV4100* doc = Network();
    int lastKey = -1;
    if (m_edit) {
        // Just the pointers that fit m_linkType are taken, so that leftovers of the other kind do
        // not select a second item.
        m_selectDevice = m_device;
        m_selectPage = m_linkType == LINK_BUTTON ? m_page : nullptr;
        m_selectButton = m_linkType == LINK_BUTTON ? m_button : nullptr;
        m_selectHardkey = m_linkType == LINK_HARDKEY ? m_hardkey : nullptr;
    } else if (doc) {
        m_selectDevice = doc->GetLastLinkDevice();
        m_selectPage = doc->GetLastLinkPage();
        m_selectButton = doc->GetLastLinkButton();
        // A remembered hard key is kept as a place in the tree, not as a pointer, so it is looked
        // up after the tree is filled.
        m_selectHardkey = nullptr;
        lastKey = doc->GetLastHardkeyPosition();
    }
    PopulateTree();
    // The last link went to a hard key: its place under the device.
    if (!m_edit && lastKey > 0 && m_selectDevice) {
        const wxTreeItemId device = FindDevice(m_tree, m_selectDevice);
        wxTreeItemIdValue cookie;
        wxTreeItemId child = device.IsOk() ? m_tree->GetFirstChild(device, cookie) : wxTreeItemId();
        // Places count from 1: for a lastKey of 3 the loop moves on twice from the first child, to
        // the third.
        for (int i = 1; child.IsOk() && i < lastKey; ++i)
            child = m_tree->GetNextChild(device, cookie);
        // The tree may have changed since the place was stored; a child that is now a page or the
        // current key is not selected.
        if (child.IsOk() && m_tree->GetItemImage(child) == IMG_HARDKEY)
            Choose(m_tree, child, device);
    }
}

int CDlgCreateLink::ShowModal() {
    InitDialog_();
    return wxDialog::ShowModal();
}

void CDlgCreateLink::LoadButtons(wxTreeItemId parent, CFolderDevice* device, CFolderPage* page) {
    // `parent` is the page item, so the device to expand is one level up.
    const wxTreeItemId deviceItem = m_tree->GetItemParent(parent);
    for (int k = 0; k < page->GetNrOfWidgets(); ++k) {
        auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(k));
        if (!button || button->GetWidgetType() != WIDGET_BUTTON)
            continue;
        wxString text = izav::WxFromText(button->GetLabel());
        int image = IMG_BUTTON;
        if (button == m_currentButton) {
            // This image keeps the item out of OnOK, which takes IMG_BUTTON alone for buttons; the
            // current button can be seen but not picked.
            image = IMG_CURRENT_BUTTON;
            text += kCurrent;
        }
        const wxTreeItemId item =
            m_tree->AppendItem(parent, text, image, -1, new CTargetItem(k, device, page, button));
        if (m_selectButton && button == m_selectButton)
            Choose(m_tree, item, deviceItem);
    }
    // With no button to select, the remembered page itself is selected. It shows where to look,
    // but OK refuses it until a button or hard key is picked.
    if (!m_selectButton && m_selectPage == page)
        Choose(m_tree, parent, deviceItem);
}

void CDlgCreateLink::LoadHardkeys(wxTreeItemId parent, CFolderDevice* home) {
    for (int k = 0; k < home->GetNrOfHardkeys(); ++k) {
        CHardkey* key = home->GetHardkey(k);
        // Skipped keys leave no row, so a key's place in the tree can differ from `k`: if key 0 is
        // skipped, key 1 has place 1.
        if (!key || !key->IsProgrammable())
            continue;
        wxString text = izav::WxFromText(key->GetHardkeyName());
        int image = IMG_HARDKEY;
        if (key == m_currentHardkey) {
            image = IMG_CURRENT_HARDKEY;
            text += kCurrent;
        }
        const wxTreeItemId item = m_tree->AppendItem(
            parent, text, image, -1, new CTargetItem(k, home, nullptr, nullptr, key));
        if (m_selectHardkey && key == m_selectHardkey)
            Choose(m_tree, item, parent);
    }
}

void CDlgCreateLink::PopulateTree() {
    ForEachDevice(
        m_tree, Network(), IMG_HOME_DEVICE,
        [&](wxTreeItemId deviceItem, CFolderDevice* device, bool home) {
            // Hard keys go in before the pages, so their places under the device start at 1. The
            // document remembers such a place, and another order would make it point to a
            // different item.
            if (home)
                LoadHardkeys(deviceItem, device);
            ForEachPage(device, home, [&](int j, CFolderPage* page) {
                const int pageImage = page->IsHidden() && !home ? IMG_HIDDEN_PAGE : IMG_PAGE;
                const wxTreeItemId item =
                    m_tree->AppendItem(deviceItem, Name(*page, home && page->IsHidden()), pageImage,
                                       -1, new CTargetItem(j, device, page));
                LoadButtons(item, device, page);
            });
            // Only a device is known, for example after a link to a hard key: it is opened here,
            // and InitDialog_ picks the key afterwards by its place.
            if (m_selectDevice == device && !m_selectButton && !m_selectHardkey && !m_selectPage)
                m_tree->Expand(deviceItem);
        });
}

bool CDlgCreateLink::OnOK() {
    CDocRIV4100* doc = Network();
    if (!doc)
        return false;
    const wxTreeItemId item = m_tree->GetSelection();
    CTargetItem* data = Data(m_tree, item);
    const int image = item.IsOk() ? m_tree->GetItemImage(item) : -1;
    if (data && image == IMG_BUTTON && data->button) {
        m_linkType = LINK_BUTTON;
        m_device = data->device;
        m_page = data->page;
        m_button = data->button;
        m_hardkey = nullptr;
        doc->SetLastLink(m_device, m_page, m_button);
        // -1 clears any hard key place, so the next InitDialog_ selects by the pointers from
        // SetLastLink.
        doc->SetLastHardkeyPosition(-1);
        return true;
    }
    if (data && image == IMG_HARDKEY && data->hardkey) {
        m_linkType = LINK_HARDKEY;
        m_device = data->device;
        m_hardkey = data->hardkey;
        m_page = nullptr;
        m_button = nullptr;
        // The null page and button keep PopulateTree from selecting anything next time; the place
        // stored below then finds the key.
        doc->SetLastLink(m_device, nullptr, nullptr);
        // Its 1-based place among the device item's children.
        const wxTreeItemId parent = m_tree->GetItemParent(item);
        wxTreeItemIdValue cookie;
        int position = 1;
        for (wxTreeItemId c = m_tree->GetFirstChild(parent, cookie); c.IsOk() && c != item;
             c = m_tree->GetNextChild(parent, cookie))
            ++position;
        doc->SetLastHardkeyPosition(position);
        return true;
    }
    // Reached with no selection, a device, a page or an item marked as current; the members keep
    // their old values.
    izav::Notifier().MessageBox(izav::IDS_SELECT_BUTTON, izav::MsgButtons::OK,
                                izav::MsgIcon::Warning);
    return false;
}
