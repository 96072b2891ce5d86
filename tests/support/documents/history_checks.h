// Checks for history tests: the link-count invariant of a document's live
// configuration and a text snapshot of everything an edit may change.
#pragma once

#include <string>
#include <vector>

class CDocBase;

namespace izav::test {

// Every device, page, button and hard key of the live configuration has a
// link count equal to the number of counted aliases of the live
// configuration naming it (an alias counts when it has a document and every
// target its type needs). Also: every alias of the configuration has the
// document. Answers one line per violation; empty when it holds.
std::vector<std::string> CheckLinkInvariant(CDocBase& document);

// The configuration as text: folders, hard keys, items with their values,
// bitmaps by content, actions with their targets, link counts; the bitmap
// store as (content, references) sorted; the system properties of a network
// document.
std::string ModelSnapshot(CDocBase& document);

} // namespace izav::test
