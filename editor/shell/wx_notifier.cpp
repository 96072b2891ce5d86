/*
 * Turns a toolkit-neutral question (text, button set, icon) into a wxMessageDialog and its result
 * back into a MsgAnswer. A call on the main thread opens the box directly; one from another thread
 * queues it there and polls a future for the answer. StyleOf and AnswerOf are two halves of one
 * mapping, so a button set changed in one must be changed in the other.
 */
#include "editor/shell/wx_notifier.h"

#include <chrono>
#include <future>
#include <memory>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include "editor/docview/wx_text.h"
#include "platform/string_table.h"

namespace izav {
namespace {

long StyleOf(MsgButtons buttons, MsgIcon icon) {
    long style = 0;
    switch (buttons) {
    case MsgButtons::OK:
        style = wxOK;
        break;
    case MsgButtons::OKCancel:
    case MsgButtons::RetryCancel:
        style = wxOK | wxCANCEL;
        break;
    case MsgButtons::YesNo:
        style = wxYES_NO;
        break;
    // Three-button sets borrow Yes/No/Cancel: Abort sits on Yes, Retry on No and Ignore on Cancel,
    // relabelled before the box is shown.
    case MsgButtons::YesNoCancel:
    case MsgButtons::AbortRetryIgnore:
        style = wxYES_NO | wxCANCEL;
        break;
    }
    switch (icon) {
    case MsgIcon::None:
        style |= wxICON_NONE;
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
    return style;
}

MsgAnswer AnswerOf(int result, MsgButtons buttons) {
    // The borrowed sets are decoded first, since the plain switch below would report a pressed
    // Retry (wxID_OK) as OK.
    if (buttons == MsgButtons::RetryCancel)
        return result == wxID_OK ? MsgAnswer::Retry : MsgAnswer::Cancel;
    if (buttons == MsgButtons::AbortRetryIgnore)
        return result == wxID_YES  ? MsgAnswer::Abort
               : result == wxID_NO ? MsgAnswer::Retry
                                   : MsgAnswer::Ignore;
    switch (result) {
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

MsgAnswer CWxNotifier::ShowOnUiThread(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                      const std::string& caption) {
    const std::string title = caption.empty() ? LoadString(57344) : caption;
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog box(parent, WxFromText(text), WxFromText(title), StyleOf(buttons, icon));
    if (buttons == MsgButtons::RetryCancel)
        box.SetOKCancelLabels("&Retry", "Cancel");
    else if (buttons == MsgButtons::AbortRetryIgnore)
        box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    return AnswerOf(box.ShowModal(), buttons);
}

MsgAnswer CWxNotifier::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                  const std::string& caption) {
    if (!wxTheApp)
        return CancellingAnswer(buttons);
    // The main thread must not take the queued path: it would wait for an event that only its own
    // loop can run.
    if (wxIsMainThread())
        return ShowOnUiThread(text, buttons, icon, caption);
    if (m_ending)
        return CancellingAnswer(buttons);
    // Shared because the worker may give up while the queued call is still pending; set_value then
    // still has a live promise, and its answer goes unread. The strings are captured by copy for
    // the same reason.
    auto answer = std::make_shared<std::promise<MsgAnswer>>();
    std::future<MsgAnswer> future = answer->get_future();
    wxTheApp->CallAfter([this, answer, text, buttons, icon, caption] {
        answer->set_value(ShowOnUiThread(text, buttons, icon, caption));
    });
    // The wait ends when the box is answered, or when the program ends
    // before it could be shown.
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (m_ending)
            return CancellingAnswer(buttons);
    return future.get();
}

} // namespace izav
