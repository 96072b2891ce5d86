/*
 * Checks and copies the small value types; a bad index or name is answered with 0 or false, not
 * with an exception.
 */
#include "editor/model/values.h"

#include "editor/model/trace_log.h"

bool CExtendedData::IsValid() const {
    return m_brand.GetBrandId() != -1 && m_device.GetDeviceId() != -1 &&
           m_codeSet.GetCodeSetId() != -1;
}

CCode& CCode::operator=(const CCode& other) {
    if (this != &other)
        CopyFolders(other);
    return *this;
}

int CCode::AddCodeElement(std::uint8_t byte) {
    m_bytes.push_back(byte);
    return static_cast<int>(m_bytes.size()) - 1;
}

std::uint8_t CCode::GetCodeElement(int index) const {
    // 0 can also be a real byte, so only the count tells the two cases apart.
    if (index < 0 || index >= GetNrOfCodeElements())
        return 0;
    return m_bytes[static_cast<size_t>(index)];
}

void CCode::CopyFolders(const CCode& other) {
    // Must stay ahead of the clear, which would otherwise empty the source too.
    if (this == &other)
        return;
    m_bytes.clear();
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
}

namespace izav {

bool IsValidHostName(std::string_view name) {
    if (name.empty() || name.size() > 253)
        return false;
    size_t labelStart = 0;
    // Runs one step past the end, so the last label is closed like one before a dot; "a..b" and
    // "a." both fail on an empty label.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            const size_t len = i - labelStart;
            if (len == 0 || len > 63)
                return false;
            // The length test above makes both indexes valid.
            if (name[labelStart] == '-' || name[i - 1] == '-')
                return false;
            labelStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace izav
