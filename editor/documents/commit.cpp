/*
 * Gathers the history entries and view hints of one edit and hands them over together in Push;
 * entries still held at destruction go to the history's discard instead. CHistoryGroup brackets
 * several such pushes and merges what they added into one entry.
 */
#include "editor/documents/commit.h"

#include <algorithm>

#include "editor/documents/doc_base.h"

CCommit::~CCommit() {
    for (auto& entry : m_entries)
        m_document.GetUndoRedo().Discard(std::move(entry));
}

// The reference stays good while more entries are staged, as the vector holds pointers, but Push
// gives the entry away.
CUndoRedoElement& CCommit::Modify(int undoCode) {
    auto entry = std::make_unique<CUndoRedoElement>();
    entry->SetElementType(undoCode);
    entry->SetDocBase(&m_document);
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}

CCommit& CCommit::Stage(std::unique_ptr<CUndoRedoElement> entry) {
    if (entry)
        m_entries.push_back(std::move(entry));
    return *this;
}

// Staging A, B, A sends A, then B: the first of equal hints keeps its place.
CCommit& CCommit::Hint(const CUpdateHint& hint) {
    const auto same = [&](const CUpdateHint& h) {
        return h.code == hint.code && h.folder == hint.folder && h.widget == hint.widget;
    };
    if (std::none_of(m_hints.begin(), m_hints.end(), same))
        m_hints.push_back(hint);
    return *this;
}

CCommit& CCommit::KeepRedo() {
    m_keepRedo = true;
    return *this;
}

CCommit& CCommit::NotModifying() {
    m_modifying = false;
    return *this;
}

CCommit& CCommit::KeepSavedPoint() {
    m_keepSavedPoint = true;
    return *this;
}

void CCommit::Push() {
    // Read first, because the recording below can mark the document modified.
    const bool showedSaved = m_keepSavedPoint && !m_document.GetModified();
    // A commit of hints alone follows an edit recorded before it (a page's
    // change, then its notice): it marks a document that still shows its
    // saved configuration, never one whose history stands elsewhere.
    if (m_modifying && m_entries.empty())
        m_document.SetModified(true);
    for (auto& entry : m_entries) {
        // Must come before AddElement, which takes the entry away.
        if (m_modifying)
            m_document.RecordEdit(*entry);
        m_document.GetUndoRedo().AddElement(std::move(entry), false, m_keepRedo);
    }
    m_entries.clear();
    // Keeps a second Push, now without entries, from marking the document modified.
    m_modifying = false;
    if (showedSaved)
        m_document.SetModified(false);
    const std::vector<CUpdateHint> hints = std::move(m_hints);
    m_hints.clear();
    for (const CUpdateHint& hint : hints)
        m_document.UpdateAllViews(nullptr, hint);
}

CHistoryGroup::CHistoryGroup(CDocBase& document)
    : m_document(document), m_start(document.GetUndoRedo().GetNrOfUndoPushes()) {
    document.GetUndoRedo().OpenGroup();
}

CHistoryGroup::~CHistoryGroup() {
    CUndoRedo& history = m_document.GetUndoRedo();
    // With 7 pushes counted at the start and 10 now, the newest 3 are merged.
    history.MergeNewest(static_cast<int>(history.GetNrOfUndoPushes() - m_start), &m_document);
    history.CloseGroup();
}
