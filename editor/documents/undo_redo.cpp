#include "editor/documents/undo_redo.h"

#include <algorithm>

#include "editor/model/trace_log.h"

CUndoRedo::~CUndoRedo() {
    Clear(m_undo);
    Clear(m_redo);
}

void CUndoRedo::SetMaxUndo(int limit) {
    m_undoLimit = std::max(1, limit);
}

void CUndoRedo::SetMaxRedo(int limit) {
    m_redoLimit = std::max(1, limit);
}

void CUndoRedo::Clear(Stack& stack) {
    // Oldest first; the vector is emptied only afterwards so that an entry's
    // destructor never sees a half-moved stack.
    for (auto& e : stack)
        e.reset();
    stack.clear();
}

int CUndoRedo::Push(Stack& stack, int limit, std::unique_ptr<CUndoRedoElement> element) {
    if (static_cast<int>(stack.size()) >= limit) {
        // Drop the oldest entries until there is room (more than one only
        // after a limit was lowered below the count).
        while (!stack.empty() && static_cast<int>(stack.size()) >= limit)
            stack.erase(stack.begin());
        stack.push_back(std::move(element));
        return -1;
    }
    stack.push_back(std::move(element));
    return static_cast<int>(stack.size()) - 1;
}

int CUndoRedo::AddElement(std::unique_ptr<CUndoRedoElement> element, bool toRedo, bool keepRedo) {
    IZAV_TRACE(TRACE_FREQUENT, "CUndoRedo::AddElement");
    if (!element)
        return -1;
    if (toRedo)
        return Push(m_redo, m_redoLimit, std::move(element));
    const int result = Push(m_undo, m_undoLimit, std::move(element));
    if (!keepRedo)
        Clear(m_redo);
    return result;
}

std::unique_ptr<CUndoRedoElement> CUndoRedo::GetElement(bool fromRedo) {
    Stack& stack = fromRedo ? m_redo : m_undo;
    if (stack.empty())
        return nullptr;
    std::unique_ptr<CUndoRedoElement> top = std::move(stack.back());
    stack.pop_back();
    return top;
}

int CUndoRedo::GetNrOfElements(bool ofRedo) const {
    return static_cast<int>((ofRedo ? m_redo : m_undo).size());
}

void CUndoRedo::RemoveAllElements(bool ofRedo) {
    Clear(ofRedo ? m_redo : m_undo);
}

int CUndoRedo::RemoveElementsReferringTo(const void* object) {
    if (!object)
        return 0;
    int removed = 0;
    for (Stack* stack : {&m_undo, &m_redo}) {
        Stack kept;
        for (auto& e : *stack) {
            if (e->RefersTo(object)) {
                ++removed;
                e.reset();
            } else {
                kept.push_back(std::move(e));
            }
        }
        *stack = std::move(kept);
    }
    return removed;
}
