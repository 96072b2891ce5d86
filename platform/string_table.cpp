/*
 * Turns a message id into its text and fills the "%s" places in that text. The rows live in a
 * compile-time array ordered by id; the first lookup copies their texts into strings, and each
 * lookup then finds its row by binary search and hands out the string at the same index. The two
 * formatting functions go through that lookup, work on a copy of the text and so leave the shared
 * strings untouched. An unknown id gives an empty text rather than an error, and that carries
 * through formatting too.
 */
#include "platform/string_table.h"

#include "platform/message_ids.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace izav {
namespace {

// Sorted by id. Each text stands exactly as the system shows it.
constexpr std::pair<int, std::string_view> kStrings[] = {
    {IDS_APP_TITLE, "DuvorudIzav"},
    {IDS_READY, "Ready"},
    {IDS_REGISTRY_FAILED,
     "Could not load information from the registry.\nThe application is not installed "
     "properly!\nPlease re-install the application."},
    {IDS_SAVE_CHANGES, "Do you want to save the changes you made to %s?"},
    {IDS_DATABASE_OPEN_FAILED, "Could not open the database."},
    {IDS_PAGE_LINKED,
     "There are one or more buttons linked to this page!\nThese links will be removed if "
     "you remove this page!\nDo you want to continue?"},
    {IDS_DEVICE_LINKED,
     "There are one or more buttons linked to this device!\nThese links will be removed "
     "if you remove this device!\nDo you want to continue?"},
    {IDS_BUTTON_LINKED,
     "There are one or more buttons linked to this button!\nThese links will be removed "
     "if you remove this button!\nDo you want to continue?"},
    {IDS_LOAD_FAILED, "Could not load the configuration file."},
    {IDS_APP_PATH_FAILED, "Could not initialize the application's path"},
    {IDS_OLE_FAILED, "Initialization of OLE failed!"},
    {IDS_SELECT_PAGE, "Please select a page. Do not select a disabled page."},
    {IDS_SELECT_BUTTON, "Please select a valid button or hard button."},
    {IDS_WRONG_DIMENSIONS, "The given dimensions are not correct"},
    {IDS_CONNECTION_NOT_SET_UP,
     "The connection is not set-up correctly.\nPlease set-up the connection."},
    {IDS_WRONG_FREQUENCY, "The given frequency is not correct.\nPlease Enter between 200 and 8000"},
    {IDS_WRONG_DURATION,
     "The given duration is Invalid!\nPlease Enter a value Between 0.1 and 32.0"},
    {IDS_NOT_SUPPORTED, "This file type cannot be opened by this editor."},
    {IDS_DOWNLOAD_WRONG_OEM,
     "Trying to download into a device\nnot designed for this configuration file."},
    {IDS_WRONG_PRODUCT,
     "The device connected to the PC is not designed for this configuration file!"},
    {IDS_BATTERY_LOW,
     "The battery level of the connected device\nis too low to start download or upload!"},
    {IDS_OLD_FIRMWARE,
     "The device connected to the PC can be a correct device,\nbut contains an old "
     "firmware!\nPlease update your remote control!"},
    {IDS_GALLERY_EXPORTED, "Your gallery database has been successfully exported!"},
    {IDS_GALLERY_EXPORT_FAILED, "Your gallery database could not be exported!"},
    {IDS_GALLERY_IMPORTED, "Data has been successfully imported into the Gallery!"},
    {IDS_GALLERY_IMPORT_FAILED, "Gallery import failed!"},
    {IDS_GALLERY_IMPORT_REFUSED, "This file cannot be imported with this version of the editor!"},
    {IDS_POSITION_PANE, "                                         "},
    {IDS_INVALID_PATH,
     "The Configuration name or path is invalid.Try these suggestions:\n* Check the file "
     "permissions for the configuration file or drive.\n* Use the Open dialog box to "
     "locate the configuration file.\n(%s)"},
    {IDS_UPLOAD_WRONG_OEM,
     "Trying to upload from a device\nnot designated for this configuration file."},
    {IDS_LAST_HOME_PAGE,
     "You cannot delete this page. Vevarud should have at least one home page."},
    {IDS_IMPORT_WARNING,
     "Vevarud Edit will now import a Zazadi ZEV file. \nBecause of differences between "
     "Zazadi and Vevarud, some information may not be imported correctly. You may "
     "experience that frame information is lost, database IR codes for CD/CDR and DVD/DVDR "
     "are incorrectly translated, complex IR codes may be incorrect, hidden pages are not "
     "hidden anymore and Zazadi hard button actions are lost.\n"},
    {IDS_NEWER_MINOR,
     "You are trying to open an Vevarud Configuration File (format %d.%d) that is more "
     "advanced than this version of DuvorudIzav. Some features may not be recognised "
     "properly and may be lost when saving. Answers to common questions can be found in "
     "the FAQ section at www.vevarud.example.\nContinue to open?"},
    {IDS_NEWER_MAJOR,
     "You are trying to open an Vevarud Configuration File (format %d.%d) that is more "
     "advanced than this version of DuvorudIzav. To open this file, you will have to "
     "upgrade your DuvorudIzav. The latest version can be found in the download section "
     "at www.vevarud.example."},
    {IDS_MERGE_NEWER_FORMAT,
     "You are trying to merge an Vevarud Configuration File (format %d.%d) that is more "
     "advanced than this version of DuvorudIzav. To merge this file, you will have to "
     "upgrade your DuvorudIzav. The latest version can be found in the download section "
     "at www.vevarud.example."},
    {IDS_MERGE_WRONG_TYPE,
     "Merging file of this type is not supported by DuvorudIzav. Please select file of "
     "type *.viz."},
    {IDS_WATCH_BUTTONS_MISSING,
     "Watch device expects the set of buttons with the labels "
     "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"0\",\"START\",\"ENTER\", "
     "\"DELAY\", some of the buttons are missing. The Missing buttons will be added "
     "automatically."},
    {IDS_MAINFRAME_MISSING, "Enable to access the memory of the mainframe."},
    {IDS_TOOLBAR_FAILED, "Enable to load the toolbar."},
    {IDS_HELP_BOOK_FAILED, "The help file %s could not be opened."},
    {IDS_SAVE_TOO_LARGE,
     "The configuration is too large to be saved: %s. The file was not changed."},
    {IDS_DOCUMENT_TOO_LARGE,
     "The configuration is too large to be saved: its document would exceed %s MB, "
     "more than can be opened again. The file was not changed."},
    {IDS_DELETE_GALLERY_BUTTON, "Are you sure to delete this button ?"},
    {IDS_DELETE_CATEGORY, "Are you sure to delete this category"},
    {IDS_DELETE_BITMAP, "Are you sure to delete this bitmap"},
    {IDS_IMPORT_FILES_REFUSED, "It is not possible to import the selected file(s)"},
    {IDS_NOT_A_BITMAP, "The file %s could not be read as a bitmap."},
    {IDS_NOT_AN_IMAGE_FILE, "The file %s is not a BMP, PNG or JPEG file."},
    {IDS_FILE_OPEN_FAILED, "Could not open the file"},
    {IDS_DOWNLOAD_OK, "Download Ok"},
    {IDS_BAD_LCD_TIMEOUT, "The LCD time-out must be a whole number of seconds from 3 to 120."},
    {IDS_BAD_BACKLIGHT_TIMEOUT,
     "The backlight time-out must be a whole number of seconds from 1 to 120, and "
     "not above the LCD time-out."},
    {IDS_SYSTEM_PAGES_NOT_KEPT,
     "This configuration holds system pages (the system page and the device and page "
     "overview templates of the imported file). A VIZ file does not keep them: they will "
     "be missing when the saved file is opened again."},
    {IDS_FILE_CHANGED,
     "%s has been changed by another program since this configuration was opened or last "
     "saved.\nDo you want to replace it with this configuration?\n\nChoose No to keep that "
     "file and save this configuration under another name."},
    {IDS_MERGE_SOURCE_CHANGED,
     "%s has been changed by another program since it was chosen for the merge, so what was "
     "read may not be the file you chose.\nDo you want to read it again as it is now?\n\n"
     "Choose No to merge nothing."},
    {IDS_CANNOT_SAVE_THERE, "%s\nPlease choose another name or folder for the configuration."},
    {IDS_UPLOAD_NOT_WRITABLE,
     "The configuration cannot be fetched from the Vevarud: %s\nNothing was asked of the "
     "Vevarud."},
    {IDS_VIZ_UNKNOWN_MODULE,
     "A problem occured during load of configuration file!\nProbably changes have been made "
     "manually in this file!"},
    {IDS_MOVE_LINKS, "The object you want to move or copy contains one or more   \n"
                     "links and jumps.  The links and jumps will be removed when you   \n"
                     "move or copy the selected object to another configuration file. \n"
                     "\n"
                     "Do you want to continue?"},
    {IDS_NOT_CONNECTED,
     "The remote control is not connected to your computer. The   \n configuration file cannot "
     "be uploaded from the remote \n control to your computer"},
    {IDS_RECOVERY_QUESTION,
     "A temporarily version of the configuration file was stored.\n\nDo you want to recover "
     "this configuration file?"},
    {IDS_TYPE5_FILE,
     "The VIZ File you are trying to open is not supported by this Editor. \nPlease install "
     "latest version of the Editor."},
    {IDS_IMPORT_REFUSED,
     "Could not Import this File.\nThis is not a valid Configuration file, or its format is not "
     "currently supported"},
    {IDS_EXPORT_OVERWRITE,
     "The MMC card already contains an VIZ with the same name.  Press OK to overwrite or Cancel "
     "to abort."},
    {IDS_UNDO_FAILED,
     "The last change could not be undone completely. Check the configuration before saving it."},
    {IDS_REDO_FAILED,
     "The change could not be redone completely. Check the configuration before saving it."},
    {IDS_BAD_HUBBO_NAME,
     "The Hubbo name can only hold letters, digits, '.' and '-', at most 17 characters."},
    {IDS_FILE_NAME_INVALID, "%s\nThe above file name is invalid."},
    {IDS_NOT_SENDABLE,
     "The %s has characters that cannot be sent to the remote. Use only Western European "
     "letters, digits and signs."},
    {IDS_NOT_A_FOLDER, "%s is not a directory"},
    {IDS_CREATE_FAILED, "Failed to create %s"},
    {IDS_NOT_AN_INTEGER, "Please Enter an Integer between 0 and %s"},
    {IDS_DATABASE_BUSY,
     "The database %s is in use by another program and did not answer in time.\nNothing was "
     "changed; try again when the other program is done."},
    {IDS_DATABASE_DAMAGED,
     "The database file %s is damaged and cannot be read.\n%s; everything else works as before."},
    {IDS_DSN_NOT_SET_UP, "The data source %s is not set up"},
    {IDS_GALLERY_DB_FAILS, "The gallery can neither show nor keep buttons and bitmaps"},
    {IDS_IMPORT_DB_FAILS, "The gallery cannot be imported from it"},
    {IDS_IRCODE_DB_FAILS, "IR codes cannot be chosen from the database"},
    {IDS_OTHER_DB_FAILS, "Its contents cannot be used"},
    {IDS_LARGER_THAN_RELEASED,
     "The dimensions of the new bitmap can not be larger than these of the released state bitmap!"},
    {IDS_LARGER_THAN_PAGE,
     "The bitmap is wider and taller than the page; it can not be used as the released state "
     "bitmap!"},
    {IDS_OUTSIDE_PAGE,
     "The dimensions of the new bitmap are not contained within the current page!"},
    {IDS_REPLACE_WATCH_DEVICE,
     "There is already a device set as a watch device (%s).\nThere can only be one device "
     "assigned as watch device.\nDo you want to replace by current device (%s)?"},
    {IDS_INVALID_IR_CODE, "Invalid IR Code given"},
    {IDS_INVALID_SIF, "Invalid SIF"},
    {IDS_IR_TO_SIF_FAILED, "Error in IR to SIF conversion"},
    {IDS_EXPORT_INVALID_NAME,
     "This is not a valid filename. Please use only alphanumeric characters in the VIZ name."},
    {IDS_EXPORT_NAME_TOO_LONG,
     "This filename is too long.  Please use only names up to 250 characters in the VIZ name."},
    {IDS_REVERT_QUESTION, "Do you want to revert to the saved %s?"},
    {IDS_SETTINGS_UNUSABLE,
     "The settings file %s %s.\nThe program starts with the default settings; changes to the "
     "settings are not saved."},
    {IDS_SETTINGS_LEFT_AS_IT_IS, " The file is left as it is."},
    {IDS_FILE_GONE,
     "%s has been deleted or renamed by another program since this configuration was opened "
     "or last saved.\nDo you want to save this configuration under that name again?\n\n"
     "Choose No to save it under another name."},
    {IDS_FILE_NOW_FOLDER,
     "%s is now a folder, so this configuration cannot be saved there.\nDo you want to save "
     "it under another name?"},
    {IDS_FILE_NOW_LINK,
     "%s now leads to another file, %s, since this configuration was opened or last saved."
     "\nDo you want to replace that file with this configuration?\n\nChoose No to keep it "
     "and save this configuration under another name."},
    {IDS_FILE_LOCKED,
     "%s is locked by another program, which may be writing it now, so this configuration "
     "was not saved.\nChoose Retry to try again once that program is done, or Save As to "
     "save this configuration under another name."},
    {IDS_HARD_LINKS_KEEP_OLD,
     "%s had other names (hard links) besides this one. The saved configuration is under "
     "this name only: the other names keep the file as it was before the save."},
    {IDS_IR_STORED_AS_TYPE,
     "The IR code is stored as a code of type %s, not %s: that is how the remote reads the "
     "timing typed.\nThe code as it is stored is shown now; choose OK to take it, or change "
     "it."},
    {IDS_IR_STORED_SHORTENED,
     "The IR code is too long for the remote: it is stored with %s burst pairs sent once and "
     "%s repeated while the key is held, where %s and %s were typed.\nThe code as it is stored "
     "is shown now; choose OK to take it, or change it."},
    {IDS_IR_STORED_REARRANGED,
     "The IR code is stored with %s burst pairs sent once and %s repeated while the key is "
     "held, where %s and %s were typed: the remote keeps a long code without repeat part as "
     "its repeated frame.\nThe code as it is stored is shown now; choose OK to take it, or "
     "change it."},
    {IDS_IR_EDIT_NOT_KEPT,
     "Word %s of the IR code is stored at its old value %s, not at the %s typed: the remote "
     "plays durations in steps, and the old value is the nearest step.\nThe code as it is "
     "stored is shown now; choose OK to take it, or change it."},
    {IDS_IR_LAST_OFF_NOT_KEPT,
     "The last word of an IR code without repeat part is not stored: the remote plays the "
     "first off-time there, %s.\nThe code as it is stored is shown now; choose OK to take it, "
     "or change it."},
    {IDS_WRITTEN_FILE_NOT_OPENED, "Could not Open the File"},
};

// LoadString searches by halving, so a row out of place could make it miss ids that are in the
// table; this check turns such a slip into a build error. A new row therefore goes where its
// numeric id belongs, whatever its name or subject. Equal ids pass the check, because is_sorted
// objects only when a later id is smaller than the one before it; the search would then stop at
// the first of the two rows, and the second text would never be shown.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "string table must be sorted by id");

} // namespace

// Searches kStrings for the id and uses the row's position to pick the ready-made string from
// `table`. Both statics are built during the first call, which the language makes safe when
// several threads arrive at once, and they are not changed afterwards, so later calls only read.
// The returned reference stays good until static objects are destroyed at program end; a caller
// that wants to change the text has to take a copy, as the formatting functions below do.
const std::string& LoadString(int id) {
    // One std::string per entry, made once, so callers may keep a reference.
    static const auto table = [] {
        // The size comes from kStrings itself, so a row added there gets its string here without a
        // count to keep up to date.
        std::array<std::string, std::size(kStrings)> t;
        // Entry i of the array must hold the text of row i, since the lookup carries the position
        // found in kStrings straight over to this array. Sorting or skipping rows here would pair
        // ids with the wrong texts.
        for (size_t i = 0; i < std::size(kStrings); ++i)
            t[i] = std::string(kStrings[i].second);
        return t;
    }();
    // A static, because the function returns a reference: a local empty string would be gone by
    // the time the caller looked at it.
    static const std::string empty;
    // Finds the first row whose id is not below the one asked for. The comparison takes a row on
    // the left and a plain number on the right, so no dummy row has to be built for the search.
    // With rows 10, 20 and 30, asking for 20 gives the row 20, asking for 15 also gives the row
    // 20, and asking for 31 gives the end.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const auto& e, int v) { return e.first < v; });
    // The search gives the place where the id would stand, not proof that it is there, so both
    // tests are needed. The end test has to come first, as there is no row to read at the end. The
    // second catches gaps: in the example above, 15 lands on row 20, the ids differ, and the
    // result is the empty text. An id below the first row is caught the same way.
    if (it == std::end(kStrings) || it->first != id)
        return empty;
    // The distance from the start is the row's index; it cannot be negative here, so the cast to
    // an unsigned index loses nothing.
    return table[static_cast<size_t>(it - std::begin(kStrings))];
}

// Fills the places from left to right in one pass, the first value into the first "%s" and so on,
// so the order of `values` must follow the order of the places in the text. Values left over are
// ignored, and places left over keep their "%s". Only "%s" is looked for: the "%d.%d" in some
// entries comes out unchanged.
std::string FormatStrings(int id, std::initializer_list<std::string_view> values) {
    // A copy, since the replacements below would otherwise alter the shared table entry for every
    // later caller. It also means a value may itself view a string obtained from LoadString
    // without being disturbed by the edits.
    std::string text = LoadString(id);
    size_t from = 0;
    for (const std::string_view value : values) {
        const size_t at = text.find("%s", from);
        // No place is left for this value, so there is none for those after it either. An unknown
        // id ends here at the first value, with the text still empty.
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // Continues behind the inserted value, so a "%s" inside a value, say in a file name, is
        // kept as typed and does not swallow the next value. For "The IR code is stored as a code
        // of type %s, not %s" with "0100" and "5000", the first place is at 40, the search resumes
        // at 44 and finds the second at 50. An empty value leaves `from` at the same spot, where
        // the text after the removed "%s" now begins.
        from = at + value.size();
    }
    return text;
}

// The one-value case: the same result as FormatStrings with a single value. In an entry with
// several places the later ones keep their "%s", so such entries need FormatStrings.
std::string FormatString(int id, std::string_view value) {
    std::string text = LoadString(id);
    // A text without a "%s" is returned as it stands and the value is dropped. There is one
    // replacement and no further search, so a "%s" within the value stays as it is.
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace izav
