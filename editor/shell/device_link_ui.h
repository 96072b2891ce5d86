// The editor's windows for the device link library's questions: the choice
// of a remote ("Looking for Vevaruds"), the choice of a network extender
// ("Hubbo"), the format questions and messages. The library calls them on
// whichever thread called it (the download and upload jobs run on workers);
// each question is shown on the user-interface thread and the calling
// thread waits for the answer.
#pragma once

namespace izav {

class CDeviceLinkUi {
public:
    // Installs the windows as the library's callbacks (nothing without a wx
    // application). Call once the application object exists; Uninstall
    // before it ends.
    static void Install();
    static void Uninstall();
};

} // namespace izav
