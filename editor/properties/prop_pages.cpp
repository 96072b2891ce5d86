/*
 * Builds property pages for a configuration's general settings and for labels, colours and
 * dimensions, and records the edits made in them for undo. Load copies the model into the
 * controls; the handlers go the other way: they read the control, put the old value into an entry
 * of a CCommit, change the model and push. The old value has to be in the entry before the model
 * changes, or undo would bring back the new one. The label, colour and dimension pages then tell
 * the sheet through Notify, while the general page works on the header of the network document.
 */
#include "editor/properties/prop_pages.h"

#include "editor/dialogs/label_keyboard.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/undo_element.h"
#include "editor/docview/wx_text.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/page_geometry.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/views/drawing/view_drawing.h"
#include "platform/codepage.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"

namespace {

// Label text goes to the model as code page bytes, the form in which LabelHasSymbol compares it
// with the keyboard tables; izav::WxFromText leads the other way.
std::string TextOf(const wxTextCtrl* edit) {
    return izav::Utf8ToCodePage(edit->GetValue().utf8_string());
}

// A COLORREF holds red in its lowest byte, then green, then blue: 0xFF8040 gives red 0x40 (64),
// green 0x80 (128) and blue 0xFF (255). ColourRef packs the bytes in the same order, so a colour
// survives the round trip.
wxColour Colour(COLORREF c) {
    return wxColour(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}
COLORREF ColourRef(const wxColour& c) {
    return static_cast<COLORREF>(c.Red() | (c.Green() << 8) | (c.Blue() << 16));
}

// The remote's own face where it is installed, else the views' stand-in.
wxFont RemoteFont(int pointSize) {
    return wxFont(wxFontInfo(pointSize).FaceName(izav::views::LabelFaceName()));
}

} // namespace

// The same commit runs on Enter and again when the focus leaves, so it has to bear being called
// with nothing new to store; CPropPgeDimension::Commit does so with its edited flags. The field
// needs wxTE_PROCESS_ENTER, without which it sends no Enter event.
void izav::properties::CommitOnEnterAndFocusLoss(wxTextCtrl* field, std::function<void()> commit) {
    field->Bind(wxEVT_TEXT_ENTER, [commit](wxCommandEvent&) { commit(); });
    field->Bind(wxEVT_KILL_FOCUS, [field, commit](wxFocusEvent& e) {
        // Skipping lets the control's own focus handling run as well; it comes first so that the
        // early return below does not swallow the event.
        e.Skip();
        // GTK sends the last focus-out while the sheet is torn down, when
        // the sheet's own part is already gone.
        if (wxWindow* top = wxGetTopLevelParent(field); top && top->IsBeingDeleted())
            return;
        commit();
    });
}

// --- Empty and stand-in pages ---

CPropPgeNoProps::CPropPgeNoProps(CPropShtProperties& sheet) : CPropPage(sheet, "No Properties") {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this);
    box->AddStretchSpacer();
    box->Add(new wxStaticText(box->GetStaticBox(), 1016, "No properties available"), 0,
             wxALIGN_CENTER | wxALL, 20);
    box->AddStretchSpacer();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND | wxALL, 8);
    SetSizer(sizer);
}

CPropPgeStandIn::CPropPgeStandIn(CPropShtProperties& sheet, const wxString& title)
    : CPropPage(sheet, title) {}

// --- General page ---

CPropPgeZOR120General::CPropPgeZOR120General(CPropShtProperties& sheet)
    : CPropPage(sheet, "General") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* file = new wxStaticBoxSizer(wxVERTICAL, this, "Configuration file");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(file->GetStaticBox(), wxID_ANY, "Comment:"), 0, wxRIGHT, 6);
    m_version = new wxTextCtrl(file->GetStaticBox(), 1060, "", wxDefaultPosition, wxSize(-1, 60),
                               wxTE_MULTILINE);
    row->Add(m_version, 1, wxEXPAND);
    file->Add(row, 1, wxEXPAND | wxALL, 4);
    m_protected =
        new wxCheckBox(file->GetStaticBox(), 1031, "Make the configuration file protected");
    file->Add(m_protected, 0, wxALL, 4);
    m_protected->Hide();
    sizer->Add(file, 0, wxEXPAND | wxALL, 6);

    auto* tools = new wxStaticBoxSizer(wxHORIZONTAL, this, "Tools bar");
    // wxRB_GROUP on the first button of each pair starts a new group, so that the tools pair and
    // the optimisation pair switch independently of each other.
    m_toolsOn = new wxRadioButton(tools->GetStaticBox(), 1127, "Enabled", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    m_toolsOff = new wxRadioButton(tools->GetStaticBox(), 1128, "Disabled");
    tools->Add(m_toolsOn, 0, wxALL, 4);
    tools->Add(m_toolsOff, 0, wxALL, 4);
    sizer->Add(tools, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* opt = new wxStaticBoxSizer(wxVERTICAL, this, "Optimization Settings");
    wxWindow* ob = opt->GetStaticBox();
    m_dontOptimize =
        new wxRadioButton(ob, 1112, "Don't Optimize. Leave my bmp's and jpg's untouched.",
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_optimize = new wxRadioButton(ob, 1113, "Optimize my vIZ. Convert between bmp's and jpg's");
    opt->Add(m_dontOptimize, 0, wxALL, 3);
    opt->Add(m_optimize, 0, wxALL, 3);
    auto* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    sliderRow->Add(new wxStaticText(ob, 1111, "All jpg's\nOptimize for Size"), 0,
                   wxALIGN_CENTER_VERTICAL);
    m_slider = new wxSlider(ob, 1108, 4, 0, 8, wxDefaultPosition, wxSize(260, -1),
                            wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    // The sizes stand under the slider, shared out over its width, so that
    // none reaches past its ends whatever the texts beside it take.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_slider, 0, wxEXPAND);
    auto* ticks = new wxBoxSizer(wxHORIZONTAL);
    for (const char* t : {"5kB", "10kB", "20kB", "50kB", "100kB", "200kB", "500kB"}) {
        auto* label = new wxStaticText(ob, wxID_ANY, t, wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        label->SetFont(label->GetFont().Smaller());
        ticks->Add(label, 1);
    }
    column->Add(ticks, 0, wxEXPAND);
    sliderRow->Add(column, 1, wxLEFT | wxRIGHT, 6);
    sliderRow->Add(new wxStaticText(ob, 1110, "All bmp's\nOptimize for Speed"), 0,
                   wxALIGN_CENTER_VERTICAL);
    opt->Add(sliderRow, 0, wxEXPAND | wxALL, 3);
    sizer->Add(opt, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);

    m_version->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeVersionstring(); });
    m_dontOptimize->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDontOptimize(); });
    m_optimize->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnOptimize(); });
    m_toolsOn->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnToolsEnabled(); });
    m_toolsOff->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnToolsDisabled(); });
    // Every change of the slider, the keyboard's too.
    m_slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnThreshold(); });
}

void CPropPgeZOR120General::Load() {
    CDocRIV4100* network = m_sheet.GetNetworkDocument();
    if (!network)
        return;
    const ZODSegHeader header = network->GetSystemProperties().GetZODSegHeader();
    m_threshold = header.GetCheckedThresholdIndex();
    // Both values are brought down to 0 or 1 here: a stored 2 counts as off for the optimisation,
    // which asks for exactly 1, but as on for the tools bar, which asks for anything but 0. The
    // next edit on the page writes these reduced values back.
    m_optimisation = header.GetSliderPos() == 1 ? 1 : 0;
    m_tools = header.GetToolsRadioStatus() != 0 ? 1 : 0;
    // ChangeValue sends no text event, unlike SetValue, so filling the page does not run
    // OnChangeVersionstring and record a change nobody made.
    m_version->ChangeValue(izav::WxFromText(header.GetVersionString()));
    m_slider->SetValue(m_threshold);
    m_optimize->SetValue(m_optimisation == 1);
    m_dontOptimize->SetValue(m_optimisation != 1);
    m_slider->Enable(m_optimisation == 1);
    m_toolsOn->SetValue(m_tools == 1);
    m_toolsOff->SetValue(m_tools == 0);
    m_protected->Hide();
}

void CPropPgeZOR120General::OnChangeVersionstring() {
    SetSegHeader();
}
// Only the slider is disabled: m_threshold keeps its value and is still written to the header, so
// switching the optimisation on again finds the old setting.
void CPropPgeZOR120General::OnDontOptimize() {
    m_slider->Disable();
    m_optimisation = 0;
    SetSegHeader();
}
void CPropPgeZOR120General::OnOptimize() {
    m_slider->Enable();
    m_optimisation = 1;
    SetSegHeader();
}
void CPropPgeZOR120General::OnThreshold() {
    m_threshold = m_slider->GetValue();
    SetSegHeader();
}
void CPropPgeZOR120General::OnToolsEnabled() {
    m_tools = 1;
    SetSegHeader();
}
void CPropPgeZOR120General::OnToolsDisabled() {
    m_tools = 0;
    SetSegHeader();
}

// The single way from this page to the document, whichever control changed. It writes the comment
// and all three cached values, so Load must have filled m_threshold, m_optimisation and m_tools
// before a handler gets here.
void CPropPgeZOR120General::SetSegHeader() {
    CDocRIV4100* network = m_sheet.GetNetworkDocument();
    if (!network)
        return;
    CSysPropsZOR120& props = network->GetSystemProperties();
    // A copy, not a reference: it has to keep the old header after props is changed, for the undo
    // entry and for the comparison of the tools status further down.
    const ZODSegHeader old = props.GetZODSegHeader();
    CCommit commit(*network);
    commit.Modify(UNDO_DEVICE_VERSION)
        .SetCFSegHeader(old); // the whole header, so undo restores all of it
    // Starting from the old header carries over the fields this page does not show.
    ZODSegHeader header = old;
    header.SetVersionString(TextOf(m_version));
    header.SetSliderPosn(m_threshold);
    header.SetSliderPos(m_optimisation);
    header.SetToolsRadioStatus(m_tools);
    props.SetZODSegHeader(header);
    // The pages take their new width; the layout view lays them out again.
    if (old.GetToolsRadioStatus() != m_tools)
        network->ApplyToolsStatus(m_tools);
    commit.Push();
}

// --- Label page ---

CPropPgeLabel::CPropPgeLabel(CPropShtProperties& sheet) : CPropPage(sheet, "Label") {
    const wxFont font = RemoteFont(10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_edit = new wxTextCtrl(this, 1077, "", wxDefaultPosition, wxSize(260, -1));
    // OnSymbol tests the same limit itself before it writes a character from the on-screen keys.
    m_edit->SetMaxLength(kMaxLabel);
    m_edit->SetFont(font);
    row->Add(m_edit, 1, wxRIGHT, 6);
    m_sizes = new wxChoice(this, 1045);
    row->Add(m_sizes, 0);
    sizer->Add(row, 0, wxEXPAND | wxALL, 6);
    auto* keyboard = new wxStaticBoxSizer(wxVERTICAL, this, "Keyboards");
    wxWindow* kb = keyboard->GetStaticBox();
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    // The index is the keyboard number used throughout this page: 0 and 1 are the letters, 2 and 3
    // the symbol sets. The tests for m_mode >= 2 and the loop in LabelHasSymbol depend on that
    // order.
    const int modeIds[4] = {1041, 1042, 1079, 1013};
    const char* tips[4] = {"Characters in lower case", "Characters in upper case",
                           "Set of symbols (1)", "Set of symbols (2)"};
    for (int m = 0; m < 4; ++m) {
        m_modes[m] = new wxButton(kb, modeIds[m], "", wxDefaultPosition, wxSize(36, -1));
        m_modes[m]->SetFont(font);
        m_modes[m]->SetToolTip(tips[m]);
        m_modes[m]->SetLabel(izav::WxFromText(
            std::string(1, static_cast<char>(izav::dialogs::kLabelKeyboard[m][m < 2 ? 25 : 0]))));
        modes->Add(m_modes[m], 0, wxRIGHT, 4);
        m_modes[m]->Bind(wxEVT_BUTTON, [this, m](wxCommandEvent&) { SetMode(m); });
    }
    // The two letter modes get a fixed caption in place of the one set in the loop; the symbol
    // modes keep the first character of their set.
    m_modes[0]->SetLabel("a");
    m_modes[1]->SetLabel("A");
    keyboard->Add(modes, 0, wxALL, 3);
    auto* grid = new wxGridSizer(4, 12, 2, 2);
    for (int i = 0; i < kNrOfKeys; ++i) {
        // A button stands for a position, not for a character: i is the index into the table of
        // whichever keyboard is current. The buttons and their handlers are therefore made once,
        // and SetMode only changes the captions.
        m_keys[i] = new wxButton(kb, 1161 + i, " ", wxDefaultPosition, wxSize(38, 32));
        m_keys[i]->SetFont(font);
        grid->Add(m_keys[i], 0, wxEXPAND);
        m_keys[i]->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { OnSymbol(i); });
    }
    keyboard->Add(grid, 0, wxALL, 3);
    sizer->Add(keyboard, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeLabel(); });
    m_sizes->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeFontsize(); });
    m_sizes->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        if (wxWindow* top = wxGetTopLevelParent(this); top && top->IsBeingDeleted())
            return;
        OnSetFocusFontsize();
    });
    // Comes last because SetMode writes to the keys and mode buttons created above.
    SetMode(0);
}

// Looks for any byte of the edit's current text, not the item's stored label, in symbol sets 2 and
// 3. The bytes are taken as unsigned so that those from 0x80 up do not become negative numbers,
// which would match nothing in a table of positive codes.
bool CPropPgeLabel::LabelHasSymbol() const {
    const std::string text = TextOf(m_edit);
    for (unsigned char c : text)
        for (int m = 2; m < 4; ++m)
            if (std::find(izav::dialogs::kLabelKeyboard[m].begin(),
                          izav::dialogs::kLabelKeyboard[m].end(),
                          c) != izav::dialogs::kLabelKeyboard[m].end())
                return true;
    return false;
}

// Reads the sizes from the client data, where the number itself is stored in place of a pointer;
// the shown text would not do, since size 0 reads "None". The result keeps the order of the list,
// so a position in it is also a selection index.
std::vector<int> CPropPgeLabel::OfferedSizes() const {
    std::vector<int> sizes;
    for (unsigned i = 0; i < m_sizes->GetCount(); ++i)
        sizes.push_back(static_cast<int>(reinterpret_cast<intptr_t>(m_sizes->GetClientData(i))));
    return sizes;
}

// Clearing the list drops its selection, so callers select a size again afterwards. List indexes
// are not the document's font indexes once 8 is left out: with fonts 0, 8, 10 and 12 and a symbol
// keyboard the list holds None, 10 and 12, and index 1 means 10. Code that needs a size therefore
// takes it from the client data.
void CPropPgeLabel::RebuildSizes() {
    m_sizes->Clear();
    CDocBase* document = m_sheet.GetDocument();
    if (!document)
        return;
    const bool noEight = m_mode >= 2 || LabelHasSymbol();
    for (int i = 0; i < document->GetNrOfFonts(); ++i) {
        const int size = document->GetFontSize(i);
        // Size 8 has no symbol glyphs; it goes by its value, wherever it stands.
        if (noEight && size == 8)
            continue;
        const wxString text = size == 0 ? wxString("None") : wxString::Format("%d", size);
        m_sizes->Append(text, reinterpret_cast<void*>(static_cast<intptr_t>(size)));
    }
}

// Brings the list in line with the text and the keyboard without touching the item. If the first
// symbol has just been typed into a label of size 8, the list no longer offers 8 and SelectSize
// leaves it without a selection. For a page or device there is no item and nothing happens.
void CPropPgeLabel::OnDropDownFontsize() {
    CWidget* item = m_sheet.GetButton() ? static_cast<CWidget*>(m_sheet.GetButton())
                                        : static_cast<CWidget*>(m_sheet.GetPanel());
    if (!item)
        return;
    RebuildSizes();
    SelectSize(item->GetFontSize());
}

void CPropPgeLabel::OnCloseUpFontsize() {
    CWidget* item = m_sheet.GetButton() ? static_cast<CWidget*>(m_sheet.GetButton())
                                        : static_cast<CWidget*>(m_sheet.GetPanel());
    if (item && m_sizes->GetSelection() == wxNOT_FOUND)
        SelectSize(item->GetFontSize());
}

// Putting the caret at the end also drops the selection Load made, so a symbol key pressed
// afterwards adds to the label and does not replace it.
void CPropPgeLabel::OnSetFocusFontsize() {
    m_edit->SetInsertionPointEnd();
}

// Setting the selection from code sends no choice event, so this does not lead back into
// OnSelchangeFontsize. A size that is not offered clears the selection.
void CPropPgeLabel::SelectSize(int size) {
    const std::vector<int> sizes = OfferedSizes();
    auto it = std::find(sizes.begin(), sizes.end(), size);
    m_sizes->SetSelection(it == sizes.end() ? wxNOT_FOUND : static_cast<int>(it - sizes.begin()));
}

// The sheet may hold several targets at once, such as a button and the page it is on; the most
// specific one wins, in the order button, panel, page, device. OnChangeLabel has to use the same
// order, or it would rename something other than what is shown.
void CPropPgeLabel::Load() {
    RebuildSizes();
    CWidget* item = m_sheet.GetButton() ? static_cast<CWidget*>(m_sheet.GetButton())
                                        : static_cast<CWidget*>(m_sheet.GetPanel());
    std::string text;
    if (m_sheet.GetButton() || m_sheet.GetPanel()) {
        text =
            m_sheet.GetButton() ? m_sheet.GetButton()->GetLabel() : m_sheet.GetPanel()->GetLabel();
        m_edit->ChangeValue(izav::WxFromText(text));
        // Built a second time because the filter for size 8 reads the edit, which held the
        // previous text until the line above.
        RebuildSizes();
        SelectSize(item->GetFontSize());
        m_sizes->Enable();
    } else {
        CFolder* folder = m_sheet.GetPage() ? static_cast<CFolder*>(m_sheet.GetPage())
                                            : static_cast<CFolder*>(m_sheet.GetDevice());
        if (!folder)
            return;
        const bool hidden =
            m_sheet.GetPage() ? m_sheet.GetPage()->IsHidden() : m_sheet.GetDevice()->IsHidden();
        // A hidden folder carries its hidden state in the name itself. The mark is taken off for
        // the edit and OnChangeLabel puts it back, so the user neither sees it nor loses it by
        // typing.
        text = folder->GetFolderName();
        if (hidden)
            text = CFolder::RemoveHiddenFolderName(text);
        m_edit->ChangeValue(izav::WxFromText(text));
        // Pages and devices have no font size here; an empty, disabled list also makes
        // OnSelchangeFontsize and the size step in SetMode do nothing.
        m_sizes->SetSelection(wxNOT_FOUND);
        m_sizes->Disable();
    }
    FocusOnLoad(m_edit);
    m_edit->SelectAll();
}

// Runs for every text event, typed or written by OnSymbol, and changes the first target present.
// Load stays clear of it by using ChangeValue.
void CPropPgeLabel::OnChangeLabel() {
    CDocBase* document = m_sheet.GetDocument();
    if (!document)
        return;
    const std::string text = TextOf(m_edit);
    CCommit commit(*document);
    if (CWidgetButton* button = m_sheet.GetButton()) {
        CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_LABEL);
        entry.SetButtonLabel(button->GetLabel());
        entry.SetWidgetButton(button);
        button->SetLabel(text);
    } else if (CWidgetPanel* panel = m_sheet.GetPanel()) {
        CUndoRedoElement& entry = commit.Modify(UNDO_PANEL_LABEL);
        entry.SetPanelLabel(panel->GetLabel());
        entry.SetWidgetPanel(panel);
        panel->SetLabel(text);
    } else if (CFolderPage* page = m_sheet.GetPage()) {
        CUndoRedoElement& entry = commit.Modify(UNDO_PAGE_NAME);
        entry.SetFolderPageName(page->GetFolderName());
        entry.SetFolderPage(page);
        // The text in the edit has no hidden mark, so it is added again for a hidden page; storing
        // the bare text would drop the mark from the name.
        page->SetFolderName(page->IsHidden() ? CFolder::SetHiddenFolderName(text) : text);
    } else if (CFolderDevice* device = m_sheet.GetDevice()) {
        CUndoRedoElement& entry = commit.Modify(UNDO_DEVICE_NAME);
        entry.SetFolderDeviceName(device->GetFolderName());
        entry.SetFolderDevice(device);
        device->SetFolderName(device->IsHidden() ? CFolder::SetHiddenFolderName(text) : text);
    } else {
        return;
    }
    commit.Push();
    m_sheet.Notify(3);
    // The list tells nobody when it opens: it is made ready now.
    OnDropDownFontsize();
}

// Applies to a button or panel only. A cleared selection is no choice and is ignored, so the item
// keeps its size.
void CPropPgeLabel::OnSelchangeFontsize() {
    CDocBase* document = m_sheet.GetDocument();
    CWidget* item = m_sheet.GetButton() ? static_cast<CWidget*>(m_sheet.GetButton())
                                        : static_cast<CWidget*>(m_sheet.GetPanel());
    const int index = m_sizes->GetSelection();
    if (!document || !item || index == wxNOT_FOUND)
        return;
    int size = static_cast<int>(reinterpret_cast<intptr_t>(m_sizes->GetClientData(index)));
    CCommit commit(*document);
    if (m_sheet.GetButton()) {
        CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_FONTSIZE);
        entry.SetButtonFontSize(item->GetFontSize());
        entry.SetWidgetButton(m_sheet.GetButton());
    } else {
        CUndoRedoElement& entry = commit.Modify(UNDO_PANEL_FONTSIZE);
        entry.SetPanelFontSize(item->GetFontSize());
        entry.SetWidgetPanel(m_sheet.GetPanel());
    }
    // The choice is corrected before anything is stored: with a symbol keyboard up, 8 becomes 10
    // and the list is moved to match. A 10 passes through unchanged, and other sizes such as 12
    // are not touched.
    if (m_mode >= 2 && (size == 8 || size == 10)) {
        size = 10;
        SelectSize(10);
    }
    // Written after the correction, so the setting holds the size the item really gets. The undo
    // entry was given only the item's old size, not the old setting.
    izav::settings::WriteLabelFontSize(static_cast<uint32_t>(size));
    item->SetFontSize(size);
    commit.Push();
    m_sheet.Notify(3);
}

// Numbers out of range are clamped, so 7 selects the last keyboard, 3, and the table lookups below
// stay within its four rows.
void CPropPgeLabel::SetMode(int mode) {
    m_mode = std::clamp(mode, 0, 3);
    for (int i = 0; i < kNrOfKeys; ++i) {
        wxString caption = izav::WxFromText(
            std::string(1, static_cast<char>(izav::dialogs::kLabelKeyboard[m_mode][i])));
        // In a button label a single '&' marks the mnemonic and would not be drawn; doubled, it
        // shows as one.
        if (caption == "&")
            caption = "&&";
        m_keys[i]->SetLabel(caption);
    }
    // wxNullColour gives a button its default background again, which takes the highlight off the
    // mode left behind.
    for (int m = 0; m < 4; ++m)
        m_modes[m]->SetBackgroundColour(m == m_mode ? wxColour(170, 190, 230) : wxNullColour);
    // Size 8 has no symbol glyphs, so choosing a symbol keyboard raises an item shown at 8 to 10
    // at once, before any symbol is typed. This has to come before Load below, which rebuilds the
    // list without 8 and so would lose the selection tested here.
    if (m_mode >= 2 && m_sizes->GetSelection() != wxNOT_FOUND) {
        const int index = m_sizes->GetSelection();
        const int size =
            static_cast<int>(reinterpret_cast<intptr_t>(m_sizes->GetClientData(index)));
        CWidget* item = m_sheet.GetButton() ? static_cast<CWidget*>(m_sheet.GetButton())
                                            : static_cast<CWidget*>(m_sheet.GetPanel());
        if (size == 8 && item) {
            // CCommit needs a document to refer to, hence the optional: without a document the
            // size still changes, but no undo entry is made.
            std::optional<CCommit> commit;
            if (CDocBase* document = m_sheet.GetDocument()) {
                commit.emplace(*document);
                CUndoRedoElement& entry = commit->Modify(m_sheet.GetButton() ? UNDO_BUTTON_FONTSIZE
                                                                             : UNDO_PANEL_FONTSIZE);
                entry.SetButtonFontSize(item->GetFontSize());
                entry.SetWidgetButton(m_sheet.GetButton());
                entry.SetWidgetPanel(m_sheet.GetPanel());
            }
            item->SetFontSize(10);
            if (commit)
                commit->Push();
            m_sheet.Notify(3);
        }
    }
    // Reloading rebuilds the size list for the new keyboard and selects the item's size, which may
    // just have become 10.
    if (IsInserted())
        Load();
}

void CPropPgeLabel::OnSymbol(int index) {
    if (index < 0 || index >= kNrOfKeys)
        return;
    const std::string byte(1, static_cast<char>(izav::dialogs::kLabelKeyboard[m_mode][index]));
    // Focus into an entry selects all of it: the caret and selection the
    // user had come back first, so the key goes where it would be typed.
    long from = 0, to = 0;
    m_edit->GetSelection(&from, &to);
    m_edit->SetFocus();
    m_edit->SetSelection(from, to);
    // The selected characters are about to be replaced, so they do not count. In a label that is
    // exactly full, the key is refused when nothing is selected, but goes in when three characters
    // are, as the length left is then three below the limit.
    if (static_cast<int>(m_edit->GetValue().length()) - (to - from) >= kMaxLabel)
        return;
    m_edit->WriteText(izav::WxFromText(byte)); // notifies OnChangeLabel
}

// --- Colour pages ---

namespace {
constexpr const char* kBitmapCoversBackground = "The bitmap covers\nthe background color.";
} // namespace

// A panel has one set of colours, a button two: state 0 is released and state 1 pressed. m_states
// bounds every loop over the controls, since for a panel the second row of previews, pickers and
// notes is never created.
CPropPgeColor::CPropPgeColor(CPropShtProperties& sheet, bool panel)
    : CPropPage(sheet, "Colors"), m_panel(panel), m_states(panel ? 1 : 2) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // One row for each state, holding the ids of the preview, the background picker and the label
    // picker in that order. The panel page uses the first row only.
    const int ids[2][3] = {{panel ? 1038 : 1073, panel ? 1036 : 1070, panel ? 1037 : 1071},
                           {1074, 1069, 1072}};
    for (int s = 0; s < m_states; ++s) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this,
                                         panel ? "Panel" : (s == 0 ? "Released" : "Pressed"));
        wxWindow* b = box->GetStaticBox();
        m_previews[s] = new wxStaticText(b, ids[s][0], "Label", wxDefaultPosition, wxSize(200, 90),
                                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        // Height 80 in logical units: about 60 points at the screen's 96 dpi.
        m_previews[s]->SetFont(RemoteFont(40));
        m_previews[s]->SetForegroundColour(*wxBLACK);
        m_previews[s]->SetBackgroundColour(*wxBLACK);
        box->Add(m_previews[s], 1, wxEXPAND | wxALL, 4);
        auto* pickers = new wxBoxSizer(wxVERTICAL);
        // t is 0 for the background and 1 for the label colour, the second index of m_pickers;
        // OnPicked gets it as its text flag and turns it back into that index.
        for (int t = 0; t < 2; ++t) {
            auto* picker = new wxColourPickerCtrl(b, ids[s][1 + t], t ? *wxBLACK : *wxWHITE);
            picker->SetToolTip(t ? "Label color" : "Background color");
            pickers->Add(new wxStaticText(b, wxID_ANY, t ? "Label color" : "Background color"));
            pickers->Add(picker, 0, wxBOTTOM, 4);
            m_pickers[s][t] = picker;
            picker->Bind(wxEVT_COLOURPICKER_CHANGED,
                         [this, s, t](wxColourPickerEvent&) { OnPicked(s, t == 1); });
        }
        // Its room is kept while it says nothing: the sheet keeps one size.
        m_bitmapNotes[s] = new wxStaticText(b, wxID_ANY, kBitmapCoversBackground);
        // Measured while the note still has its text; after the next line it would give the size
        // of an empty label and keep no room.
        m_bitmapNotes[s]->SetMinSize(m_bitmapNotes[s]->GetBestSize());
        m_bitmapNotes[s]->SetLabel(wxString());
        pickers->Add(m_bitmapNotes[s], 0, wxTOP, 4);
        box->Add(pickers, 0, wxALL, 4);
        sizer->Add(box, 0, wxEXPAND | wxALL, 6);
    }
    SetSizer(sizer);
}

// Null when the sheet holds no item of the kind this page was made for. Load and OnPicked test
// this before they use the panel or button directly.
CWidget* CPropPgeColor::Item() const {
    return m_panel ? static_cast<CWidget*>(m_sheet.GetPanel())
                   : static_cast<CWidget*>(m_sheet.GetButton());
}

// A panel keeps its colours in fields of its own (the ones it is drawn and
// saved with), not in the per-state colours of CWidget.
COLORREF CPropPgeColor::ItemColour(int state, bool text) const {
    // The panel or button is used without a test, so the caller must have checked Item() first.
    // The state plays no part for a panel.
    if (m_panel) {
        const CWidgetPanel* panel = m_sheet.GetPanel();
        return text ? panel->GetColorText() : panel->GetColor();
    }
    const CWidgetButton* button = m_sheet.GetButton();
    return text ? button->GetColorText(state) : button->GetColor(state);
}

void CPropPgeColor::SetItemColour(int state, bool text, COLORREF colour) {
    if (m_panel) {
        CWidgetPanel* panel = m_sheet.GetPanel();
        if (text)
            panel->SetColorText(colour);
        else
            panel->SetColor(colour);
        return;
    }
    CWidgetButton* button = m_sheet.GetButton();
    if (text)
        button->SetColorText(state, colour);
    else
        button->SetColor(state, colour);
}

void CPropPgeColor::Load() {
    CWidget* item = Item();
    if (!item)
        return;
    const std::string label =
        m_panel ? m_sheet.GetPanel()->GetLabel() : m_sheet.GetButton()->GetLabel();
    for (int s = 0; s < m_states; ++s) {
        const wxColour back = Colour(ItemColour(s, false));
        const wxColour text = Colour(ItemColour(s, true));
        m_previews[s]->SetLabel(izav::WxFromText(label));
        m_previews[s]->SetBackgroundColour(back);
        m_previews[s]->SetForegroundColour(text);
        m_previews[s]->Refresh();
        m_pickers[s][0]->SetColour(back);
        m_pickers[s][1]->SetColour(text);
        // On the remote the bitmap is drawn in place of the background
        // colour: a colour picked for it shows only in the preview.
        const int bitmap = m_panel ? m_sheet.GetPanel()->GetBitmap() : item->GetBitmap(s);
        // A negative bitmap number means none; 0 is already a bitmap, hence the test for >= 0.
        m_bitmapNotes[s]->SetLabel(bitmap >= 0 ? kBitmapCoversBackground : "");
    }
}

// Takes the colour from the picker that sent the event. A state the page does not have, such as 1
// on the panel page, is turned away before the arrays are indexed.
void CPropPgeColor::OnPicked(int state, bool text) {
    CDocBase* document = m_sheet.GetDocument();
    if (!Item() || !document || state >= m_states)
        return;
    const COLORREF colour = ColourRef(m_pickers[state][text ? 1 : 0]->GetColour());
    CCommit commit(*document);
    if (m_panel) {
        CUndoRedoElement& entry = commit.Modify(UNDO_PANEL_COLORS);
        entry.SetPanelColors(true, ItemColour(0, true));
        entry.SetPanelColors(false, ItemColour(0, false));
        entry.SetWidgetPanel(m_sheet.GetPanel());
    } else {
        CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_COLORS);
        // All four colours of the button go into the entry, two for each state, although only one
        // is about to change. They must be read before SetItemColour below.
        for (int s = 0; s < 2; ++s) {
            entry.SetButtonColors(true, s, ItemColour(s, true));
            entry.SetButtonColors(false, s, ItemColour(s, false));
        }
        entry.SetWidgetButton(m_sheet.GetButton());
    }
    SetItemColour(state, text, colour);
    commit.Push();
    // Only the picked half of one preview changes, so it is set directly and the page needs no
    // Load.
    if (text)
        m_previews[state]->SetForegroundColour(Colour(colour));
    else
        m_previews[state]->SetBackgroundColour(Colour(colour));
    m_previews[state]->Refresh();
    m_sheet.Notify(6);
}

// --- Dimension pages ---

CPropPgeDimension::CPropPgeDimension(CPropShtProperties& sheet, bool panel)
    : CPropPage(sheet, "Dimensions"), m_panel(panel) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const char* names[4] = {"X:", "Y:", "W:", "H:"};
    const int ids[4] = {1081, 1082, 1084, 1085};
    for (int g = 0; g < 2; ++g) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, g == 0 ? "Position" : "Size");
        auto* grid = new wxFlexGridSizer(2, 4, 6);
        for (int k = 0; k < 2; ++k) {
            // Turns group and row into the field number: Size is group 1, so its first row gives 1
            // * 2 + 0 = 2, the W field. The names, the ids and the Field values all have to keep
            // the order X, Y, W, H.
            const int f = g * 2 + k;
            grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, names[f]), 0,
                      wxALIGN_CENTER_VERTICAL);
            m_fields[f] = new wxTextCtrl(box->GetStaticBox(), ids[f], "", wxDefaultPosition,
                                         wxSize(80, -1), wxTE_PROCESS_ENTER);
            grid->Add(m_fields[f]);
            // Typing only marks the field. The value is checked and stored on Enter or on leaving,
            // so that 120 is not judged while it still reads 1 or 12.
            m_fields[f]->Bind(wxEVT_TEXT, [this, f](wxCommandEvent&) {
                if (!m_loading)
                    m_edited[f] = true;
            });
            izav::properties::CommitOnEnterAndFocusLoss(m_fields[f],
                                                        [this, f] { Commit(Field(f)); });
        }
        box->Add(grid, 0, wxALL, 6);
        sizer->Add(box, 1, wxEXPAND | wxALL, 6);
    }
    SetSizer(sizer);
}

CWidget* CPropPgeDimension::Item() const {
    return m_panel ? static_cast<CWidget*>(m_sheet.GetPanel())
                   : static_cast<CWidget*>(m_sheet.GetButton());
}

void CPropPgeDimension::Load() {
    CWidget* item = Item();
    if (!item)
        return;
    const CPoint p = item->GetPosition(false);
    const CDimension d = item->GetDimension(false);
    // For a button either state's bitmap is enough to fix the size; a panel has just the one.
    const bool bitmap =
        m_panel ? item->GetBitmap(0) >= 0 : (item->GetBitmap(0) >= 0 || item->GetBitmap(1) >= 0);
    // While this is set, text events do not mark fields as edited and Commit refuses to run, so a
    // half-filled page cannot be written to the item.
    m_loading = true;
    const int values[4] = {p.x, p.y, d.GetWidth(), d.GetHeight()};
    for (int f = 0; f < 4; ++f)
        m_fields[f]->ChangeValue(wxString::Format("%d", values[f]));
    // A read-only field looks like an editable one under GTK: the size of a
    // bitmap item shows on the window's own background, with a word why.
    for (Field f : {W, H}) {
        m_fields[f]->SetEditable(!bitmap);
        m_fields[f]->SetBackgroundColour(bitmap ? GetBackgroundColour() : wxNullColour);
        m_fields[f]->SetToolTip(bitmap ? "The size follows the bitmap." : "");
        m_fields[f]->Refresh();
    }
    m_loading = false;
    // The fields now agree with the item, so nothing is left to commit; edits pending in other
    // fields are dropped with them.
    std::fill(std::begin(m_edited), std::end(m_edited), false);
}

// Tests a new value against the page along its own axis, then against the other items if the page
// is open. Commit has already made sure that the page, document and item exist. An item may touch
// the far edge: on a page 240 wide an item 40 wide may stand at x = 200, since 200 + 40 = 240, but
// not at 201. A position may be 0, a size may not.
bool CPropPgeDimension::Allowed(Field f, int x, int y, int w, int h) const {
    const CFolderPage* page = m_sheet.GetPage();
    const CDimension pd = page->GetDimension(false);
    const int pw = pd.GetWidth(), ph = pd.GetHeight();
    bool inside = false;
    switch (f) {
    case X:
        inside = x >= 0 && x + w <= pw;
        break;
    case Y:
        inside = y >= 0 && y + h <= ph;
        break;
    case W:
        inside = w > 0 && x + w <= pw;
        break;
    case H:
        inside = h > 0 && y + h <= ph;
        break;
    }
    if (!inside)
        return false;
    // The overlap test is asked while the page is open in the layout view.
    if (!m_sheet.IsPageOpen())
        return true;
    // The fields hold unzoomed units, while the geometry tests are given zoomed ones. Moving x
    // from 10 to 15 at zoom 2 asks for a step of 10; at zoom 0.5 it is 2.5, which the cast cuts to
    // 2.
    const float z = m_sheet.GetDocument()->GetZoomFactor();
    const CPoint old = Item()->GetPosition(false);
    if (f == X || f == Y) {
        const int dx = static_cast<int>(static_cast<float>(x - old.x) * z);
        const int dy = static_cast<int>(static_cast<float>(y - old.y) * z);
        return izav::geometry::MayMove(*page, *Item(), dx, dy);
    }
    // A resize is asked with the whole new size, unlike a move, which is asked with the distance
    // from the old position.
    return izav::geometry::MayResize(*page, *Item(),
                                     CDimension(static_cast<int>(static_cast<float>(h) * z),
                                                static_cast<int>(static_cast<float>(w) * z)));
}

// Stores one edited field. True means that the value was stored or that there was nothing to
// store; false means that it was refused or that the sheet lacks what is needed.
bool CPropPgeDimension::Commit(Field f) {
    CWidget* item = Item();
    CDocBase* document = m_sheet.GetDocument();
    if (!item || !document || !m_sheet.GetPage() || !m_sheet.GetNetworkDocument() || m_loading)
        return false;
    // Enter commits and clears the flag, so the focus loss that follows ends here and does not
    // record the same change twice.
    if (!m_edited[f])
        return true;
    int values[4] = {};
    bool numbers = true;
    // All four fields are read, not just the edited one, because Allowed needs x together with w
    // and y together with h.
    for (int k = 0; k < 4; ++k) {
        const std::string text = m_fields[k]->GetValue().utf8_string();
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, values[k]);
        // from_chars stops at the first character that does not fit, so the whole text counts as a
        // number only if it was read to the end: "12a" stops at the a and is refused, and so are
        // an empty field, a leading blank and a number too large for int. "-5" is a number and is
        // left to Allowed.
        numbers = numbers && ec == std::errc() && ptr == end && !text.empty();
    }
    if (!numbers || !Allowed(f, values[X], values[Y], values[W], values[H])) {
        // The old value comes back; nothing is recorded.
        Load();
        // Load has already put the old value back and cleared the edited flags, so another focus
        // loss on this field commits nothing.
        RefuseValue(m_fields[f], izav::IDS_WRONG_DIMENSIONS);
        return false;
    }
    const bool position = f == X || f == Y;
    CCommit commit(*document);
    CUndoRedoElement& entry =
        commit.Modify(position ? (m_panel ? UNDO_PANEL_POSITION : UNDO_BUTTON_POSITION)
                               : (m_panel ? UNDO_PANEL_DIMENSION : UNDO_BUTTON_DIMENSION));
    if (position) {
        const CPoint p = item->GetPosition(false);
        entry.SetButtonPosition(p.x, p.y);
    } else {
        entry.SetButtonDimension(item->GetDimension(false));
    }
    entry.SetWidgetButton(m_sheet.GetButton());
    entry.SetWidgetPanel(m_sheet.GetPanel());
    if (position) {
        // SetPosition takes both coordinates, so X and Y are stored together under one entry and
        // both flags are cleared. The flags go down before the sheet is notified. Width and height
        // are handled the same way below.
        item->SetPosition(values[X], values[Y], false);
        m_edited[X] = m_edited[Y] = false;
        commit.Push();
        m_sheet.Notify(4);
    } else {
        item->SetDimension(values[W], values[H], false);
        m_edited[W] = m_edited[H] = false;
        commit.Push();
        m_sheet.Notify(5);
    }
    return true;
}
