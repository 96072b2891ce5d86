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

// The whole model as canonical text, for comparing a document with itself
// after any sequence of edits, undos and redos: every folder at any depth
// (type, name, geometry, flags, ids, hard keys, device data and actions), every
// item with all its values and states, every frame with its members by place;
// everything in its order (devices, pages, items, groups and their members,
// actions, keys: the file keeps each order, and items are drawn in theirs),
// every action with all its fields (aliases by the tree position of each
// target), the link counts, the bitmap store by content with its reference
// counts, the document's tables, zoom and, for a network document, its whole
// system properties. Pointers and store indexes never appear, so two equal
// models dump equal text however their objects were remade; the view state of
// items (selected, the multiple-selection mark) and the zoomed geometry, which
// the views derive from the real one and the zoom, are left out.
std::string DeepModelDump(CDocBase& document);

} // namespace izav::test
