// The edit history of one document: an undo stack and a redo stack of owned
// history entries, each bounded (a full stack drops its oldest entry). The
// entries themselves, with what each keeps of the model, are
// CUndoRedoElement's business (undo_element.h); the stacks own and order
// them, and whenever entries are destroyed, every other entry that names an
// object one of them kept goes too, so no entry is left naming freed memory.
#pragma once

#include <memory>
#include <vector>

#include "editor/documents/undo_element.h"

class CUndoRedo {
public:
    CUndoRedo() = default;
    virtual ~CUndoRedo();
    CUndoRedo(const CUndoRedo&) = delete; // owns its entries
    CUndoRedo& operator=(const CUndoRedo&) = delete;

    // Limits are not applied to entries already held.
    void SetMaxUndo(int limit);
    void SetMaxRedo(int limit);
    int GetMaxUndo() const { return m_undoLimit; }
    int GetMaxRedo() const { return m_redoLimit; }

    // Pushes the entry (taking ownership) onto the redo stack (`toRedo`) or
    // the undo stack. A full stack destroys its oldest entry and the answer is
    // -1, else the entry's index. A push onto the undo stack empties the redo
    // stack unless `keepRedo`. A null entry is refused with -1.
    int AddElement(std::unique_ptr<CUndoRedoElement> element, bool toRedo, bool keepRedo);

    // Takes the top entry off the chosen stack and hands it over; null when
    // that stack is empty.
    std::unique_ptr<CUndoRedoElement> GetElement(bool fromRedo);

    int GetNrOfElements(bool ofRedo) const;
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

    // Destroys every entry of the chosen stack, oldest first.
    void RemoveAllElements(bool ofRedo);

    // Every push onto the undo stack counts; CHistoryGroup compares counts.
    long GetNrOfUndoPushes() const { return m_undoPushes; }
    // The newest `count` entries of the undo stack (as many as it holds)
    // become the parts of one UNDO_COMPOUND entry in their place.
    void MergeNewest(int count, CDocBase* document);
    // While a group of edits is open (CHistoryGroup) the undo stack may hold
    // more than its limit: the parts become one entry when the group ends,
    // and only then is the oldest dropped, so a group costs the user one
    // old entry, not one per part, and never a part of itself.
    void OpenGroup() { ++m_openGroups; }
    void CloseGroup();

    // Destroys an entry that is on neither stack (taken off, or never
    // pushed); every entry of the stacks that names an object it kept goes
    // with it.
    void Discard(std::unique_ptr<CUndoRedoElement> element);

    // Destroys the entries of both stacks that refer to `object`; the number
    // destroyed.
    int RemoveElementsReferringTo(const void* object);

    // Finds the entry that keeps `object` and takes it over from that entry
    // (which then only refers to it); null when no entry keeps it. Compares
    // addresses only, so a stale pointer is never followed.
    std::unique_ptr<CWidget> TakeKeptWidget(const CWidget* object, CDocBase* document);
    std::unique_ptr<CFolder> TakeKeptFolder(const CFolder* object, CDocBase* document);

private:
    using Stack = std::vector<std::unique_ptr<CUndoRedoElement>>;
    void Clear(Stack& stack);
    int Push(Stack& stack, int limit, std::unique_ptr<CUndoRedoElement> element);
    // Drops the oldest entries until the stack holds at most `limit`.
    void Trim(Stack& stack, int limit);
    // Destroys entries; then every other entry that names an object one of
    // them kept goes too, so no entry is left pointing at a freed object.
    void Destroy(std::vector<std::unique_ptr<CUndoRedoElement>> doomed);

    Stack m_undo;
    Stack m_redo;
    long m_undoPushes = 0;
    int m_openGroups = 0;
    int m_redoLimit = 5;
    int m_undoLimit = 5;
};
