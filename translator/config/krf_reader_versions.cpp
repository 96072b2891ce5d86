/*
 * Picks the record reader for a file's version number and gives each version reader its record
 * layouts. The overrides hold no parsing of their own: each passes a constant layout, size or flag
 * to a shared reader of the base class. Since the base calls its record readers virtually, a
 * replaced one also serves for records nested in others. What a class does not override comes from
 * its parent, so a changed layout reaches derived versions too.
 */
#include "translator/config/krf_reader_versions.h"

#include <new>

namespace {

// Module records: size, keys, labels (slot, offset), first page, flags,
// RF extender, flag bit 4.
const CKRFReader::ModuleLayout kModuleA01 = {100, 16,   {{0, 84}, {1, 88}, {}, {}}, 2, 92, 96,
                                             97,  false};
// The first label offset follows the keys: 20 + 8 * 4 = 52, so a changed key count moves every
// later offset. The empty label entries read as slot 0 at offset 0; the count of 2 keeps them out
// of use.
const CKRFReader::ModuleLayout kModule60001 = {65, 8,   {{0, 52}, {1, 56}, {}, {}}, 2, 60, 64,
                                               -1, true};
const CKRFReader::ModuleLayout kModule60201 = {78, 8,   {{0, 52}, {1, 56}, {}, {}}, 2, 60, 64,
                                               65, true};
// Ten keys end at 20 + 10 * 4 = 60, where four labels begin; the last two fill slots 7 and 8, not
// 2 and 3.
const CKRFReader::ModuleLayout kModule60301 = {
    86, 10, {{0, 60}, {1, 64}, {7, 68}, {8, 72}}, 4, 76, 80, 81, true};

// Header records with the RF channel byte.
constexpr size_t kHeaderA01 = 12;
constexpr int kChannelA01 = 10;
constexpr size_t kHeaderColour = 16;
constexpr int kChannelColour = 15;

} // namespace

// 0xB01 inherits this override, so both versions share one module layout.
CKRFModule* CKRFReaderA01::ReadModule(uint32_t& pos, bool create) {
    return ReadModuleOf(pos, create, kModuleA01);
}

bool CKRFReaderA01::ReadHeaderRecord(uint32_t pos) {
    return ReadHeaderRecordOf(pos, kHeaderA01, kChannelA01);
}

CKRFButton* CKRFReaderB01::ReadButton(uint32_t pos) {
    return ReadButtonOf(pos, true);
}

CKRFFrame* CKRFReaderB01::ReadFrame(uint32_t pos) {
    return ReadFrameOf(pos, true);
}

bool CKRFReaderB01::ReadHeaderRecord(uint32_t pos) {
    return ReadHeaderRecordOf(pos, kHeaderColour, kChannelColour);
}

CKRFModule* CKRFReader60001::ReadModule(uint32_t& pos, bool create) {
    return ReadModuleOf(pos, create, kModule60001);
}

CKRFActionIRCode* CKRFReader60001::ReadIRCode(uint32_t pos) {
    return ReadIRCodeOf(pos, true);
}

CKRFModule* CKRFReader60201::ReadModule(uint32_t& pos, bool create) {
    return ReadModuleOf(pos, create, kModule60201);
}

bool CKRFReader60201::ReadHeaderRecord(uint32_t pos) {
    return ReadHeaderRecordOf(pos, kHeaderColour, kChannelColour);
}

CKRFButton* CKRFReader60301::ReadButton(uint32_t pos) {
    return ReadButtonOf(pos, true);
}

CKRFFrame* CKRFReader60301::ReadFrame(uint32_t pos) {
    return ReadFrameOf(pos, true);
}

CKRFModule* CKRFReader60301::ReadModule(uint32_t& pos, bool create) {
    return ReadModuleOf(pos, create, kModule60301);
}

// Repeated from 0x60201 because this class derives from 0x60001, whose header reader is still the
// base one.
bool CKRFReader60301::ReadHeaderRecord(uint32_t pos) {
    return ReadHeaderRecordOf(pos, kHeaderColour, kChannelColour);
}

// Null means an unknown version or no memory for the reader. The reader keeps a reference to
// `context`, which must outlive it.
std::unique_ptr<IKRFRecordReader> KRFCreateRecordReader(uint32_t version,
                                                        CKRFLoadContext& context) {
    switch (version) {
    case 0x00000001:
    case 0x00020001:
    case 0x00080001:
        return std::unique_ptr<IKRFRecordReader>(new (std::nothrow) CKRFReader(context));
    case 0x00000A01:
        return std::unique_ptr<IKRFRecordReader>(new (std::nothrow) CKRFReaderA01(context));
    case 0x00000B01:
        return std::unique_ptr<IKRFRecordReader>(new (std::nothrow) CKRFReaderB01(context));
    case 0x00060001:
    case 0x00060401: // no model has this version, so no file of it comes here
        return std::unique_ptr<IKRFRecordReader>(new (std::nothrow) CKRFReader60001(context));
    case 0x00060201:
        return std::unique_ptr<IKRFRecordReader>(new (std::nothrow) CKRFReader60201(context));
    case 0x00060301:
        return std::unique_ptr<IKRFRecordReader>(new (std::nothrow) CKRFReader60301(context));
    default:
        return nullptr;
    }
}
