// Scenarios of a user's session with the whole editor: each ends with the
// model, the history and the file on disk checked.
#include <gtest/gtest.h>

#include <iostream>

#include <wx/wx.h>

#include "e2e_fixture.h"
#include "editor/documents/commands.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/main_frame.h"
#include "editor/views/child_frame.h"
#include "editor/views/tree_view.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"

namespace fs = std::filesystem;
using izav::test::CModalDriver;
using izav::test::E2eSession;
using izav::test::PumpUntilIdle;

namespace {

class E2e : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
    void TearDown() override {
        E2eSession::CloseAll();
        EXPECT_EQ(m_modals.Pending(), 0u);
    }
    CModalDriver m_modals;
};

// File > New answers the welcome dialog with Create.
CDocRIV4100* NewConfiguration(CModalDriver& modals) {
    const size_t before = E2eSession::Documents().size();
    modals.Drive([](wxDialog* d) {
        auto* welcome = dynamic_cast<CDlgRIV4100Welcome*>(d);
        ASSERT_NE(welcome, nullptr);
        welcome->OnCreate();
        welcome->OnOK();
    });
    E2eSession::Send(ID_FILE_NEW_DOC);
    const auto docs = E2eSession::Documents();
    return docs.size() == before + 1 ? docs.back() : nullptr;
}

TEST_F(E2e, Smoke) {
    CDocRIV4100* doc = NewConfiguration(m_modals);
    ASSERT_NE(doc, nullptr);
    CFrameBase* child = E2eSession::ChildOf(doc);
    ASSERT_NE(child, nullptr);
    E2eSession::Shot("smoke", "new");
    std::cout << izav::test::ModelSnapshot(*doc) << std::endl;
}

} // namespace
