// The Tab key walks every dialog's fields in the order they stand on the
// screen: within a group box first, the boxes and the fields top to bottom,
// left to right; OK and Cancel last.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/statbox.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/dialogs/dlg_grid_border.h"
#include "editor/dialogs/dlg_import_gallery.h"
#include "support/gui/gui_environment.h"

using izav::test::PumpUntil;
using izav::test::PumpUntilIdle;

namespace {

bool TakesTheKeyboard(const wxWindow* w) {
    return w->IsShownOnScreen() && w->IsEnabled() && w->AcceptsFocusFromKeyboard() &&
           !dynamic_cast<const wxStaticBox*>(w) && !dynamic_cast<const wxStaticText*>(w);
}

std::string Name(const wxWindow* w) {
    if (!w)
        return "nothing";
    const wxString label = w->GetLabel();
    return wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " " +
           std::to_string(w->GetId()) +
           (label.empty() ? std::string() : " \"" + label.utf8_string() + "\"");
}

// The fields in the order they stand: siblings in rows (a row is what
// overlaps the first one's height), each row left to right; a box's or
// panel's fields in its place among its siblings.
void ScreenOrder(wxWindow* parent, std::vector<wxWindow*>& out) {
    std::vector<wxWindow*> items;
    for (wxWindow* c : parent->GetChildren())
        if (c->IsShownOnScreen() && !c->IsTopLevel())
            items.push_back(c);
    std::sort(items.begin(), items.end(), [](wxWindow* a, wxWindow* b) {
        const wxRect ra = a->GetScreenRect(), rb = b->GetScreenRect();
        const bool sameRow = ra.y < rb.GetBottom() && rb.y < ra.GetBottom();
        return sameRow ? ra.x < rb.x : ra.y < rb.y;
    });
    for (wxWindow* c : items) {
        if (TakesTheKeyboard(c))
            out.push_back(c);
        else
            ScreenOrder(c, out);
    }
}

// What Tab reaches, one press after another, from the first field of the
// screen order until it comes round again.
std::vector<std::string> TabWalk(wxDialog& dialog, const std::vector<wxWindow*>& order) {
    std::vector<std::string> walked;
    if (order.empty())
        return walked;
    order.front()->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == order.front(); });
    wxUIActionSimulator sim;
    for (size_t i = 0; i < order.size(); ++i) {
        walked.push_back(Name(wxWindow::FindFocus()));
        const wxWindow* before = wxWindow::FindFocus();
        sim.Char(WXK_TAB);
        PumpUntil([&] { return wxWindow::FindFocus() != before; }, std::chrono::milliseconds(500));
        PumpUntilIdle();
    }
    walked.push_back(Name(wxWindow::FindFocus()));
    return walked;
}

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> make;
};

class TabOrder : public ::testing::TestWithParam<DialogCase> {};

TEST_P(TabOrder, FollowsTheFieldsOnTheScreen) {
    IZAV_REQUIRE_GUI();
    std::unique_ptr<wxDialog> dialog = GetParam().make();
    dialog->Show();
    dialog->Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen() && dialog->IsActive(); }));
    PumpUntilIdle();
    std::vector<wxWindow*> order;
    ScreenOrder(dialog.get(), order);
    ASSERT_FALSE(order.empty());
    // The keyboard starts in the first field.
    EXPECT_EQ(Name(wxWindow::FindFocus()), Name(order.front()));
    std::vector<std::string> expected;
    for (wxWindow* w : order)
        expected.push_back(Name(w));
    if (!expected.empty())
        expected.push_back(expected.front()); // and round again
    EXPECT_EQ(TabWalk(*dialog, order), expected);
    dialog->Hide();
}

template <typename Dialog> DialogCase Case(const char* name) {
    return {name, [] { return std::unique_ptr<wxDialog>(new Dialog(nullptr)); }};
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TabOrder,
    ::testing::Values(Case<CDlgAddBeep>("AddBeep"), Case<CDlgAddDelay>("AddDelay"),
                      Case<CDlgCreateJump>("CreateJump"), Case<CDlgCreateLink>("CreateLink"),
                      Case<izav::dialogs::CDlgImportGallery>("ImportGallery"),
                      DialogCase{"GridBorder",
                                 [] {
                                     return std::unique_ptr<wxDialog>(
                                         new izav::dialogs::CDlgGridBorderSettings(nullptr,
                                                                                   [](int) {}));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
