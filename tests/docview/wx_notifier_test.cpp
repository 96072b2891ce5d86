// The message box of the program with texts that hold a long path: the box
// stays within the screen and its text reads as written.
#include "editor/docview/wx_notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <wx/dialog.h>
#include <wx/statbmp.h>

#include "editor/docview/window_title.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"

namespace {

const wxUniChar kBreak(0x200B);

wxString WithoutBreaks(wxString text) {
    text.Replace(wxString(kBreak), wxString());
    return text;
}

// The longest run of characters with no space and no break chance.
size_t LongestUnbreakable(const wxString& text) {
    size_t longest = 0, run = 0;
    for (const wxUniChar c : text) {
        run = (c == ' ' || c == '\n' || c == kBreak) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(BreakableMessageText, OnlyLongRunsGetBreakChancesAndTheTextStaysTheSame) {
    const std::string longName(250, 'L');
    const struct {
        wxString text;
        bool changed;
    } cases[] = {
        {"Could not load the configuration file.", false},
        {"Access to /tmp/tf/rofs/c.viz was denied.", false},
        {wxString::FromUTF8("/media/karte/Vevarud/VIZ/" + longName +
                            ".VIZ contains an "
                            "invalid name."),
         true},
        {wxString::FromUTF8("(/home/b\xc3\xa4r/" + longName + ")"), true},
        {wxString("C:\\Users\\") + wxString(longName) + "\\x.viz", true},
    };
    for (const auto& c : cases) {
        const wxString out = izav::BreakableMessageText(c.text);
        EXPECT_EQ(WithoutBreaks(out), c.text) << c.text;
        EXPECT_EQ(out != c.text, c.changed) << c.text;
        EXPECT_LE(LongestUnbreakable(out), 64u) << c.text;
    }
}

TEST(WxNotifier, AMessageWithALongPathReadsAsWritten) {
    IZAV_REQUIRE_GUI();
    const std::string text = "/tmp/cwd/" + std::string(248, 'L') + ".VIZ contains an invalid name.";
    izav::test::CModalDriver driver;
    driver.AnswerMessage(wxID_OK);
    izav::CWxNotifier notifier;
    EXPECT_EQ(
        notifier.MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Warning, std::string()),
        izav::MsgAnswer::OK);
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_EQ(driver.Shown()[0].message, text);
}

// The box shows the icon its message asks for (none for None), and is wide
// enough for its whole title beside the title bar's buttons, also for a
// short text under a longer title.
TEST(WxNotifier, TheBoxShowsItsIconAndItsWholeTitle) {
    IZAV_REQUIRE_GUI();
    const struct {
        izav::MsgIcon icon;
        bool picture;
    } cases[] = {{izav::MsgIcon::Information, true},
                 {izav::MsgIcon::Warning, true},
                 {izav::MsgIcon::Error, true},
                 {izav::MsgIcon::Question, true},
                 {izav::MsgIcon::None, false}};
    for (const auto& c : cases) {
        izav::test::CModalDriver driver;
        bool picture = false;
        int width = 0, wanted = -1;
        driver.Drive([&](wxDialog* box) {
            for (wxWindow* w = box; w;) {
                // Depth first through the box's windows.
                if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(w); bitmap && bitmap->IsShown())
                    picture = picture || bitmap->GetBitmap().IsOk();
                if (!w->GetChildren().empty()) {
                    w = w->GetChildren().front();
                    continue;
                }
                while (w && w != box && !w->GetNextSibling())
                    w = w->GetParent();
                w = (w && w != box) ? w->GetNextSibling() : nullptr;
            }
            width = box->GetSize().x;
            wanted = izav::TitleBarWidth(*box, box->GetTitle());
            box->EndModal(wxID_OK);
        });
        izav::CWxNotifier notifier;
        notifier.MessageBox("Download Ok", izav::MsgButtons::OK, c.icon,
                            "Download of the configuration file");
        EXPECT_EQ(picture, c.picture) << static_cast<int>(c.icon);
        EXPECT_GE(width, wanted) << static_cast<int>(c.icon);
    }
}

} // namespace
