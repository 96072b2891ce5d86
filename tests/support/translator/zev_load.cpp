/*
 * Passes bytes in memory to the document loader by way of a real file. LoadZevBytes writes them
 * under a fresh name in a folder shared by the process, clears the application's last error,
 * loads, reads the error text and deletes the file.
 */
#include "support/translator/zev_load.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "support/temp_home.h"
#include "translator/config/krf_doc.h"
#include "translator/config/translate_app.h"

namespace izav::test::zev {

namespace {

// One folder for the process, removed at its end; each load gets a file of
// its own.
struct LoadFolder {
    LoadFolder() : path(MakeTempDir("zev")) {}
    ~LoadFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
    unsigned next = 0;
};

} // namespace

bool LoadZevBytes(CKRFDoc& doc, const std::vector<uint8_t>& bytes, std::string* error) {
    static LoadFolder folder;
    const std::filesystem::path file =
        folder.path / ("in" + std::to_string(folder.next++) + ".zev");
    WriteFileBytes(file, bytes);
    // Clears any text left by an earlier load, which would otherwise be taken for this one's.
    TranslateApp().ClearLastError();
    const bool loaded = doc.LoadZEV(file);
    if (error)
        *error = TranslateApp().GetLastErrorText();
    std::filesystem::remove(file);
    return loaded;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the data is flushed before
    // LoadZevBytes has the file opened.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace izav::test::zev
