// CKRFActionIRCode: an IR code action, shared by the action lists that hold
// it and counted by use. The code is an IRDCB of at most 516 words (4 header
// words, 256 burst pairs), kept in the file's big-endian byte order, with the
// protocol name and description that follow from its type word.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "translator/config/krf_actions.h"

class CKRFActionIRCode : public CKRFAction {
public:
    static constexpr size_t kWords = 516;
    static constexpr size_t kMaxPairs = (kWords - 4) / 2;

    // Builds an IR code from `words` (file byte order when `fileOrder`, else
    // host order). Missing words up to the store's size read as 0. Refuses
    // (nullptr) fewer than 4 header words, more burst pairs than the store
    // holds, and counts that claim more data words than `words` carries.
    static std::unique_ptr<CKRFActionIRCode> Create(std::span<const uint16_t> words,
                                                    const std::string& label, bool fileOrder,
                                                    uint16_t brandId = 0, uint16_t codeSetId = 0,
                                                    uint8_t functionId = 0, uint8_t deviceId = 0);
    // As Create, from the big-endian bytes of a record (an odd last byte is
    // not a word).
    static std::unique_ptr<CKRFActionIRCode>
    CreateFromBytes(std::span<const uint8_t> bytes, const std::string& label, uint16_t brandId = 0,
                    uint16_t codeSetId = 0, uint8_t functionId = 0, uint8_t deviceId = 0);
    ~CKRFActionIRCode() override = default;

    void AddUse() { ++m_useCount; }
    // Loses a use; deletes the code when none is left.
    void Release();
    int32_t UseCount() const { return m_useCount; }

    // Size of the code in bytes: (once + repeat) x 4 + 8.
    uint32_t Size() const;
    bool Equals(const CKRFActionIRCode& other) const;
    uint32_t Checksum() const { return m_checksum; }
    // The code as SIF bytes, through Hex2SIF with a capacity of 5000 bytes;
    // false when Hex2SIF refuses it.
    bool ToSIF(std::vector<uint8_t>& sif, uint16_t& length) const;
    // 0: the protocol name; 1: the description.
    const std::string& Text(int which) const { return which == 0 ? m_protocol : m_description; }

    // Word `i` in host order; 0 outside the store.
    uint16_t Word(size_t i) const;
    std::array<uint16_t, kWords> HostWords() const;
    uint16_t BrandId() const { return m_brandId; }
    uint16_t CodeSetId() const { return m_codeSetId; }
    uint8_t FunctionId() const { return m_functionId; }
    uint8_t DeviceId() const { return m_deviceId; }

    std::unique_ptr<CKRFAction> Clone() const override;

private:
    CKRFActionIRCode() : CKRFAction(ACTION_IRCODE) {}
    static std::unique_ptr<CKRFActionIRCode> Build(std::span<const uint16_t> host,
                                                   const std::string& label, uint16_t brandId,
                                                   uint16_t codeSetId, uint8_t functionId,
                                                   uint8_t deviceId);
    void SetWord(size_t i, uint16_t value);
    void RewriteRC6A(uint16_t customer, uint16_t system, uint16_t command);
    uint32_t ComputeChecksum() const;

    int32_t m_useCount = 0;
    uint16_t m_brandId = 0;
    uint16_t m_codeSetId = 0;
    uint8_t m_functionId = 0;
    uint8_t m_deviceId = 0;
    std::array<uint8_t, kWords * 2> m_code{}; // big-endian words
    uint32_t m_checksum = 0;
    std::string m_protocol;
    std::string m_description;
};
