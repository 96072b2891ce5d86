// The learn-IR wait window with its wait job on a real worker thread.
#include <gtest/gtest.h>

#include <wx/wx.h>

#include "editor/properties/dlg_learn_ircode.h"
#include "support/gui/gui_environment.h"

namespace {

// The window closes by itself once its wait job has signalled, with the
// worker joined and deleted on this thread; a second wait starts afresh.
TEST(LearnIRCodeDialog, ClosesOnceTheWaitJobSignalledAndDeletesItsWorker) {
    IZAV_REQUIRE_GUI();
    CDlgLearnIRCode dialog(nullptr);
    for (int wait = 0; wait < 2; ++wait) {
        SCOPED_TRACE(wait);
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_FALSE(dialog.HoldsWorker());
        EXPECT_FALSE(dialog.IsShown());
    }
}

} // namespace
