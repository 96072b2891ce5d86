/*
 * Puts two property pages between the document's model and the user's controls. Load copies the
 * model into the controls, while Commit and OnItem carry one user change back through a CCommit
 * and then call Load again, so the controls end up showing what the model holds. Both pages ask
 * the sheet for the network document on each call instead of keeping a pointer, and cope with
 * getting none.
 */
#include "editor/properties/system_pages.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/undo_element.h"
#include "editor/model/folder_page.h"
#include "editor/properties/prop_pages.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace {

// The number a field holds; none for anything but a plain decimal number.
std::optional<int> NumberOf(const wxTextCtrl* field) {
    const std::string text = field->GetValue().Strip(wxString::both).utf8_string();
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be consumed: "12s" stops at the "s" and is refused, and a number too
    // large for int comes back with an error code. "-5" does parse, so the caller's range check
    // has to turn it down.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

// --- Settings ---

CPropPgeZOR120Settings::CPropPgeZOR120Settings(CPropShtProperties& sheet)
    : CPropPage(sheet, "Settings") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Display");
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    const char* labels[2] = {"LCD time-out:", "Backlight time-out:"};
    const char* ranges[2] = {"seconds (3 to 120)", "seconds (1 to 120, not above the LCD)"};
    const int ids[2] = {1130, 1131};
    // Each turn fills one grid row of three cells: label, field, range text. The index doubles as
    // the Field value, so the arrays must keep the enum's order, LCD first. The callback captures
    // it by value because it runs long after the loop.
    for (int f = 0; f < 2; ++f) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, labels[f]), 0,
                  wxALIGN_CENTER_VERTICAL);
        m_fields[f] = new wxTextCtrl(box->GetStaticBox(), ids[f], "", wxDefaultPosition,
                                     FromDIP(wxSize(60, -1)), wxTE_PROCESS_ENTER);
        grid->Add(m_fields[f]);
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, ranges[f]), 0,
                  wxALIGN_CENTER_VERTICAL);
        izav::properties::CommitOnEnterAndFocusLoss(m_fields[f], [this, f] { Commit(Field(f)); });
    }
    box->Add(grid, 0, wxALL, 8);
    sizer->Add(box, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
}

void CPropPgeZOR120Settings::Load() {
    CDocRIV4100* network = m_sheet.GetNetworkDocument();
    if (!network)
        return;
    const ZODSettings settings = network->GetSystemProperties().GetZODSettings();
    // Commit returns at once while this flag is set, so filling the fields cannot be taken for
    // user input. ChangeValue also sends no text event, unlike SetValue.
    m_loading = true;
    m_fields[LCD]->ChangeValue(wxString::Format("%d", settings.GetLCDTimeOut()));
    m_fields[BACKLIGHT]->ChangeValue(wxString::Format("%d", settings.GetBackLightTimeOut()));
    m_loading = false;
}

bool CPropPgeZOR120Settings::Commit(Field f) {
    CDocRIV4100* network = m_sheet.GetNetworkDocument();
    // This false comes without a warning, since nothing was judged: there is no configuration,
    // Load is filling the fields, or the page is out of the notebook.
    if (!network || m_loading || !IsInserted())
        return false;
    CSysPropsZOR120& props = network->GetSystemProperties();
    // A local copy: nothing reaches the model until SetZODSettings below, so a refused value needs
    // no rollback.
    ZODSettings settings = props.GetZODSettings();
    const int oldLCD = settings.GetLCDTimeOut();
    const int oldBacklight = settings.GetBackLightTimeOut();
    int lcd = oldLCD, backlight = oldBacklight;
    const std::optional<int> value = NumberOf(m_fields[f]);
    bool good = false;
    if (f == LCD) {
        // With LCD 30 and backlight 20, typing 10 gives 10 and 10, while typing 40 leaves the
        // backlight at 20.
        good = value && *value >= kMinLCD && *value <= kMaxTimeOut;
        if (good) {
            lcd = *value;
            // The backlight cannot stay on longer than the display: it
            // comes down with it, in the same entry.
            backlight = std::min(backlight, lcd);
        }
    } else {
        // The backlight is held against the LCD time in the model and never raises it: with LCD
        // 30, 30 is accepted and 31 refused.
        good = value && *value >= kMinBacklight && *value <= kMaxTimeOut && *value <= oldLCD;
        if (good)
            backlight = *value;
    }
    if (!good) {
        // The old value comes back; nothing is recorded.
        Load();
        RefuseValue(m_fields[f],
                    (f == LCD ? izav::IDS_BAD_LCD_TIMEOUT : izav::IDS_BAD_BACKLIGHT_TIMEOUT));
        return false;
    }
    // An unchanged value makes no history entry, so merely leaving a field adds no undo step.
    if (lcd == oldLCD && backlight == oldBacklight) {
        Load(); // " 10" shows as "10"
        return true;
    }
    CCommit commit(*network);
    CUndoRedoElement& entry = commit.Modify(UNDO_SETTINGS_TIMEOUTS);
    // Both old values are recorded whichever field was edited, because lowering the LCD time can
    // change the backlight too.
    entry.SetCFSettingLCDTimeout(oldLCD);
    entry.SetCFSettingLCDBacklightTimeout(oldBacklight);
    settings.SetLCDTimeOut(lcd);
    settings.SetBackLightTimeOut(backlight);
    props.SetZODSettings(settings);
    commit.Push();
    Load();
    return true;
}

// --- System page ---

const std::vector<CPropPgeSystemPage::Item>& CPropPgeSystemPage::Items() {
    // An index into this list is also the index into m_boxes and the argument of OnItem, so the
    // order here is the order of the check boxes.
    static const std::vector<Item> items = {
        {"Device left button", {0}}, {"Device right button", {1}},  {"Cursor navigation", {9}},
        {"Time and date", {10, 11}}, {"Page number", {12}},         {"Device name", {13}},
        {"Battery level", {14}},     {"Activity icon", {8, 2, 15}},
    };
    return items;
}

CPropPgeSystemPage::CPropPgeSystemPage(CPropShtProperties& sheet)
    : CPropPage(sheet, "System Page") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Shown on every page of the remote");
    const std::vector<Item>& items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* check = new wxCheckBox(box->GetStaticBox(), wxID_ANY, items[i].label);
        check->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) { OnItem(i); });
        box->Add(check, 0, wxALL, 4);
        m_boxes.push_back(check);
    }
    sizer->Add(box, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
}

void CPropPgeSystemPage::Load() {
    CDocRIV4100* network = m_sheet.GetNetworkDocument();
    // Without a system page the boxes are cleared and disabled, so they offer nothing to switch.
    const bool page = network && network->GetSystemPage();
    const std::vector<Item>& items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        // An item counts as shown while any of its parts is on the page.
        bool present = false;
        for (int code : items[i].codes)
            present = present || (page && network->IsSystemItemPresent(code));
        // SetValue sends no check box event, so loading does not run OnItem.
        m_boxes[i]->SetValue(present);
        m_boxes[i]->Enable(page);
    }
}

void CPropPgeSystemPage::OnItem(size_t item) {
    CDocRIV4100* network = m_sheet.GetNetworkDocument();
    CFolderPage* page = network ? network->GetSystemPage() : nullptr;
    // The click has already flipped the box, so Load sets it back to the model's state.
    if (!page || item >= Items().size()) {
        Load();
        return;
    }
    const std::vector<int>& codes = Items()[item].codes;
    // The documents mark themselves modified when an item comes or goes.
    CCommit commit(*network);
    if (m_boxes[item]->GetValue()) {
        // The widgets on the page are noted before inserting, and whatever is there afterwards but
        // not in this set is new. That finds the additions whichever insert call made them.
        std::unordered_set<const CWidget*> before;
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            before.insert(page->GetWidget(i));
        for (int code : codes) {
            // A part already on the page is not inserted twice, nor does it count as added, so
            // undo leaves it in place.
            if (network->IsSystemItemPresent(code))
                continue;
            // The code's range picks the insert call. The activity icon uses all three: 8 goes in
            // as a panel, 2 as a button and 15 as an item.
            if (code <= 2)
                network->InsertSystemButtons(code);
            else if (code <= 9)
                network->InsertSystemPanels(code);
            else
                network->InsertSystemItems(code);
        }
        std::vector<CWidget*> added;
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (!before.count(page->GetWidget(i)))
                added.push_back(page->GetWidget(i));
        if (!added.empty()) {
            // Undo takes the new items off again, redo puts them back.
            CUndoRedoElement& entry = commit.Modify(UNDO_SELECTION_ADD);
            entry.SetFolderPage(page);
            entry.SetSelection(added, {});
            commit.Push();
        }
    } else {
        // The entry is needed before the removal, as each RemoveSystemItem call is handed it. All
        // codes of the item share it, so time and date return with one undo.
        CUndoRedoElement& entry = commit.Modify(UNDO_SELECTION_DELETE);
        entry.SetFolderPage(page);
        for (int code : codes)
            network->RemoveSystemItem(code, &entry);
        // Where the removals left no selection in the entry, it is not pushed.
        if (entry.KeepsSelection())
            commit.Push();
    }
    Load();
}
