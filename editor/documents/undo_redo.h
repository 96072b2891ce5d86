// The edit history of one document: an undo stack and a redo stack of owned
// history entries, each bounded (a full stack drops its oldest entry). The
// entries themselves, with what each keeps of the model, are
// CUndoRedoElement's business; the stacks only own and order them.
#pragma once

#include <memory>
#include <vector>

// One recorded edit. The base knows its code and whether it refers to a
// given model object, so that an object that leaves the model outside the
// history can take every entry that names it along.
class CUndoRedoElement {
public:
    CUndoRedoElement() = default;
    virtual ~CUndoRedoElement() = default;
    CUndoRedoElement(const CUndoRedoElement&) = delete;
    CUndoRedoElement& operator=(const CUndoRedoElement&) = delete;

    int GetElementType() const { return m_type; }
    void SetElementType(int type) { m_type = type; }

    // True when the entry keeps a reference to `object` (a live model
    // object, or one it keeps itself). Every entry kind must answer this.
    virtual bool RefersTo(const void* object) const = 0;

private:
    int m_type = -1;
};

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

    // Destroys the entries of both stacks that refer to `object`; the number
    // destroyed.
    int RemoveElementsReferringTo(const void* object);

private:
    using Stack = std::vector<std::unique_ptr<CUndoRedoElement>>;
    static void Clear(Stack& stack);
    static int Push(Stack& stack, int limit, std::unique_ptr<CUndoRedoElement> element);

    Stack m_undo;
    Stack m_redo;
    int m_redoLimit = 5;
    int m_undoLimit = 5;
};
