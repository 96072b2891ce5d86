#include "support/translator/zev_load.h"

#include <fstream>
#include <iterator>

#include "support/temp_home.h"
#include "translator/config/krf_doc.h"
#include "translator/config/translate_app.h"

namespace izav::test::zev {

bool LoadZevBytes(CKRFDoc& doc, const std::vector<uint8_t>& bytes, std::string* error) {
    const std::filesystem::path dir = MakeTempDir("zev");
    const std::filesystem::path file = dir / "in.zev";
    WriteFileBytes(file, bytes);
    TranslateApp().ClearLastError();
    const bool loaded = doc.LoadZEV(file);
    if (error)
        *error = TranslateApp().GetLastErrorText();
    std::filesystem::remove_all(dir);
    return loaded;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace izav::test::zev
