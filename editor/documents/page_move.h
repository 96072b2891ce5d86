// A page moved to another device of the same configuration. It stays the
// same object, so nothing that names it has to go: every jump to it and
// every link to one of its buttons keeps working and now names the page's
// new device. (Moving a page into another configuration is a cut there and a
// paste here, and drops what points at it.)
#pragma once

class CDocBase;
class CUndoRedoElement;

namespace izav {

// Moves the page at `fromIndex` of the top folder `fromDevice` to `toIndex`
// of the top folder `toDevice` (clamped to its pages), another device of
// `document`. The aliases naming the page (live ones, and the uncounted
// copies the history and the clipboard hold) are given the new device; the
// link counts of the two devices follow. A page going into the home device
// becomes a home page, one leaving it an ordinary page. The views hear the
// page leave and arrive, and the tree's data is reset. Answers the page's
// new index, or -1 (nothing changed) when either place is not there or both
// are one device.
int MovePageToDevice(CDocBase& document, int fromDevice, int fromIndex, int toDevice, int toIndex);

// The history entry of that move: `entry` (code UNDO_TREE_MOVE_PAGE) takes
// the page at (toDevice, at) back to (fromDevice, fromIndex).
void RecordPageMove(CUndoRedoElement& entry, CDocBase& document, int fromDevice, int fromIndex,
                    int toDevice, int at);

} // namespace izav
