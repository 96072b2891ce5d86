/*
 * Keeps the seven panes of the status bar up to date. The constructor measures the panes and
 * starts a timer, and each tick runs RefreshPanes, which reads the loading query, the selection,
 * the lock keys and the clock. New texts pass through SetPane, which changes only what differs.
 * m_widths holds the normal widths throughout, also while an open menu has the whole bar, so that
 * SetMenuOpen can put them back.
 */
#include "editor/shell/status_bar_position.h"

#include <algorithm>
#include <cstdio>

#include <wx/datetime.h>
#include <wx/utils.h>

#include "editor/documents/shell_services.h"
#include "editor/documents/view_services.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"

namespace {

// `what` brings its own trailing blank: "Button " gives "Button Position(12 ,40)". Two 32-bit
// numbers and the separator need at most 24 characters, well within the buffer.
std::string Position(const char* what, const CWidget& widget) {
    const CPoint p = widget.GetPosition(false); // the real, unzoomed place
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d ,%d", p.x, p.y);
    return std::string(what) + "Position(" + buf + ")";
}

} // namespace

CStatusBarPosition::CStatusBarPosition(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE), m_timer(this, kTimerId) {
    const int panes = 7;
    const wxString position = wxString::FromUTF8(izav::LoadString(izav::IDS_POSITION_PANE));
    // A negative width tells wx to give the pane the room the fixed panes leave.
    m_widths[kPaneMessage] = -1;
    // The blanks give the pane its width; a proportional font makes blanks
    // narrow, so the widest place text it shows must fit as well.
    m_widths[kPanePosition] =
        std::max(GetTextExtent(position).x, FittedWidth(kWidestPosition, false));
    // "SCRL" is the longest of the three lock texts, so these panes never need refitting.
    for (int pane : {kPaneCaps, kPaneNum, kPaneScroll})
        m_widths[pane] = GetTextExtent(" SCRL ").x;
    m_widths[kPaneDate] = FittedWidth(wxDateTime::Now().Format("%x"), false);
    m_widths[kPaneTime] = FittedWidth(wxDateTime::Now().Format("%X"), true);
    SetFieldsCount(panes, m_widths);
    SetStatusText(wxString::FromUTF8(izav::LoadString(izav::IDS_READY)), kPaneMessage);
    Bind(wxEVT_TIMER, &CStatusBarPosition::OnTimer, this, kTimerId);
    // The first tick comes a second later, so the constructor also refreshes once itself to fill
    // the panes.
    m_timer.Start(1000);
    RefreshPanes();
}

// An empty string and no value differ: the first clears the pane, the second leaves it alone. No
// selection, another kind of selection, or a missing button or panel all clear it.
std::optional<std::string> CStatusBarPosition::PositionText(const ISelection* selection) {
    if (!selection)
        return std::string();
    switch (selection->GetSelection()) {
    case SEL_BUTTON:
        if (const CWidgetButton* b = selection->GetWidgetButton())
            return Position("Button ", *b);
        break;
    case SEL_PANEL:
        if (const CWidgetPanel* p = selection->GetWidgetPanel())
            return Position("Panel ", *p);
        break;
    case SEL_GROUP:
        return std::nullopt;
    default:
        break;
    }
    return std::string();
}

int CStatusBarPosition::FittedWidth(const wxString& text, bool lastPane) const {
    // The pane's own borders, and in the last pane the size grip, take room
    // beside the text.
    return GetTextExtent(text).x + FromDIP(lastPane ? 36 : 16);
}

void CStatusBarPosition::SetPane(int pane, const wxString& text, bool fitWidth) {
    if (fitWidth) {
        const int width = FittedWidth(text, pane == kPaneTime);
        if (width != m_widths[pane]) {
            m_widths[pane] = width;
            // With a menu open the new width is only stored; applying it would bring the panes
            // back beside the menu's prompt. SetMenuOpen(false) applies it later.
            if (!m_menuOpen)
                SetStatusWidths(7, m_widths);
        }
    }
    if (GetStatusText(pane) != text)
        SetStatusText(text, pane);
}

void CStatusBarPosition::RefreshPanes() {
    if (m_loading && m_loading()) {
        SetPane(kPaneMessage, "Loading", false);
        m_showsLoading = true;
    } else if (m_showsLoading) {
        // The open has ended, also one that failed: the pane says so no more.
        m_showsLoading = false;
        // Another text may have replaced "Loading" in the meantime, and that one must stay.
        if (GetStatusText(kPaneMessage) == "Loading")
            SetPane(kPaneMessage, wxString::FromUTF8(izav::LoadString(izav::IDS_READY)), false);
    }
    if (const auto text = PositionText(izav::Selection()))
        SetPane(kPanePosition, wxString::FromUTF8(*text), false);
    // For the lock keys wxGetKeyState tells whether the lock is on, not whether the key is held
    // down.
    SetPane(kPaneCaps, wxGetKeyState(WXK_CAPITAL) ? "CAP" : "", false);
    SetPane(kPaneNum, wxGetKeyState(WXK_NUMLOCK) ? "NUM" : "", false);
    SetPane(kPaneScroll, wxGetKeyState(WXK_SCROLL) ? "SCRL" : "", false);
    const wxDateTime now = wxDateTime::Now();
    // The length of date and time texts can change with their value, so these two panes are
    // refitted.
    SetPane(kPaneDate, now.Format("%x"), true);
    SetPane(kPaneTime, now.Format("%X"), true);
}

void CStatusBarPosition::SetMenuOpen(bool open) {
    if (open == m_menuOpen)
        return;
    m_menuOpen = open;
    if (open) {
        // Zero widths hide the other panes but keep their texts, which go on being refreshed
        // meanwhile.
        const int whole[7] = {-1, 0, 0, 0, 0, 0, 0};
        SetStatusWidths(7, whole);
    } else {
        SetStatusWidths(7, m_widths);
    }
}

void CStatusBarPosition::OnTimer(wxTimerEvent&) {
    RefreshPanes();
}
