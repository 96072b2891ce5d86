// The order of things as a saved configuration file holds it: the document
// written as a VIZ file the way Save writes one and read back the way Open
// reads one, then every page's items (drawing order) by label, with the
// targets of the buttons' jumps and links. The order is part of what is
// saved, so a history step that gives back an item at another place shows
// here. The file keeps no groups; their order (the page's list) is the
// model's, given by GroupOrder.
#pragma once

#include <filesystem>
#include <string>

class CDocRIV4100;

namespace izav::test {

// One line per device, page, item list, jump or link, and group:
//   device 'TV'
//     page 'Picture'
//       items Alpha Bravo Charlie
//       link Alpha -> 'TV' 'Sound' -
// "(not saved)" or "(not read)" when the file could not be written or read.
std::string SavedOrder(CDocRIV4100& document, const std::filesystem::path& file);

// The groups of every page of the live configuration, in each page's list
// order, by their members' labels:
//   page 'Picture' group Alpha Bravo
std::string GroupOrder(CDocRIV4100& document);

} // namespace izav::test
