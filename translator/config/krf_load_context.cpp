#include "translator/config/krf_load_context.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "translator/config/krf_widgets.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_strings.h"

namespace {

constexpr size_t kVersionOffset = 36;

uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

enum class FileRead { kRead, kCannotOpen, kFailed };

// The whole file in memory: the records refer to each other by position all
// over the file, and every read then is a bounds-checked slice. Only a
// regular file is opened: a FIFO or a device would block or never end.
FileRead ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return FileRead::kCannotOpen;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return FileRead::kCannotOpen;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > CKRFLoadContext::kMaxFileSize)
        return FileRead::kFailed;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return FileRead::kFailed;
    }
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.gcount() != static_cast<std::streamsize>(bytes.size()))
        return FileRead::kFailed;
    // A file that grew since its size was taken is not read in half.
    if (file.peek() != std::char_traits<char>::eof())
        return FileRead::kFailed;
    return FileRead::kRead;
}

// Gives the whole pages of `bytes` that no kept range touches back to the
// system (they read as zeros from then on): after the load only the kept
// records are read, so the XML is written with little more of the file in
// memory than its bitmaps.
void ReleaseUnkeptPages(const std::vector<uint8_t>& bytes,
                        std::vector<std::pair<size_t, size_t>> kept) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || bytes.empty())
        return;
    const auto page = static_cast<uintptr_t>(pageSize);
    const auto base = reinterpret_cast<uintptr_t>(bytes.data());
    const auto release = [page](uintptr_t begin, uintptr_t end) {
        const uintptr_t first = (begin + page - 1) / page * page;
        const uintptr_t last = end / page * page;
        if (first < last)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    };
    std::sort(kept.begin(), kept.end());
    uintptr_t gap = base; // where the bytes that nothing keeps start
    for (const auto& [offset, size] : kept) {
        if (offset > bytes.size() || size > bytes.size() - offset)
            return; // not a part of the file: keep it all
        if (base + offset > gap)
            release(gap, base + offset);
        gap = std::max(gap, base + offset + size);
    }
    release(gap, base + bytes.size());
}

} // namespace

bool CKRFLoadContext::Load(const std::filesystem::path& path) {
    auto& app = TranslateApp();
    if (path.empty()) {
        app.SetLastErrorId(IDS_TRX_EMPTY_PATH);
        app.SetProgress(100);
        return false;
    }
    auto owned = std::make_shared<std::vector<uint8_t>>();
    std::vector<uint8_t>& file = *owned;
    switch (ReadWholeFile(path, file)) {
    case FileRead::kCannotOpen:
        app.SetLastErrorId(IDS_TRX_OPEN_ZEV);
        app.SetProgress(100);
        return false;
    case FileRead::kFailed:
        // As a file error between opening and choosing the reader: no reader.
        app.SetLastErrorId(IDS_TRX_LOAD_ERROR);
        file.clear();
        break;
    case FileRead::kRead:
        break;
    }

    std::unique_ptr<IKRFRecordReader> reader;
    // The magic word before the version must be there too; the reader
    // checks it, after the version has chosen the reader.
    if (file.size() >= kVersionOffset + 4) {
        const uint32_t version = WordAt(file, kVersionOffset);
        app.SetProgress(4);
        if (app.IsVersionKnown(version)) {
            app.SelectModel(version);
            reader = KRFCreateRecordReader(version, *this);
        }
    }

    bool result = false;
    if (reader) {
        app.SetProgress(5);
        m_file = std::move(owned);
        result = reader->Load(file);
        reader.reset();
        // The records that keep a part of the file keep it.
        m_keptRanges = {};
        m_file.reset();
    }
    app.SelectModel(0);
    app.SetProgress(100);
    return result;
}

void CKRFLoadContext::ReleaseUnkeptFile() {
    if (m_file)
        ReleaseUnkeptPages(*m_file, std::exchange(m_keptRanges, {}));
}

void CKRFLoadContext::SetHeaderFlags(uint32_t attributes) {
    for (int i = 0; i < 3; ++i)
        m_headerFlags[i] = (attributes >> i) & 1;
}

// --- record holds ---------------------------------------------------------

void KRFRecordHolds::KeepModule(std::unique_ptr<CKRFModule> module) {
    if (module)
        m_modules.push_back(std::move(module));
}

void KRFRecordHolds::HoldPanel(CKRFPanel* panel) {
    if (!panel)
        return;
    panel->AddUse();
    m_panels.push_back(panel);
}

void KRFRecordHolds::HoldButton(CKRFButton* button) {
    if (!button)
        return;
    button->AddUse();
    m_buttons.push_back(button);
}

void KRFRecordHolds::Clear() {
    m_modules.clear();
    for (CKRFPanel* p : m_panels)
        p->Release();
    m_panels.clear();
    for (CKRFButton* b : m_buttons)
        b->Release();
    m_buttons.clear();
}
