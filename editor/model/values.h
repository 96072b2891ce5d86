// Small value types embedded in folders, items, hard keys and actions: the
// numbers that select an IR code in the code database, RF routing, built-in key
// functions (GIDs), the bytes of an IR code and a height/width pair. All copy
// by value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each ID class holds one int; the setters check nothing.
class CDeviceID {
public:
    int GetDeviceId() const { return m_id; }
    void SetDeviceId(int id) { m_id = id; }
    friend bool operator==(const CDeviceID&, const CDeviceID&) = default;

private:
    int m_id = 13;
};

class CBrandID {
public:
    int GetBrandId() const { return m_id; }
    void SetBrandId(int id) { m_id = id; }
    friend bool operator==(const CBrandID&, const CBrandID&) = default;

private:
    int m_id = 347;
};

class CCodeSetID {
public:
    int GetCodeSetId() const { return m_id; }
    void SetCodeSetId(int id) { m_id = id; }
    friend bool operator==(const CCodeSetID&, const CCodeSetID&) = default;

private:
    int m_id = 9000;
};

// -1: no function assigned.
class CFunctionID {
public:
    CFunctionID() = default;
    explicit CFunctionID(int id) : m_id(id) {}
    int GetFunctionId() const { return m_id; }
    void SetFunctionId(int id) { m_id = id; }
    friend bool operator==(const CFunctionID&, const CFunctionID&) = default;

private:
    int m_id = -1;
};

// -1: the device is not addressed over RF.
class CChannelID {
public:
    int GetChannelID() const { return m_id; }
    void SetChannelID(int id) { m_id = id; }
    friend bool operator==(const CChannelID&, const CChannelID&) = default;

private:
    int m_id = -1;
};

class CExtenderID {
public:
    int GetExtenderID() const { return m_id; }
    void SetExtenderID(int id) { m_id = id; }
    friend bool operator==(const CExtenderID&, const CExtenderID&) = default;

private:
    int m_id = -1;
};

// Database selection and RF routing of a device, the home folder or an IR
// code action. Signal type 0: the remote sends the IR codes itself; 1: they
// go by RF to the network extender named by the host name.
class CExtendedData {
public:
    CDeviceID GetDeviceId() const { return m_device; }
    CBrandID GetBrandId() const { return m_brand; }
    CCodeSetID GetCodeSetId() const { return m_codeSet; }
    CChannelID GetChannelId() const { return m_channel; }
    CExtenderID GetExtenderId() const { return m_extender; }
    void SetDeviceId(const CDeviceID& id) { m_device = id; }
    void SetBrandId(const CBrandID& id) { m_brand = id; }
    void SetCodeSetId(const CCodeSetID& id) { m_codeSet = id; }
    void SetChannelId(const CChannelID& id) { m_channel = id; }
    void SetExtenderId(const CExtenderID& id) { m_extender = id; }

    int GetSignalType() const { return m_signalType; }
    void SetSignalType(int type) { m_signalType = type; }
    // Kept as given; check it with izav::IsValidHostName before using it to
    // reach an extender.
    std::string GetHostName() const { return m_hostName; }
    void SetHostName(const std::string& name) { m_hostName = name; }

    // Brand, device and code set all other than -1.
    bool IsValid() const;

    friend bool operator==(const CExtendedData&, const CExtendedData&) = default;

private:
    CDeviceID m_device;
    CBrandID m_brand;
    CCodeSetID m_codeSet;
    CChannelID m_channel;
    CExtenderID m_extender;
    int m_signalType = 0;
    std::string m_hostName;
};

// A built-in key function of the remote: a number and its name.
class CGID {
public:
    int GetGID() const { return m_gid; }
    void SetGID(int gid) { m_gid = gid; }
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    friend bool operator==(const CGID&, const CGID&) = default;

private:
    std::string m_name;
    int m_gid = 0;
};

// The bytes of an IR code in packed SIF form.
class CCode {
public:
    CCode() = default;
    CCode(const CCode& other) = default;
    CCode& operator=(const CCode& other); // self-assignment keeps the bytes

    int GetNrOfCodeElements() const { return static_cast<int>(m_bytes.size()); }
    // Appends one byte and returns its index.
    int AddCodeElement(std::uint8_t byte);
    // The byte at `index`, 0 when the index is outside 0..count-1.
    std::uint8_t GetCodeElement(int index) const;
    void RemoveAllCodeElements() { m_bytes.clear(); }
    // Empties this code, then appends every byte of `other` in order.
    void CopyFolders(const CCode& other);

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    friend bool operator==(const CCode&, const CCode&) = default;

private:
    std::vector<std::uint8_t> m_bytes;
};

// Height, then width; -1 each by default. Note the order: the constructor
// takes (height, width) while the SetDimension overloads of folders and items
// take (width, height).
class CDimension {
public:
    CDimension() = default;
    CDimension(int height, int width) : m_height(height), m_width(width) {}
    int GetHeight() const { return m_height; }
    int GetWidth() const { return m_width; }
    void SetHeight(int height) { m_height = height; }
    void SetWidth(int width) { m_width = width; }
    friend bool operator==(const CDimension&, const CDimension&) = default;

private:
    int m_height = -1;
    int m_width = -1;
};

namespace izav {

// A host name fit to reach an extender: 1..253 characters, dot-separated
// labels of 1..63 letters, digits and hyphens, no label starting or ending
// with a hyphen.
bool IsValidHostName(std::string_view name);

} // namespace izav
