// A whole configuration file as the editor opens it: the ZIP archive is
// extracted into the working folder and its ConfigEdit.xml read, once as a
// VIZ file and once as an imported one. Nothing may be left in the working
// folder afterwards.
#include <atomic>

#include "editor/files/import_reader.h"
#include "editor/files/viz_reader.h"
#include "fuzz/document_reads.h"
#include "platform/app_paths.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = izav::fuzz::PrivateFolder() / "in.viz";
    izav::fuzz::WriteBytes(file, data, size);
    for (bool imported : {false, true}) {
        izav::test::ScriptedNotifier notifier;
        izav::test::FakeConfigDocument doc;
        doc.SetFileName(file);
        std::atomic<float> progress{0.0f};
        std::atomic<bool> noCancel{false};
        const izav::VizLoadControl control{&progress, &noCancel, nullptr};
        if (imported)
            izav::LoadImportedArchitecture(&doc, control);
        else
            izav::LoadVizArchitecture(&doc, control);
        const fs::path work = izav::WorkingFolder("DATA");
        std::error_code ec;
        if (!work.empty() && fs::exists(work, ec) && !fs::is_empty(work, ec))
            izav::fuzz::Fail("the working folder was not emptied");
    }
    return 0;
}
