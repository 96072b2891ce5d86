// The picture that opens a run of the editor: shown centred for three
// seconds while the main window comes up, not shortened by keys or clicks.
// When it goes it starts the main window's welcome step; a start without it
// (switched off, or the picture cannot be made) starts that step at once, so
// that the recovery file is always offered.
#pragma once

#include <wx/bitmap.h>
#include <wx/splash.h>

class CMainFrame;

class CWndSplash : public wxSplashScreen {
public:
    enum { IDB_SPLASH = 102, kWidth = 401, kHeight = 283, kTimeout = 3000 };

    // Whether the splash window may be shown (false until the start-up says).
    static void EnableSplashScreen(bool enable);
    static bool IsSplashScreenEnabled();
    // Shows the window over `frame` when enabled and none is shown; otherwise
    // (or when it cannot be made) the welcome step is posted at once.
    static void ShowSplashScreen(CMainFrame* frame);
    // Closes the window; its end posts the welcome step.
    static void HideSplashScreen();
    // The one splash window while it is shown, else null.
    static CWndSplash* GetSplashScreen();
    // Bitmap 102, drawn in memory; invalid when it cannot be made.
    static wxBitmap LoadSplashBitmap();

    // Tests start without the picture, as if it could not be made.
    static void SetPictureMissing(bool missing);

    ~CWndSplash() override;

    // Keys and clicks go on to their windows; the picture stays its time.
    int FilterEvent(wxEvent& event) override;

private:
    CWndSplash(const wxBitmap& bitmap, CMainFrame* frame);
    CMainFrame* m_frame;
    wxRect m_shownAt; // where the picture stood, on the screen
};
