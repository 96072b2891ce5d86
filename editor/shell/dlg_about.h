// The About box (the program's version texts and build time, and a hidden
// door to the credits) and the credits dialog with its scrolling names.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

class CViewPage;
class wxBitmapButton;
class wxButton;
class wxStaticText;

namespace izav {

// "Version %s" of the product version with every "," turned into "." and
// the blanks taken out: "2, 6, 3, 0" gives "Version 2.6.3.0", nothing gives
// "Version ".
std::string FormatVersionLine(const std::string& productVersion);
// "Built on %s \t %s" of a date and a time as the compiler writes them.
std::string FormatBuildLine(const std::string& date, const std::string& time);
// The date and time this program was built, in that form (the compiler's,
// so a build with SOURCE_DATE_EPOCH set carries that time).
std::string BuildLine();

// The label that opens the door to the credits.
inline constexpr const char* kDevelopersTeamName = "Team Duvorud";
// The names the credits scroll by.
const char* DevelopersNames();

// Whether the About box offers "Developers": a page of the layout view is
// selected (`selectionKind` 5) whose view holds exactly one item, and that
// item is a button labelled with the team's name.
bool ShowsDevelopersButton(int selectionKind, const CViewPage* page);

} // namespace izav

class CDlgAbout : public wxDialog {
public:
    enum {
        IDC_NAME = 1009,
        IDC_COPYRIGHT = 1010,
        IDC_VERSION = 1011,
        IDC_COMMENT = 1012,
        IDC_SPECIAL_BUILD = 1013,
        IDC_DATE_TIME = 1014,
        IDC_DEVELOPERS = 1022,
    };
    // The dialog's colour, behind its texts and buttons too.
    static wxColour BackgroundColour() { return wxColour(193, 200, 203); }

    explicit CDlgAbout(wxWindow* parent);

    // The texts as the dialog shows them.
    const std::string& GetVersionText() const { return m_version; }
    const std::string& GetDateText() const { return m_dateTime; }
    const std::string& GetCopyrightText() const { return m_copyright; }
    wxButton* GetDevelopersButton() const { return m_developers; }
    wxBitmapButton* GetOkButton() const { return m_ok; }

    // A click on "Developers": the credits, modally.
    void OnDevelopers();

private:
    void OnInitDialog();

    wxBitmapButton* m_ok = nullptr;
    wxButton* m_developers = nullptr;
    std::string m_comment, m_copyright, m_version, m_name, m_specialBuild, m_dateTime;
};

// Names moving from right to left, red on black, until the window closes.
class CScrollingText : public wxWindow {
public:
    CScrollingText(wxWindow* parent, int id, const wxString& text);
    ~CScrollingText() override;

    // A moving picture of names, no field: Tab passes it by, and the
    // credits' keyboard stays on OK.
    bool AcceptsFocus() const override { return false; }

    bool IsScrolling() const { return m_timer.IsRunning(); }
    int GetOffset() const { return m_offset; }
    // One step of the scrolling, as the timer makes it.
    void Step();

private:
    void OnPaint(wxPaintEvent& event);

    wxString m_text;
    wxTimer m_timer;
    int m_offset = 0; // the text's left edge, in pixels from the window's left
    int m_textWidth = 0;
};

class CDlgDevelopers : public wxDialog {
public:
    enum { IDC_SCROLLING_TEXT = 1023 };
    explicit CDlgDevelopers(wxWindow* parent);
    CScrollingText* GetScrollingText() const { return m_text; }

private:
    CScrollingText* m_text = nullptr;
};
