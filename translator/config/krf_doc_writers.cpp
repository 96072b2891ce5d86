// The XML writers of the three dialects.
#include "translator/config/krf_doc.h"

// No XML writer is part of this library yet, so no document is written and
// a conversion that reaches this point fails.
bool CKRFDoc::WriteXmlV1(const std::filesystem::path& /*path*/) {
    return false;
}

bool CKRFDoc::WriteXmlV2(const std::filesystem::path& /*path*/, int productIndex) {
    m_productIndex = productIndex;
    return false;
}

bool CKRFDoc::WriteXmlV3(const std::filesystem::path& /*path*/, int productIndex) {
    m_productIndex = productIndex;
    return false;
}
