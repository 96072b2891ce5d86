// vizdump: loads a configuration file the way the editor opens one (a
// network document, the program's VIZ reader, the program's built-in
// bitmaps) in a process of its own and prints the document's model
// snapshot:  vizdump <file.viz>
// Exit status 0 when the file loaded, 1 when the reader refused it, 2 on a
// wrong call. The load runs in a private home, so nothing of the caller's
// working folders is touched.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "editor/documents/doc_config_adapter.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/load_reader.h"
#include "editor/shell/bitmap_resources.h"
#include "support/documents/history_checks.h"
#include "support/temp_home.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vizdump <file.viz>\n");
        return 2;
    }
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    izav::test::TempHome home;
    izav::CBitmapResources resources;
    const IBitmapResources* previous = SetBitmapResources(&resources);
    int status = 1;
    {
        auto doc = std::make_unique<CDocRIV4100>();
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        std::unique_ptr<ILoadReader> reader = izav::MakeVizLoadReader();
        bool loaded = false;
        try {
            if (doc->SetFileName(file.string())) {
                CDocConfigAdapter config(*doc);
                loaded = reader->LoadArchitecture(&config);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vizdump: %s\n", e.what());
        }
        if (loaded) {
            const std::string snapshot = izav::test::ModelSnapshot(*doc);
            std::fwrite(snapshot.data(), 1, snapshot.size(), stdout);
            status = std::fflush(stdout) == 0 ? 0 : 1;
        } else {
            std::fprintf(stderr, "vizdump: %s could not be loaded\n", file.c_str());
        }
    }
    SetBitmapResources(previous);
    return status;
}
