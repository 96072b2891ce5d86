// The yardstick of the start-up benchmark: a bare wx frame that ends as soon
// as it is on the screen, the way the editor does under
// DUVORUDIZAV_START_REPORT.
#include <wx/wx.h>

class BareFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
        frame->Show();
        Bind(wxEVT_IDLE, [frame](wxIdleEvent& event) {
            if (!frame->IsShownOnScreen())
                return event.RequestMore();
            frame->Close();
        });
        return true;
    }
};

wxIMPLEMENT_APP(BareFrameApp);
