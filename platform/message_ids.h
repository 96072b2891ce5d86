// The ids of the editor's numbered texts (the string table of
// platform/string_table.cpp). Every id the program shows or loads is named
// here once; callers use the name, never the number.
#pragma once

namespace izav {

// The class library's standard texts.
inline constexpr int IDS_APP_TITLE = 57344; // "DuvorudIzav"
inline constexpr int IDS_READY = 57345;     // "Ready", the idle status text

// The editor's own messages.
inline constexpr int IDS_REGISTRY_FAILED = 61446;
inline constexpr int IDS_SAVE_CHANGES = 61448;
inline constexpr int IDS_DATABASE_OPEN_FAILED = 61449;
inline constexpr int IDS_PAGE_LINKED = 61450;
inline constexpr int IDS_DEVICE_LINKED = 61451;
inline constexpr int IDS_BUTTON_LINKED = 61452;
inline constexpr int IDS_LOAD_FAILED = 61456;
inline constexpr int IDS_APP_PATH_FAILED = 61458;
inline constexpr int IDS_OLE_FAILED = 61459;
inline constexpr int IDS_SELECT_PAGE = 61460;
inline constexpr int IDS_SELECT_BUTTON = 61461;
inline constexpr int IDS_WRONG_DIMENSIONS = 61462;
inline constexpr int IDS_CONNECTION_NOT_SET_UP = 61463;
inline constexpr int IDS_WRONG_FREQUENCY = 61464;
inline constexpr int IDS_WRONG_DURATION = 61465;
inline constexpr int IDS_NOT_SUPPORTED = 61467;
inline constexpr int IDS_DOWNLOAD_WRONG_OEM = 61468;
inline constexpr int IDS_WRONG_PRODUCT = 61471;
inline constexpr int IDS_BATTERY_LOW = 61472;
inline constexpr int IDS_OLD_FIRMWARE = 61473;
inline constexpr int IDS_GALLERY_EXPORTED = 61474;
inline constexpr int IDS_GALLERY_EXPORT_FAILED = 61475;
inline constexpr int IDS_GALLERY_IMPORTED = 61476;
inline constexpr int IDS_GALLERY_IMPORT_FAILED = 61477;
inline constexpr int IDS_GALLERY_IMPORT_REFUSED = 61478;
inline constexpr int IDS_POSITION_PANE = 61484; // blanks: the width of the position pane
inline constexpr int IDS_INVALID_PATH = 61485;
inline constexpr int IDS_UPLOAD_WRONG_OEM = 61486;
inline constexpr int IDS_LAST_HOME_PAGE = 61488;
inline constexpr int IDS_IMPORT_WARNING = 61491;
inline constexpr int IDS_NEWER_MINOR = 61492;
inline constexpr int IDS_NEWER_MAJOR = 61493;
inline constexpr int IDS_MERGE_NEWER_FORMAT = 61494;
inline constexpr int IDS_MERGE_WRONG_TYPE = 61495;
inline constexpr int IDS_WATCH_BUTTONS_MISSING = 61496;
inline constexpr int IDS_MAINFRAME_MISSING = 61504;
inline constexpr int IDS_TOOLBAR_FAILED = 61505;
inline constexpr int IDS_HELP_BOOK_FAILED = 61506;
inline constexpr int IDS_SAVE_TOO_LARGE = 61507;
inline constexpr int IDS_DOCUMENT_TOO_LARGE = 61508;
inline constexpr int IDS_DELETE_GALLERY_BUTTON = 61509;
inline constexpr int IDS_DELETE_CATEGORY = 61510;
inline constexpr int IDS_DELETE_BITMAP = 61511;
inline constexpr int IDS_IMPORT_FILES_REFUSED = 61512;
inline constexpr int IDS_NOT_A_BITMAP = 61513;
inline constexpr int IDS_NOT_AN_IMAGE_FILE = 61514;
inline constexpr int IDS_FILE_OPEN_FAILED = 61515;
inline constexpr int IDS_DOWNLOAD_OK = 61516;
inline constexpr int IDS_BAD_LCD_TIMEOUT = 61517;
inline constexpr int IDS_BAD_BACKLIGHT_TIMEOUT = 61518;
inline constexpr int IDS_SYSTEM_PAGES_NOT_KEPT = 61519;
inline constexpr int IDS_FILE_CHANGED = 61520;         // %s: the file about to be replaced
inline constexpr int IDS_MERGE_SOURCE_CHANGED = 61521; // %s: the file being merged
inline constexpr int IDS_CANNOT_SAVE_THERE = 61522;    // %s: why, in a sentence
inline constexpr int IDS_UPLOAD_NOT_WRITABLE = 61523;  // %s: why, in a sentence
inline constexpr int IDS_FILE_GONE = 61524;            // %s: the file no longer there

} // namespace izav
