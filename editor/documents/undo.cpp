/*
 * Hands the edit-undo command to the shared history engine, direction Undo.
 */
#include "editor/documents/doc_base.h"
#include "editor/documents/history_engine.h"

void CDocBase::OnEditUndo() {
    izav::RunHistoryCommand(*this, izav::HistoryDirection::Undo);
}
