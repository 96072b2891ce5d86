// Context help: F1 in a dialog or in a page of the Properties or Gallery
// window opens the help book at that window's topic. The main window's own
// F1 stays its Help command (the book's contents).
#pragma once

#include <functional>

#include <wx/eventfilter.h>

#include "editor/docview/help_topics.h"

class wxWindow;

namespace izav {

// The topic of the window F1 was pressed in: from `focus` up to its
// top-level window, the first that has one (given with SetHelpTopic, else
// by its kind); a notebook answers with its shown page. HID_NONE when none.
HelpTopicId HelpTopicAt(const wxWindow* focus);

// Catches F1 outside the main window and hands the topic (and the window it
// was pressed in) to `show`; other keys and windows without a topic pass.
class CHelpKeyFilter : public wxEventFilter {
public:
    using Show = std::function<void(HelpTopicId, wxWindow*)>;
    explicit CHelpKeyFilter(Show show);
    ~CHelpKeyFilter() override;
    CHelpKeyFilter(const CHelpKeyFilter&) = delete;
    CHelpKeyFilter& operator=(const CHelpKeyFilter&) = delete;
    int FilterEvent(wxEvent& event) override;

private:
    Show m_show;
};

} // namespace izav
