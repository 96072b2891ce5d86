/*
 * Keeps two vectors of owned history entries, oldest at the front and newest at the back, and
 * moves entries between them and the caller by ownership transfer. Removal for good, whether by
 * clearing, trimming, overflow, discarding or a reference search, first moves the entries off
 * their stack and then hands them to Destroy. Destroy scans both stacks, so work on one stack can
 * shorten the other. The open-group counter suspends the undo limit until the outermost group
 * closes.
 */
#include "editor/documents/undo_redo.h"

#include <algorithm>
#include <unordered_set>

#include "editor/model/trace_log.h"

CUndoRedo::~CUndoRedo() {
    Clear(m_undo);
    Clear(m_redo);
}

// A limit of 0 or less becomes 1. A lowered limit takes effect at the next push outside a group,
// or when a group closes.
void CUndoRedo::SetMaxUndo(int limit) {
    m_undoLimit = std::max(1, limit);
}

void CUndoRedo::SetMaxRedo(int limit) {
    m_redoLimit = std::max(1, limit);
}

void CUndoRedo::Clear(Stack& stack) {
    // Oldest first; the stack is emptied before any entry dies, so that an
    // entry's destructor never sees a half-moved stack.
    Stack doomed = std::move(stack);
    stack.clear();
    Destroy(std::move(doomed));
}

// Works in rounds, because an entry destroyed for naming a freed object may itself own objects
// that others name. If A owns a widget that B names, and B owns one that C names, three rounds
// remove all three. Each further round takes entries off the stacks, so the loop ends.
void CUndoRedo::Destroy(std::vector<std::unique_ptr<CUndoRedoElement>> doomed) {
    while (!doomed.empty()) {
        std::unordered_set<const void*> freed;
        for (auto& e : doomed) {
            // The owned addresses must be collected while the entry is alive; after the reset they
            // serve only as keys for comparison.
            if (e)
                e->CollectOwned(freed);
            e.reset();
        }
        doomed.clear();
        if (freed.empty())
            return;
        for (Stack* stack : {&m_undo, &m_redo}) {
            Stack kept;
            for (auto& e : *stack) {
                if (e->NamesAny(freed))
                    doomed.push_back(std::move(e));
                else
                    kept.push_back(std::move(e));
            }
            *stack = std::move(kept);
        }
    }
}

// Searches the undo stack before the redo stack, each from its oldest entry, and stops at the
// first entry that yields the object.
std::unique_ptr<CWidget> CUndoRedo::TakeKeptWidget(const CWidget* object, CDocBase* document) {
    for (Stack* stack : {&m_undo, &m_redo})
        for (auto& e : *stack)
            if (auto widget = e->TakeKeptWidget(object, document))
                return widget;
    return nullptr;
}

std::unique_ptr<CFolder> CUndoRedo::TakeKeptFolder(const CFolder* object, CDocBase* document) {
    for (Stack* stack : {&m_undo, &m_redo})
        for (auto& e : *stack)
            if (auto folder = e->TakeKeptFolder(object, document))
                return folder;
    return nullptr;
}

void CUndoRedo::Trim(Stack& stack, int limit) {
    std::vector<std::unique_ptr<CUndoRedoElement>> doomed;
    while (!stack.empty() && static_cast<int>(stack.size()) > limit) {
        doomed.push_back(std::move(stack.front()));
        stack.erase(stack.begin());
    }
    Destroy(std::move(doomed));
}

int CUndoRedo::Push(Stack& stack, int limit, std::unique_ptr<CUndoRedoElement> element) {
    // The parts of an open group wait for the group's end.
    if (&stack == &m_undo && m_openGroups > 0) {
        stack.push_back(std::move(element));
        return static_cast<int>(stack.size()) - 1;
    }
    // With a limit of 5 and 5 entries held, one goes and the new one makes 5 again. The -1 here
    // means that old entries were dropped, not that the push was refused.
    if (static_cast<int>(stack.size()) >= limit) {
        // The new entry is on the stack before the oldest go, so that what
        // they free is looked for among the remaining entries only.
        std::vector<std::unique_ptr<CUndoRedoElement>> doomed;
        while (!stack.empty() && static_cast<int>(stack.size()) >= limit) {
            doomed.push_back(std::move(stack.front()));
            stack.erase(stack.begin());
        }
        stack.push_back(std::move(element));
        Destroy(std::move(doomed));
        return -1;
    }
    stack.push_back(std::move(element));
    return static_cast<int>(stack.size()) - 1;
}

void CUndoRedo::CloseGroup() {
    // Groups may nest: only the close that brings the counter to zero trims, and a surplus close
    // cannot make it negative.
    if (m_openGroups > 0)
        --m_openGroups;
    if (m_openGroups == 0)
        Trim(m_undo, m_undoLimit);
}

int CUndoRedo::AddElement(std::unique_ptr<CUndoRedoElement> element, bool toRedo, bool keepRedo) {
    IZAV_TRACE(TRACE_FREQUENT, "CUndoRedo::AddElement");
    if (!element)
        return -1;
    if (toRedo)
        return Push(m_redo, m_redoLimit, std::move(element));
    ++m_undoPushes;
    const int result = Push(m_undo, m_undoLimit, std::move(element));
    if (!keepRedo)
        Clear(m_redo);
    return result;
}

// The caller becomes the owner. An entry that is not pushed again should end in Discard, since
// merely dropping the pointer skips the search for entries naming what it kept.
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

void CUndoRedo::MergeNewest(int count, CDocBase* document) {
    // A count above the stack size is cut down to it, which keeps the iterator arithmetic below in
    // range; fewer than two entries leave nothing to merge.
    count = std::min(count, static_cast<int>(m_undo.size()));
    if (count < 2)
        return;
    auto whole = std::make_unique<CUndoRedoElement>();
    whole->SetElementType(UNDO_COMPOUND);
    whole->SetDocBase(document);
    // The whole leads back to where its oldest part does.
    whole->SetHistoryState((*(m_undo.end() - count))->GetHistoryState());
    for (auto it = m_undo.end() - count; it != m_undo.end(); ++it)
        whole->AddPart(std::move(*it));
    // The slots hold only null pointers by now. With 5 entries and a count of 3, indexes 2 to 4 go
    // and the compound lands at index 2.
    m_undo.erase(m_undo.end() - count, m_undo.end());
    m_undo.push_back(std::move(whole));
}

void CUndoRedo::Discard(std::unique_ptr<CUndoRedoElement> element) {
    if (!element)
        return;
    std::vector<std::unique_ptr<CUndoRedoElement>> doomed;
    doomed.push_back(std::move(element));
    Destroy(std::move(doomed));
}

int CUndoRedo::RemoveElementsReferringTo(const void* object) {
    if (!object)
        return 0;
    std::vector<std::unique_ptr<CUndoRedoElement>> doomed;
    for (Stack* stack : {&m_undo, &m_redo}) {
        Stack kept;
        for (auto& e : *stack) {
            if (e->RefersTo(object))
                doomed.push_back(std::move(e));
            else
                kept.push_back(std::move(e));
        }
        *stack = std::move(kept);
    }
    // Counted before the move empties the vector, so entries that Destroy removes in later rounds
    // are not included.
    const int removed = static_cast<int>(doomed.size());
    Destroy(std::move(doomed));
    return removed;
}
