/*
 * Builds the about box and the credits window that opens from it. The box collects its texts from
 * the program's version information, draws its pictures into memory bitmaps and lays everything
 * out while it is constructed. Its Developers button appears only if the current selection is a
 * page whose single widget is a button with the team's name. That button opens a second modal
 * dialog, where a timer moves one line of names from right to left until the dialog closes.
 */
#include "editor/shell/dlg_about.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "editor/documents/shell_services.h"
#include "editor/documents/view_services.h"
#include "editor/docview/wx_text.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/shell/file_version_info.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/selection/ce_selection.h"

namespace izav {

std::string FormatVersionLine(const std::string& productVersion) {
    std::string text = "Version " + productVersion;
    std::string out;
    for (char c : text) {
        if (c == ',')
            out += '.';
        else if (c != ' ')
            out += c;
    }
    // "Version" lost its blank with the others.
    return "Version " + out.substr(std::string("Version").size());
}

std::string FormatBuildLine(const std::string& date, const std::string& time) {
    return "Built on " + date + " \t " + time;
}

std::string BuildLine() {
    // The compiler's own texts; GCC and Clang take them from SOURCE_DATE_EPOCH
    // when it is set, so a reproducible build shows the same line.
    return FormatBuildLine(__DATE__, __TIME__);
}

const char* DevelopersNames() {
    return "Alenka Virud  -  Bastian Korel  -  Cira Mendavo  -  Dario Peltz  -  "
           "Emine Sarolt  -  Filip Tavun  -  and everybody who tried it first";
}

// The count must be exactly one before widget 0 is looked at, so an empty page or one with further
// widgets is turned down first.
bool ShowsDevelopersButton(int selectionKind, const CViewPage* page) {
    if (selectionKind != SEL_PAGE || !page || page->GetNrOfWidgets() != 1)
        return false;
    // The cast gives null for a widget of another kind, which ends in false like a button without
    // a model or with a different label.
    const auto* button = dynamic_cast<const CViewButton*>(page->GetWidget(0));
    return button && button->GetWidgetButton() &&
           button->GetWidgetButton()->GetLabel() == kDevelopersTeamName;
}

} // namespace izav

namespace {

// The pictures of the box, drawn here: the program's icon (a remote), the
// name plate and a small picture of the remote in a hand-held pose.
wxBitmap DrawRemote(int width, int height) {
    wxBitmap bmp(width, height, 32);
    bmp.UseAlpha();
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(CDlgAbout::BackgroundColour()));
    dc.Clear();
    // The body takes five eighths of the width and is centred: a width of 32 gives w = 20 and x =
    // 6, leaving 6 pixels on either side.
    const int w = width * 5 / 8, x = (width - w) / 2;
    dc.SetPen(wxPen(wxColour(40, 48, 56), 1));
    dc.SetBrush(wxBrush(wxColour(70, 82, 96)));
    dc.DrawRoundedRectangle(x, 1, w, height - 2, std::max(2, w / 5));
    // The touch screen and a row of keys under it.
    dc.SetBrush(wxBrush(wxColour(120, 190, 230)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(x + w / 6, height / 8, w - w / 3, height / 2);
    dc.SetBrush(wxBrush(wxColour(220, 220, 220)));
    const int key = std::max(2, w / 6);
    // Multiplying before dividing makes the last key end flush with the screen's right edge. With
    // w = 20 and x = 6 the keys are 3 wide and start at 9, 14 and 20; the screen spans 9 to 23.
    for (int i = 0; i < 3; ++i)
        dc.DrawRectangle(x + w / 6 + i * (w - w / 3 - key) / 2, height * 3 / 4, key, key);
    // The bitmap has to be released from the DC before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

wxBitmap DrawNamePlate(const wxString& name) {
    wxBitmap bmp(260, 40, 32);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(CDlgAbout::BackgroundColour()));
    dc.Clear();
    // The gradient starts dark at the left, where the white name begins. The plate is always 260
    // pixels wide, so a longer name is cut off at the right.
    dc.GradientFillLinear(wxRect(0, 0, 260, 40), wxColour(40, 70, 110), wxColour(193, 200, 203));
    dc.SetFont(wxFontInfo(18).Bold());
    dc.SetTextForeground(*wxWHITE);
    const wxSize ext = dc.GetTextExtent(name);
    dc.DrawText(name, 10, (40 - ext.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// The OK button's looks, 72 by 21 pixels: raised (normal, focused,
// disabled) and pressed.
wxBitmap DrawOkBitmap(bool pressed) {
    const int w = 72, h = 21;
    wxBitmap bmp(w, h, 32);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(CDlgAbout::BackgroundColour()));
    dc.Clear();
    const wxColour face = pressed ? wxColour(150, 160, 166) : wxColour(225, 230, 232);
    dc.SetPen(wxPen(wxColour(90, 100, 108)));
    dc.SetBrush(wxBrush(face));
    dc.DrawRoundedRectangle(0, 0, w, h, 4);
    dc.SetFont(wxFontInfo(9).Bold());
    dc.SetTextForeground(wxColour(20, 30, 40));
    const wxSize ext = dc.GetTextExtent("OK");
    // Moving the text one pixel right and down, together with the darker face, makes the button
    // look pushed in.
    const int shift = pressed ? 1 : 0;
    dc.DrawText("OK", (w - ext.x) / 2 + shift, (h - ext.y) / 2 + shift);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// A label that is not shown still exists under its id and holds its text, but the sizer gives it
// no room. The parent window owns the label.
wxStaticText* AddText(wxWindow* parent, int id, const std::string& text, wxSizer* sizer,
                      bool shown = true) {
    auto* label = new wxStaticText(parent, id, izav::WxFromText(text));
    label->SetBackgroundColour(CDlgAbout::BackgroundColour());
    label->Show(shown);
    sizer->Add(label, 0, wxBOTTOM, 4);
    return label;
}

} // namespace

// Calls OnInitDialog directly, so the controls and the final size are in place before the caller
// shows the box.
CDlgAbout::CDlgAbout(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString()) {
    OnInitDialog();
}

void CDlgAbout::OnInitDialog() {
    IZAV_TRACE_FN("CDlgAbout::OnInitDialog");
    SetBackgroundColour(BackgroundColour());

    // The texts are read into the members first because the name plate and the labels below are
    // made from them.
    const CFileVersionInfo info;
    m_name = info.GetProductName();
    m_version = izav::FormatVersionLine(info.GetProductVersion());
    m_copyright = info.GetLegalCopyright();
    m_specialBuild = info.GetSpecialBuild();
    m_comment = info.GetComments();
    m_dateTime = izav::BuildLine();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, DrawRemote(32, 32));
    top->Add(icon, 0, wxALL, 10);

    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticBitmap(this, wxID_ANY, DrawNamePlate(izav::WxFromText(m_name))), 0,
               wxBOTTOM, 8);
    AddText(this, IDC_VERSION, m_version, texts);
    AddText(this, IDC_DATE_TIME, m_dateTime, texts);
    AddText(this, IDC_SPECIAL_BUILD, m_specialBuild, texts);
    AddText(this, IDC_COPYRIGHT, m_copyright, texts);
    // Filled, never shown.
    AddText(this, IDC_NAME, m_name, texts, false);
    AddText(this, IDC_COMMENT, m_comment, texts, false);
    top->Add(texts, 1, wxTOP | wxBOTTOM, 10);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // With the id wxID_OK the dialog closes through wxDialog's own handling, so no handler is
    // bound here.
    m_ok = new wxBitmapButton(this, wxID_OK, DrawOkBitmap(false), wxDefaultPosition, wxDefaultSize,
                              wxBORDER_NONE);
    m_ok->SetBitmapFocus(DrawOkBitmap(false));
    m_ok->SetBitmapDisabled(DrawOkBitmap(false));
    m_ok->SetBitmapPressed(DrawOkBitmap(true));
    m_ok->SetBackgroundColour(BackgroundColour());
    buttons->Add(m_ok, 0, wxBOTTOM, 6);
    m_developers = new wxButton(this, IDC_DEVELOPERS, "Developers");
    m_developers->SetBackgroundColour(BackgroundColour());
    buttons->Add(m_developers, 0, wxEXPAND);
    top->Add(buttons, 0, wxALL, 10);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 0, wxEXPAND);
    all->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    all->Add(new wxStaticBitmap(this, wxID_ANY, DrawRemote(64, 96)), 0, wxALIGN_RIGHT | wxALL, 10);

    // The door to the credits: a page holding nothing but one button with
    // the team's name.
    auto* selection = dynamic_cast<CCeSelection*>(izav::Selection());
    // Without a selection object of this type the test stops at the null pointer and the button
    // stays hidden.
    const bool door =
        selection && izav::ShowsDevelopersButton(selection->GetSelection(),
                                                 selection->GetCtrlPage().GetViewPage());
    // Decided before SetSizerAndFit, so that a hidden button takes no space in the fitted dialog.
    m_developers->Show(door);
    m_developers->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDevelopers(); });

    SetSizerAndFit(all);
    SetDefaultItem(m_ok);
    m_ok->SetFocus();
    CentreOnParent();
}

// The credits live on the stack: ShowModal blocks until they are closed, then they and their timer
// go.
void CDlgAbout::OnDevelopers() {
    CDlgDevelopers credits(this);
    credits.ShowModal();
}

// --- Credits ---

namespace {

// Two pixels every 30 ms is about 67 pixels a second, so 360 pixels take some 5.4 seconds.
constexpr int kScrollStepMs = 30;
constexpr int kScrollStepPixels = 2;

// The face is requested only if it is installed; otherwise the default face is used, also at 12
// points and bold.
wxFont CreditsFont() {
    const wxString face =
        wxFontEnumerator::IsValidFacename("ZazadiPico") ? wxString("ZazadiPico") : wxString();
    wxFontInfo info(12);
    if (!face.empty())
        info.FaceName(face);
    return wxFont(info.Bold());
}

} // namespace

// The font is set before the text is measured, since the width is taken once and Step relies on
// it. The offset starts at the right edge, so the text begins out of sight.
CScrollingText::CScrollingText(wxWindow* parent, int id, const wxString& text)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(360, 40)), m_text(text), m_timer(this) {
    // wxAutoBufferedPaintDC needs this style; it leaves the whole background to OnPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(wxColour(255, 0, 0));
    SetFont(CreditsFont());
    m_textWidth = GetTextExtent(m_text).x;
    m_offset = GetClientSize().x;
    Bind(wxEVT_PAINT, &CScrollingText::OnPaint, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
    m_timer.Start(kScrollStepMs);
}

// Stopped first, so that no tick reaches a window that is being taken down.
CScrollingText::~CScrollingText() {
    m_timer.Stop();
}

// With a client width of 360 and a text 900 wide, the offset falls from 360 to -902 before it
// jumps back to 360. The width is read again at each wrap, so a resized window is followed.
void CScrollingText::Step() {
    m_offset -= kScrollStepPixels;
    // Gone off the left edge: in again from the right.
    if (m_offset + m_textWidth < 0)
        m_offset = GetClientSize().x;
    // No erase is asked for, as OnPaint clears the whole area itself.
    Refresh(false);
}

void CScrollingText::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Must be the font the constructor measured with, or the text would wrap too early or too
    // late.
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const int height = dc.GetTextExtent(m_text).y;
    dc.DrawText(m_text, m_offset, (GetClientSize().y - height) / 2);
}

// The scrolling text starts moving as soon as it is created and is destroyed with this dialog, its
// parent. It takes the spare height, while the standard OK button closes the window.
CDlgDevelopers::CDlgDevelopers(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Thanx to:") {
    IZAV_TRACE_FN("CDlgDevelopers::OnInitDialog");
    m_text = new CScrollingText(this, IDC_SCROLLING_TEXT, izav::DevelopersNames());
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(m_text, 1, wxEXPAND | wxALL, 8);
    all->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(all);
    CentreOnParent();
}
