// The integer codes that type the objects of a configuration. Each object keeps
// its code as a plain int and its setter checks it; these names are what the
// rest of the editor compares against.
#pragma once

// Folder kinds (CFolder::SetFolderType accepts 0..7 and 9..13).
enum FolderType : int {
    FOLDER_ROOT = 0,
    FOLDER_DEVICE = 2,
    FOLDER_PAGE = 5,
    FOLDER_SYSTEM_PAGE = 6,
    FOLDER_HOME_PAGE = 7,
    FOLDER_HOME_DEVICE = 10,
    FOLDER_DEVICE_OVERVIEW_TEMPLATE = 11,
    FOLDER_PAGE_OVERVIEW_TEMPLATE = 12,
    FOLDER_HOME_LIKE_PAGE = 13,
};

// Page item kinds (CWidget::SetWidgetType accepts 0..4). A frame made by the
// editor keeps -1; only the import reader types frames 4. Tell frames apart by
// their class, never by this code.
enum WidgetType : int {
    WIDGET_BUTTON = 0,
    WIDGET_PANEL = 1,
    WIDGET_STATUSFIELD = 2,
    WIDGET_UNUSED = 3,
    WIDGET_FRAME = 4,
};

enum GroupState : int {
    GROUP_FREE = 0,
    GROUP_MULTI_SELECTION = 1,
    GROUP_FRAME_MEMBER = 2,
};

enum ButtonState : int {
    BUTTON_ACTIVE_RELEASED = 0,
    BUTTON_ACTIVE_PRESSED = 1,
    BUTTON_INACTIVE_RELEASED = 2,
    BUTTON_INACTIVE_PRESSED = 3,
};

// Status field kinds; a status field has bitmaps for states 0..7.
enum StatusFieldType : int {
    STATUS_CURSOR_NAVIGATION = 9,
    STATUS_TIME = 10,
    STATUS_DATE = 11,
    STATUS_PAGE_NUMBER = 12,
    STATUS_MODULE_NAME = 13,
    STATUS_BATTERY_LEVEL = 14,
    STATUS_ACTION_PLAY = 15,
};

enum ActionType : int {
    ACTION_IRCODE = 0,
    ACTION_ALIAS = 1,
    ACTION_BEEP = 2,
    ACTION_DELAY = 3,
};

enum AliasType : int {
    ALIAS_JUMP = 0,
    ALIAS_BUTTON = 1,
    ALIAS_HARDKEY = 2,
};

enum IRCodeType : int {
    IRCODE_NORMAL = 0,
    IRCODE_SPECIFIC = 1,
    IRCODE_LEARNED = 2,
    IRCODE_OTHER = 3,
};

enum HardkeyType : int {
    HARDKEY_HARD = 0,
    HARDKEY_FIRM = 1,
};

// Ordinary button type; 0..6 are the system page's built-in buttons.
constexpr int BUTTON_TYPE_ORDINARY = 21;

// IDs of the five default keys of a network-family device.
enum DefaultHardkeyID : int {
    HARDKEY_ID_VOLUME_UP = 14600,
    HARDKEY_ID_VOLUME_DOWN = 14601,
    HARDKEY_ID_CHANNEL_UP = 14602,
    HARDKEY_ID_CHANNEL_DOWN = 14603,
    HARDKEY_ID_MUTE = 14604,
};
