#include "editor/properties/dlg_add_ircode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "editor/dialogs/action_icons.h"
#include "editor/dialogs/action_values.h"
#include "editor/dialogs/list_type_ahead.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/shell_services.h"
#include "editor/docview/wx_text.h"
#include "editor/gallery/ircode_database.h"
#include "editor/model/action.h"
#include "platform/codepage.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "translator/ircode/ircode_api.h"

namespace izav::dialogs {

IRNumbers FillInternalIDs(ICodeDatabase* db, const IRNumbers& external) {
    if (auto row = izav::ircode::InternalIdsOfFunction(db, external.device, external.brand,
                                                       external.codeSet, external.function))
        return {row->DEV_ID, row->BR_ID, row->CDS_ID, row->FUN_ID};
    if (auto row = izav::ircode::InternalIdsOfCodeSet(db, external.device, external.brand,
                                                      external.codeSet))
        return {row->DEV_ID, row->BR_ID, row->CDS_ID, -1};
    return {};
}

IRNumbers FillIDs(ICodeDatabase* db, const IRNumbers& internal) {
    if (internal.device < 0 || internal.brand < 0 || internal.codeSet < 0 || internal.function < 0)
        return {};
    if (auto row = izav::ircode::ExternalIdsOfFunction(db, internal.device, internal.brand,
                                                       internal.codeSet, internal.function))
        return {row->DEV_VUV_ID, row->BR_VUV_ID, row->CDS_VUV_ID, row->FUN_VUV_ID};
    return {};
}

namespace {

struct KpsFree {
    void operator()(void* block) const { KPS_FreeMemory(block); }
};
using KpsBlock = std::unique_ptr<unsigned char, KpsFree>;
using KpsText = std::unique_ptr<char, KpsFree>;

} // namespace

IRConversion IRTextToSIF(const std::string& text, CCode& code) {
    unsigned char* raw = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text.c_str(), &raw, &length) != 1 || !raw)
        return IRConversion::Failed;
    const KpsBlock sif(raw);
    if (length == 0 || length > KPS_SIF_BLOCK_SIZE || KPS_IsSIFvalid(sif.get(), length) != 1)
        return IRConversion::InvalidSIF;
    code.RemoveAllCodeElements();
    for (uint32_t i = 0; i < length; ++i)
        code.AddCodeElement(sif.get()[i]);
    return IRConversion::Ok;
}

std::string SIFToIRText(const CCode& code) {
    const auto& bytes = code.Bytes();
    if (bytes.empty() || KPS_IsSIFvalid(bytes.data(), static_cast<uint32_t>(bytes.size())) != 1)
        return {};
    const KpsText text(KPS_SIF2IR(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return text ? std::string(text.get()) : std::string();
}

namespace {

// The words of a hex word text of four-digit words (any blanks between).
std::vector<unsigned> IRWords(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    }
    std::vector<unsigned> words;
    for (size_t at = 0; at + 4 <= digits.size(); at += 4)
        words.push_back(static_cast<unsigned>(std::stoul(digits.substr(at, 4), nullptr, 16)));
    return words;
}

std::string Word(unsigned word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", word & 0xFFFFu);
    return text;
}

bool IsLearnedType(unsigned type) {
    return type == 0x0000 || type == 0x0100;
}

} // namespace

std::optional<izav::CMessageText>
WhyStoredOtherwise(const std::string& typed, const std::string& stored, const std::string& opened) {
    const std::vector<unsigned> t = IRWords(typed), s = IRWords(stored), o = IRWords(opened);
    if (t.size() < 4 || s.size() < 4)
        return std::nullopt;
    using izav::CMessageText;
    if (t[0] != s[0])
        return CMessageText::Formatted(izav::IDS_IR_STORED_AS_TYPE, {Word(s[0]), Word(t[0])});
    if (!IsLearnedType(t[0]))
        return std::nullopt;
    if (t[2] != s[2] || t[3] != s[3]) {
        // A code without repeat part whose repeated frame was found keeps
        // that frame as its repeat part; any other loss is a shortening.
        const bool shorter =
            !(t[3] == 0 && s[3] > 0) && (s[2] + s[3] < t[2] + t[3] || (t[3] > 0 && s[3] == 0));
        return CMessageText::Formatted(shorter ? izav::IDS_IR_STORED_SHORTENED
                                               : izav::IDS_IR_STORED_REARRANGED,
                                       {std::to_string(s[2]), std::to_string(s[3]),
                                        std::to_string(t[2]), std::to_string(t[3])});
    }
    if (t.size() != s.size())
        return std::nullopt;
    // Without repeat part the last off-time is not stored: the first one is
    // played in its place. Told where it was edited, or typed far from it.
    const size_t last = t.size() - 1;
    const bool lastEdited = o.size() == t.size() && o[last] != t[last];
    const unsigned gapOff = t[last] > s[last] ? t[last] - s[last] : s[last] - t[last];
    if (t[3] == 0 && t.size() > 5 && s[last] == s[5] && t[last] != s[last] &&
        (lastEdited || gapOff * 8 > t[last]))
        return CMessageText::Formatted(izav::IDS_IR_LAST_OFF_NOT_KEPT, Word(s[last]));
    // A word edited from the opened code that comes back at its old value.
    if (o.size() == t.size() && o[0] == t[0] && o[2] == t[2] && o[3] == t[3]) {
        for (size_t i = 4; i < t.size(); ++i) {
            if (t[i] != o[i] && s[i] == o[i])
                return CMessageText::Formatted(izav::IDS_IR_EDIT_NOT_KEPT,
                                               {std::to_string(i + 1), Word(s[i]), Word(t[i])});
        }
    }
    return std::nullopt;
}

} // namespace izav::dialogs

using namespace izav::dialogs;

namespace {

void Warn(const izav::CMessageText& text) {
    izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Warning);
}

bool SameWithoutCase(const std::string& a, const std::string& b) {
    return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b)) == 0;
}

// The same hex words, whatever the case, blanks and line breaks.
bool SameIRText(const std::string& a, const std::string& b) {
    const izav::actions::FormattedIR x = izav::actions::FormatIRText(a, 0);
    const izav::actions::FormattedIR y = izav::actions::FormatIRText(b, 0);
    return !b.empty() && x.accepted && y.accepted && x.text == y.text;
}

} // namespace

// --- Edit IR Code ---

CDlgEditIRCode::CDlgEditIRCode(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Edit IR Code") {
    m_edit = new wxTextCtrl(this, 1046, "", wxDefaultPosition, wxSize(420, 200),
                            wxTE_MULTILINE | wxTE_WORDWRAP);
    m_edit->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_edit, 1, wxEXPAND | wxALL, 8);
    sizer->Add(izav::dialogs::OkCancelRow(this), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);
    // The toolkit does not let the text change inside its own change
    // notification: the reformatting follows right after it.
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_changing)
            CallAfter([this] { OnChangeIRCode(); });
    });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            bool unchanged = false;
            if (OnOK(unchanged))
                EndModal(unchanged ? wxID_CANCEL : wxID_OK);
        },
        wxID_OK);
}

int CDlgEditIRCode::ShowModal() {
    const izav::actions::FormattedIR shown = izav::actions::FormatIRText(m_text, 0);
    m_shown = shown.accepted ? shown.text : std::string();
    m_caret = static_cast<long>(m_shown.size());
    m_edit->ChangeValue(m_shown);
    m_edit->SetInsertionPoint(m_caret);
    return wxDialog::ShowModal();
}

void CDlgEditIRCode::OnChangeIRCode() {
    if (m_changing)
        return;
    m_changing = true;
    const long caret = m_edit->GetInsertionPoint();
    const izav::actions::FormattedIR out =
        izav::actions::FormatIRText(m_edit->GetValue().utf8_string(), caret);
    if (out.accepted) {
        m_shown = out.text;
        m_caret = out.caret;
    } else {
        // A refused character: the text as it was, the caret before it.
        m_caret = std::clamp(caret - 1, 0L, static_cast<long>(m_shown.size()));
    }
    m_edit->ChangeValue(m_shown);
    m_edit->SetInsertionPoint(m_caret);
    m_edit->ShowPosition(m_caret);
    m_changing = false;
}

bool CDlgEditIRCode::OnOK(bool& unchanged) {
    const std::string text = m_edit->GetValue().utf8_string();
    unchanged = SameWithoutCase(text, m_opened);
    if (unchanged)
        return true;
    CCode sif;
    if (KPS_IsIRvalid(text.c_str()) == 1 && IRTextToSIF(text, sif) == IRConversion::Ok &&
        sif.GetNrOfCodeElements() > 0) {
        // A code the remote cannot keep as typed: the code as it will be
        // stored takes the typed one's place, with the reason, before OK
        // takes it; OK on the code shown then takes it as it is.
        // (The code shown is the one whose bytes read back as itself: the
        // pulse form of an unmodulated code reads back as pulses the next
        // conversion lengthens once more.)
        std::string stored = SIFToIRText(sif);
        for (int round = 0; round < 2 && !stored.empty(); ++round) {
            CCode again;
            if (IRTextToSIF(stored, again) != IRConversion::Ok)
                break;
            const std::string next = SIFToIRText(again);
            if (next.empty() || SameIRText(next, stored))
                break;
            stored = next;
        }
        if (!SameIRText(text, m_storedShown)) {
            if (const auto why = WhyStoredOtherwise(text, stored, m_opened)) {
                m_storedShown = stored;
                const izav::actions::FormattedIR shown = izav::actions::FormatIRText(stored, 0);
                m_shown = shown.accepted ? shown.text : stored;
                m_caret = static_cast<long>(m_shown.size());
                m_changing = true;
                m_edit->ChangeValue(m_shown);
                m_edit->SetInsertionPoint(m_caret);
                m_changing = false;
                Warn(*why);
                m_edit->SetFocus();
                return false;
            }
        }
        m_text = text;
        return true;
    }
    Warn(izav::IDS_INVALID_IR_CODE);
    m_edit->SetFocus();
    return false;
}

// --- Add IR Code ---

CDlgAddIRCodeRIV4100::CDlgAddIRCodeRIV4100(wxWindow* parent, bool databaseCode)
    : wxDialog(parent, wxID_ANY, "Add IR Code"), m_databaseCode(databaseCode) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* db = new wxStaticBoxSizer(wxVERTICAL, this, "IR code from the Universal Database");
    wxWindow* box = db->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    auto choice = [&](int id, const char* label) {
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* c = new izav::dialogs::CDropDownList(box, id, wxSize(220, -1));
        c->Disable(); // the code set is the device's
        grid->Add(c, 1, wxEXPAND);
        return c;
    };
    m_devices = choice(1055, "Type of device:");
    m_brands = choice(1056, "Brand:");
    m_codeSets = choice(1057, "Code set: ");
    grid->Add(new wxStaticText(box, wxID_ANY, "Functions:"), 0, wxALIGN_TOP);
    m_functions = new izav::dialogs::CNameList(box, 1058, wxSize(220, 160));
    grid->Add(m_functions, 1, wxEXPAND);
    db->Add(grid, 1, wxEXPAND | wxALL, 6);
    sizer->Add(db, 1, wxEXPAND | wxALL, 8);

    auto* custom = new wxStaticBoxSizer(wxHORIZONTAL, this, "Custom IR Code");
    wxWindow* cb = custom->GetStaticBox();
    custom->Add(new wxStaticText(cb, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_nameEdit = new wxTextCtrl(cb, 1045, "", wxDefaultPosition, wxSize(180, -1));
    custom->Add(m_nameEdit, 1, wxALL, 4);
    custom->Add(new wxButton(cb, 4, "View/Edit IR ..."), 0, wxALL, 4);
    sizer->Add(custom, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(izav::dialogs::OkCancelRow(this), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);

    m_functions->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelchangeFunctions(); });
    izav::dialogs::AttachTypeAhead(m_functions);
    m_nameEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        m_name = izav::Utf8ToCodePage(m_nameEdit->GetValue().utf8_string());
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditIr(); }, 4);
    BindCheckedOK(this, [this] { return OnOK(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

void CDlgAddIRCodeRIV4100::SetIRInfo(const CActionIRCode& action) {
    m_mode = action.GetIRCodeType() == IRCODE_LEARNED ? MODE_LEARNED : MODE_DATABASE;
    if (m_mode == MODE_LEARNED) {
        m_code = m_openedCode = action.GetCode();
        m_codeText = m_openedText = SIFToIRText(m_code);
        m_name = action.GetIRCodeName();
    }
}

void CDlgAddIRCodeRIV4100::GetIRInfo(CActionIRCode& action) const {
    action.SetActionType(ACTION_IRCODE);
    action.SetIRCodeType(m_mode);
    action.SetDurationType(0);
    action.SetDuraration(0);
    if (m_mode == MODE_LEARNED)
        action.SetCode(m_code);
}

ICodeDatabase* CDlgAddIRCodeRIV4100::Database() const {
    IApplication* app = izav::App();
    return app ? app->GetDatabase() : nullptr;
}

int CDlgAddIRCodeRIV4100::Selected(const wxItemContainerImmutable* list,
                                   const std::vector<int>& ids) const {
    const int at = list->GetSelection();
    return at >= 0 && at < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(at)] : -1;
}

void CDlgAddIRCodeRIV4100::InitDialog_() {
    ICodeDatabase* db = nullptr;
    IApplication* app = izav::App();
    if (m_document && app) {
        db = app->OpenDatabase(m_document->GetDSN());
        m_opened = db != nullptr;
    }
    if (db) {
        m_ids = FillInternalIDs(db, m_ids);
        // The list may report its own filling as a choice; that is none.
        m_filling = true;
        FillLists(db);
        if (m_mode != MODE_DATABASE)
            m_functions->SetSelection(wxNOT_FOUND);
        m_filling = false;
    }
    const bool function = m_functions->GetSelection() != wxNOT_FOUND;
    m_nameEdit->Enable(!function);
    if (m_databaseCode)
        m_functions->Disable();
    ShowName();
}

int CDlgAddIRCodeRIV4100::ShowModal() {
    InitDialog_();
    // The keyboard starts in the first field that taking it leaves as it is:
    // the function list while a function is chosen (GTK chooses the first
    // row of a list without a choice when it takes the keyboard, which would
    // turn a learned code into that function), else the code's name, else OK.
    wxWindow* start = FindWindow(wxID_OK);
    if (m_functions->IsEnabled() && m_functions->GetSelection() != wxNOT_FOUND)
        start = m_functions;
    else if (m_nameEdit->IsEnabled())
        start = m_nameEdit;
    if (start)
        start->SetFocus();
    return wxDialog::ShowModal();
}

void CDlgAddIRCodeRIV4100::FillLists(ICodeDatabase* db) {
    // Each list selects the entry of its id, or its first entry (whose id
    // then counts); an empty list leaves the next ones empty.
    auto fill = [](wxItemContainer* list, std::vector<int>& ids, int& id, const auto& rows,
                   auto idOf, auto nameOf) {
        ids.clear();
        wxArrayString names;
        names.reserve(rows.size());
        int found = wxNOT_FOUND;
        for (const auto& row : rows) {
            if (idOf(row) == id)
                found = static_cast<int>(ids.size());
            ids.push_back(idOf(row));
            names.push_back(izav::WxFromText(nameOf(row)));
        }
        list->Set(names); // in one call: a list told of each entry on its own redoes its work
        if (ids.empty()) {
            id = -1;
            return false;
        }
        if (found == wxNOT_FOUND) {
            found = 0;
            id = ids[0];
        }
        list->SetSelection(found);
        return true;
    };
    using namespace izav::ircode;
    const bool device = fill(
        m_devices, m_deviceIds, m_ids.device, ReadDeviceTypes(db), [](auto& r) { return r.DEV_ID; },
        [](auto& r) { return r.DEV_NAME; });
    const bool brand =
        device && fill(
                      m_brands, m_brandIds, m_ids.brand, ReadBrands(db, m_ids.device),
                      [](auto& r) { return r.BR_ID; }, [](auto& r) { return r.BR_NAME; });
    const bool codeSet =
        brand &&
        fill(
            m_codeSets, m_codeSetIds, m_ids.codeSet, ReadCodeSets(db, m_ids.device, m_ids.brand),
            [](auto& r) { return r.CDS_ID; }, [](auto& r) { return r.CDS_NAME; });
    m_functions->Clear();
    m_functionIds.clear();
    m_functionNames.clear();
    if (!codeSet)
        return;
    wxArrayString names;
    for (const auto& row : ReadFunctions(db, m_ids.device, m_ids.brand, m_ids.codeSet)) {
        m_functionIds.push_back(row.FUN_ID);
        m_functionNames.push_back(row.FUN_NAME);
        names.push_back(izav::WxFromText(row.FUN_NAME));
    }
    m_functions->Set(names);
    if (m_mode != MODE_DATABASE || m_functionIds.empty())
        return;
    int at = 0;
    for (size_t i = 0; i < m_functionIds.size(); ++i)
        if (m_functionIds[i] == m_ids.function)
            at = static_cast<int>(i);
    m_functions->SetSelection(at);
    m_ids.function = m_functionIds[static_cast<size_t>(at)];
    m_name = m_functionNames[static_cast<size_t>(at)];
}

void CDlgAddIRCodeRIV4100::ShowName() {
    m_nameEdit->ChangeValue(izav::WxFromText(m_name));
}

void CDlgAddIRCodeRIV4100::OnSelchangeFunctions() {
    if (m_filling)
        return;
    const int at = m_functions->GetSelection();
    if (at < 0 || at >= static_cast<int>(m_functionNames.size()))
        return;
    m_mode = MODE_DATABASE;
    m_name = m_functionNames[static_cast<size_t>(at)];
    m_nameEdit->Disable();
    ShowName();
}

void CDlgAddIRCodeRIV4100::OnEditIr() {
    if (m_mode == MODE_DATABASE)
        m_nameEdit->Disable();
    CDlgEditIRCode edit(this);
    edit.SetText(m_mode == MODE_DATABASE ? std::string() : m_codeText);
    if (edit.ShowModal() == wxID_OK) {
        // The text the code was opened with stands for its own bytes: a
        // conversion would not give them back in every case (a code of
        // another program, a toggle form), and the user did not change it.
        CCode code = m_openedCode;
        const IRConversion result = SameIRText(edit.GetText(), m_openedText)
                                        ? IRConversion::Ok
                                        : IRTextToSIF(edit.GetText(), code);
        if (result == IRConversion::Ok) {
            // Only a code that converts makes this a learned code.
            m_code = code;
            m_codeText = edit.GetText();
            m_mode = MODE_LEARNED;
            m_edited = true;
            m_name = izav::actions::kLearnedIRCode;
            m_nameEdit->Enable();
            m_functions->SetSelection(wxNOT_FOUND);
        } else {
            Warn(result == IRConversion::InvalidSIF ? izav::IDS_INVALID_SIF
                                                    : izav::IDS_IR_TO_SIF_FAILED);
        }
    } else if (m_mode == MODE_DATABASE) {
        const int at = m_functions->GetSelection();
        if (at >= 0 && at < static_cast<int>(m_functionNames.size()))
            m_name = m_functionNames[static_cast<size_t>(at)];
        m_nameEdit->Enable(at < 0);
    }
    ShowName();
}

bool CDlgAddIRCodeRIV4100::OnOK() {
    ICodeDatabase* db = Database();
    if (m_mode == MODE_DATABASE) {
        const int at = m_functions->GetSelection();
        if (at >= 0 && at < static_cast<int>(m_functionNames.size())) {
            m_name = m_functionNames[static_cast<size_t>(at)];
            m_nameEdit->Disable();
        } else {
            m_nameEdit->Enable();
        }
        const IRNumbers selected{Selected(m_devices, m_deviceIds), Selected(m_brands, m_brandIds),
                                 Selected(m_codeSets, m_codeSetIds),
                                 Selected(m_functions, m_functionIds)};
        m_ids = db ? FillIDs(db, selected) : IRNumbers{};
    } else if (m_edited) {
        // The code bytes are those of the accepted text already; converting
        // it again could only change them.
        m_name = izav::Utf8ToCodePage(m_nameEdit->GetValue().utf8_string());
    }
    if (IApplication* app = izav::App(); app && m_opened)
        app->CloseDatabase();
    m_opened = false;
    return true;
}

void CDlgAddIRCodeRIV4100::OnCancel() {
    if (IApplication* app = izav::App(); app && m_opened)
        app->CloseDatabase();
    m_opened = false;
    EndModal(wxID_CANCEL);
}
