// How a property page records its change: one entry on the document's undo
// stack, which ends the redo history.
#pragma once

#include <memory>

#include "editor/documents/doc_base.h"
#include "editor/documents/undo_element.h"

namespace izav::properties {

inline void RecordPageChange(CDocBase& document, std::unique_ptr<CUndoRedoElement> element) {
    document.GetUndoRedo().AddElement(std::move(element), false, false);
}

} // namespace izav::properties
