/*
 * Gives each referenced bitmap of the document its number and sees to its file and record.
 * ExportBitmap does this at the first request for an index and answers later requests from a map.
 * When packing, it only queues the bitmap and EncodeBitmapFile produces the bytes later; otherwise
 * SaveBitmapFile writes the file at once. Both show the user whatever message the bitmap returns.
 */
#include "editor/files/compression.h"
#include "editor/files/config_document.h"
#include "editor/files/factory_riv4100.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/trace_log.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;
using namespace izav::viz;

bool CFactoryRIV4100::SaveBitmapFile(CCeBitmap& bitmap, const fs::path& file) {
    std::string message;
    // The working folder is packed right after; the archive is what is synced.
    const bool saved = bitmap.SaveBitmapToFile(file, &message, izav::kDefaultJpegQuality,
                                               izav::FilePlacement::Scratch);
    if (!message.empty())
        izav::Notifier().MessageBox(izav::CMessageText::Composed(message));
    return saved;
}

bool CFactoryRIV4100::EncodeBitmapFile(CCeBitmap& bitmap, const fs::path& file,
                                       std::vector<std::uint8_t>& bytes) {
    std::string message;
    const bool encoded = bitmap.EncodeBitmapFile(file, bytes, &message, izav::kDefaultJpegQuality);
    if (!message.empty())
        izav::Notifier().MessageBox(izav::CMessageText::Composed(message));
    return encoded;
}

int CFactoryRIV4100::ExportBitmap(int index) {
    IZAV_TRACE_FN("CFactoryRIV4100::ExportBitmap");
    // GenerateJumps settles the number first, so the item writers get the same one here without a
    // second file or record.
    if (const auto it = m_bitmapNumbers.find(index); it != m_bitmapNumbers.end())
        return it->second;
    const int number = m_bitmapCount + 1;
    m_bitmapNumbers[index] = number;
    // An empty slot keeps its number but gets no record and no file.
    if (CCeBitmap* bitmap = m_pDocument->GetBitmapSet()->GetBitmap(index)) {
        const BitmapForm form = bitmap->GetKind() == BITMAP_KIND_PNG
                                    ? BitmapForm::PNG
                                    : ChooseDibForm(m_optimisationType, m_thresholdIndex,
                                                    bitmap->GetFileSize(), bitmap->IsJpeg() != 0);
        const std::string name = BitmapFileName(number, form);
        const fs::path file = m_workingFolder / kBitmapFolder / name;
        // The queue holds a plain pointer, so the document's bitmap must live until the archive is
        // packed.
        if (m_packing) {
            // Encoded when the archive takes it; a failure then fails the save.
            m_packedBitmaps.push_back(
                {std::string(kBitmapFolder) + izav::kZipEntrySeparator + name, file, bitmap});
            WriteBitmapRecord(m_bitmapRecords, number, form);
        } else if (SaveBitmapFile(*bitmap, file)) {
            WriteBitmapRecord(m_bitmapRecords, number, form);
        } else {
            IZAV_TRACE(TRACE_ERROR, "CFactoryRIV4100::ExportBitmap: cannot write " + file.string());
            m_bitmapsComplete = false;
        }
    }
    // Counts empty slots and failed writes too, so it stays equal to the highest number given out.
    ++m_bitmapCount;
    return number;
}
