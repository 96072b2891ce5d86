#include "support/gui/tab_order.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <map>

#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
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

bool HoldsAField(const wxWindow* w) {
    if (TakesTheKeyboard(w))
        return true;
    for (const wxWindow* c : w->GetChildren())
        if (c->IsShownOnScreen() && !c->IsTopLevel() && HoldsAField(c))
            return true;
    return false;
}

void SortInRows(std::vector<wxWindow*>& items) {
    std::stable_sort(items.begin(), items.end(), [](wxWindow* a, wxWindow* b) {
        const wxRect ra = a->GetScreenRect(), rb = b->GetScreenRect();
        const bool sameRow = ra.y < rb.GetBottom() && rb.y < ra.GetBottom();
        return sameRow ? ra.x < rb.x : ra.y < rb.y;
    });
}

// The buttons of `items` that stand in a column beside the other fields:
// all that one vertical box sizer shows, two or more, left of none of the
// other fields.
std::vector<wxWindow*> ButtonColumn(const std::vector<wxWindow*>& items) {
    std::map<wxSizer*, std::vector<wxWindow*>> bySizer;
    for (wxWindow* c : items)
        if (dynamic_cast<wxAnyButton*>(c) && c->GetContainingSizer())
            bySizer[c->GetContainingSizer()].push_back(c);
    for (auto& [sizer, buttons] : bySizer) {
        const auto* box = dynamic_cast<wxBoxSizer*>(sizer);
        if (!box || box->GetOrientation() != wxVERTICAL || buttons.size() < 2)
            continue;
        size_t shownWindows = 0;
        for (const wxSizerItem* item : sizer->GetChildren())
            if (item->IsWindow() && item->IsShown())
                ++shownWindows;
        if (shownWindows != buttons.size())
            continue;
        int left = buttons.front()->GetScreenRect().x;
        for (const wxWindow* b : buttons)
            left = std::min(left, b->GetScreenRect().x);
        const bool beside = std::none_of(items.begin(), items.end(), [&](const wxWindow* c) {
            return std::find(buttons.begin(), buttons.end(), c) == buttons.end() &&
                   HoldsAField(c) && c->GetScreenRect().GetRight() >= left;
        });
        if (!beside)
            continue;
        std::stable_sort(buttons.begin(), buttons.end(), [](wxWindow* a, wxWindow* b) {
            return a->GetScreenRect().y < b->GetScreenRect().y;
        });
        return buttons;
    }
    return {};
}

void CollectInScreenOrder(wxWindow& parent, std::vector<wxWindow*>& out) {
    std::vector<wxWindow*> items;
    for (wxWindow* c : parent.GetChildren())
        if (c->IsShownOnScreen() && !c->IsTopLevel())
            items.push_back(c);
    const std::vector<wxWindow*> column = ButtonColumn(items);
    std::erase_if(items, [&](const wxWindow* c) {
        return std::find(column.begin(), column.end(), c) != column.end();
    });
    SortInRows(items);
    items.insert(items.end(), column.begin(), column.end());
    for (wxWindow* c : items) {
        if (TakesTheKeyboard(c))
            out.push_back(c);
        else
            CollectInScreenOrder(*c, out);
    }
}

// GTK's own calls, from the toolkit wx has loaded.
template <typename F> F Gtk(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

wxWindow* HolderOf(wxWindow& w, void* focus, int (*isAncestor)(void*, void*)) {
    for (wxWindow* c : w.GetChildren())
        if (!c->IsTopLevel())
            if (wxWindow* found = HolderOf(*c, focus, isAncestor))
                return found;
    void* handle = w.GetHandle();
    return handle && (handle == focus || isAncestor(focus, handle)) ? &w : nullptr;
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

wxWindow* FocusedField(wxDialog& dialog) {
    static const auto getFocus = Gtk<void* (*)(void*)>("gtk_window_get_focus");
    static const auto isAncestor = Gtk<int (*)(void*, void*)>("gtk_widget_is_ancestor");
    if (!getFocus || !isAncestor)
        return wxWindow::FindFocus();
    void* focus = getFocus(dialog.GetHandle());
    return focus ? HolderOf(dialog, focus, isAncestor) : nullptr;
}

void ExpectTabOrderFollowsTheScreen(wxDialog& dialog) {
    dialog.Show();
    dialog.Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen() && dialog.IsActive(); }));
    PumpUntilIdle();
    const std::vector<wxWindow*> start = ScreenOrder(dialog);
    ASSERT_FALSE(start.empty());
    wxWindow* const first = start.front();
    EXPECT_EQ(FieldName(FocusedField(dialog)), FieldName(first))
        << "the keyboard does not start in the first field";
    first->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return FocusedField(dialog) == first; }))
        << FieldName(first) << " does not take the keyboard";
    PumpUntilIdle();
    std::vector<std::string> expected{FieldName(first)}, walked{FieldName(first)};
    wxUIActionSimulator sim;
    // Round once, and a little more for fields the walk enables.
    for (size_t step = 0; step < 2 * start.size() + 2; ++step) {
        wxWindow* const before = FocusedField(dialog);
        const std::vector<wxWindow*> order = ScreenOrder(dialog);
        const auto at = std::find(order.begin(), order.end(), before);
        expected.push_back(at == order.end()       ? std::string("a field of the screen")
                           : at + 1 == order.end() ? FieldName(order.front())
                                                   : FieldName(*(at + 1)));
        sim.Char(WXK_TAB);
        PumpUntil([&] { return FocusedField(dialog) != before; }, std::chrono::milliseconds(500));
        PumpUntilIdle();
        wxWindow* const now = FocusedField(dialog);
        walked.push_back(FieldName(now));
        if (now == first || at == order.end())
            break;
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(walked.back(), FieldName(first)) << "the walk does not come round to the first field";
    dialog.Hide();
}

} // namespace izav::test
