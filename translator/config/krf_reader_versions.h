// The record readers of the file versions whose records differ from the
// base layouts: 0xA01 and 0xB01 (sixteen keys, RF extender and channel; 0xB01
// with a byte per colour entry), and the 0x60001 family (a fifth module flag
// and database ids in IR codes; 0x60201 and 0x60301 with RF extender and
// channel, 0x60301 with ten keys and the colour records). Each class replaces
// only the record readers whose layout differs.
#pragma once

#include "translator/config/krf_reader.h"

class CKRFReaderA01 : public CKRFReader {
public:
    using CKRFReader::CKRFReader;
    CKRFModule* ReadModule(uint32_t& pos, bool create) override;
    bool ReadHeaderRecord(uint32_t pos) override;
};

class CKRFReaderB01 : public CKRFReaderA01 {
public:
    using CKRFReaderA01::CKRFReaderA01;
    CKRFButton* ReadButton(uint32_t pos) override;
    CKRFFrame* ReadFrame(uint32_t pos) override;
    bool ReadHeaderRecord(uint32_t pos) override;
};

class CKRFReader60001 : public CKRFReader {
public:
    using CKRFReader::CKRFReader;
    CKRFModule* ReadModule(uint32_t& pos, bool create) override;
    CKRFActionIRCode* ReadIRCode(uint32_t pos) override;
};

class CKRFReader60201 : public CKRFReader60001 {
public:
    using CKRFReader60001::CKRFReader60001;
    CKRFModule* ReadModule(uint32_t& pos, bool create) override;
    bool ReadHeaderRecord(uint32_t pos) override;
};

class CKRFReader60301 : public CKRFReader60001 {
public:
    using CKRFReader60001::CKRFReader60001;
    CKRFButton* ReadButton(uint32_t pos) override;
    CKRFFrame* ReadFrame(uint32_t pos) override;
    CKRFModule* ReadModule(uint32_t& pos, bool create) override;
    bool ReadHeaderRecord(uint32_t pos) override;
};
