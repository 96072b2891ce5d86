// The factory of configurations translated from older binary files: the
// translator's XML document, packed with its bitmap files into an archive
// typed 100, is loaded into a new network-family document. The reading
// itself is izav::CImportReader's.
#pragma once

#include <atomic>

#include "editor/files/factory.h"

class IConfigDocument;

class CFactoryHJV : public CFactory {
public:
    CFactoryHJV() = default;
    ~CFactoryHJV() override = default;

    // Loads the document's file (its GetFileName) into the document: see
    // izav::LoadImportedArchitecture. Runs on the load-imported job's thread.
    bool LoadArchitecture(IConfigDocument* document);

    // True while the load is in a step that must not be interrupted (the
    // progress dialog ignores Cancel then).
    bool IsNoCancel() const { return m_noCancel.load(); }
    // Asks a running load to stop at its next check; safe from any thread.
    void RequestCancel() { m_cancel.store(true); }

    // The import's progress in percent, shared by every object of this class;
    // the user-interface thread polls it while the job runs.
    static float GetProgressValue() { return s_progress.load(std::memory_order_relaxed); }
    static void ResetProgressValue() { s_progress.store(0.0f, std::memory_order_relaxed); }

private:
    static std::atomic<float> s_progress;
    std::atomic<bool> m_noCancel{false};
    std::atomic<bool> m_cancel{false};
};
