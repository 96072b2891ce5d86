#include "editor/docview/wx_notifier.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/docview/window_title.h"
#include "editor/docview/wx_text.h"
#include "platform/ui_marshaller.h"

namespace izav {
namespace {

// The program's title, the caption of a box that names none.
constexpr const char* kProgramTitle = "DuvorudIzav";

constexpr size_t kLongestRun = 64;
const wxUniChar kBreakChance(0x200B); // zero width space

// The widest a line of a message box may be: half the screen it comes on,
// so that the box with its icon and frame stays well within it.
int LongestLine(const wxWindow& box) {
    const wxWindow& near = box.GetParent() ? *box.GetParent() : box;
    const int index = wxDisplay::GetFromWindow(&near);
    return wxDisplay(static_cast<unsigned>(std::max(0, index))).GetClientArea().width / 2;
}

// `line` broken into lines no wider than `width` where it may break: at a
// space (which the break takes) and after a break chance. A piece wider
// than `width` on its own gets a line of its own.
wxString WrapLine(const wxWindow& window, const wxString& line, int width) {
    const auto wide = [&](const wxString& text) { return window.GetTextExtent(text).x; };
    wxString out, current, piece;
    const auto add = [&] {
        wxString candidate = current + piece;
        if (!current.empty() && wide(wxString(candidate).Trim()) > width) {
            out += wxString(current).Trim() + '\n';
            candidate = piece;
        }
        current = candidate;
        piece.clear();
    };
    for (const wxUniChar c : line) {
        piece += c;
        if (c == ' ' || c == kBreakChance)
            add();
    }
    add();
    return out + current;
}

// The toolkit's own box shows no icon under GTK 3 and is as narrow as its
// text, which cuts a longer title: this one shows the icon the message asks
// for and is at least as wide as its title. The generic box puts each line
// of the text on one line however long: a long one is wrapped here to the
// screen (the message itself stays as it is).
class CMessageBox : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;

protected:
    void AddMessageDialogDetails(wxSizer* sizer) override {
        const int width = LongestLine(*this);
        // The lines of the text are the box's own static texts, made by now.
        for (wxWindow* child : GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child);
                text && text->GetBestSize().x > width)
                text->SetLabel(WrapLine(*text, text->GetLabel(), width));
        sizer->Add(TitleBarWidth(*this, GetTitle()), 0);
    }
};

// The boxes whose buttons carry other labels than wx gives them: the labels
// of the first, second (none in a box of two) and last button, and what
// each answers.
struct Relabelled {
    MsgButtons buttons;
    const char* first;
    const char* second;
    const char* third;
    MsgAnswer answers[3];
};
constexpr Relabelled kRelabelled[] = {
    {MsgButtons::RetryCancel,
     "&Retry",
     nullptr,
     "Cancel",
     {MsgAnswer::Retry, MsgAnswer::Cancel, MsgAnswer::Cancel}},
    {MsgButtons::AbortRetryIgnore,
     "&Abort",
     "&Retry",
     "&Ignore",
     {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore}},
    {MsgButtons::SaveAsCancel,
     "&Save As...",
     nullptr,
     "Cancel",
     {MsgAnswer::SaveAs, MsgAnswer::Cancel, MsgAnswer::Cancel}},
    {MsgButtons::RetrySaveAsCancel,
     "&Retry",
     "&Save As...",
     "Cancel",
     {MsgAnswer::Retry, MsgAnswer::SaveAs, MsgAnswer::Cancel}},
};

MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon,
               const std::string& caption) {
    long style = 0;
    switch (buttons) {
    case MsgButtons::OK:
        style = wxOK;
        break;
    case MsgButtons::OKCancel:
    case MsgButtons::RetryCancel:
    case MsgButtons::SaveAsCancel:
        style = wxOK | wxCANCEL;
        break;
    case MsgButtons::YesNo:
        style = wxYES_NO;
        break;
    case MsgButtons::YesNoCancel:
    case MsgButtons::AbortRetryIgnore:
    case MsgButtons::RetrySaveAsCancel:
        style = wxYES_NO | wxCANCEL;
        break;
    }
    switch (icon) {
    case MsgIcon::None: // no icon flag: the box draws none
        break;
    case MsgIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    case MsgIcon::Warning:
        style |= wxICON_WARNING;
        break;
    case MsgIcon::Error:
        style |= wxICON_ERROR;
        break;
    case MsgIcon::Question:
        style |= wxICON_QUESTION;
        break;
    }
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    CMessageBox box(parent, BreakableMessageText(WxFromText(text)),
                    caption.empty() ? wxString(kProgramTitle) : WxFromText(caption), style);
    const Relabelled* relabelled = nullptr;
    for (const Relabelled& r : kRelabelled)
        if (r.buttons == buttons)
            relabelled = &r;
    if (relabelled && relabelled->second)
        box.SetYesNoCancelLabels(relabelled->first, relabelled->second, relabelled->third);
    else if (relabelled)
        box.SetOKCancelLabels(relabelled->first, relabelled->third);
    const int answer = box.ShowModal();
    if (relabelled)
        return answer == wxID_OK || answer == wxID_YES ? relabelled->answers[0]
               : answer == wxID_NO                     ? relabelled->answers[1]
                                                       : relabelled->answers[2];
    switch (answer) {
    case wxID_OK:
        return MsgAnswer::OK;
    case wxID_YES:
        return MsgAnswer::Yes;
    case wxID_NO:
        return MsgAnswer::No;
    default:
        return CancellingAnswer(buttons);
    }
}

} // namespace

wxString BreakableMessageText(const wxString& text) {
    wxString out;
    wxString run;
    const auto flush = [&out, &run] {
        if (run.length() <= kLongestRun) {
            out += run;
        } else {
            size_t since = 0;
            for (size_t i = 0; i < run.length(); ++i) {
                const wxUniChar c = run[i];
                out += c;
                ++since;
                const bool last = i + 1 == run.length();
                if (!last && (c == '/' || c == '\\' || since >= kLongestRun)) {
                    out += kBreakChance;
                    since = 0;
                }
            }
        }
        run.clear();
    };
    for (const wxUniChar c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            flush();
            out += c;
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

MsgAnswer CWxNotifier::MessageBox(const izav::CMessageText& text, MsgButtons buttons, MsgIcon icon,
                                  const std::string& caption) {
    if (!wxTheApp)
        return CancellingAnswer(buttons);
    // A box asked for at shutdown, when the user-interface thread no longer
    // answers, backs out.
    return RunOnUiThreadOr(CancellingAnswer(buttons),
                           [&] { return Show(text.Text(), buttons, icon, caption); });
}

} // namespace izav
