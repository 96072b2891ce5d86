/*
 * Holds the fixed table of progress jobs and two replaceable services: the translator and the
 * maker of import readers. Both setters hand back the previous value, so a caller can put it back
 * later.
 */
#include "editor/documents/progress_jobs.h"

#include <array>
#include <atomic>
#include <mutex>

#include "editor/documents/load_reader.h"
#include "editor/documents/translator_services.h"
#include "editor/files/factory_hjv.h"
#include "editor/files/factory_riv4100.h"

namespace {

constexpr std::array<CProgressJobInfo, 6> kJobs{{
    {PROG_DOWNLOAD, "PROG_DOWNLOAD", "Download Process", kClipDownload, false, true, false, -1},
    {PROG_UPLOAD, "PROG_UPLOAD", "Uploading configuration", kClipUpload, false, false, true, -1},
    {PROG_LOAD, "PROG_LOAD", "Loading configuration", kClipNone, true, true, false, PT_LOAD},
    {PROG_SAVE, "PROG_SAVE", "Saving configuration", kClipNone, false, true, false, PT_SAVE},
    {PROG_IMPORT, "PROG_IMPORT", "Importing configuration...", kClipNone, false, false, false,
     PT_IMPORT},
    {PROG_LOAD_IMPORTED_ZEV, "PROG_LOAD_IMPORTED_ZEV", "Loading configuration", kClipNone, true,
     true, false, PT_LOAD_IMPORTED},
}};

std::atomic<ITranslator*> g_translator{nullptr};

std::mutex g_makerMutex;
izav::LoadReaderMaker g_importMaker;

} // namespace

// Searched by code because codes are not row positions: code 5 is found in row 4, and code 4 gives
// null.
const CProgressJobInfo* FindProgressJob(int code) {
    for (const CProgressJobInfo& job : kJobs)
        if (job.code == code)
            return &job;
    return nullptr;
}

namespace izav {

ITranslator* Translator() {
    return g_translator.load();
}

// The exchange is one atomic step, so no concurrent replacement is lost; the pointer is not owned
// here.
ITranslator* SetTranslator(ITranslator* translator) {
    return g_translator.exchange(translator);
}

std::unique_ptr<ILoadReader> MakeVizLoadReader() {
    return std::make_unique<CLoadReaderOf<CFactoryRIV4100>>();
}

std::unique_ptr<ILoadReader> MakeImportLoadReader() {
    // The maker runs with the lock held, so it must not call SetImportReaderMaker itself.
    std::lock_guard lock(g_makerMutex);
    if (g_importMaker)
        return g_importMaker();
    return std::make_unique<CLoadReaderOf<CFactoryHJV>>();
}

LoadReaderMaker SetImportReaderMaker(LoadReaderMaker maker) {
    std::lock_guard lock(g_makerMutex);
    // After the swap `maker` holds the former maker; passing an empty one brings back the
    // CFactoryHJV reader.
    std::swap(g_importMaker, maker);
    return maker;
}

} // namespace izav
