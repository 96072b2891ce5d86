// The help book's topics that F1 opens. Each id is the number the book's
// contents give the topic's page (its "ID" parameter), so that the program
// names a topic and the book decides which page holds it. A window gets its
// topic from SetHelpTopic, or from the shell's table of the windows it knows;
// F1 in it, or in any control inside it, opens that page.
#pragma once

class wxWindow;

namespace izav {

enum HelpTopicId : int {
    HID_NONE = 0,
    HID_MAIN_WINDOW = 10,
    HID_TREE_LAYOUT = 20,
    HID_INSERTING = 30,
    HID_ARRANGING = 40,
    HID_PROPERTIES = 50,
    HID_PROP_LABEL = 51,
    HID_PROP_APPEARANCE = 52,
    HID_PROP_COLORS = 53,
    HID_PROP_DIMENSIONS = 54,
    HID_PROP_ACTIONS = 55,
    HID_PROP_GENERAL = 56,
    HID_PROP_SETTINGS = 57,
    HID_IR_CODES = 61,
    HID_TYPED_CODES = 62,
    HID_BEEPS_DELAYS = 63,
    HID_JUMPS_LINKS = 64,
    HID_DEVICES = 70,
    HID_HARD_BUTTONS = 71,
    HID_RF = 72,
    HID_WATCH_DEVICE = 73,
    HID_GALLERY = 80,
    HID_FILES = 90,
    HID_IMPORT_ZEV = 91,
    HID_MEMORY_CARDS = 92,
    HID_RECOVERY = 93,
    HID_REMOTE = 100,
    HID_REMOTE_NOT_FOUND = 101,
    HID_SETTINGS_FILES = 110,
};

// Every topic the program may open.
inline constexpr HelpTopicId kHelpTopics[] = {
    HID_MAIN_WINDOW,
    HID_TREE_LAYOUT,
    HID_INSERTING,
    HID_ARRANGING,
    HID_PROPERTIES,
    HID_PROP_LABEL,
    HID_PROP_APPEARANCE,
    HID_PROP_COLORS,
    HID_PROP_DIMENSIONS,
    HID_PROP_ACTIONS,
    HID_PROP_GENERAL,
    HID_PROP_SETTINGS,
    HID_IR_CODES,
    HID_TYPED_CODES,
    HID_BEEPS_DELAYS,
    HID_JUMPS_LINKS,
    HID_DEVICES,
    HID_HARD_BUTTONS,
    HID_RF,
    HID_WATCH_DEVICE,
    HID_GALLERY,
    HID_FILES,
    HID_IMPORT_ZEV,
    HID_MEMORY_CARDS,
    HID_RECOVERY,
    HID_REMOTE,
    HID_REMOTE_NOT_FOUND,
    HID_SETTINGS_FILES,
};

// Gives `window` its own topic (HID_NONE takes it away); forgotten when the
// window is destroyed.
void SetHelpTopic(wxWindow* window, HelpTopicId id);
// The topic given to `window` itself; HID_NONE when none.
HelpTopicId GetHelpTopic(const wxWindow* window);

} // namespace izav
