#include "support/gui/tab_order.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "support/gui/gui_environment.h"

namespace izav::test {

namespace {

bool TakesTheKeyboard(const wxWindow* w) {
    return w->IsShownOnScreen() && w->IsEnabled() && w->AcceptsFocusFromKeyboard() &&
           !dynamic_cast<const wxStaticBox*>(w) && !dynamic_cast<const wxStaticText*>(w);
}

void CollectInScreenOrder(wxWindow& parent, std::vector<wxWindow*>& out) {
    std::vector<wxWindow*> items;
    for (wxWindow* c : parent.GetChildren())
        if (c->IsShownOnScreen() && !c->IsTopLevel())
            items.push_back(c);
    std::stable_sort(items.begin(), items.end(), [](wxWindow* a, wxWindow* b) {
        const wxRect ra = a->GetScreenRect(), rb = b->GetScreenRect();
        const bool sameRow = ra.y < rb.GetBottom() && rb.y < ra.GetBottom();
        return sameRow ? ra.x < rb.x : ra.y < rb.y;
    });
    for (wxWindow* c : items) {
        if (TakesTheKeyboard(c))
            out.push_back(c);
        else
            CollectInScreenOrder(*c, out);
    }
}

} // namespace

std::vector<wxWindow*> ScreenOrder(wxWindow& parent) {
    std::vector<wxWindow*> out;
    CollectInScreenOrder(parent, out);
    return out;
}

std::string FieldName(const wxWindow* w) {
    if (!w)
        return "nothing";
    const wxString label = w->GetLabel();
    return wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " " +
           std::to_string(w->GetId()) +
           (label.empty() ? std::string() : " \"" + label.utf8_string() + "\"");
}

void ExpectTabOrderFollowsTheScreen(wxDialog& dialog) {
    dialog.Show();
    dialog.Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen() && dialog.IsActive(); }));
    PumpUntilIdle();
    const std::vector<wxWindow*> order = ScreenOrder(dialog);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(FieldName(wxWindow::FindFocus()), FieldName(order.front()))
        << "the keyboard does not start in the first field";
    std::vector<std::string> expected, walked;
    for (const wxWindow* w : order)
        expected.push_back(FieldName(w));
    expected.push_back(expected.front()); // and round again
    order.front()->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == order.front(); });
    wxUIActionSimulator sim;
    for (size_t i = 0; i < order.size(); ++i) {
        walked.push_back(FieldName(wxWindow::FindFocus()));
        const wxWindow* before = wxWindow::FindFocus();
        sim.Char(WXK_TAB);
        PumpUntil([&] { return wxWindow::FindFocus() != before; }, std::chrono::milliseconds(500));
        PumpUntilIdle();
    }
    walked.push_back(FieldName(wxWindow::FindFocus()));
    EXPECT_EQ(walked, expected);
    dialog.Hide();
}

} // namespace izav::test
