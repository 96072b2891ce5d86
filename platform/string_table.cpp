#include "platform/string_table.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace izav {
namespace {

// Sorted by id. Each text stands exactly as the system shows it.
constexpr std::pair<int, std::string_view> kStrings[] = {
    {57344, "DuvorudIzav"},
    {57345, "Ready"},
    {61446, "Could not load information from the registry.\nThe application is not installed "
            "properly!\nPlease re-install the application."},
    {61448, "Do you want to save the changes you made to %s?"},
    {61449, "Could not open the database."},
    {61450, "There are one or more buttons linked to this page!\nThese links will be removed if "
            "you remove this page!\nDo you want to continue?"},
    {61451, "There are one or more buttons linked to this device!\nThese links will be removed "
            "if you remove this device!\nDo you want to continue?"},
    {61452, "There are one or more buttons linked to this button!\nThese links will be removed "
            "if you remove this button!\nDo you want to continue?"},
    {61456, "Could not load the configuration file."},
    {61458, "Could not initialize the application's path"},
    {61459, "Initialization of OLE failed!"},
    {61460, "Please select a page. Do not select a disabled page."},
    {61461, "Please select a valid button or hard button."},
    {61462, "The given dimensions are not correct"},
    {61463, "The connection is not set-up correctly.\nPlease set-up the connection."},
    {61464, "The given frequency is not correct.\nPlease Enter between 200 and 8000"},
    {61465, "The given duration is Invalid!\nPlease Enter a value Between 0.1 and 32.0"},
    {61467, "This file type cannot be opened by this editor."},
    {61468, "Trying to download into a device\nnot designed for this configuration file."},
    {61471, "The device connected to the PC is not designed for this configuration file!"},
    {61472, "The battery level of the connected device\nis too low to start download or upload!"},
    {61473, "The device connected to the PC can be a correct device,\nbut contains an old "
            "firmware!\nPlease update your remote control!"},
    {61474, "Your gallery database has been successfully exported!"},
    {61475, "Your gallery database could not be exported!"},
    {61476, "Data has been successfully imported into the Gallery!"},
    {61477, "Gallery import failed!"},
    {61478, "This file cannot be imported with this version of the editor!"},
    {61484, "                                         "},
    {61485, "The Configuration name or path is invalid.Try these suggestions:\n* Check the file "
            "permissions for the configuration file or drive.\n* Use the Open dialog box to "
            "locate the configuration file.\n(%s)"},
    {61486, "Trying to upload from a device\nnot designated for this configuration file."},
    {61488, "You cannot delete this page. Vevarud should have at least one home page."},
    {61491, "Vevarud Edit will now import a Zazadi ZEV file. \nBecause of differences between "
            "Zazadi and Vevarud, some information may not be imported correctly. You may "
            "experience that frame information is lost, database IR codes for CD/CDR and DVD/DVDR "
            "are incorrectly translated, complex IR codes may be incorrect, hidden pages are not "
            "hidden anymore and Zazadi hard button actions are lost.\n"},
    {61492, "You are trying to open an Vevarud Configuration File (format %d.%d) that is more "
            "advanced than this version of DuvorudIzav. Some features may not be recognised "
            "properly and may be lost when saving. Answers to common questions can be found in "
            "the FAQ section at www.vevarud.example.\nContinue to open?"},
    {61493, "You are trying to open an Vevarud Configuration File (format %d.%d) that is more "
            "advanced than this version of DuvorudIzav. To open this file, you will have to "
            "upgrade your DuvorudIzav. The latest version can be found in the download section "
            "at www.vevarud.example."},
    {61494, "You are trying to merge an Vevarud Configuration File (format %d.%d) that is more "
            "advanced than this version of DuvorudIzav. To merge this file, you will have to "
            "upgrade your DuvorudIzav. The latest version can be found in the download section "
            "at www.vevarud.example."},
    {61495, "Merging file of this type is not supported by DuvorudIzav. Please select file of "
            "type *.viz."},
    {61496, "Watch device expects the set of buttons with the labels "
            "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"0\",\"START\",\"ENTER\", "
            "\"DELAY\", some of the buttons are missing. The Missing buttons will be added "
            "automatically."},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "string table must be sorted by id");

} // namespace

const std::string& LoadString(int id) {
    // One std::string per entry, made once, so callers may keep a reference.
    static const auto table = [] {
        std::array<std::string, std::size(kStrings)> t;
        for (size_t i = 0; i < std::size(kStrings); ++i)
            t[i] = std::string(kStrings[i].second);
        return t;
    }();
    static const std::string empty;
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const auto& e, int v) { return e.first < v; });
    if (it == std::end(kStrings) || it->first != id)
        return empty;
    return table[static_cast<size_t>(it - std::begin(kStrings))];
}

} // namespace izav
