// The main window's status bar: the message pane, the position of the
// selected button or panel, the keyboard lock states, the date and the time.
// A 1000 ms timer of its own refreshes the panes, so that they follow the
// selection and the clock at least once a second.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <wx/statusbr.h>
#include <wx/timer.h>

class ISelection;

class CStatusBarPosition : public wxStatusBar {
public:
    enum {
        kPaneMessage = 0,
        kPanePosition = 1,
        kPaneCaps,
        kPaneNum,
        kPaneScroll,
        kPaneDate,
        kPaneTime
    };
    enum { kTimerId = 4096 };
    // The widest text the position pane is made to hold in full.
    static constexpr const char* kWidestPosition = "Button Position(-0000 ,-0000)";

    explicit CStatusBarPosition(wxWindow* parent);

    // The text of the position pane for a selection: "Button Position(12 ,40)";
    // no value when the pane keeps what it shows (a group is selected).
    static std::optional<std::string> PositionText(const ISelection* selection);

    // Asked on every refresh: whether the main window is loading (the
    // message pane then says "Loading").
    void SetLoadingQuery(std::function<bool()> query) { m_loading = std::move(query); }

    // Refreshes every pane now (the timer does it each second).
    void RefreshPanes();

    // While a menu is open its prompts take the whole bar; closing it puts
    // the panes back.
    void SetMenuOpen(bool open);
    bool IsMenuOpen() const { return m_menuOpen; }

private:
    void OnTimer(wxTimerEvent&);
    void SetPane(int pane, const wxString& text, bool fitWidth);
    int FittedWidth(const wxString& text, bool lastPane) const;

    wxTimer m_timer;
    std::function<bool()> m_loading;
    bool m_showsLoading = false; // the message pane holds the "Loading" put there
    int m_widths[7] = {};
    bool m_menuOpen = false;
};
