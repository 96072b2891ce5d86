// A translated ConfigEdit.xml (the dialect of the translator's V_2_0 and
// V_3_0) read by the import reader into a document.
#include "editor/files/import_reader.h"
#include "fuzz/document_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    izav::fuzz::ReadDocument<izav::CImportReader>(data, size);
    return 0;
}
