// One edit of a document, recorded the one way. The caller stages the history
// entry that takes the change back (its snapshot of what the edit replaces),
// changes the model and pushes: the push puts the entry on the undo stack
// (ending the redo history unless told to keep it), marks the document
// modified and sends each update hint once, in the order staged. Nothing
// outside the documents layer records an edit another way.
//
//     CCommit commit(*document);
//     commit.Modify(UNDO_BUTTON_LABEL).SetButtonLabel(button->GetLabel());
//     button->SetLabel(label);
//     commit.Hint({HINT_SELECTION_LABEL, nullptr, button}).Push();
//
// A commit that is never pushed records nothing (an edit the model refused).
#pragma once

#include <memory>
#include <vector>

#include "editor/documents/undo_element.h"
#include "editor/documents/view_services.h"

class CDocBase;

class CCommit {
public:
    explicit CCommit(CDocBase& document) : m_document(document) {}
    // Entries never pushed go through the history's discard: what they kept
    // may be named by entries of the stacks.
    ~CCommit();
    CCommit(const CCommit&) = delete;
    CCommit& operator=(const CCommit&) = delete;

    // A new entry of the undo code, owned by the commit and naming its
    // document; the caller fills in what the edit replaces.
    CUndoRedoElement& Modify(int undoCode);
    // Stages an entry the caller built (an entry of a derived type, or one a
    // page makes for its state).
    CCommit& Stage(std::unique_ptr<CUndoRedoElement> entry);
    // An update hint for the views, sent once at the push.
    CCommit& Hint(const CUpdateHint& hint);
    // The redo history survives the push (a zoom step is not an edit of the
    // configuration: it neither ends the redo history nor marks modified).
    CCommit& KeepRedo();
    CCommit& NotModifying();
    // The edit changes nothing a written file says (it adds what every
    // write adds anyway): a document that showed its saved configuration
    // before the push still counts as showing it.
    CCommit& KeepSavedPoint();

    bool HasEntries() const { return !m_entries.empty(); }
    CDocBase& Document() const { return m_document; }

    // Records the staged entries, marks the document modified and tells the
    // views. Pushing twice records nothing the second time.
    void Push();

private:
    CDocBase& m_document;
    std::vector<std::unique_ptr<CUndoRedoElement>> m_entries;
    std::vector<CUpdateHint> m_hints;
    bool m_keepRedo = false;
    bool m_modifying = true;
    bool m_keepSavedPoint = false;
};

// The edits that one user action makes through several commits (items
// dragged onto another page: their removal there and their copies here)
// become one history entry when the group ends: one Undo takes them all
// back, one Redo makes them all again. At the history's limit the group
// costs one old entry, not one per edit.
class CHistoryGroup {
public:
    explicit CHistoryGroup(CDocBase& document);
    ~CHistoryGroup();
    CHistoryGroup(const CHistoryGroup&) = delete;
    CHistoryGroup& operator=(const CHistoryGroup&) = delete;

private:
    CDocBase& m_document;
    long m_start;
};
