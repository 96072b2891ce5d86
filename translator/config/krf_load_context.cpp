#include "translator/config/krf_load_context.h"

#include <fstream>
#include <system_error>

#include "translator/config/translate_app.h"
#include "translator/config/trx_strings.h"

namespace {

constexpr std::streamsize kLeadingBlock = 32;

bool ReadWord(std::istream& in, uint32_t& word) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    word = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    return true;
}

} // namespace

std::unique_ptr<IKRFRecordReader> KRFCreateRecordReader(uint32_t /*version*/,
                                                        CKRFLoadContext& /*context*/) {
    // The record readers of the file versions are not part of this library
    // yet; without one no file version can be read.
    return nullptr;
}

bool CKRFLoadContext::Load(const std::filesystem::path& path) {
    auto& app = TranslateApp();
    if (path.empty()) {
        app.SetLastErrorId(IDS_TRX_EMPTY_PATH);
        app.SetProgress(100);
        return false;
    }
    // Only a regular file is opened: a FIFO or device would block or never end.
    std::error_code ec;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, ec))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        app.SetLastErrorId(IDS_TRX_OPEN_ZEV);
        app.SetProgress(100);
        return false;
    }

    std::unique_ptr<IKRFRecordReader> reader;
    char leading[kLeadingBlock];
    file.read(leading, kLeadingBlock); // the count read is not checked
    file.clear();
    uint32_t magic = 0, version = 0;
    if (ReadWord(file, magic) && ReadWord(file, version)) {
        app.SetProgress(4);
        if (app.IsVersionKnown(version)) {
            app.SelectModel(version);
            reader = KRFCreateRecordReader(version, *this);
        }
    }
    file.close();

    bool result = false;
    if (reader) {
        app.SetProgress(5);
        result = reader->Load(path);
        reader.reset();
    }
    app.SelectModel(0);
    app.SetProgress(100);
    return result;
}

void CKRFLoadContext::SetHeaderFlags(uint32_t attributes) {
    for (int i = 0; i < 3; ++i)
        m_headerFlags[i] = (attributes >> i) & 1;
}
