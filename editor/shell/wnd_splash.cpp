#include "editor/shell/wnd_splash.h"

#include <wx/dcmemory.h>

#include "editor/model/trace_log.h"
#include "editor/shell/main_frame.h"

namespace {

bool g_enabled = false;
CWndSplash* g_splash = nullptr;
// Tests replace the picture by an invalid one to start without it.
bool g_noPicture = false;

// Asks `window` and every window inside it to paint again what lies under
// `area` (screen coordinates).
void RepaintUnder(wxWindow& window, const wxRect& area) {
    if (!window.IsShownOnScreen())
        return;
    const wxRect inside = area.Intersect(window.GetScreenRect());
    if (inside.IsEmpty())
        return;
    window.RefreshRect(wxRect(window.ScreenToClient(inside.GetTopLeft()), inside.GetSize()));
    for (wxWindow* child : window.GetChildren())
        if (child && !child->IsTopLevel())
            RepaintUnder(*child, area);
}

} // namespace

void CWndSplash::EnableSplashScreen(bool enable) {
    g_enabled = enable;
}

bool CWndSplash::IsSplashScreenEnabled() {
    return g_enabled;
}

CWndSplash* CWndSplash::GetSplashScreen() {
    return g_splash;
}

wxBitmap CWndSplash::LoadSplashBitmap() {
    if (g_noPicture)
        return wxBitmap();
    wxBitmap bitmap(kWidth, kHeight, 24);
    if (!bitmap.IsOk())
        return bitmap;
    wxMemoryDC dc(bitmap);
    // A dark blue plate fading to the bottom, with a remote drawn on the
    // right and the program's name on the left.
    dc.GradientFillLinear(wxRect(0, 0, kWidth, kHeight), wxColour(24, 52, 96), wxColour(8, 16, 36),
                          wxSOUTH);
    dc.SetPen(wxPen(wxColour(150, 170, 200), 2));
    dc.SetBrush(wxBrush(wxColour(40, 44, 52)));
    dc.DrawRoundedRectangle(290, 28, 86, 226, 14);
    dc.SetBrush(wxBrush(wxColour(120, 190, 230)));
    dc.DrawRectangle(302, 44, 62, 92);
    dc.SetPen(wxPen(wxColour(90, 100, 120)));
    dc.SetBrush(wxBrush(wxColour(180, 186, 196)));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            dc.DrawRoundedRectangle(304 + col * 21, 150 + row * 23, 16, 16, 3);
    dc.SetTextForeground(wxColour(235, 240, 250));
    dc.SetFont(wxFontInfo(24).Bold());
    dc.DrawText("DuvorudIzav", 24, 70);
    dc.SetFont(wxFontInfo(12));
    dc.SetTextForeground(wxColour(170, 190, 220));
    dc.DrawText("Vevarud Configuration Editor", 26, 112);
    dc.SetFont(wxFontInfo(8));
    dc.DrawText("Copyright (C) Direruv Electronics", 26, 250);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

CWndSplash::CWndSplash(const wxBitmap& bitmap, CMainFrame* frame)
    : wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, kTimeout, frame,
                     wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP),
      m_frame(frame) {
    g_splash = this;
}

CWndSplash::~CWndSplash() {
    g_splash = nullptr;
    // The splash window may go with its owner at the end of a run; the
    // frame then has no welcome step to take.
    if (!m_frame || m_frame->IsBeingDeleted())
        return;
    // What the picture covered is painted again now: without a window
    // manager nothing else may, and a message box or the welcome dialog
    // opened next would leave the picture standing on the main window.
    RepaintUnder(*m_frame, m_shownAt.Union(GetScreenRect()));
    m_frame->Update();
    m_frame->PostWelcomeStep();
}

int CWndSplash::FilterEvent(wxEvent&) {
    return Event_Skip;
}

void CWndSplash::ShowSplashScreen(CMainFrame* frame) {
    IZAV_TRACE_FN("CWndSplash::ShowSplashScreen");
    if (!frame)
        return;
    if (!g_enabled) {
        frame->PostWelcomeStep();
        return;
    }
    if (g_splash)
        return;
    const wxBitmap bitmap = LoadSplashBitmap();
    if (!bitmap.IsOk()) {
        frame->PostWelcomeStep();
        return;
    }
    auto* splash = new CWndSplash(bitmap, frame);
    splash->Update();
    splash->m_shownAt = splash->GetScreenRect();
}

void CWndSplash::HideSplashScreen() {
    if (g_splash)
        g_splash->Close(true);
}

void CWndSplash::SetPictureMissing(bool missing) {
    g_noPicture = missing;
}
