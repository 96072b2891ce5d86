// A configuration whose file name is not ASCII keeps its name everywhere the
// user sees it: in the title, in the progress window of the save and of the
// load, and on disk; the model's own code-page texts survive beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/stattext.h>

#include "editor/documents/job_runner.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_codes.h"
#include "editor/model/widget_button.h"
#include "editor/shell/dlg_progress.h"
#include "support/documents/doc_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/scripted_notifier.h"

namespace fs = std::filesystem;

namespace {

// What the progress window shows as it comes up.
std::string ProgressTextOf(wxDialog* d) {
    auto* text = dynamic_cast<wxStaticText*>(d->FindWindow(CDlgProgress::IDC_PROGRESS_TEXT));
    return text ? text->GetLabel().utf8_string() : std::string("(no text)");
}

TEST(NonAsciiFileName, TitleProgressAndFileKeepTheName) {
    IZAV_REQUIRE_GUI();
    izav::test::DocFixture fx;
    izav::test::ScriptedNotifier notifier;
    CProgressDialogHost host;
    fx.NewDocument();
    auto* page = dynamic_cast<CFolderPage*>(fx.doc->GetFolder(1)->GetFolder(0));
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetLabel("K\xFC"
                     "che"); // model text: the code page's ü
    page->AddWidget(std::move(button));

    const std::string name = "Wohnzimmer-\xC3\xA4.viz"; // the file system's UTF-8 ä
    const fs::path file = fx.home.Root() / fs::u8path(name);
    ASSERT_TRUE(fx.doc->SetFileName(file.string()));
    EXPECT_EQ(fx.doc->GetTitle().Utf8(), "Vevarud - [" + name + "]");

    std::string savingShown;
    {
        izav::test::CModalDriver driver;
        driver.Watch([&](wxDialog* d) { savingShown = ProgressTextOf(d); });
        CJobRunner save;
        save.SetProgressType(PROG_SAVE);
        save.SetDocument(fx.doc.get());
        ASSERT_EQ(izav::RunProgressJob(save), kProgressOK);
    }
    EXPECT_EQ(savingShown, "Saving " + name + "...");
    EXPECT_TRUE(fs::exists(file));

    CDocRIV4100 target;
    izav::test::FakeLayoutView layout{fx.app.log, izav::test::PageNameOf};
    izav::test::FakeTreeView tree{fx.app.log};
    target.SetDocTemplateName(kDocTypeNameRIV4100);
    target.AddView(&layout);
    target.AddView(&tree);
    target.SetViewPointers();
    ASSERT_TRUE(target.SetFileName(file.string()));
    CJobRunner load;
    load.SetProgressType(PROG_LOAD);
    load.SetDocument(&target);
    ASSERT_EQ(izav::RunProgressJob(load), kProgressOK);
    // The load names the file as it goes; the window shows the job's text,
    // read from the document at the last poll.
    EXPECT_EQ(target.GetProgressText().Utf8(), "Opening " + name + "...");
    EXPECT_THAT(load.GetProgressText().Utf8(),
                ::testing::AnyOf("Loading " + name + "...", "Opening " + name + "..."));
    EXPECT_EQ(target.GetTitle().Utf8(), "Vevarud - [" + name + "]");
    auto* loaded = dynamic_cast<CFolderPage*>(target.GetFolder(1)->GetFolder(0));
    ASSERT_TRUE(loaded && loaded->GetNrOfWidgets() == 1);
    EXPECT_EQ(dynamic_cast<CWidgetButton*>(loaded->GetWidget(0))->GetLabel(), "K\xFC"
                                                                              "che");
    target.RemoveView(&layout);
    target.RemoveView(&tree);
}

} // namespace
