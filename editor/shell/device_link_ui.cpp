#include "editor/shell/device_link_ui.h"

#include <algorithm>
#include <arpa/inet.h>
#include <string>
#include <vector>

#include <wx/wx.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "devicelink/riv4100.h"
#include "editor/docview/wx_text.h"
#include "editor/model/trace_log.h"
#include "platform/notifier.h"
#include "platform/ui_marshaller.h"

namespace izav {
namespace {

// The library's texts break lines with "\n\r" or "\r\n"; a window wants "\n".
std::string WindowLines(const std::string& text) {
    std::string t;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ||
            (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            t += '\n';
            ++i;
        } else {
            t += text[i];
        }
    }
    return t;
}

wxString FromText(const std::string& text) {
    return WxFromText(WindowLines(text));
}

// Runs `fn` on the user-interface thread through the program's marshaller
// and hands its result back; at shutdown, or when the window fails, the
// question backs out with `cancel`.
template <typename R, typename Fn> R OnUiThread(R cancel, Fn fn) {
    try {
        return RunOnUiThread(fn);
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: a device link window failed: ") + e.what());
        return cancel;
    }
}

// A text from the network as a window can show it: control characters
// become '?' (line breaks stay where asked).
wxString Printable(wxString text, bool keepLineBreaks = false) {
    for (auto it = text.begin(); it != text.end(); ++it)
        if ((*it < 0x20 && !(keepLineBreaks && *it == '\n')) || *it == 0x7f)
            *it = '?';
    return text;
}

bool IsTargetAddress(const wxString& text) {
    in_addr a{};
    return ::inet_pton(AF_INET, text.ToStdString().c_str(), &a) == 1 && a.s_addr != 0;
}

// "Looking for Vevaruds".
class CFindVevarudWindow : public wxDialog {
public:
    enum {
        ID_FOUND = 3000,
        ID_NONE_FOUND = 3001,
        ID_LAST = 3003,
        ID_TARGET = 3004,
        ID_ADVICE = 3007
    };

    // `noneFound`: what the search says when no remote answered it, shown
    // under the empty list (the window opens all the same, for a typed
    // address).
    CFindVevarudWindow(const RIV4100_RemoteChoice& choice, const std::string& noneFound)
        : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Looking for Vevaruds",
                   wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU,
                   "LookingForVevaruds") {
        for (int i = 0; i < choice.count; ++i)
            m_addresses.push_back(choice.remotes[i].address);
        auto* left = new wxBoxSizer(wxVERTICAL);
        left->Add(new wxStaticText(this, wxID_ANY, "Vevaruds found"));
        m_found = new wxListBox(this, ID_FOUND, wxDefaultPosition, FromDIP(wxSize(220, 110)), 0,
                                nullptr, wxLB_SINGLE | wxLB_NEEDED_SB | wxLB_HSCROLL);
        for (int i = 0; i < choice.count; ++i) {
            wxString entry = Printable(FromText(choice.remotes[i].entry));
            // A host that answers for another address is shown as such.
            if (std::string(choice.remotes[i].sender) != choice.remotes[i].address)
                entry += " (from " + wxString(choice.remotes[i].sender) + ")";
            m_found->Append(entry);
        }
        left->Add(m_found, 1, wxEXPAND | wxBOTTOM, 8);
        if (choice.count == 0 && !noneFound.empty()) {
            auto* none =
                new wxStaticText(this, ID_NONE_FOUND, Printable(FromText(noneFound), true));
            none->Wrap(FromDIP(220));
            left->Add(none, 0, wxEXPAND | wxBOTTOM, 8);
        }
        left->Add(new wxStaticText(this, wxID_ANY, "Last Successful Communication"));
        m_last = new wxListBox(this, ID_LAST, wxDefaultPosition, FromDIP(wxSize(220, 28)), 0,
                               nullptr, wxLB_SINGLE | wxLB_SORT);
        if (*choice.lastAddress)
            m_last->Append(choice.lastAddress);
        left->Add(m_last, 0, wxEXPAND | wxBOTTOM, 8);
        left->Add(new wxStaticText(this, wxID_ANY, "Target Vevarud"));
        m_target = new wxTextCtrl(this, ID_TARGET);
        left->Add(m_target, 0, wxEXPAND);

        auto* advice = new wxStaticText(this, ID_ADVICE, FromText(choice.adviceText),
                                        wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
        advice->Wrap(FromDIP(170));
        auto* top = new wxBoxSizer(wxHORIZONTAL);
        top->Add(left, 1, wxEXPAND | wxALL, 8);
        top->Add(advice, 0, wxEXPAND | wxALL, 8);

        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
        m_ok = new wxButton(this, wxID_OK, "OK");
        m_ok->SetDefault();
        buttons->Add(m_ok, 0, wxALL, 4);
        auto* all = new wxBoxSizer(wxVERTICAL);
        all->Add(top, 1, wxEXPAND);
        all->Add(buttons, 0, wxALIGN_LEFT | wxLEFT | wxBOTTOM, 4);
        SetSizerAndFit(all);

        m_found->Bind(wxEVT_LISTBOX, &CFindVevarudWindow::OnSelchangeFoundList, this);
        m_last->Bind(wxEVT_LISTBOX, &CFindVevarudWindow::OnSelchangeLastList, this);
        m_target->Bind(wxEVT_TEXT, &CFindVevarudWindow::OnFieldchangedTarget, this);
        m_ok->Enable(false);
        // The window opens with no remote chosen. GTK selects a list's first
        // row when the list takes the focus, and the dialog would give it
        // the focus first: whatever answered first (a host that names no
        // usable address, too) would stand in the field unasked.
        m_target->SetFocus();
        // The remote of the last transfer is the one offered: chosen in its
        // list and in the field, so that OK takes it (the user's own
        // choice, not whatever answered the search first).
        if (m_last->GetCount() > 0) {
            m_last->SetSelection(0);
            SetTarget(m_last->GetString(0));
        }
        CentreOnScreen();
    }

    std::string Address() const { return m_target->GetValue().ToStdString(); }

private:
    void SetTarget(const wxString& text) {
        m_setting = true;
        m_target->ChangeValue(text);
        m_setting = false;
        UpdateOk();
    }
    void OnSelchangeFoundList(wxCommandEvent&) {
        const int i = m_found->GetSelection();
        if (i < 0 || i >= static_cast<int>(m_addresses.size()))
            return;
        SetTarget(m_addresses[static_cast<size_t>(i)]);
        m_last->SetSelection(wxNOT_FOUND);
    }
    void OnSelchangeLastList(wxCommandEvent&) {
        m_found->SetSelection(wxNOT_FOUND);
        const int i = m_last->GetSelection();
        if (i >= 0)
            SetTarget(m_last->GetString(static_cast<unsigned>(i)));
    }
    void OnFieldchangedTarget(wxCommandEvent&) {
        if (!m_setting) {
            m_found->SetSelection(wxNOT_FOUND);
            m_last->SetSelection(wxNOT_FOUND);
        }
        UpdateOk();
    }
    // OK names a remote only with a usable address in the field.
    void UpdateOk() { m_ok->Enable(IsTargetAddress(m_target->GetValue())); }

    std::vector<std::string> m_addresses;
    wxListBox* m_found;
    wxListBox* m_last;
    wxTextCtrl* m_target;
    wxButton* m_ok;
    bool m_setting = false;
};

// "Hubbo".
class CSelectHubboWindow : public wxDialog {
public:
    enum { ID_LIST = 3008, ID_DETAILS = 3009 };

    CSelectHubboWindow(const HubboInfo* records, const char* const* details, int count)
        : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Hubbo",
                   wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, "Hubbo") {
        for (int i = 0; i < count; ++i)
            m_details.push_back(Printable(FromText(details[i]), true));
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Hubbo Found");
        m_list = new wxListBox(box->GetStaticBox(), ID_LIST, wxDefaultPosition,
                               FromDIP(wxSize(200, 130)));
        for (int i = 0; i < count; ++i)
            m_list->Append(Printable(FromText(records[i].hostName)));
        m_detail = new wxStaticText(box->GetStaticBox(), ID_DETAILS, "", wxDefaultPosition,
                                    DetailSize(box->GetStaticBox()));
        box->Add(m_list, 1, wxEXPAND | wxALL, 4);
        box->Add(m_detail, 0, wxEXPAND | wxALL, 4);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
        auto* ok = new wxButton(this, wxID_OK, "OK");
        ok->SetDefault();
        buttons->Add(ok, 0, wxALL, 4);
        auto* all = new wxBoxSizer(wxVERTICAL);
        all->Add(box, 1, wxEXPAND | wxALL, 8);
        all->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 4);
        SetSizerAndFit(all);
        m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSelection(); });
        if (count > 0) {
            m_list->SetSelection(0);
            ShowSelection();
        }
        CentreOnScreen();
    }
    int Selected() const { return m_selected; }

private:
    void ShowSelection() {
        const int i = m_list->GetSelection();
        if (i < 0 || i >= static_cast<int>(m_details.size()))
            return;
        m_selected = i;
        m_detail->SetLabel(m_details[static_cast<size_t>(i)]);
    }
    // Room for the three lines of an extender's details at their longest
    // (a host name of 16 and an address of 15 characters, a MAC address),
    // so that none is wrapped or cut.
    static wxSize DetailSize(wxWindow* parent) {
        const char* const longest[] = {"Hubbo name: WWWWWWWWWWWWWWWW",
                                       "IP address: 000.000.000.000",
                                       "MAC address: 00:00:00:00:00:00"};
        wxSize size = parent->FromDIP(wxSize(200, 0));
        for (const char* line : longest)
            size.x = std::max(size.x, parent->GetTextExtent(line).x);
        size.x += parent->FromDIP(8);
        size.y = 4 * parent->GetCharHeight();
        return size;
    }

    std::vector<wxString> m_details;
    wxListBox* m_list;
    wxStaticText* m_detail;
    int m_selected = -1;
};

int ChooseRemote(void*, const RIV4100_RemoteChoice* choice, char* address, int size) {
    // With no answer the search has already set the text that says so as
    // its last error; it is read here, on the library's own thread.
    std::string noneFound;
    if (choice->count == 0) {
        char text[RIV4100_LAST_ERROR_SIZE] = {};
        RIV4100_GetLastErrorN(text, sizeof text);
        noneFound = text;
    }
    const std::string chosen = OnUiThread(std::string(), [choice, &noneFound] {
        CFindVevarudWindow window(*choice, noneFound);
        return window.ShowModal() == wxID_OK ? window.Address() : std::string();
    });
    if (chosen.empty() || size <= 0)
        return 0;
    const size_t n = std::min(chosen.size(), static_cast<size_t>(size) - 1);
    chosen.copy(address, n);
    address[n] = '\0';
    return 1;
}

int AskYesNo(void*, const char* text) {
    const std::string t = text;
    return OnUiThread(0, [&t] {
        return Notifier().MessageBox(CMessageText::Composed(WindowLines(t)), MsgButtons::YesNo,
                                     MsgIcon::Warning) == MsgAnswer::Yes
                   ? 1
                   : 0;
    });
}

int ChooseExtender(void*, const HubboInfo* records, const char* const* details, int count,
                   int* selected) {
    return OnUiThread(0, [&] {
        CSelectHubboWindow window(records, details, count);
        const int r = window.ShowModal() == wxID_OK ? 1 : 0;
        *selected = window.Selected();
        return r;
    });
}

void ShowMessage(void*, const char* text) {
    const std::string t = text;
    OnUiThread(0, [&t] {
        Notifier().MessageBox(CMessageText::Composed(WindowLines(t)), MsgButtons::OK,
                              MsgIcon::Information);
        return 0;
    });
}

} // namespace

void CDeviceLinkUi::Install() {
    // Without an application there is no window to show: the library then
    // answers by itself.
    if (!wxTheApp)
        return;
    const RIV4100_UiCallbacks callbacks{nullptr, ChooseRemote, AskYesNo, ChooseExtender,
                                        ShowMessage};
    RIV4100_SetUiCallbacks(&callbacks);
}

void CDeviceLinkUi::Uninstall() {
    RIV4100_SetUiCallbacks(nullptr);
}

} // namespace izav
