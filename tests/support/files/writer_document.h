// The test document with builders for the parts a configuration is made
// of, for the writer tests and benchmarks.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/model/model.h"
#include "support/files/fake_config_document.h"

namespace izav::test {

class WriterDocument : public FakeConfigDocument {
public:
    WriterDocument();

    // The document's bitmap store, by file.
    int SetBitmap(const std::filesystem::path& file);
    bool AddBitmapReference(int index); // one more item uses it
    CDimension GetBitmapDimension(int index);

    // Builders: each gives the new object this document and returns it.
    CFolderHome* AddRoot();
    CFolderDevice* AddDevice(int folderType, const std::string& name);
    CFolderPage* AddPage(CFolderDevice* device, const std::string& name,
                         int folderType = FOLDER_PAGE);
    CWidgetButton* AddButton(CFolderPage* page, const std::string& label, int x, int y);
    CWidgetPanel* AddPanel(CFolderPage* page, const std::string& label, int x, int y);
};

// Actions of each kind, typed as their class.
std::unique_ptr<CActionDelay> MakeDelay(float seconds);
std::unique_ptr<CActionBeep> MakeBeep(int frequency, float volume, float tenths);
std::unique_ptr<CActionIRCode> MakeIRCode(int irType, int durationType, int duration,
                                          std::initializer_list<std::uint8_t> bytes = {});
std::unique_ptr<CActionAlias> MakeJump(CFolderDevice* device, CFolderPage* page);
std::unique_ptr<CActionAlias> MakeButtonAlias(CFolderDevice* device, CFolderPage* page,
                                              CWidgetButton* button);
std::unique_ptr<CActionAlias> MakeHardkeyAlias(CFolderDevice* device, CHardkey* key);

// Writes a small BMP file whose pixels depend on `seed` (distinct seeds give
// distinct bitmaps).
void WriteTestBmp(const std::filesystem::path& file, int seed, int width = 8, int height = 6);

// The configuration of the golden file: a home device with one page holding
// a button (bitmap, delay, learned IR code), a panel, a status field and a
// GID button; the default keys (one with a delay, one with a GID) and a
// low-ID key with a label; a device on an extender with a jump, a button
// alias and a hard key alias. `bitmapFile` is a BMP file to use.
void BuildGoldenConfiguration(WriterDocument& doc, const std::filesystem::path& bitmapFile);

// 18 December 2026, 21:30:05.
std::tm FixedClock();

} // namespace izav::test
