// The real main window with its document manager and the configuration
// template, shown under Xvfb for one test, beside an application fake that
// names it and keeps a recent-file list. Header only: the shell's and the
// GUI's test programs both use it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/docview.h>

#include "editor/documents/commands.h"
#include "editor/docview/wx_document.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "platform/registry.h"
#include "support/documents/fake_services.h"
#include "support/gui/gui_environment.h"

namespace izav::test {

class FrameApplication : public FakeApplication {
public:
    IMainFrame* GetMainFrame() override { return main; }
    void AddToRecentFileList(const std::string& path) override {
        std::erase(recent, path);
        recent.insert(recent.begin(), path);
    }
    std::string GetRecentFile(int commandId) override {
        const size_t i = static_cast<size_t>(commandId - ID_FILE_MRU_FIRST);
        return i < recent.size() ? recent[i] : std::string();
    }
    void RemoveFromRecentFileList(const std::string& path) override { std::erase(recent, path); }
    CMainFrame* main = nullptr;
    std::vector<std::string> recent;
};

// Makes the window in StartFrame and closes every document and the window in
// StopFrame; the settings key exists meanwhile.
class CMainFrameFixture {
public:
    void StartFrame() {
        ASSERT_TRUE(CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
        m_manager = std::make_unique<CDocManagerRIV4100>();
        new CDocTemplateRIV4100(m_manager.get(), CLASSINFO(CVevarudView));
        m_frame = new CMainFrame(m_manager.get(), m_registry);
        ASSERT_TRUE(m_frame->Create());
        m_app.main = m_frame;
        EXPECT_TRUE(ShowOnScreen(m_frame));
    }
    void StopFrame() {
        if (m_manager) {
            for (wxDocument* d : m_manager->GetDocumentsVector())
                if (auto* doc = CWxDocRIV4100::DocOf(d))
                    doc->SetModified(false);
            m_manager->CloseDocuments(true);
            PumpUntilIdle();
        }
        m_app.main = nullptr;
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        PumpUntilIdle();
        m_manager.reset();
    }
    std::vector<CDocRIV4100*> Documents() { return m_manager->GetEditorDocuments(); }

    // A new configuration saved by the editor itself as `path`, then closed;
    // the recent list is left empty.
    void SaveNewConfiguration(const std::filesystem::path& path) {
        wxDocument* d = m_frame->OpenNewDocument(kDocTypeNameRIV4100);
        CDocRIV4100* doc = CWxDocRIV4100::DocOf(d);
        ASSERT_NE(doc, nullptr);
        m_app.fileDialogs.answers = {path.string()};
        EXPECT_TRUE(doc->SaveFile(true));
        doc->SetModified(false);
        m_manager->CloseDocument(d, true);
        PumpUntilIdle();
        m_app.recent.clear();
    }

    CRegistry m_registry;
    FrameApplication m_app;
    std::unique_ptr<CDocManagerRIV4100> m_manager;
    CMainFrame* m_frame = nullptr;
};

} // namespace izav::test
