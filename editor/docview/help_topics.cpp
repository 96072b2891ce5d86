#include "editor/docview/help_topics.h"

#include <unordered_map>

#include <wx/window.h>

namespace izav {
namespace {

// Windows are only ever touched on the user-interface thread.
std::unordered_map<const wxWindow*, HelpTopicId>& Topics() {
    static std::unordered_map<const wxWindow*, HelpTopicId> topics;
    return topics;
}

} // namespace

void SetHelpTopic(wxWindow* window, HelpTopicId id) {
    if (!window)
        return;
    auto& topics = Topics();
    if (id == HID_NONE) {
        topics.erase(window);
        return;
    }
    if (topics.find(window) == topics.end()) {
        // A child's destroy event passes through its parents too: only the
        // window's own ends its entry.
        window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == window)
                Topics().erase(window);
            event.Skip();
        });
    }
    topics[window] = id;
}

HelpTopicId GetHelpTopic(const wxWindow* window) {
    const auto& topics = Topics();
    const auto it = topics.find(window);
    return it == topics.end() ? HID_NONE : it->second;
}

} // namespace izav
