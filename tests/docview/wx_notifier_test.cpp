// The message box of the program with texts that hold a long path: the box
// stays within the screen and its text reads as written.
#include "editor/docview/wx_notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "editor/docview/window_title.h"
#include "platform/message_ids.h"
#include "platform/string_table.h"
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
    EXPECT_EQ(notifier.MessageBox(izav::CMessageText::Composed(text), izav::MsgButtons::OK,
                                  izav::MsgIcon::Warning, std::string()),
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
            // A window manager sizes the box in its own time.
            EXPECT_TRUE(izav::test::PumpUntilHeld(box));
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
        notifier.MessageBox(izav::IDS_DOWNLOAD_OK, izav::MsgButtons::OK, c.icon,
                            "Download of the configuration file");
        EXPECT_EQ(picture, c.picture) << static_cast<int>(c.icon);
        EXPECT_GE(width, wanted) << static_cast<int>(c.icon);
    }
}

// The labels of the buttons `window` holds, in order.
void ButtonLabels(wxWindow* window, std::vector<wxString>& labels) {
    if (auto* button = dynamic_cast<wxButton*>(window); button && button->IsShown())
        labels.push_back(button->GetLabel());
    for (wxWindow* child : window->GetChildren())
        ButtonLabels(child, labels);
}

// The boxes that offer other choices than OK, Yes and No carry their names
// on their buttons, and each button answers its choice: Save As for the
// boxes that offer another name instead of a replace or a wait.
TEST(WxNotifier, RelabelledButtonsShowAndAnswerTheirChoice) {
    IZAV_REQUIRE_GUI();
    const struct {
        izav::MsgButtons buttons;
        int pressed;
        izav::MsgAnswer answer;
        wxString label;
    } cases[] = {
        {izav::MsgButtons::RetryCancel, wxID_OK, izav::MsgAnswer::Retry, "&Retry"},
        {izav::MsgButtons::RetryCancel, wxID_CANCEL, izav::MsgAnswer::Cancel, "Cancel"},
        {izav::MsgButtons::AbortRetryIgnore, wxID_YES, izav::MsgAnswer::Abort, "&Abort"},
        {izav::MsgButtons::AbortRetryIgnore, wxID_NO, izav::MsgAnswer::Retry, "&Retry"},
        {izav::MsgButtons::AbortRetryIgnore, wxID_CANCEL, izav::MsgAnswer::Ignore, "&Ignore"},
        {izav::MsgButtons::SaveAsCancel, wxID_OK, izav::MsgAnswer::SaveAs, "&Save As..."},
        {izav::MsgButtons::SaveAsCancel, wxID_CANCEL, izav::MsgAnswer::Cancel, "Cancel"},
        {izav::MsgButtons::RetrySaveAsCancel, wxID_YES, izav::MsgAnswer::Retry, "&Retry"},
        {izav::MsgButtons::RetrySaveAsCancel, wxID_NO, izav::MsgAnswer::SaveAs, "&Save As..."},
        {izav::MsgButtons::RetrySaveAsCancel, wxID_CANCEL, izav::MsgAnswer::Cancel, "Cancel"},
    };
    for (const auto& c : cases) {
        izav::test::CModalDriver driver;
        std::vector<wxString> labels;
        driver.Drive([&](wxDialog* box) {
            ButtonLabels(box, labels);
            box->EndModal(c.pressed);
        });
        izav::CWxNotifier notifier;
        const izav::MsgAnswer answer = notifier.MessageBox(izav::IDS_FILE_LOCKED, c.buttons,
                                                           izav::MsgIcon::Warning, std::string());
        EXPECT_EQ(answer, c.answer) << static_cast<int>(c.buttons) << " " << c.pressed;
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.label), labels.end())
            << static_cast<int>(c.buttons) << " " << c.label;
    }
}

// What a window and the windows inside it show, in order, without spaces,
// line ends and break chances; and where each text would stand whole (its
// place in `box`, its own width).
void ShownText(wxWindow* window, const wxWindow& box, wxString& shown, std::vector<wxRect>& whole) {
    if (auto* text = dynamic_cast<wxStaticText*>(window)) {
        whole.emplace_back(box.ScreenToClient(text->GetScreenPosition()), text->GetBestSize());
        shown += text->GetLabel();
    }
    for (wxWindow* child : window->GetChildren())
        ShownText(child, box, shown, whole);
}

wxString Unspaced(wxString text) {
    for (const wxString& gap : {wxString(" "), wxString("\n"), wxString(kBreak)})
        text.Replace(gap, wxString());
    return text;
}

// A long message (the ZEV import notice, a long path) is wrapped to the
// screen: the box fits on it, every line within the box, and it shows the
// whole text in order, the text itself unchanged.
TEST(WxNotifier, ALongMessageIsWrappedToTheScreen) {
    IZAV_REQUIRE_GUI();
    const std::string texts[] = {
        izav::LoadString(izav::IDS_IMPORT_WARNING),
        "The file /media/karte/" + std::string(300, 'L') + ".VIZ could not be written.",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        wxSize box;
        wxRect screen;
        wxString shown;
        std::vector<wxRect> lines;
        izav::test::CModalDriver driver;
        driver.Drive([&](wxDialog* d) {
            // A window manager places the box in its own time.
            EXPECT_TRUE(izav::test::PumpUntilHeld(d));
            box = d->GetClientSize();
            screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(d))))
                         .GetClientArea();
            ShownText(d, *d, shown, lines);
            d->EndModal(wxID_OK);
        });
        izav::CWxNotifier notifier;
        notifier.MessageBox(izav::CMessageText::Composed(text), izav::MsgButtons::OK,
                            izav::MsgIcon::Warning, std::string());
        ASSERT_EQ(driver.Shown().size(), 1u);
        EXPECT_EQ(driver.Shown()[0].message, text);
        // Where the box stands is the window manager's choice; it fits.
        EXPECT_LE(box.x, screen.width) << "a box " << box.x << " pixels wide";
        EXPECT_LE(box.y, screen.height);
        for (const wxRect& line : lines)
            EXPECT_TRUE(wxRect(box).Contains(line)) << "a line of " << line.width << " pixels at "
                                                    << line.x << " in a box of " << box.x;
        // The button's text comes after the message's.
        EXPECT_TRUE(Unspaced(shown).StartsWith(Unspaced(wxString::FromUTF8(text))))
            << shown.utf8_string();
    }
}

} // namespace
