#include "editor/documents/download_files.h"

#include "editor/documents/doc_riv4100.h"
#include "editor/files/factory_riv4100.h"
#include "editor/model/trace_log.h"
#include "platform/exceptions.h"
#include "platform/notifier.h"

float CDocConfigDocument::GetZoomFactor() const {
    return m_document.GetZoomFactor();
}

bool CDocConfigDocument::RemoveBitmap(int index) {
    return m_document.RemoveBitmap(index);
}

CFolderSet* CDocConfigDocument::GetTopFolders() {
    return m_document.GetTopFolders();
}

bool CDocConfigDocument::IsNetworkFamily() const {
    return m_document.IsNetworkFamily();
}

CBitmapSet* CDocConfigDocument::GetBitmapSet() {
    return m_document.GetBitmapSet();
}

std::filesystem::path CDocConfigDocument::GetFileName() const {
    return m_document.GetFileName();
}

COLORREF CDocConfigDocument::GetColor(int index) const {
    return m_document.GetColor(index);
}

CSysPropsZOR120& CDocConfigDocument::GetSystemProperties() {
    return m_document.GetSystemProperties();
}

namespace izav {

bool WriteConfigurationFile(CDocRIV4100& document, const std::filesystem::path& target) {
    IZAV_TRACE_FN("WriteConfigurationFile");
    CDocConfigDocument view(document);
    CFactoryRIV4100 factory;
    try {
        return factory.SaveArchitecture(&view, true, target);
    } catch (const CArchiveException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("WriteConfigurationFile: ") + e.what());
        Notifier().MessageBox(e.what(), MsgButtons::OK, MsgIcon::Error);
        return false;
    }
}

bool ReadConfigurationFile(CDocRIV4100& document) {
    IZAV_TRACE_FN("ReadConfigurationFile");
    CDocConfigDocument view(document);
    CFactoryRIV4100 factory;
    bool loaded = false;
    try {
        loaded = factory.LoadArchitecture(&view);
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ReadConfigurationFile: ") + e.what());
    }
    // The reader gives what it builds the document it was handed; from here
    // on everything answers to the document itself.
    for (int i = 0; i < document.GetNrOfFolders(); ++i)
        if (CFolder* folder = document.GetFolder(i))
            folder->SetDocumentDeep(&document);
    return loaded;
}

std::string FileNamePart(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace izav
