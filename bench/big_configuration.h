// The large configuration the benchmarks share, built with the writer tests'
// document: a root and 100 devices (the first the home device) of 20 pages
// of 30 buttons, each button with a delay and one of 500 distinct 120 x 80
// bitmaps.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/files/writer_document.h"

namespace izav::bench {

constexpr int kBigDevices = 100, kBigPages = 20, kBigButtons = 30, kBigBitmaps = 500;

// Fills `doc` (with `distinctBitmaps` bitmaps); the bitmap files are
// written into `images` (made here).
inline void BuildBigConfiguration(izav::test::WriterDocument& doc,
                                  const std::filesystem::path& images,
                                  int distinctBitmaps = kBigBitmaps) {
    std::filesystem::create_directories(images);
    std::vector<int> bitmaps;
    for (int b = 0; b < distinctBitmaps; ++b) {
        const std::filesystem::path file = images / ("b" + std::to_string(b) + ".bmp");
        izav::test::WriteTestBmp(file, b + 1, 120, 80);
        bitmaps.push_back(doc.SetBitmap(file));
    }
    doc.AddRoot();
    int n = 0;
    for (int m = 0; m < kBigDevices; ++m) {
        CFolderDevice* device = doc.AddDevice(m == 0 ? FOLDER_HOME_DEVICE : FOLDER_DEVICE,
                                              "Device " + std::to_string(m));
        for (int p = 0; p < kBigPages; ++p) {
            CFolderPage* page = doc.AddPage(device, "Page" + std::to_string(p),
                                            m == 0 ? FOLDER_HOME_PAGE : FOLDER_PAGE);
            for (int b = 0; b < kBigButtons; ++b, ++n) {
                CWidgetButton* button =
                    doc.AddButton(page, "B" + std::to_string(b), (b % 6) * 90, (b / 6) * 50);
                const int index = bitmaps[static_cast<size_t>(n % distinctBitmaps)];
                button->SetBitmap(0, index, doc.GetBitmapDimension(index));
                doc.AddBitmapReference(index);
                button->AddAction(izav::test::MakeDelay(0.1f));
            }
        }
    }
}

} // namespace izav::bench
