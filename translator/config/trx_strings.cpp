/*
 * Maps message and key-name numbers to fixed texts held in a table built at compile time.
 * TRXLoadString finds an entry by binary search, so the table has to stay in ascending id order,
 * and a compile-time check enforces this.
 */
#include "translator/config/trx_strings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Sorted by id; each text stands exactly as the library reports it.
constexpr std::pair<int, std::string_view> kTrxStrings[] = {
    {57362, "Left"},
    {57363, "Right"},
    {57364, "Vol-"},
    {57365, "Vol+"},
    {57366, "Chan-"},
    {57367, "Chan+"},
    {57368, "Mute"},
    {57369, "Light"},
    {IDS_TRX_LOAD_ERROR, "Error 001: Error occured during load of ZEV file!"},
    {IDS_TRX_OPEN_ZEV, "Error 002: Could not open the given ZEV file!"},
    {IDS_TRX_OPEN_XML, "Error 003: Could not open the given XML file!"},
    {IDS_TRX_EMPTY_PATH, "Error 004: Given path is empty !!!"},
    {IDS_TRX_HEADER_SIZE, "Error 005: Headers of this file have wrong size!"},
    {IDS_TRX_WRONG_VERSION, "Error 006: The version of the ZEV file is wrong!"},
    {IDS_TRX_WRONG_MAGIC, "Error 007: Magic-id of file is wrong!"},
    {IDS_TRX_READING_HEADER, "Error 008: Error occured during reading header"},
    {IDS_TRX_NOT_SUPPORTED, "Error 009: This file is no ZEV-supported type."},
    {IDS_TRX_WRONG_HEADER_SIZE, "Error 010: File has wrong header size."},
    {IDS_TRX_SUCCESS, "Error 000: Success"},
    {IDS_TRX_FAILED, "Error 011: Conversion Failed"},
    {IDS_TRX_TOO_LARGE,
     "Error 012: The converted configuration would be larger than the editor can open!"},
    {IDS_TRX_TOO_MANY_OBJECTS, "Error 013: The ZEV file would make more than 1,000,000 objects!"},
};

// A misplaced entry stops the build instead of making lookups miss. Equal neighbouring ids would
// pass, and the search would then return the first of them.
static_assert(std::is_sorted(std::begin(kTrxStrings), std::end(kTrxStrings),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "string table must be sorted by id");

} // namespace

// The returned view refers to a string literal, so it stays valid for the whole run.
std::string_view TRXLoadString(int id) {
    const auto it = std::lower_bound(std::begin(kTrxStrings), std::end(kTrxStrings), id,
                                     [](const auto& e, int v) { return e.first < v; });
    // The search yields the first id not below the wanted one, which may be a different id: 57370
    // lands on 61488 and so gives an empty view. The end test comes first because the end iterator
    // must not be dereferenced.
    if (it == std::end(kTrxStrings) || it->first != id)
        return {};
    return it->second;
}
