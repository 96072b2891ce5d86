/*
 * Edits a label held as code page bytes in a Unicode text field, with an on-screen keyboard whose
 * keys change with the chosen character set. Build makes the controls once, on the first ShowModal
 * or SetMode; SetMode relabels the keys, and OnSymbol types from the same kLabelKeyboard table
 * into the field. The text is converted back to the code page on OK, so Cancel leaves m_label as
 * it was.
 */
#include "editor/dialogs/dlg_label.h"

#include <wx/button.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "editor/docview/wx_text.h"
#include "platform/codepage.h"

namespace izav::dialogs {

namespace {

// Ids, tips, captions and m_modeButtons are all indexed by the mode number, so their order has to
// stay the same.
constexpr std::array<int, kKeyboardModes> kModeIds = {1041, 1042, 1079, 1013};
constexpr std::array<const char*, kKeyboardModes> kModeTips = {
    "Characters in lower case", "Characters in upper case", "Set of symbols (1)",
    "Set of symbols (2)"};

// A single model byte goes through the same conversion as a whole label, so the keys show what the
// field will show.
wxString CharOf(std::uint8_t byte) {
    return WxFromText(std::string(1, static_cast<char>(byte)));
}

// Back into the edit where the caret was: the toolkit selects an entry's
// whole text when it takes the focus, and the next key would replace it.
void FocusKeepingCaret(wxTextCtrl* edit) {
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    edit->SetFocus();
    edit->SetSelection(from, to);
}

} // namespace

const wxString& RemoteFontFace() {
    // Looked up on the first call and kept for the run; a font installed later is not noticed.
    static const wxString face = wxFontEnumerator::IsValidFacename("ZazadiPico")
                                     ? wxString("ZazadiPico")
                                     : wxString("DejaVu Sans");
    return face;
}

wxString KeyCaption(int mode, int key) {
    const wxString text = CharOf(kLabelKeyboard[mode][key]);
    // A single ampersand in a button caption marks a mnemonic. OnSymbol reads the table itself, so
    // the doubled form stays out of the label.
    return text == "&" ? wxString("&&") : text;
}

CDlgLabel::CDlgLabel(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Label") {
    m_font = wxFont(wxFontInfo(10).FaceName(RemoteFontFace()));
}

void CDlgLabel::SetLabelText(const std::string& label) {
    // Only stored: the field takes it at the next ShowModal. Set while the dialog is up, it would
    // not be shown, and OK would overwrite it.
    m_label = label;
}

std::string CDlgLabel::GetLabelText() const {
    return m_label;
}

void CDlgLabel::Build() {
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    labelRow->Add(new wxStaticText(this, wxID_ANY, "Label:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  gap);
    m_edit = new wxTextCtrl(this, 1077, wxString(), wxDefaultPosition, wxDefaultSize);
    m_edit->SetFont(m_font);
    labelRow->Add(m_edit, 1, wxEXPAND);
    top->Add(labelRow, 0, wxEXPAND | wxALL, FromDIP(10));

    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    const std::array<wxString, kKeyboardModes> captions = {"a", "A", CharOf(0x85), CharOf(0xC0)};
    for (int m = 0; m < kKeyboardModes; ++m) {
        auto* button = new wxToggleButton(this, kModeIds[m], captions[m], wxDefaultPosition,
                                          FromDIP(wxSize(36, 28)));
        button->SetFont(m_font);
        button->SetToolTip(kModeTips[m]);
        button->Bind(wxEVT_TOGGLEBUTTON, [this, m](wxCommandEvent&) {
            SetMode(m);
            FocusKeepingCaret(m_edit);
        });
        m_modeButtons[m] = button;
        modes->Add(button, 0, wxRIGHT, gap);
    }
    top->Add(modes, 0, wxLEFT | wxRIGHT, FromDIP(10));

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Keyboards");
    // Every key as wide as the widest caption needs (the toolkit's padding
    // included), so the rows line up and nothing is cut.
    wxSize keySize = FromDIP(wxSize(46, 32));
    {
        // A temporary button, measured with the captions of all modes because SetMode relabels the
        // keys without a new layout. It is destroyed at the end of this block, before the sizers
        // are fitted.
        wxButton probe(this, wxID_ANY, "W", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        probe.SetFont(m_font);
        for (int m = 0; m < kKeyboardModes; ++m)
            for (int k = 0; k < kKeyboardKeys; ++k) {
                probe.SetLabel(KeyCaption(m, k));
                // IncTo raises width and height separately, so the size never falls below the 46
                // by 32 it starts from.
                keySize.IncTo(probe.GetBestSize());
            }
    }
    for (int row = 0; row < kKeyboardKeys / kKeysPerRow; ++row) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        // The second and fourth rows sit half a key to the right.
        line->AddSpacer(row % 2 ? keySize.x / 2 : 0);
        for (int k = 0; k < kKeysPerRow; ++k) {
            // Numbered along the rows; the same number indexes m_keys and the mode's row of
            // kLabelKeyboard, and is the offset from kFirstKeyId.
            const int key = row * kKeysPerRow + k;
            // The caption stays empty until SetMode fills it, which both paths into Build go on to
            // do.
            auto* button = new wxButton(box->GetStaticBox(), kFirstKeyId + key, wxString(),
                                        wxDefaultPosition, keySize, wxBU_EXACTFIT);
            button->SetFont(m_font);
            button->Bind(wxEVT_BUTTON, [this, key](wxCommandEvent&) { OnSymbol(key); });
            m_keys[key] = button;
            line->Add(button, 0, wxALL, FromDIP(1));
        }
        // Rows without the half key in front get it behind, so all rows are equally wide.
        line->AddSpacer(row % 2 ? 0 : keySize.x / 2);
        box->Add(line, 0);
    }
    top->Add(box, 0, wxALL, FromDIP(10));

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
    SetSizerAndFit(top);

    // The event is not skipped, so this replaces wxDialog's own OK handling. The text must be
    // stored before EndModal lets the caller go on to read it.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            m_label = Utf8ToCodePage(m_edit->GetValue().utf8_string());
            EndModal(wxID_OK);
        },
        wxID_OK);
}

int CDlgLabel::ShowModal() {
    if (!m_edit)
        Build();
    // Loaded on each run, which also drops what a cancelled run left in the field.
    m_edit->ChangeValue(WxFromText(m_label));
    SetMode(m_mode);
    // Once the window is up (showing it moves the focus and the selection):
    // the whole text selected, the caret in view.
    CallAfter([this] {
        m_edit->SetFocus();
        m_edit->SelectAll();
        m_edit->ShowPosition(m_edit->GetLastPosition());
    });
    CentreOnParent();
    return wxDialog::ShowModal();
}

void CDlgLabel::SetMode(int mode) {
    if (mode < 0 || mode >= kKeyboardModes)
        return;
    m_mode = mode;
    if (!m_edit)
        Build();
    for (int key = 0; key < kKeyboardKeys; ++key)
        m_keys[key]->SetLabel(KeyCaption(mode, key));
    // Makes the toggle buttons one group: a click on the pressed one releases it, and this presses
    // it again. SetValue sends no toggle event, so SetMode is not called back.
    for (int m = 0; m < kKeyboardModes; ++m)
        m_modeButtons[m]->SetValue(m == mode);
}

void CDlgLabel::OnSymbol(int key) {
    if (key < 0 || key >= kKeyboardKeys || !m_edit)
        return;
    // Typed at the caret, over a selection, like a key of the keyboard.
    m_edit->WriteText(CharOf(kLabelKeyboard[m_mode][key]));
    // A click on a key takes the focus to that button; giving it back lets the user go on typing
    // in the field.
    FocusKeepingCaret(m_edit);
}

} // namespace izav::dialogs
