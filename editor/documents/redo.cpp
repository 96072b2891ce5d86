/*
 * Passes this document and the Redo direction to the history engine.
 */
#include "editor/documents/doc_base.h"
#include "editor/documents/history_engine.h"

void CDocBase::OnEditRedo() {
    izav::RunHistoryCommand(*this, izav::HistoryDirection::Redo);
}
