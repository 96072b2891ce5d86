// The ids of the editor's numbered texts (the string table of
// platform/string_table.cpp). Every id the program shows or loads is named
// here once; callers use the name, never the number.
#pragma once

namespace izav {

// The id of a numbered text is a type of its own: a message box's text is
// an id (or a text composed at run time), and a number, a character or a
// truth value never passes for one. An id still reads as its number where
// one is wanted (the table's order, a lookup).
enum StringId : int {};

// The class library's standard texts.
inline constexpr StringId IDS_APP_TITLE{57344}; // "DuvorudIzav"
inline constexpr StringId IDS_READY{57345};     // "Ready", the idle status text

// The editor's own messages.
inline constexpr StringId IDS_REGISTRY_FAILED{61446};
inline constexpr StringId IDS_SAVE_CHANGES{61448};
inline constexpr StringId IDS_DATABASE_OPEN_FAILED{61449};
inline constexpr StringId IDS_PAGE_LINKED{61450};
inline constexpr StringId IDS_DEVICE_LINKED{61451};
inline constexpr StringId IDS_BUTTON_LINKED{61452};
inline constexpr StringId IDS_LOAD_FAILED{61456};
inline constexpr StringId IDS_APP_PATH_FAILED{61458};
inline constexpr StringId IDS_OLE_FAILED{61459};
inline constexpr StringId IDS_SELECT_PAGE{61460};
inline constexpr StringId IDS_SELECT_BUTTON{61461};
inline constexpr StringId IDS_WRONG_DIMENSIONS{61462};
inline constexpr StringId IDS_CONNECTION_NOT_SET_UP{61463};
inline constexpr StringId IDS_WRONG_FREQUENCY{61464};
inline constexpr StringId IDS_WRONG_DURATION{61465};
inline constexpr StringId IDS_NOT_SUPPORTED{61467};
inline constexpr StringId IDS_DOWNLOAD_WRONG_OEM{61468};
inline constexpr StringId IDS_WRONG_PRODUCT{61471};
inline constexpr StringId IDS_BATTERY_LOW{61472};
inline constexpr StringId IDS_OLD_FIRMWARE{61473};
inline constexpr StringId IDS_GALLERY_EXPORTED{61474};
inline constexpr StringId IDS_GALLERY_EXPORT_FAILED{61475};
inline constexpr StringId IDS_GALLERY_IMPORTED{61476};
inline constexpr StringId IDS_GALLERY_IMPORT_FAILED{61477};
inline constexpr StringId IDS_GALLERY_IMPORT_REFUSED{61478};
inline constexpr StringId IDS_POSITION_PANE{61484}; // blanks: the width of the position pane
inline constexpr StringId IDS_INVALID_PATH{61485};
inline constexpr StringId IDS_UPLOAD_WRONG_OEM{61486};
inline constexpr StringId IDS_LAST_HOME_PAGE{61488};
inline constexpr StringId IDS_IMPORT_WARNING{61491};
inline constexpr StringId IDS_NEWER_MINOR{61492};
inline constexpr StringId IDS_NEWER_MAJOR{61493};
inline constexpr StringId IDS_MERGE_NEWER_FORMAT{61494};
inline constexpr StringId IDS_MERGE_WRONG_TYPE{61495};
inline constexpr StringId IDS_WATCH_BUTTONS_MISSING{61496};
inline constexpr StringId IDS_MAINFRAME_MISSING{61504};
inline constexpr StringId IDS_TOOLBAR_FAILED{61505};
inline constexpr StringId IDS_HELP_BOOK_FAILED{61506};
inline constexpr StringId IDS_SAVE_TOO_LARGE{61507};
inline constexpr StringId IDS_DOCUMENT_TOO_LARGE{61508};
inline constexpr StringId IDS_DELETE_GALLERY_BUTTON{61509};
inline constexpr StringId IDS_DELETE_CATEGORY{61510};
inline constexpr StringId IDS_DELETE_BITMAP{61511};
inline constexpr StringId IDS_IMPORT_FILES_REFUSED{61512};
inline constexpr StringId IDS_NOT_A_BITMAP{61513};
inline constexpr StringId IDS_NOT_AN_IMAGE_FILE{61514};
inline constexpr StringId IDS_FILE_OPEN_FAILED{61515};
inline constexpr StringId IDS_DOWNLOAD_OK{61516};
inline constexpr StringId IDS_BAD_LCD_TIMEOUT{61517};
inline constexpr StringId IDS_BAD_BACKLIGHT_TIMEOUT{61518};
inline constexpr StringId IDS_SYSTEM_PAGES_NOT_KEPT{61519};
inline constexpr StringId IDS_FILE_CHANGED{61520};         // %s: the file about to be replaced
inline constexpr StringId IDS_MERGE_SOURCE_CHANGED{61521}; // %s: the file being merged
inline constexpr StringId IDS_CANNOT_SAVE_THERE{61522};    // %s: why, in a sentence
inline constexpr StringId IDS_UPLOAD_NOT_WRITABLE{61523};  // %s: why, in a sentence
inline constexpr StringId IDS_VIZ_UNKNOWN_MODULE{61524};
inline constexpr StringId IDS_MOVE_LINKS{61525};
inline constexpr StringId IDS_NOT_CONNECTED{61526};
inline constexpr StringId IDS_RECOVERY_QUESTION{61527};
inline constexpr StringId IDS_TYPE5_FILE{61528};
inline constexpr StringId IDS_IMPORT_REFUSED{61529};
inline constexpr StringId IDS_EXPORT_OVERWRITE{61530};
inline constexpr StringId IDS_UNDO_FAILED{61531};
inline constexpr StringId IDS_REDO_FAILED{61532};
inline constexpr StringId IDS_BAD_HUBBO_NAME{61533};
inline constexpr StringId IDS_FILE_NAME_INVALID{61534}; // %s: the file name as the model holds it
inline constexpr StringId IDS_NOT_SENDABLE{61535};      // %s: what, and its text in quotes
inline constexpr StringId IDS_NOT_A_FOLDER{61536};      // %s: the folder
inline constexpr StringId IDS_CREATE_FAILED{61537};     // %s: the folder
inline constexpr StringId IDS_NOT_AN_INTEGER{61538};    // %s: the largest value
inline constexpr StringId IDS_DATABASE_BUSY{61539};     // %s: the database file
inline constexpr StringId IDS_DATABASE_DAMAGED{61540};  // %s: the file, then what fails
inline constexpr StringId IDS_DSN_NOT_SET_UP{61541};    // %s: the data source
inline constexpr StringId IDS_GALLERY_DB_FAILS{61542};
inline constexpr StringId IDS_IMPORT_DB_FAILS{61543};
inline constexpr StringId IDS_IRCODE_DB_FAILS{61544};
inline constexpr StringId IDS_OTHER_DB_FAILS{61545};
inline constexpr StringId IDS_LARGER_THAN_RELEASED{61546};
inline constexpr StringId IDS_LARGER_THAN_PAGE{61547};
inline constexpr StringId IDS_OUTSIDE_PAGE{61548};
inline constexpr StringId IDS_REPLACE_WATCH_DEVICE{61549}; // %s: the watch devices, then this one
inline constexpr StringId IDS_INVALID_IR_CODE{61550};
inline constexpr StringId IDS_INVALID_SIF{61551};
inline constexpr StringId IDS_IR_TO_SIF_FAILED{61552};
inline constexpr StringId IDS_EXPORT_INVALID_NAME{61553};
inline constexpr StringId IDS_EXPORT_NAME_TOO_LONG{61554};
inline constexpr StringId IDS_REVERT_QUESTION{61555};   // %s: the file
inline constexpr StringId IDS_SETTINGS_UNUSABLE{61556}; // %s: the settings file, then what failed
inline constexpr StringId IDS_SETTINGS_LEFT_AS_IT_IS{61557};
inline constexpr StringId IDS_FILE_GONE{61558};       // %s: the file no longer there
inline constexpr StringId IDS_FILE_NOW_FOLDER{61559}; // %s: the document's file
inline constexpr StringId IDS_FILE_NOW_LINK{61560};   // %s: the document's file, the file linked
inline constexpr StringId IDS_FILE_LOCKED{61561};     // %s: the file
inline constexpr StringId IDS_HARD_LINKS_KEEP_OLD{61562}; // %s: the file saved
// An IR code stored otherwise than typed; each ends in the same request.
// %s: the type stored, then the type typed.
inline constexpr StringId IDS_IR_STORED_AS_TYPE{61563};
// %s: the pairs sent once and repeated as stored, then as typed.
inline constexpr StringId IDS_IR_STORED_SHORTENED{61564};
inline constexpr StringId IDS_IR_STORED_REARRANGED{61565};
// %s: the word's number, its value stored, the value typed.
inline constexpr StringId IDS_IR_EDIT_NOT_KEPT{61566};
// %s: the word stored in its place.
inline constexpr StringId IDS_IR_LAST_OFF_NOT_KEPT{61567};
// A bitmap's JPEG file written but not to be opened again for its size.
inline constexpr StringId IDS_WRITTEN_FILE_NOT_OPENED{61580};

} // namespace izav
