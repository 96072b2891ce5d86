// The wx side of two services the documents use: the file dialogs and the
// translator library's import exports.
#pragma once

#include <string>

#include "editor/documents/shell_services.h"
#include "editor/documents/translator_services.h"

class wxWindow;

namespace izav {

// The application's filter ("description|pattern|...|") as a wx filter in
// which every "*.ext" pattern also matches the other case ("*.viz;*.VIZ"):
// the file dialogs of GTK compare patterns case-sensitively, and saved
// names end in ".VIZ" while older ones end in ".viz".
std::string MakeWxFileFilter(const std::string& filter);

class CWxFileDialogs : public IFileDialogs {
public:
    explicit CWxFileDialogs(wxWindow* parent = nullptr) : m_parent(parent) {}
    std::optional<std::string> AskSaveFileName(const UiText& title,
                                               const std::string& initialFolder,
                                               const std::string& proposedName,
                                               const std::string& filter) override;
    std::optional<std::string> AskOpenFileName(const UiText& title,
                                               const std::string& initialFolder,
                                               const std::string& filter) override;

private:
    wxWindow* m_parent;
};

// ITranslator over the exports of ZEV_Translate.
class CTrxTranslator : public ITranslator {
public:
    bool ZEV2XML(const std::string& source, const std::string& target,
                 const std::string& product) override;
    int GetProgress() override;
    std::string GetLastError() override;
};

} // namespace izav
