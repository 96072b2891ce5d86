/*
 * Lets the user edit the action list, or the GID that replaces it, of a button or a hard key. The
 * shared page does the work and asks its two subclasses for the owner, the device and the undo
 * entry. An edit runs in a fixed order: dialog, Record of the old state, change to the model,
 * Push, then Rebuild, which reads the model into the tree again. Tree rows carry action indexes,
 * since some actions get no row. A device's code set may change together with its first database
 * code, so that is recorded too.
 */
#include "editor/properties/action_pages.h"

#include <utility>

#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/dialogs/action_icons.h"
#include "editor/dialogs/action_values.h"
#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/wx_text.h"
#include "editor/model/action.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/widget_button.h"
#include "editor/properties/dlg_add_ircode.h"
#include "platform/registry.h"

using namespace izav::actions;

namespace {

enum CommandId : int {
    ID_ADD_IRCODE = 1033,
    ID_CREATE_LINK = 1059,
    ID_ADD_DELAY = 1035,
    ID_ADD_BEEP = 1036,
    ID_CREATE_JUMP = 1037,
    ID_MOVE_UP = 1038,
    ID_MOVE_DOWN = 1039,
    ID_DELETE = 1040,
};
// Runs parallel to m_buttons, which the constructor fills by hand: entry i here is the id of the
// button in m_buttons[i]. A change of order in one needs the same change in the other, or the
// wrong buttons get enabled.
constexpr int kCommandIds[8] = {ID_DELETE,      ID_MOVE_UP,    ID_MOVE_DOWN, ID_CREATE_LINK,
                                ID_CREATE_JUMP, ID_ADD_IRCODE, ID_ADD_DELAY, ID_ADD_BEEP};

// Ties a tree row to its action. The row's position will not do, because Load skips actions it has
// no text for: if action 1 is skipped, the first two rows carry 0 and 2. The tree control owns
// this object and deletes it with the row.
class CActionItem : public wxTreeItemData {
public:
    explicit CActionItem(int index) : index(index) {}
    int index;
};

wxString Wx(const std::string& text) {
    return izav::WxFromText(text);
}

// The device a page lives in (its parent folder).
CFolderDevice* DeviceOf(CFolderPage* page) {
    if (!page)
        return nullptr;
    // The cast also gives null when the parent is some other kind of folder or when there is no
    // parent, so callers must be ready for a page without a device.
    return dynamic_cast<CFolderDevice*>(page->GetParentFolder());
}

// Whether any list of the device (its own, its keys', its pages' buttons')
// sends a code of the database, whose meaning the device's ids give.
bool HoldsDatabaseCode(const CFolderDevice& device) {
    if (izav::HasDatabaseIRCode(device.GetActionSet()))
        return true;
    for (int k = 0; k < device.GetNrOfHardkeys(); ++k)
        if (const CHardkey* key = device.GetHardkey(k);
            key && izav::HasDatabaseIRCode(key->GetActionSet()))
            return true;
    for (int p = 0; p < device.GetNrOfFolders(); ++p) {
        const auto* page = dynamic_cast<const CFolderPage*>(device.GetFolder(p));
        // The test of `page` sits in the loop condition, so a folder that is not a page is passed
        // over without a further branch.
        for (int w = 0; page && w < page->GetNrOfWidgets(); ++w)
            if (const auto* button = dynamic_cast<const CWidgetButton*>(page->GetWidget(w));
                button && izav::HasDatabaseIRCode(button->GetActionSet()))
                return true;
    }
    return false;
}

// The item text of an alias; empty when a target it needs is missing.
std::string AliasText(const CActionAlias& alias) {
    // The empty result is a signal, not just a missing caption: Load gives such an alias no row,
    // although the action stays in the set and keeps its index.
    CFolderDevice* device = alias.GetFolderDevice();
    switch (alias.GetAliasType()) {
    case ALIAS_JUMP:
        if (device && alias.GetFolderPage())
            return JumpItemText(device->GetFolderName(), alias.GetFolderPage()->GetFolderName());
        break;
    case ALIAS_BUTTON:
        if (device && alias.GetFolderPage() && alias.GetWidgetButton())
            return LinkButtonItemText(device->GetFolderName(),
                                      alias.GetFolderPage()->GetFolderName(),
                                      alias.GetWidgetButton()->GetLabel());
        break;
    case ALIAS_HARDKEY:
        if (device && alias.GetHardkey()) {
            const CHardkey& key = *alias.GetHardkey();
            const std::string label = key.GetHardkeyLabel();
            // A key without a label of its own is shown by its name.
            return LinkHardkeyItemText(device->GetFolderName(),
                                       label.empty() ? key.GetHardkeyName() : label);
        }
        break;
    default:
        break;
    }
    return {};
}

// Raises the counts of the targets the alias's type needs.
void RaiseCounts(CActionAlias& alias) {
    // The targets are used without null checks, so the alias must be complete. JumpFrom and
    // LinkFrom see to that by returning null when a target is missing, and their callers stop
    // there. Both the page and its device are counted for a jump, and the button as well for a
    // link to it.
    switch (alias.GetAliasType()) {
    case ALIAS_JUMP:
        alias.GetFolderPage()->IncreaseLink();
        alias.GetFolderDevice()->IncreaseLink();
        break;
    case ALIAS_BUTTON:
        alias.GetFolderPage()->IncreaseLink();
        alias.GetFolderDevice()->IncreaseLink();
        alias.GetWidgetButton()->IncreaseLink();
        break;
    case ALIAS_HARDKEY:
        alias.GetFolderDevice()->IncreaseLink();
        alias.GetHardkey()->IncreaseLink();
        break;
    default:
        break;
    }
}

// A complete alias made from what a jump dialog chose; null without a target.
std::unique_ptr<CActionAlias> JumpFrom(const CDlgCreateJump& dialog) {
    // Checked before anything is built, so an alias that leaves here always has both targets that
    // AliasText and RaiseCounts need.
    if (!dialog.GetFolderDevice() || !dialog.GetFolderPage())
        return nullptr;
    auto alias = std::make_unique<CActionAlias>();
    alias->SetActionType(ACTION_ALIAS);
    alias->SetAliasType(ALIAS_JUMP);
    alias->SetFolderDevice(dialog.GetFolderDevice());
    alias->SetFolderPage(dialog.GetFolderPage());
    return alias;
}

std::unique_ptr<CActionAlias> LinkFrom(const CDlgCreateLink& dialog) {
    auto alias = std::make_unique<CActionAlias>();
    alias->SetActionType(ACTION_ALIAS);
    // A link to a key has no page, so the page is neither required nor set here; for a button all
    // three targets are needed.
    if (dialog.GetLinkType() == CDlgCreateLink::LINK_HARDKEY) {
        if (!dialog.GetFolderDevice() || !dialog.GetHardkey())
            return nullptr;
        alias->SetAliasType(ALIAS_HARDKEY);
        alias->SetFolderDevice(dialog.GetFolderDevice());
        alias->SetHardkey(dialog.GetHardkey());
        return alias;
    }
    if (!dialog.GetFolderDevice() || !dialog.GetFolderPage() || !dialog.GetWidgetButton())
        return nullptr;
    alias->SetAliasType(ALIAS_BUTTON);
    alias->SetFolderDevice(dialog.GetFolderDevice());
    alias->SetFolderPage(dialog.GetFolderPage());
    alias->SetWidgetButton(dialog.GetWidgetButton());
    return alias;
}

} // namespace

// --- The shared page ---

CPropPgeActionList::CPropPgeActionList(CPropShtProperties& sheet, const wxString& title,
                                       int normalId, int specialId, int gidId)
    : CPropPage(sheet, title) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_normal = new wxRadioButton(this, normalId, "Normal Actions", wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP);
    m_special = new wxRadioButton(this, specialId, "Special Action");
    radios->Add(m_normal, 0, wxALL, 4);
    radios->Add(m_special, 0, wxALL, 4);
    sizer->Add(radios, 0, wxLEFT | wxRIGHT | wxTOP, 6);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The root is hidden, so the actions appear as a flat list although they are children of the
    // root. Code that walks the tree has to start from the root's children and must not take the
    // root for an action.
    m_tree = new wxTreeCtrl(this, 1018, wxDefaultPosition, wxSize(330, 230),
                            wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE | wxTR_NO_BUTTONS |
                                wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_SUNKEN);
    m_tree->SetFont(wxFont(wxFontInfo(10).FaceName("ZazadiPico")));
    // Load passes the IMG_ constants as positions in this list, so the order of the icons has to
    // agree with their values. The tree takes ownership of the image list.
    m_tree->AssignImageList(izav::dialogs::MakeIconList(
        {{0xd08a2c, 'B'}, {0x7c8a99, 'D'}, {0xc0392b, 'I'}, {0x3f9a52, 'J'}, {0x3c6eb4, 'L'}}));
    m_tree->SetIndent(4);
    row->Add(m_tree, 1, wxEXPAND | wxALL, 6);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // Makes a button and puts it in the column at once, so the order of the calls below is the
    // order on screen.
    auto add = [&](int id, const wxString& caption) {
        auto* b = new wxButton(this, id, caption);
        column->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
        return b;
    };
    wxButton* irCode = add(ID_ADD_IRCODE, "Add IR Code ...");
    wxButton* link = add(ID_CREATE_LINK, "Create Link ...");
    wxButton* delay = add(ID_ADD_DELAY, "Add Delay ...");
    wxButton* beep = add(ID_ADD_BEEP, "Add Beep ...");
    wxButton* jump = add(ID_CREATE_JUMP, "Create Jump ...");
    column->AddSpacer(8);
    auto* moves = new wxBoxSizer(wxHORIZONTAL);
    auto* up = new wxButton(this, ID_MOVE_UP, "", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    up->SetBitmap(wxArtProvider::GetBitmap(wxART_GO_UP, wxART_BUTTON));
    up->SetToolTip("Move action up");
    auto* down =
        new wxButton(this, ID_MOVE_DOWN, "", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    down->SetBitmap(wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_BUTTON));
    down->SetToolTip("Move action down");
    moves->Add(up, 1, wxRIGHT, 4);
    moves->Add(down, 1);
    column->Add(moves, 0, wxEXPAND | wxBOTTOM, 4);
    wxButton* remove = add(ID_DELETE, "Delete Action");
    remove->SetBitmap(wxArtProvider::GetBitmap(wxART_DELETE, wxART_BUTTON));
    row->Add(column, 0, wxTOP | wxRIGHT, 6);
    sizer->Add(row, 1, wxEXPAND);

    auto* features = new wxBoxSizer(wxHORIZONTAL);
    features->Add(new wxStaticText(this, wxID_ANY, "Features:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Filled by Load, which also attaches the GID number to each entry as client data.
    m_gids = new wxChoice(this, gidId, wxDefaultPosition, wxSize(220, -1));
    features->Add(m_gids, 1);
    sizer->Add(features, 0, wxEXPAND | wxALL, 8);
    SetSizer(sizer);

    // Same order as kCommandIds, not the order in which the buttons were created.
    m_buttons[0] = remove, m_buttons[1] = up, m_buttons[2] = down, m_buttons[3] = link;
    m_buttons[4] = jump, m_buttons[5] = irCode, m_buttons[6] = delay, m_buttons[7] = beep;

    using Handler = void (CPropPgeActionList::*)();
    // Pairs each command id with the method that serves it; a new command needs an entry here, one
    // in kCommandIds and a slot in m_buttons.
    static constexpr std::pair<int, Handler> kButtons[] = {
        {ID_ADD_IRCODE, &CPropPgeActionList::OnAddircode},
        {ID_CREATE_LINK, &CPropPgeActionList::OnCreatelink},
        {ID_ADD_DELAY, &CPropPgeActionList::OnAdddelay},
        {ID_ADD_BEEP, &CPropPgeActionList::OnAddbeep},
        {ID_CREATE_JUMP, &CPropPgeActionList::OnCreatejump},
        {ID_MOVE_UP, &CPropPgeActionList::OnMoveup},
        {ID_MOVE_DOWN, &CPropPgeActionList::OnMovedown},
        {ID_DELETE, &CPropPgeActionList::OnDelete}};
    // The handler is copied into the lambda by an init capture, because C++17 does not let a
    // lambda capture a structured binding by its plain name.
    for (const auto& [id, handler] : kButtons)
        Bind(
            wxEVT_BUTTON, [this, handler = handler](wxCommandEvent&) { (this->*handler)(); }, id);
    m_normal->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnActiontypeActions(); });
    m_special->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnActiontypeGids(); });
    m_gids->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeGid(); });
    // Activation covers a double click as well as the Enter key, so both open the edit dialog.
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { OnDblclkActions(); });
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        event.Skip();
        EnableSelectionCommands();
    });
    // The list may have changed elsewhere: it is read again whenever the
    // page becomes the active tab.
    m_book = sheet.GetNotebook();
    // Bound on the notebook, which is not part of this page, hence the matching Unbind in the
    // destructor.
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPropPgeActionList::OnSetActive, this);
    // The generic tree moves its selection only when the key event is left
    // to it.
    m_tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
        // Keys that were handled are not skipped, so the tree does not move the selection a second
        // time after a wrap-around.
        if (!OnKeydownActions(event.GetKeyCode()))
            event.Skip();
    });
}

CPropPgeActionList::~CPropPgeActionList() {
    // The sheet and its notebook may be half gone already: only the event
    // handler part is touched.
    m_book->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPropPgeActionList::OnSetActive, this);
}

void CPropPgeActionList::OnSetActive(wxBookCtrlEvent& event) {
    // Several pages can listen to the same notebook; without Skip the first handler would keep the
    // event from the others.
    event.Skip();
    const int shown = event.GetSelection();
    auto* book = dynamic_cast<wxBookCtrlBase*>(event.GetEventObject());
    // The event tells of a change to any tab, so the page shown is compared with this one before
    // the list is read again.
    if (book && shown != wxNOT_FOUND && book->GetPage(shown) == this)
        UpdatePage();
}

wxButton* CPropPgeActionList::CommandButton(int id) const {
    for (int i = 0; i < 8; ++i)
        if (kCommandIds[i] == id)
            return m_buttons[i];
    return nullptr;
}

// Turns a row into an index of the action set. The result is -1 for an invalid item, the root or a
// row without data, and callers treat a negative index as "no action".
int CPropPgeActionList::ItemAction(wxTreeItemId item) const {
    if (!item.IsOk() || item == m_tree->GetRootItem())
        return -1;
    auto* data = dynamic_cast<CActionItem*>(m_tree->GetItemData(item));
    return data ? data->index : -1;
}

wxTreeItemId CPropPgeActionList::FindItem(int index) const {
    // An empty tree has no root whose children could be asked for.
    if (m_tree->IsEmpty())
        return {};
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); item.IsOk();
         item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
        if (ItemAction(item) == index)
            return item;
    return {};
}

// The calls both owners (button and hard key) answer alike.
template <typename F> static auto WithOwner(CWidgetButton* button, CHardkey* key, F f) {
    // Without a button the key is dereferenced unchecked, so one of the two must exist; Load, for
    // instance, tests Actions() before it asks for the GID. The callable is compiled for both
    // owner types, so it may use only calls that both have, with matching results.
    return button ? f(*button) : f(*key);
}

CActionSet* CPropPgeActionList::Actions() const {
    CWidgetButton* button = OwnerButton();
    // The key is asked for only when there is no button, so a button wins. Null means that nothing
    // with an action list is selected.
    CHardkey* key = button ? nullptr : OwnerKey();
    return button ? &button->GetActionSet() : key ? &key->GetActionSet() : nullptr;
}

int CPropPgeActionList::AddAction(std::unique_ptr<CAction> action) {
    return WithOwner(OwnerButton(), OwnerKey(),
                     [&](auto& owner) { return owner.AddAction(std::move(action)); });
}

int CPropPgeActionList::AddRecordedAction(std::unique_ptr<CAction> action) {
    // The order matters: Record reads the owner while it is still unchanged, then the action goes
    // in, and Push closes the step. Adding first would put the new action into the state kept for
    // undo.
    CCommit commit(*m_sheet.GetDocument());
    Record(commit);
    const int index = AddAction(std::move(action));
    commit.Push();
    return index;
}

int CPropPgeActionList::GetGID() const {
    return WithOwner(OwnerButton(), OwnerKey(), [](auto& owner) { return owner.GetGID(); });
}

void CPropPgeActionList::SetGID(int gid) {
    WithOwner(OwnerButton(), OwnerKey(), [gid](auto& owner) { owner.SetGID(gid); });
}

CFunctionID CPropPgeActionList::GetFunctionID() const {
    return WithOwner(OwnerButton(), OwnerKey(), [](auto& owner) { return owner.GetFunctionID(); });
}

void CPropPgeActionList::SetFunctionID(const CFunctionID& id) {
    WithOwner(OwnerButton(), OwnerKey(), [&id](auto& owner) { owner.SetFunctionID(id); });
}

void CPropPgeActionList::CheckFunctionID() {
    WithOwner(OwnerButton(), OwnerKey(), [](auto& owner) { owner.CheckFunctionID(); });
}

int CPropPgeActionList::SelectedAction() const {
    return ItemAction(m_tree->GetSelection());
}

void CPropPgeActionList::Rebuild(int selectAction) {
    // Load deletes all rows, so item ids obtained earlier are no longer usable. That is why the
    // selection is passed as an action index and looked up afresh; -1, or an action without a row,
    // leaves nothing selected here.
    Load();
    const wxTreeItemId item = FindItem(selectAction);
    if (item.IsOk())
        m_tree->SelectItem(item);
}

void CPropPgeActionList::EnableControls(bool actions) {
    // Set before EnableSelectionCommands is called below, since that method reads it.
    m_actionsShown = actions;
    const bool edit = actions && MayEdit();
    for (int i = 0; i < 8; ++i) {
        const int id = kCommandIds[i];
        // Moving and deleting also depend on the selected row, so these three buttons are left to
        // EnableSelectionCommands. The five adding commands depend only on the mode and on
        // MayEdit.
        if (id != ID_MOVE_UP && id != ID_MOVE_DOWN && id != ID_DELETE)
            m_buttons[i]->Enable(edit);
    }
    m_tree->Enable(actions);
    // The list and the GID choice exclude each other: enabling one disables the other.
    m_gids->Enable(!actions);
    EnableSelectionCommands();
}

void CPropPgeActionList::EnableSelectionCommands() {
    const wxTreeItemId item = m_tree->GetSelection();
    // A row counts as selected only in Normal Actions mode and when it stands for a real action.
    // With this false, all three buttons go grey.
    const bool selected =
        m_actionsShown && Actions() != nullptr && item.IsOk() && ItemAction(item) >= 0;
    for (int i = 0; i < 8; ++i) {
        const int id = kCommandIds[i];
        if (id == ID_DELETE)
            m_buttons[i]->Enable(selected && MayEdit());
        else if (id == ID_MOVE_UP)
            m_buttons[i]->Enable(selected && m_tree->GetPrevSibling(item).IsOk());
        else if (id == ID_MOVE_DOWN)
            m_buttons[i]->Enable(selected && m_tree->GetNextSibling(item).IsOk());
    }
}

void CPropPgeActionList::Load() {
    // Read by OnActiontypeActions, which records an undo step only while this is false. Each way
    // out of Load has to reset it, the early return included.
    m_loading = true;
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot("");
    m_gids->Clear();
    // The client data is not a real pointer but the GID number stored in one. The entry "(NONE)"
    // carries 0, which OnSelchangeGid turns into -1 before storing.
    m_gids->Append("(NONE)", reinterpret_cast<void*>(static_cast<intptr_t>(0)));
    // Worked out anew on each load: it becomes true when the loop below meets a database code, and
    // the adding commands rely on it.
    m_databaseCode = false;
    CDocBase* document = m_sheet.GetDocument();
    CActionSet* actions = Actions();
    // With no document or no owner the page is left empty and disabled. EnableControls(false)
    // would turn the GID choice on, so it is switched off again after that call.
    if (!document || !actions) {
        m_gids->SetSelection(0);
        EnableControls(false);
        m_gids->Disable();
        m_loading = false;
        return;
    }
    for (int i = 0; i < document->GetNrOfGIDs(); ++i) {
        const CGID gid = document->GetGID(i);
        m_gids->Append(Wx(gid.GetName()),
                       reinterpret_cast<void*>(static_cast<intptr_t>(gid.GetGID())));
    }
    m_gids->SetSelection(0);

    const int gid = GetGID();
    if (gid == -1 || gid == 1) {
        m_radio = 0;
        m_normal->SetValue(true);
        // A 1 also means "no GID": shown as Normal Actions, stored as -1.
        m_gids->SetSelection(0);
        // Passing false changes the model without an undo step, since the user did nothing. For a
        // stored -1 the call returns at once; a stored 1 becomes -1.
        ApplyGID(-1, false);
        EnableControls(true);
    } else {
        m_radio = 1;
        m_special->SetValue(true);
        int found = wxNOT_FOUND;
        // Starts at 1 to pass over "(NONE)" and stops at the first entry with the wanted number.
        for (unsigned i = 1; i < m_gids->GetCount() && found == wxNOT_FOUND; ++i)
            if (reinterpret_cast<intptr_t>(m_gids->GetClientData(i)) == gid)
                found = static_cast<int>(i);
        // No entry has this number, so the name the document gives for it is tried. If that fails
        // too, "(NONE)" stays selected while the mode remains Special Action and the stored GID is
        // kept.
        if (found == wxNOT_FOUND)
            found = m_gids->FindString(Wx(document->GetGIDName(gid)));
        if (found != wxNOT_FOUND)
            m_gids->SetSelection(found);
        // The tree is disabled but still filled below, so the user can see the actions that the
        // GID stands in front of.
        EnableControls(false);
    }

    // One name for every database code of the list: the list's function.
    bool named = false;
    std::string functionName;
    for (int i = 0; i < actions->GetNrOfActions(); ++i) {
        CAction* action = actions->GetAction(i);
        if (!action)
            continue;
        std::string text;
        // Stays -1 when the action yields nothing to show, and such an action gets no row.
        int image = -1;
        switch (action->GetActionType()) {
        case ACTION_BEEP:
            if (CActionBeep* beep = izav::AsBeep(action))
                text = BeepItemText(beep->GetDuration()), image = IMG_BEEP;
            break;
        case ACTION_DELAY:
            if (CActionDelay* delay = izav::AsDelay(action))
                text = DelayItemText(delay->GetDelay()), image = IMG_DELAY;
            break;
        case ACTION_IRCODE:
            if (CActionIRCode* code = izav::AsIRCode(action)) {
                const int type = code->GetIRCodeType();
                if (type == IRCODE_LEARNED) {
                    // This writes to the model, not just to the row: a learned code without a name
                    // receives the default name while the list is being read.
                    if (code->GetIRCodeName().empty())
                        code->SetIRCodeName(kLearnedIRCode);
                    text = code->GetIRCodeName(), image = IMG_IRCODE;
                } else if (ListsAsDatabaseCode(type)) {
                    // The name is looked up at the first database code and reused after that,
                    // since the function ID belongs to the owner and not to the single action.
                    // Without a device the lookup runs with empty extended data.
                    if (!named) {
                        CFolderDevice* device = Device();
                        functionName = document->GetFunctionName(device ? device->GetExtendedData()
                                                                        : CExtendedData{},
                                                                 GetFunctionID().GetFunctionId());
                        named = true;
                    }
                    text = IRCodeItemText(functionName), image = IMG_IRCODE;
                    m_databaseCode = true;
                }
            }
            break;
        case ACTION_ALIAS:
            if (CActionAlias* alias = izav::AsAlias(action)) {
                text = AliasText(*alias);
                // An alias that lacks a target keeps image -1 and is therefore not listed.
                if (!text.empty())
                    image = alias->GetAliasType() == ALIAS_JUMP ? IMG_JUMP : IMG_LINK;
            }
            break;
        default:
            break;
        }
        // The row stores i, the index in the set, so that commands still hit the right action when
        // earlier ones were left out.
        if (image >= 0)
            m_tree->AppendItem(root, Wx(text), image, image, new CActionItem(i));
    }
    // The cast gives both branches a common type; a tree pointer and a choice pointer do not
    // convert to each other.
    FocusOnLoad(m_radio == 0 ? static_cast<wxWindow*>(m_tree) : m_gids);
    m_loading = false;
}

// --- GID ---

void CPropPgeActionList::ApplyGID(int gid, bool user) {
    // An unchanged value ends here, so choosing the same entry again adds no undo step.
    if (GetGID() == gid)
        return;
    if (user) {
        // Recorded before SetGID so that the entry keeps the former GID.
        CCommit commit(*m_sheet.GetDocument());
        Record(commit);
        SetGID(gid);
        commit.Push();
    } else {
        SetGID(gid);
    }
}

void CPropPgeActionList::OnActiontypeActions() {
    if (!m_sheet.GetDocument() || !Actions())
        return;
    m_radio = 0;
    m_normal->SetValue(true);
    m_gids->SetSelection(0);
    EnableControls(true);
    // Going back to Normal Actions drops the GID at once. An owner with GID 5 gets -1 and one undo
    // step; an owner already at -1 gets neither.
    ApplyGID(-1, !m_loading);
}

void CPropPgeActionList::OnActiontypeGids() {
    if (!m_sheet.GetDocument() || !Actions())
        return;
    // Only the display changes here. The model keeps its value until an entry is chosen in the
    // list, so switching modes back and forth leaves no undo step by itself.
    m_radio = 1;
    m_special->SetValue(true);
    EnableControls(false);
    m_gids->SetFocus();
}

void CPropPgeActionList::OnSelchangeGid() {
    // A choice counts only in Special Action mode.
    if (!m_sheet.GetDocument() || !Actions() || m_radio != 1)
        return;
    const int index = m_gids->GetSelection();
    if (index == wxNOT_FOUND)
        return;
    int gid = static_cast<int>(reinterpret_cast<intptr_t>(m_gids->GetClientData(index)));
    // In the list 0 stands for no GID, whereas the model stores -1 for it.
    if (gid == 0)
        gid = -1;
    ApplyGID(gid, true);
}

// --- Adding ---

void CPropPgeActionList::OnAddbeep() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    CDlgAddBeep dialog(this);
    // Cancel leaves before a commit exists, so neither the model nor the undo history is touched.
    // The other adding commands follow the same pattern.
    if (dialog.ShowModal() != wxID_OK)
        return;
    auto beep = std::make_unique<CActionBeep>();
    beep->SetActionType(ACTION_BEEP);
    beep->SetFrequency(dialog.GetFrequency());
    beep->SetVolume(static_cast<float>(dialog.GetVolume()));
    beep->SetDuration(dialog.GetDuration());
    // The action is added first, and its new index then tells Rebuild which row to select.
    Rebuild(AddRecordedAction(std::move(beep)));
}

void CPropPgeActionList::OnAdddelay() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    CDlgAddDelay dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    auto delay = std::make_unique<CActionDelay>();
    delay->SetActionType(ACTION_DELAY);
    delay->SetDelay(dialog.GetDelay());
    const int index = AddRecordedAction(std::move(delay));
    // The chosen delay is also written to the settings, but only after OK, so a cancelled dialog
    // does not change the stored value.
    izav::settings::WriteActionDelay(DelaySetting(dialog.GetDelay()));
    Rebuild(index);
}

void CPropPgeActionList::OnCreatejump() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    CDlgCreateJump dialog(this);
    dialog.SetDocument(m_sheet.GetDocument());
    // The subclass tells the dialog where the user is: the button's page passes the current page,
    // the hard keys' page passes nothing.
    PrepareJump(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // JumpFrom gives null when the dialog has no complete target, and AppendAlias then does
    // nothing.
    AppendAlias(JumpFrom(dialog));
}

void CPropPgeActionList::OnCreatelink() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    CDlgCreateLink dialog(this);
    dialog.SetDocument(m_sheet.GetDocument());
    PrepareLink(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    AppendAlias(LinkFrom(dialog));
}

void CPropPgeActionList::PrepareIRCode(CDlgAddIRCodeRIV4100& dialog) const {
    CFolderDevice* device = Device();
    // The numbers are passed only when the device has valid ids; otherwise the dialog keeps its
    // own starting values. A page outside a device has no numbers to offer either.
    if (device && device->GetExtendedData().IsValid()) {
        const CExtendedData data = device->GetExtendedData();
        dialog.SetNumbers(data.GetDeviceId().GetDeviceId(), data.GetBrandId().GetBrandId(),
                          data.GetCodeSetId().GetCodeSetId());
    }
    dialog.SetDocument(m_sheet.GetDocument());
}

void CPropPgeActionList::Record(CCommit& commit, CFolderDevice* codeSetOf) {
    CUndoRedoElement& entry = Entry(commit);
    // Given when the edit will also change the code set of that device. Its present extended data
    // goes into the same entry, so one undo step covers both changes; this must run before
    // TakeDatabaseCode overwrites the ids.
    if (codeSetOf) {
        entry.SetFolderDevice(codeSetOf);
        entry.SetDeviceExtendedData(codeSetOf->GetExtendedData());
    }
}

// Tells whether the next database code may set the ids of the device. It must be asked before that
// code is in a list, because HoldsDatabaseCode would find it and the answer would turn to null.
CFolderDevice* CPropPgeActionList::DeviceTakingCodeSet() const {
    CFolderDevice* device = Device();
    if (!device)
        return nullptr;
    const CExtendedData data = device->GetExtendedData();
    // A device without valid ids takes them from the code whatever its lists hold.
    if (!data.IsValid())
        return device;
    // Every new device starts with the same ids, which the user never chose
    // and which need not name a code set of the database in use: until the
    // device sends a database code they give way to the code set of its
    // first one.
    const bool startingIds = data.GetDeviceId() == CDeviceID() && data.GetBrandId() == CBrandID() &&
                             data.GetCodeSetId() == CCodeSetID();
    // Both conditions are needed. Ids that differ from the starting ones are kept, and so are
    // starting ids once some code depends on them, since new ids would change what that code
    // means.
    return startingIds && !HoldsDatabaseCode(*device) ? device : nullptr;
}

bool CPropPgeActionList::TakeDatabaseCode(const CDlgAddIRCodeRIV4100& dialog,
                                          CFolderDevice* takesCodeSet) {
    const izav::dialogs::IRNumbers& numbers = dialog.GetNumbers();
    // Without a database (or a row) there is no function to send.
    if (numbers.function < 0)
        return false;
    // The function is kept at the button or key, while device, brand and code set go to the
    // device. For example, numbers 2/7/31 with function 12 give the owner function 12 and the
    // device the ids 2, 7 and 31. A second button then gets a null takesCodeSet and sets its
    // function alone.
    SetFunctionID(CFunctionID(numbers.function));
    if (CFolderDevice* device = takesCodeSet) {
        // The device's first database code fixes its code set.
        CExtendedData data = device->GetExtendedData();
        // The ids are put into a copy of the present data, so anything else the data holds is kept
        // when it is written back.
        CDeviceID id;
        id.SetDeviceId(numbers.device);
        CBrandID brand;
        brand.SetBrandId(numbers.brand);
        CCodeSetID codeSet;
        codeSet.SetCodeSetId(numbers.codeSet);
        data.SetDeviceId(id);
        data.SetBrandId(brand);
        data.SetCodeSetId(codeSet);
        device->SetExtendedData(data);
    }
    return true;
}

void CPropPgeActionList::OnAddircode() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    // The flag tells the dialog that the list has a database code already.
    CDlgAddIRCodeRIV4100 dialog(this, m_databaseCode);
    PrepareIRCode(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    auto code = std::make_unique<CActionIRCode>();
    dialog.GetIRInfo(*code);
    const std::string name = dialog.GetIRName();
    // A code is not stored nameless; Load would otherwise have to supply the name.
    code->SetIRCodeName(name.empty() ? kLearnedIRCode : name);
    CCommit commit(*m_sheet.GetDocument());
    if (code->GetIRCodeType() == IRCODE_NORMAL) {
        // One database code per button or key: a second one is dropped.
        if (m_databaseCode || dialog.GetNumbers().function < 0)
            return;
        // This order has to stay: ask while the new code is in no list, record the old ids, then
        // overwrite them. The code itself is added after the branch.
        CFolderDevice* takesCodeSet = DeviceTakingCodeSet();
        Record(commit, takesCodeSet);
        TakeDatabaseCode(dialog, takesCodeSet);
    } else {
        Record(commit);
    }
    const int index = AddAction(std::move(code));
    commit.Push();
    Rebuild(index);
}

void CPropPgeActionList::DoIRCode(int index) {
    // This is the action in the set, not a copy, so a change to it is a change to the model. An
    // action of another kind ends the edit.
    CActionIRCode* code = izav::AsIRCode(Actions()->GetAction(index));
    if (!code)
        return;
    // The edited code itself does not count as "another" database code.
    const bool other = ListsAsDatabaseCode(code->GetIRCodeType()) ? false : m_databaseCode;
    CDlgAddIRCodeRIV4100 dialog(this, other);
    PrepareIRCode(dialog);
    // The function is not part of the action but of its owner, so it is handed over separately
    // from the IR data.
    dialog.SetFunction(GetFunctionID().GetFunctionId());
    dialog.SetIRInfo(*code);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CCommit commit(*m_sheet.GetDocument());
    // The dialog may turn one kind of code into the other, so the mode chosen decides here and not
    // the kind the action had before.
    if (dialog.GetMode() == CDlgAddIRCodeRIV4100::MODE_LEARNED) {
        // GetIRInfo writes straight into the live action, so the old state has to be recorded
        // first.
        Record(commit);
        dialog.GetIRInfo(*code);
        const std::string name = dialog.GetIRName();
        code->SetIRCodeName(name.empty() ? kLearnedIRCode : name);
        // If this was the only database code and it is now a learned one, the function ID has lost
        // its user and becomes -1.
        CheckFunctionID();
    } else {
        // Leaves before Record and before the action is touched, so a refused change alters
        // nothing.
        if (other || dialog.GetNumbers().function < 0)
            return;
        // Taken before the code turns into a database code of the device.
        CFolderDevice* takesCodeSet = DeviceTakingCodeSet();
        Record(commit, takesCodeSet);
        dialog.GetIRInfo(*code);
        code->SetIRCodeName(dialog.GetIRName());
        TakeDatabaseCode(dialog, takesCodeSet);
    }
    commit.Push();
    Rebuild(index);
}

void CPropPgeActionList::AppendAlias(std::unique_ptr<CActionAlias> alias) {
    if (!alias)
        return; // the dialog gave no complete target
    // Taken before the move, because the unique_ptr is empty afterwards; the object itself lives
    // on in the action set.
    CActionAlias& raw = *alias;
    const int index = AddRecordedAction(std::move(alias));
    // Raised only after the alias has been added, so that the counts belong to an alias that is in
    // a list.
    RaiseCounts(raw);
    Rebuild(index);
}

void CPropPgeActionList::ReplaceAlias(int index, std::unique_ptr<CActionAlias> alias) {
    if (!alias)
        return;
    CActionAlias& raw = *alias;
    CCommit commit(*m_sheet.GetDocument());
    Record(commit);
    // The new alias takes the old one's place; the old one, going, lowers
    // the counts it raised.
    std::unique_ptr<CAction> fresh = std::move(alias);
    // SetAction goes directly to the set and bypasses the owner's AddAction, which would have
    // given the action its document.
    fresh->SetDocument(m_sheet.GetDocument());
    Actions()->SetAction(index, fresh);
    // After the exchange `fresh` holds the old alias, and this destroys it. If old and new name
    // the same page and its count was 1, it goes to 0 here and back to 1 in RaiseCounts.
    fresh.reset();
    RaiseCounts(raw);
    commit.Push();
    Rebuild(index);
}

// --- Editing ---

void CPropPgeActionList::OnDblclkActions() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    // Read once and passed on, so that the dialog and the later Rebuild work with the same action.
    const int index = SelectedAction();
    CAction* action = Actions()->GetAction(index);
    if (!action)
        return;
    switch (action->GetActionType()) {
    case ACTION_BEEP:
        DoBeep(index);
        break;
    case ACTION_DELAY:
        DoDelay(index);
        break;
    case ACTION_ALIAS:
        // An alias that is not a jump is edited as a link, whether it leads to a button or to a
        // key.
        if (CActionAlias* alias = izav::AsAlias(action))
            alias->GetAliasType() == ALIAS_JUMP ? DoJump(index) : DoLink(index);
        break;
    case ACTION_IRCODE:
        DoIRCode(index);
        break;
    default:
        break;
    }
}

void CPropPgeActionList::DoBeep(int index) {
    // Points at the live action, which is edited in place; its index and row therefore stay the
    // same.
    CActionBeep* beep = izav::AsBeep(Actions()->GetAction(index));
    if (!beep)
        return;
    CDlgAddBeep dialog(this);
    dialog.SetVolume(static_cast<int>(beep->GetVolume()));
    dialog.SetDuration(beep->GetDuration());
    dialog.SetFrequency(beep->GetFrequency());
    if (dialog.ShowModal() != wxID_OK)
        return;
    CCommit commit(*m_sheet.GetDocument());
    // Has to stand before the three setters, which already change the model.
    Record(commit);
    beep->SetVolume(static_cast<float>(dialog.GetVolume()));
    // The same rule as adding: the tenths keep their fraction.
    beep->SetDuration(dialog.GetDuration());
    beep->SetFrequency(dialog.GetFrequency());
    commit.Push();
    Rebuild(index);
}

void CPropPgeActionList::DoDelay(int index) {
    CActionDelay* delay = izav::AsDelay(Actions()->GetAction(index));
    if (!delay)
        return;
    CDlgAddDelay dialog(this);
    dialog.SetDelay(delay->GetDelay());
    if (dialog.ShowModal() != wxID_OK)
        return;
    CCommit commit(*m_sheet.GetDocument());
    Record(commit);
    delay->SetDelay(dialog.GetDelay());
    commit.Push();
    // Adding a delay always updates the setting; for an edited one the page decides through this
    // call.
    if (StoresEditedDelay())
        izav::settings::WriteActionDelay(DelaySetting(dialog.GetDelay()));
    Rebuild(index);
}

void CPropPgeActionList::DoJump(int index) {
    CActionAlias* old = izav::AsAlias(Actions()->GetAction(index));
    if (!old)
        return;
    CDlgCreateJump dialog(this);
    dialog.SetDocument(m_sheet.GetDocument());
    PrepareJump(dialog);
    dialog.SetEditMode(true);
    // The old targets are set after PrepareJump, so the dialog opens at the existing jump and not
    // just at the current page.
    dialog.SetFolderDevice(old->GetFolderDevice());
    dialog.SetFolderPage(old->GetFolderPage());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A fresh alias replaces the old one instead of the old one being retargeted, which lets the
    // link counts follow the life of each alias.
    ReplaceAlias(index, JumpFrom(dialog));
}

void CPropPgeActionList::DoLink(int index) {
    CActionAlias* old = izav::AsAlias(Actions()->GetAction(index));
    if (!old)
        return;
    CDlgCreateLink dialog(this);
    dialog.SetDocument(m_sheet.GetDocument());
    PrepareLink(dialog);
    dialog.SetEditMode(true);
    // Decides which targets are handed over: a key needs only its device, a button its page as
    // well.
    const bool toKey = old->GetAliasType() == ALIAS_HARDKEY;
    dialog.SetLinkType(toKey ? CDlgCreateLink::LINK_HARDKEY : CDlgCreateLink::LINK_BUTTON);
    dialog.SetFolderDevice(old->GetFolderDevice());
    if (toKey) {
        dialog.SetHardkey(old->GetHardkey());
    } else {
        dialog.SetFolderPage(old->GetFolderPage());
        dialog.SetWidgetButton(old->GetWidgetButton());
    }
    if (dialog.ShowModal() != wxID_OK)
        return;
    ReplaceAlias(index, LinkFrom(dialog));
}

// --- Deleting and moving ---

void CPropPgeActionList::OnDelete() {
    if (!m_sheet.GetDocument() || !MayEdit())
        return;
    const int index = SelectedAction();
    CAction* action = Actions()->GetAction(index);
    if (!action)
        return;
    // Looked up before the removal, since Rebuild deletes the rows. Example: action 2 is deleted
    // and the next row carries 3; that action moves to index 2, so 3 - 1 = 2 is selected. After
    // the last row there is no next one, -1 is passed on and nothing is selected.
    const wxTreeItemId next = m_tree->GetNextSibling(m_tree->GetSelection());
    const int nextAction = next.IsOk() ? ItemAction(next) : -1;
    CCommit commit(*m_sheet.GetDocument());
    Record(commit);
    if (!Actions()->RemoveAction(index))
        return;
    // Comes after the removal, so that a deleted database code no longer counts and the function
    // ID can fall back to -1.
    CheckFunctionID();
    commit.Push();
    // The actions after the removed one moved up by one.
    Rebuild(nextAction > index ? nextAction - 1 : nextAction);
}

// Exchanges two actions without copying or deleting either. With A at 1 and B at 2, `held` takes A
// and slot 1 is empty; the first SetAction puts A at 2 and leaves B in `held`; the second puts B
// at 1. The slots themselves stay, so no other index shifts.
void CPropPgeActionList::SwapActions(int first, int second) {
    CActionSet& set = *Actions();
    std::unique_ptr<CAction> held = set.SetActionToNULL(first);
    set.SetAction(second, held); // `held` now has the second action
    set.SetAction(first, held);
}

void CPropPgeActionList::OnMoveup() {
    MoveSelected(false);
}

void CPropPgeActionList::OnMovedown() {
    MoveSelected(true);
}

void CPropPgeActionList::MoveSelected(bool down) {
    if (!m_sheet.GetDocument() || !Actions())
        return;
    // The neighbour is a row, not index plus or minus one. With rows for actions 1 and 3, moving
    // the first one down exchanges 1 and 3 and leaves the unlisted action 2 where it is.
    const wxTreeItemId item = m_tree->GetSelection();
    const wxTreeItemId neighbour = !item.IsOk() ? wxTreeItemId()
                                   : down       ? m_tree->GetNextSibling(item)
                                                : m_tree->GetPrevSibling(item);
    const int index = ItemAction(item), other = ItemAction(neighbour);
    // Covers a missing selection as well as a row at the end of the list, since both give an
    // invalid item and so -1. Moves started by other means than the buttons stop here too.
    if (index < 0 || other < 0)
        return;
    CCommit commit(*m_sheet.GetDocument());
    Record(commit);
    SwapActions(index, other);
    commit.Push();
    // The moved action now has the neighbour's index, so the selection follows it and the command
    // can be repeated.
    Rebuild(other);
}

// True means that the key has been dealt with and the tree must not see it. False leaves the
// normal movement between rows to the tree.
bool CPropPgeActionList::OnKeydownActions(int keyCode) {
    const wxTreeItemId item = m_tree->GetSelection();
    // Handled before the test for a selection, so the Delete key is used up even when OnDelete
    // finds nothing to remove.
    if (keyCode == WXK_DELETE) {
        OnDelete();
        return true;
    }
    if (!item.IsOk() || m_tree->IsEmpty())
        return false;
    const wxTreeItemId root = m_tree->GetRootItem();
    // Up on the first row wraps to the last, and Down on the last row to the first. Inside the
    // list the key is left to the tree.
    if (keyCode == WXK_UP && !m_tree->GetPrevSibling(item).IsOk()) {
        m_tree->SelectItem(m_tree->GetLastChild(root));
        return true;
    }
    if (keyCode == WXK_DOWN && !m_tree->GetNextSibling(item).IsOk()) {
        wxTreeItemIdValue cookie;
        m_tree->SelectItem(m_tree->GetFirstChild(root, cookie));
        return true;
    }
    return false;
}

// --- The button's page ---

CPropPgeButtonActions::CPropPgeButtonActions(CPropShtProperties& sheet)
    : CPropPgeActionList(sheet, "Actions", 1026, 1027, 1028) {}

CWidgetButton* CPropPgeButtonActions::OwnerButton() const {
    // A button counts as the owner only while the sheet shows a button selection; otherwise
    // Actions() sees no owner from here.
    return m_sheet.GetSelection() == SET_BUTTON ? m_sheet.GetButton() : nullptr;
}

CFolderDevice* CPropPgeButtonActions::Device() const {
    return DeviceOf(m_sheet.GetPage());
}

CUndoRedoElement& CPropPgeButtonActions::Entry(CCommit& commit) {
    CWidgetButton* button = m_sheet.GetButton();
    // The button, its function ID and its GID are read at this moment, so the entry describes the
    // state before the edit only if it is made first. Callers must already know that a button is
    // selected, as it is dereferenced here.
    CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_ACTIONS);
    entry.SetWidgetButton(button);
    entry.CreateCopyWidgetButton(*button);
    entry.SetFunctionID(button->GetFunctionID());
    entry.SetGID(button->GetGID());
    return entry;
}

void CPropPgeButtonActions::PrepareJump(CDlgCreateJump& dialog) {
    dialog.SetCurrentFolder(m_sheet.GetPage());
}

void CPropPgeButtonActions::PrepareLink(CDlgCreateLink& dialog) {
    dialog.SetCurrentWidget(m_sheet.GetButton());
}

// --- The hard keys' page ---

namespace {

// The position in this array is the index of the key in the device: caption i belongs to
// GetHardkey(i), tooltip and click included. The order therefore cannot be changed for looks;
// kKeyX sets the places.
constexpr const char* kKeyCaptions[CPropPgeRIV4100Hardkeys::kNrOfKeys] = {"V+", "V-", "C+", "C-",
                                                                          "M"};
// Left edges within the picture, by key index and so not from left to right. With keys 24 wide,
// the one at 77 ends at 101 and leaves 2 pixels before the one at 103; the pair at 133 and 159 is
// spaced alike.
constexpr int kKeyX[CPropPgeRIV4100Hardkeys::kNrOfKeys] = {103, 77, 159, 133, 19};
constexpr int kKeyY = 36;
const wxSize kPicture(200, 72);

} // namespace

CPropPgeRIV4100Hardkeys::CPropPgeRIV4100Hardkeys(CPropShtProperties& sheet)
    : CPropPgeActionList(sheet, "Hard buttons", 1032, 1041, 1043) {
    // Fetched before the picture exists, as the picture becomes a child of this page too. At this
    // point the first child is one that the base constructor made.
    wxWindow* listFirst = GetChildren().empty() ? nullptr : GetChildren().front();
    m_picture = new wxWindow(this, 1020, wxDefaultPosition, kPicture);
    // The picture stands above the action list: Tab reaches it first, as
    // the eye does, though the list's fields were made before it.
    if (listFirst)
        m_picture->MoveBeforeInTabOrder(listFirst);
    m_picture->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(m_picture);
        // The top of the remote: its body and the key field.
        dc.SetBrush(wxBrush(wxColour(70, 74, 82)));
        dc.SetPen(wxPen(wxColour(40, 42, 48)));
        dc.DrawRoundedRectangle(1, 1, kPicture.x - 2, kPicture.y - 2, 12);
        dc.SetBrush(wxBrush(wxColour(150, 190, 210)));
        dc.DrawRectangle(12, 8, kPicture.x - 24, 20);
    });
    for (int i = 0; i < kNrOfKeys; ++i) {
        // The keys are children of the picture, so their coordinates count from its corner and
        // they move along with it.
        m_keys[i] =
            new CHardkeyButton(m_picture, 1021 + i, kKeyCaptions[i], wxPoint(kKeyX[i], kKeyY));
        // The index is captured by value, so each key keeps its own number after the loop has
        // ended.
        m_keys[i]->onClick = [this, i] { OnKey(i); };
    }
    // The base constructor has already built the sizer; inserting at 0 puts the picture above
    // everything else.
    GetSizer()->Insert(0, m_picture, 0, wxLEFT | wxTOP, 8);
    m_keys[0]->SetValue(true);
}

CHardkeyButton::CHardkeyButton(wxWindow* parent, int id, const wxString& caption, const wxPoint& at)
    : wxWindow(parent, id, at, wxSize(24, 24)), m_caption(caption) {
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetBrush(wxBrush(m_pushed ? wxColour(40, 110, 190) : wxColour(200, 204, 210)));
        dc.SetPen(wxPen(m_pushed ? wxColour(20, 60, 120) : wxColour(90, 94, 100)));
        dc.DrawRoundedRectangle(0, 0, size.x, size.y, 5);
        dc.SetFont(wxFont(wxFontInfo(7).Bold()));
        dc.SetTextForeground(m_pushed ? *wxWHITE : *wxBLACK);
        const wxSize text = dc.GetTextExtent(m_caption);
        // Centres the caption by halving the space left over: in a width of 24 a text 14 wide
        // starts at 5.
        dc.DrawText(m_caption, (size.x - text.x) / 2, (size.y - text.y) / 2);
    });
    // A click only reports. The key does not change its own look; OnKey does that through
    // SetValue, so that the other keys are released at the same time.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        if (onClick)
            onClick();
    });
}

void CHardkeyButton::SetValue(bool pushed) {
    // Load and OnKey set all keys each time, so the comparison avoids repainting those that stay
    // as they are.
    if (pushed != m_pushed) {
        m_pushed = pushed;
        Refresh();
    }
}

CHardkey* CPropPgeRIV4100Hardkeys::GetCurrentHardkey() const {
    const int set = m_sheet.GetSelection();
    CFolderDevice* device = m_sheet.GetDevice();
    // A key belongs to a device, so any other selection means no key, and the shared page then
    // shows itself empty and disabled.
    if (!device || (set != SET_DEVICE && set != SET_HOME_DEVICE))
        return nullptr;
    return device->GetHardkey(m_keyIndex);
}

void CPropPgeRIV4100Hardkeys::OnKey(int index) {
    if (index < 0 || index >= kNrOfKeys)
        return;
    m_keyIndex = index;
    // Makes the keys work like radio buttons, with exactly one pushed.
    for (int i = 0; i < kNrOfKeys; ++i)
        m_keys[i]->SetValue(i == index);
    // The chosen key is remembered in any case; the list is read again only when IsInserted()
    // holds.
    if (IsInserted())
        Load();
}

void CPropPgeRIV4100Hardkeys::Load() {
    CFolderDevice* device = m_sheet.GetDevice();
    for (int i = 0; i < kNrOfKeys; ++i) {
        // The names come from the device and may differ from the captions, so the tooltips are
        // renewed on each load and cleared without a device.
        CHardkey* key = device ? device->GetHardkey(i) : nullptr;
        m_keys[i]->SetToolTip(key ? Wx(key->GetHardkeyName()) : wxString());
        m_keys[i]->SetValue(i == m_keyIndex);
    }
    // Comes last: the shared part reads the list of the key at m_keyIndex, which the loop above
    // has just shown as pushed.
    CPropPgeActionList::Load();
}

bool CPropPgeRIV4100Hardkeys::MayEdit() const {
    CHardkey* key = GetCurrentHardkey();
    // A key that is not programmable still shows its actions, but the adding, editing and deleting
    // commands refuse to work on it.
    return key && key->IsProgrammable();
}

CFolderDevice* CPropPgeRIV4100Hardkeys::Device() const {
    return m_sheet.GetDevice();
}

CUndoRedoElement& CPropPgeRIV4100Hardkeys::Entry(CCommit& commit) {
    CFolderDevice* device = m_sheet.GetDevice();
    CUndoRedoElement& entry = commit.Modify(UNDO_DEVICE_ACTIONS);
    entry.SetFolderDevice(device);
    // The entry is given the whole device and not just the current key, so it does not depend on
    // which key is pushed when it is used later.
    entry.SetDeviceActions(*device);
    return entry;
}

// A hard key does not stand on a page, so there is no current folder to suggest.
void CPropPgeRIV4100Hardkeys::PrepareJump(CDlgCreateJump&) {}

void CPropPgeRIV4100Hardkeys::PrepareLink(CDlgCreateLink& dialog) {
    // The dialog is told which key the link would start from.
    dialog.SetCurrentHardkey(GetCurrentHardkey());
}
