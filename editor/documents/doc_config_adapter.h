// The network document as the configuration files see it. The readers give
// every object they make the document they were handed; the adapter is that
// document while a load runs and, when it goes, hands every object of the
// tree to the real document, so nothing keeps a pointer to the adapter.
#pragma once

#include "editor/documents/doc_riv4100.h"
#include "editor/files/config_document.h"

class CDocConfigAdapter : public IConfigDocument {
public:
    explicit CDocConfigAdapter(CDocRIV4100& document) : m_document(document) {}
    ~CDocConfigAdapter() override;
    CDocConfigAdapter(const CDocConfigAdapter&) = delete;
    CDocConfigAdapter& operator=(const CDocConfigAdapter&) = delete;

    float GetZoomFactor() const override { return m_document.GetZoomFactor(); }
    bool RemoveBitmap(int index) override { return m_document.RemoveBitmap(index); }
    CFolderSet* GetTopFolders() override { return m_document.GetTopFolders(); }
    bool IsNetworkFamily() const override { return m_document.IsNetworkFamily(); }
    CBitmapSet* GetBitmapSet() override { return m_document.GetBitmapSet(); }

    std::filesystem::path GetFileName() const override { return m_document.GetFileName(); }
    COLORREF GetColor(int index) const override { return m_document.GetColor(index); }
    CSysPropsZOR120& GetSystemProperties() override { return m_document.GetSystemProperties(); }

private:
    CDocRIV4100& m_document;
};
