// A VIZ archive's ConfigEdit.xml read by the VIZ reader: the whole parsed
// document, and the same file read a slice of sections at a time.
#include "editor/files/viz_reader.h"
#include "fuzz/document_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    izav::fuzz::ReadDocument<izav::CVizReader>(data, size);
    const std::filesystem::path file = izav::fuzz::ReadFolder() / "ConfigEdit.xml";
    izav::fuzz::WriteBytes(file, data, size);
    izav::test::ScriptedNotifier notifier;
    izav::test::FakeConfigDocument doc;
    izav::CVizReader reader(doc, izav::fuzz::ReadFolder());
    reader.ReadInSlices(file);
    std::filesystem::remove(file);
    return 0;
}
