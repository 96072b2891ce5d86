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
    {61488, "Error 001: Error occured during load of ZEV file!"},
    {61489, "Error 002: Could not open the given ZEV file!"},
    {61490, "Error 003: Could not open the given XML file!"},
    {61491, "Error 004: Given path is empty !!!"},
    {61492, "Error 005: Headers of this file have wrong size!"},
    {61493, "Error 006: The version of the ZEV file is wrong!"},
    {61494, "Error 007: Magic-id of file is wrong!"},
    {61495, "Error 008: Error occured during reading header"},
    {61496, "Error 009: This file is no ZEV-supported type."},
    {61497, "Error 010: File has wrong header size."},
    {61498, "Error 000: Success"},
    {61499, "Error 011: Conversion Failed"},
    {61500, "Error 012: The converted configuration would be larger than the editor can open!"},
};

static_assert(std::is_sorted(std::begin(kTrxStrings), std::end(kTrxStrings),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "string table must be sorted by id");

} // namespace

std::string_view TRXLoadString(int id) {
    const auto it = std::lower_bound(std::begin(kTrxStrings), std::end(kTrxStrings), id,
                                     [](const auto& e, int v) { return e.first < v; });
    if (it == std::end(kTrxStrings) || it->first != id)
        return {};
    return it->second;
}
