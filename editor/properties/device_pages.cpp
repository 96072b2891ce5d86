/*
 * Builds two property pages for the sheet's selected device: one picks its type, brand and code
 * set from the code database and sets its hide, template and watch flags; the other sets its
 * signal type and Hubbo name. Load copies the device's present state into the controls, and the
 * control handlers write changes back as undoable commits. Both pages store part of their data in
 * the device's one CExtendedData, so each changes a fresh copy and commits it only when it
 * differs. In the commits the old value is staged first, then the model is changed, and Push comes
 * last.
 */
#include "editor/properties/device_pages.h"

#include <cstring>
#include <memory>

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "editor/dialogs/list_type_ahead.h"
#include "editor/documents/code_database.h"
#include "editor/documents/commit.h"
#include "editor/documents/device_link.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/wx_text.h"
#include "editor/gallery/ircode_database.h"
#include "editor/model/folder_device.h"
#include "editor/model/trace_log.h"
#include "platform/codepage.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"

namespace izav::properties {

// An empty name passes, so a caller that needs a name must test for that itself, as OnAutoDetect
// does. Length is counted in bytes, and a name of exactly kMaxHubboName bytes is still accepted.
bool IsHubboNameText(const std::string& name) {
    if (name.size() > kMaxHubboName)
        return false;
    // The ranges are spelled out so that the answer does not depend on the locale. Accented
    // letters, spaces and underscores all fail: "hub-1.lan" passes, "hub_1" does not.
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

HubboChoice SelectHubbo() {
    return izav::DeviceLink().SelectHubbo();
}

} // namespace izav::properties

using namespace izav::properties;

namespace {

const char* const kWatchText =
    "Watch device is used on the Vevarud to allow the Electronic Program Guide to switch the "
    "channel on your TV. Please refer to Vevarud Edit help under \"The Watch Device\".";

// Null when there is no application object or it holds no database; the three list loaders then
// return false and leave their lists untouched.
ICodeDatabase* CodeDatabase() {
    IApplication* app = izav::App();
    return app ? app->GetDatabase() : nullptr;
}

// Gives the device the extended data `data` as one edit, whose entry gives
// it its present extended data back.
void CommitExtendedData(CDocBase& document, CFolderDevice& device, const CExtendedData& data) {
    CCommit commit(document);
    CUndoRedoElement& entry = commit.Modify(UNDO_DEVICE_RF);
    entry.SetFolderDevice(&device);
    // The old data must be read before SetExtendedData below; after it, the entry would hold the
    // new data and undo would change nothing.
    entry.SetDeviceExtendedData(device.GetExtendedData());
    device.SetExtendedData(data);
    commit.Push();
}

} // namespace

// --- Settings ---

CPropPgeDeviceSettings::CPropPgeDeviceSettings(CPropShtProperties& sheet)
    : CPropPage(sheet, "Settings") {
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Device and Brand");
    wxWindow* frame = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1, 1);
    // Adds one label and list pair to the two-column grid. The list lands in the second column,
    // the one made growable above, so the lists take up extra width and the labels do not.
    const auto row = [&](const char* label, int id) {
        grid->Add(new wxStaticText(frame, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* list = new List(frame, id, FromDIP(wxSize(240, -1)));
        grid->Add(list, 1, wxEXPAND);
        izav::dialogs::AttachTypeAhead(list);
        return list;
    };
    m_devices = row("Type of device:", 1055);
    m_brands = row("Brand:", 1056);
    m_codeSets = row("Code set: ", 1057);
    // Each Entries record ties a list to the ids of its rows. Fill writes both together, and
    // Selected and Select translate between a row position and an id.
    m_deviceEntries.list = m_devices;
    m_brandEntries.list = m_brands;
    m_codeSetEntries.list = m_codeSets;
    box->Add(grid, 0, wxEXPAND | wxALL, 6);
    all->Add(box, 0, wxEXPAND | wxALL, 6);
    m_watch = new wxCheckBox(this, 1048, "Make this device the Watch Device.");
    all->Add(m_watch, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_watchText = new wxStaticText(this, 1039, kWatchText);
    m_watchText->Wrap(FromDIP(500));
    all->Add(m_watchText, 0, wxALL, 10);
    m_hidden = new wxCheckBox(this, 1031, "Hide this device in the Device List.");
    all->Add(m_hidden, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_template = new wxCheckBox(this, 1047, "Use the device as a template on the Remote Control");
    // Shown only in advanced mode; the sheet keeps room for it either way.
    all->Add(m_template, wxSizerFlags().Border(wxALL, 10).ReserveSpaceEvenIfHidden());
    m_template->Hide();
    SetSizer(all);
    // These events come from the user's choices. Setting a selection or a check box from code
    // sends none of them, so Load can fill the controls without recording an edit.
    m_devices->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangeDevice(); });
    m_brands->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangeBrand(); });
    m_codeSets->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangeCodeset(); });
    m_hidden->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnShowhide(); });
    m_template->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnTemplate(); });
    m_watch->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnWatchDevice(); });
}

CPropPgeDeviceSettings::~CPropPgeDeviceSettings() {
    // The page opened the application's code-set database; it goes with it.
    if (m_opened)
        if (IApplication* app = izav::App())
            app->CloseDatabase();
}

// Without a device and a document the page is left as it was. Otherwise the flags are shown first,
// as they need no database, and the lists last, since any failure to open the database ends the
// function.
void CPropPgeDeviceSettings::Load() {
    CFolderDevice* device = m_sheet.GetDevice();
    CDocBase* document = m_sheet.GetDocument();
    if (!device || !document)
        return;
    if (m_sheet.GetNetworkDocument()) {
        const bool advanced = izav::settings::ReadAdvancedMode();
        // For folder type 10 the hide, template and watch controls are all taken off the page.
        const bool home = device->GetFolderType() == 10;
        m_template->Show(advanced && !home);
        m_template->Enable(advanced && !home);
        m_hidden->Show(!home);
        m_watch->Show(!home);
        m_watchText->Show(!home);
        // Both boxes are enabled afresh before the exclusion test below, because the previously
        // shown device may have left one of them disabled.
        m_hidden->Enable(!home);
        // The two flags exclude each other.
        if (device->IsHidden())
            m_template->Disable();
        else if (device->IsDeviceTemplate())
            m_hidden->Disable();
        m_hidden->SetValue(device->IsHidden());
        m_template->SetValue(device->IsDeviceTemplate());
        m_watch->SetValue(device->GetWatchDevice());
        Layout();
    }
    IApplication* app = izav::App();
    if (!app)
        return;
    // The database is reopened when the document names another source than the last one used here,
    // or when the application no longer has one open. Otherwise the open one is reused, which
    // spares a reopen at each Load.
    if (document->GetDSN() != m_connectText || !app->GetDatabase()) {
        app->CloseDatabase();
        m_connectText = document->GetDSN();
        m_opened = app->OpenDatabase(m_connectText) != nullptr;
        if (!m_opened)
            return; // the lists stay as they were
    }
    // The device stores external ids, while the lists work with the database's own row ids. m_ids
    // holds the first kind here and the second after FillInternalIDs. When no row matches, all
    // three become -1, which Select takes as "nothing selected".
    const CExtendedData data = device->GetExtendedData();
    m_ids[0] = data.GetDeviceId().GetDeviceId();
    m_ids[1] = data.GetBrandId().GetBrandId();
    m_ids[2] = data.GetCodeSetId().GetCodeSetId();
    if (!FillInternalIDs())
        m_ids[0] = m_ids[1] = m_ids[2] = -1;
    // The order matters: LoadBrands reads the selected type, and LoadCodeSets reads the selected
    // type and brand. Selecting after loading the next list would fill that list for the wrong
    // parent.
    if (LoadDevices()) {
        SelectDevice(m_ids[0]);
        if (LoadBrands()) {
            SelectBrand(m_ids[1]);
            if (LoadCodeSets())
                SelectCodeset(m_ids[2]);
        }
    }
}

// Answers the id of the selected row, not its position. -1 stands for no selection and also for a
// position that has no id.
int CPropPgeDeviceSettings::Selected(const Entries& entries) {
    const int at = entries.list->GetSelection();
    if (at < 0 || at >= static_cast<int>(entries.ids.size()))
        return -1;
    return entries.ids[static_cast<std::size_t>(at)];
}

// The old selection is cleared first, so an id that is not in the list leaves the list with
// nothing selected instead of a row of the former device. If an id occurs twice, the first row
// wins.
bool CPropPgeDeviceSettings::Select(Entries& entries, int id) {
    entries.list->SetSelection(wxNOT_FOUND);
    if (id == -1)
        return false;
    for (std::size_t i = 0; i < entries.ids.size(); ++i)
        if (entries.ids[i] == id) {
            entries.list->SetSelection(static_cast<int>(i));
            return true;
        }
    return false;
}

void CPropPgeDeviceSettings::SelectDevice(int id) {
    Select(m_deviceEntries, id);
}
void CPropPgeDeviceSettings::SelectBrand(int id) {
    Select(m_brandEntries, id);
}
void CPropPgeDeviceSettings::SelectCodeset(int id) {
    Select(m_codeSetEntries, id);
}

// Turns m_ids from external into internal ids in place. On failure m_ids is left unchanged, still
// holding external ids, so the caller must not use it to select rows.
bool CPropPgeDeviceSettings::FillInternalIDs() {
    const auto row =
        izav::ircode::InternalIdsOfCodeSet(CodeDatabase(), m_ids[0], m_ids[1], m_ids[2]);
    if (!row)
        return false;
    m_ids[0] = row->DEV_ID;
    m_ids[1] = row->BR_ID;
    m_ids[2] = row->CDS_ID;
    return true;
}

// The reverse of FillInternalIDs: takes the rows selected in the three lists and leaves the
// external ids in m_ids, ready to be stored in the device. It fails, with m_ids unchanged, while
// any list has no selection.
bool CPropPgeDeviceSettings::FillIDs() {
    const int device = Selected(m_deviceEntries), brand = Selected(m_brandEntries),
              codeSet = Selected(m_codeSetEntries);
    if (device == -1 || brand == -1 || codeSet == -1)
        return false;
    const auto row = izav::ircode::ExternalIdsOfCodeSet(CodeDatabase(), device, brand, codeSet);
    if (!row)
        return false;
    m_ids[0] = row->DEV_VUV_ID;
    m_ids[1] = row->BR_VUV_ID;
    m_ids[2] = row->CDS_VUV_ID;
    return true;
}

namespace {
// The rows' names into the list in one call: a list told of each entry on
// its own redoes its work for every one.
template <typename Entries, typename Rows, typename Name, typename Id>
bool Fill(Entries& entries, const Rows& rows, Name name, Id id) {
    // Names and ids are gathered in the same order, so position i in the list belongs to ids[i].
    // With no rows the list is emptied all the same, and the false answer tells the caller to stop
    // going down the chain.
    wxArrayString names;
    names.reserve(rows.size());
    entries.ids.clear();
    entries.ids.reserve(rows.size());
    for (const auto& r : rows) {
        names.push_back(izav::WxFromText(name(r)));
        entries.ids.push_back(id(r));
    }
    entries.list->Set(names);
    return !rows.empty();
}
} // namespace

bool CPropPgeDeviceSettings::LoadDevices() {
    ICodeDatabase* db = CodeDatabase();
    if (!db)
        return false;
    return Fill(
        m_deviceEntries, izav::ircode::ReadDeviceTypes(db), [](auto& r) { return r.DEV_NAME; },
        [](auto& r) { return r.DEV_ID; });
}

bool CPropPgeDeviceSettings::LoadBrands() {
    ICodeDatabase* db = CodeDatabase();
    if (!db)
        return false;
    // With no type selected, Selected gives -1 and the query is made with device 0.
    const int device = std::max(0, Selected(m_deviceEntries));
    return Fill(
        m_brandEntries, izav::ircode::ReadBrands(db, device), [](auto& r) { return r.BR_NAME; },
        [](auto& r) { return r.BR_ID; });
}

bool CPropPgeDeviceSettings::LoadCodeSets() {
    ICodeDatabase* db = CodeDatabase();
    if (!db)
        return false;
    int device = Selected(m_deviceEntries), brand = Selected(m_brandEntries);
    // The pair is used whole or not at all: type 5 without a brand queries 0 and 0, not 5 and 0.
    if (device == -1 || brand == -1)
        device = brand = 0;
    return Fill(
        m_codeSetEntries, izav::ircode::ReadCodeSets(db, device, brand),
        [](auto& r) { return r.CDS_NAME; }, [](auto& r) { return r.CDS_ID; });
}

// Stores the three selections as one edit. False means that nothing was recorded, because a
// selection is missing, the database has no matching row, or the device already has these ids.
bool CPropPgeDeviceSettings::SetDevice() {
    CFolderDevice* device = m_sheet.GetDevice();
    CDocBase* document = m_sheet.GetDocument();
    if (!device || !document || !FillIDs())
        return false;
    // Starting from the device's present data keeps the signal type and host name, which the RF
    // page stores in the same object.
    CExtendedData data = device->GetExtendedData();
    CDeviceID deviceId;
    deviceId.SetDeviceId(m_ids[0]);
    CBrandID brandId;
    brandId.SetBrandId(m_ids[1]);
    CCodeSetID codeSetId;
    codeSetId.SetCodeSetId(m_ids[2]);
    data.SetDeviceId(deviceId);
    data.SetBrandId(brandId);
    data.SetCodeSetId(codeSetId);
    if (data == device->GetExtendedData())
        return false;
    CommitExtendedData(*document, *device, data);
    return true;
}

void CPropPgeDeviceSettings::OnSelchangeDevice() {
    // A type without brands, or a brand without code sets, stops the chain:
    // the device keeps what it had.
    if (!LoadBrands())
        return;
    // Setting the selection from code sends no event, so the next handler is called directly.
    // Choosing a type therefore runs down to its first brand and that brand's first code set, and
    // ends in a single commit by SetDevice.
    m_brands->SetSelection(0);
    OnSelchangeBrand();
}

void CPropPgeDeviceSettings::OnSelchangeBrand() {
    if (!LoadCodeSets())
        return;
    m_codeSets->SetSelection(0);
    OnSelchangeCodeset();
}

void CPropPgeDeviceSettings::OnSelchangeCodeset() {
    SetDevice();
}

void CPropPgeDeviceSettings::OnShowhide() {
    CFolderDevice* device = m_sheet.GetDevice();
    CDocBase* document = m_sheet.GetDocument();
    if (!device || !document)
        return;
    const bool was = device->IsHidden();
    const bool hidden = m_hidden->GetValue();
    // Done before the unchanged test, so the template box follows the hide box even when nothing
    // is recorded. A shown device gets it enabled only in advanced mode.
    m_template->Enable(!hidden && izav::settings::ReadAdvancedMode());
    if (was == hidden)
        return;
    CCommit commit(*document);
    CUndoRedoElement& entry = commit.Modify(UNDO_DEVICE_SHOWHIDE);
    entry.SetFolderDevice(device);
    entry.SetFolderDeviceShowHide(was);
    // Hiding is kept in two places, the folder's name and its flag, and both must change together.
    // The entry above holds just the former flag.
    const std::string name = device->GetFolderName();
    device->SetFolderName(hidden ? CFolder::SetHiddenFolderName(name)
                                 : CFolder::RemoveHiddenFolderName(name));
    device->SetHidden(hidden);
    commit.Hint({HINT_DEVICE_SHOWHIDE, device, nullptr})
        .Hint({HINT_SELECTION_LABEL, device, nullptr})
        .Push();
}

void CPropPgeDeviceSettings::OnTemplate() {
    CFolderDevice* device = m_sheet.GetDevice();
    CDocBase* document = m_sheet.GetDocument();
    if (!device || !document)
        return;
    const bool was = device->GetDeviceTemplate();
    const bool now = m_template->GetValue();
    // Keeps the two flags exclusive from this side: while the template box is checked, the hide
    // box cannot be used.
    m_hidden->Enable(!now);
    if (was == now)
        return;
    CCommit commit(*document);
    CUndoRedoElement& entry = commit.Modify(UNDO_DEVICE_TEMPLATE);
    entry.SetFolderDevice(device);
    entry.SetDeviceTemplate(was);
    device->SetDeviceTemplate(now);
    commit.Hint({HINT_DEVICE_TEMPLATE, device, nullptr}).Push();
}

// At most one device should be the watch device, so setting the flag here takes it from the
// others, after a question. Both directions go through SetWatchDeviceIndexes, which is given the
// folder index losing the flag and the one gaining it, with -1 for none.
void CPropPgeDeviceSettings::OnWatchDevice() {
    CFolderDevice* device = m_sheet.GetDevice();
    CDocBase* document = m_sheet.GetDocument();
    if (!device || !document)
        return;
    const bool set = m_watch->GetValue();
    if (set == device->GetWatchDevice())
        return;
    int self = -1;
    std::vector<std::pair<int, CFolderDevice*>> others;
    for (int i = 0; i < document->GetNrOfFolders(); ++i) {
        // A folder that is not a device casts to null and is passed over; since device is not null
        // here, it cannot be mistaken for it.
        auto* folder = dynamic_cast<CFolderDevice*>(document->GetFolder(i));
        if (folder == device)
            self = i;
        else if (folder && folder->GetWatchDevice())
            others.emplace_back(i, folder);
    }
    CCommit commit(*document);
    if (!set) {
        commit.Modify(UNDO_WATCH_DEVICE).SetWatchDeviceIndexes(self, -1);
        device->SetWatchDevice(false);
        commit.Hint({HINT_WATCH_DEVICE, device, nullptr}).Push();
        return;
    }
    if (!others.empty()) {
        // A damaged file may name several: one answer serves them all.
        std::string names;
        for (const auto& [index, other] : others)
            names += (names.empty() ? "" : ", ") + other->GetFolderName();
        const auto text = izav::CMessageText::Formatted(izav::IDS_REPLACE_WATCH_DEVICE,
                                                        {names, device->GetFolderName()});
        if (izav::Notifier().MessageBox(text, izav::MsgButtons::YesNo, izav::MsgIcon::Question) !=
            izav::MsgAnswer::Yes) {
            // The user has already checked the box, so a refusal has to uncheck it. No entry has
            // been staged and no flag touched at this point.
            m_watch->SetValue(false);
            return;
        }
    }
    // Each further former watch device gets an entry of its own before the
    // one that moves the flag, so undo gives every one its flag back.
    for (std::size_t k = 1; k < others.size(); ++k)
        commit.Modify(UNDO_WATCH_DEVICE).SetWatchDeviceIndexes(others[k].first, -1);
    // Example: folders 2 and 5 have the flag and the device is folder 7. The loop stages (5, -1),
    // this stages (2, 7), and then 2 and 5 are cleared and 7 is set. With no former watch device
    // the one entry is (-1, 7).
    commit.Modify(UNDO_WATCH_DEVICE)
        .SetWatchDeviceIndexes(others.empty() ? -1 : others.front().first, self);
    for (const auto& [index, other] : others) {
        other->SetWatchDevice(false);
        commit.Hint({HINT_WATCH_DEVICE, other, nullptr});
    }
    device->SetWatchDevice(true);
    commit.Hint({HINT_WATCH_DEVICE, device, nullptr}).Push();
}

// --- RF ---

CPropPgeHUBBO::CPropPgeHUBBO(CPropShtProperties& sheet)
    : CPropPage(sheet, "RF"), m_chooser(&izav::properties::SelectHubbo) {
    // The chooser starts as SelectHubbo but is held in a member, and OnAutoDetect calls whatever
    // that member holds.
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* signals = new wxStaticBoxSizer(wxVERTICAL, this, "Vevarud Signals");
    // wxRB_GROUP opens a new group here and the next button joins it, so choosing one clears the
    // other.
    m_ir = new wxRadioButton(signals->GetStaticBox(), 1041, "IR Enabled", wxDefaultPosition,
                             wxDefaultSize, wxRB_GROUP);
    m_rf = new wxRadioButton(signals->GetStaticBox(), 1042, "RF Enabled");
    signals->Add(m_ir, 0, wxALL, 6);
    signals->Add(m_rf, 0, wxALL, 6);
    all->Add(signals, 0, wxEXPAND | wxALL, 6);
    auto* hubbo = new wxStaticBoxSizer(wxVERTICAL, this, "Configure Hubbo ");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(hubbo->GetStaticBox(), wxID_ANY, "Hubbo Name"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_name = new wxTextCtrl(hubbo->GetStaticBox(), 1016, wxString(), wxDefaultPosition,
                            FromDIP(wxSize(180, -1)));
    m_name->SetMaxLength(kMaxHubboName);
    row->Add(m_name, 1, wxALIGN_CENTER_VERTICAL);
    hubbo->Add(row, 0, wxEXPAND | wxALL, 6);
    m_detect = new wxButton(hubbo->GetStaticBox(), 1018, "Auto Detect");
    hubbo->Add(m_detect, 0, wxALL, 6);
    all->Add(hubbo, 0, wxEXPAND | wxALL, 6);
    SetSizer(all);
    m_ir->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnIREnable(); });
    m_rf->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnRFEnable(); });
    m_name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeHubboName(); });
    m_detect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAutoDetect(); });
}

// The name and the detection matter only for RF, so signal type 0 disables both controls.
void CPropPgeHUBBO::EnableName() {
    m_name->Enable(m_signalType != 0);
    m_detect->Enable(m_signalType != 0);
}

void CPropPgeHUBBO::Load() {
    CFolderDevice* device = m_sheet.GetDevice();
    if (!device)
        return;
    const CExtendedData data = device->GetExtendedData();
    m_signalType = data.GetSignalType();
    m_hostName = data.GetHostName();
    // While m_loading is set, OnChangeHubboName returns at once, so filling the field cannot be
    // taken for typing and stored as an edit.
    m_loading = true;
    m_ir->SetValue(m_signalType == 0);
    m_rf->SetValue(m_signalType != 0);
    m_name->ChangeValue(izav::WxFromText(m_hostName));
    m_loading = false;
    EnableName();
}

// Writes both members to the device. Handlers may call it freely: when the copy equals what the
// device has, it returns without a commit, so clicking the option already in force adds no undo
// step.
void CPropPgeHUBBO::SetHubboData() {
    CFolderDevice* device = m_sheet.GetDevice();
    CDocBase* document = m_sheet.GetDocument();
    if (!device || !document)
        return;
    CExtendedData data = device->GetExtendedData();
    data.SetSignalType(m_signalType);
    data.SetHostName(m_hostName);
    if (data == device->GetExtendedData())
        return;
    CommitExtendedData(*document, *device, data);
}

void CPropPgeHUBBO::OnIREnable() {
    m_signalType = 0;
    EnableName();
    SetHubboData();
    // Reading the device back makes the controls show what is really stored.
    Load();
}

void CPropPgeHUBBO::OnRFEnable() {
    m_signalType = 1;
    EnableName();
    SetHubboData();
    Load();
}

void CPropPgeHUBBO::OnChangeHubboName() {
    if (m_loading || !m_sheet.GetDevice())
        return;
    // The text is converted first because the rule counts and tests code page bytes, the form in
    // which the name is stored.
    const std::string typed = izav::Utf8ToCodePage(m_name->GetValue().utf8_string());
    if (!IsHubboNameText(typed)) {
        // The old name comes back; nothing is stored.
        m_loading = true;
        // m_hostName still holds the last accepted text: with "my" stored, typing an underscore
        // gives "my_", which is refused, and the field returns to "my". The caret is then put at
        // the end so that typing can go on.
        m_name->ChangeValue(izav::WxFromText(m_hostName));
        m_name->SetInsertionPointEnd();
        m_loading = false;
        RefuseValue(m_name, izav::IDS_BAD_HUBBO_NAME);
        return;
    }
    m_hostName = typed;
    // An accepted text is stored at each change, not when the field is left. Load is not called,
    // as the field already shows this text and rewriting it could move the caret.
    SetHubboData();
}

void CPropPgeHUBBO::OnAutoDetect() {
    if (!m_sheet.GetDevice() || !m_chooser)
        return;
    HubboChoice choice;
    {
        // The busy cursor lasts only for this block, so it is gone before any message box below
        // appears.
        wxBusyCursor busy;
        choice = m_chooser();
    }
    // Cancelled or nothing found: the library said so; nothing changes.
    if (!choice.Chosen())
        return;
    // The chosen name must pass the same rule as a typed one, and here an empty name is refused
    // too. m_hostName is set only after this test, so a bad answer leaves the page and the device
    // as they were.
    if (!IsHubboNameText(choice.hostName) || choice.hostName.empty()) {
        izav::Notifier().MessageBox(izav::IDS_BAD_HUBBO_NAME, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
        return;
    }
    m_hostName = choice.hostName;
    SetHubboData();
    Load();
}
