#include "support/gui/tab_order.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <map>

#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"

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

// A radio button Tab passes by: another of its group is the chosen one.
bool PassedBy(const wxRadioButton& radio) {
    if (radio.GetValue())
        return false;
    for (wxRadioButton* other = radio.GetFirstInGroup(); other; other = other->GetNextInGroup())
        if (other != &radio && other->GetValue() && other->IsShownOnScreen())
            return true;
    return false;
}

// GTK's own calls, from the toolkit wx has loaded, so that the build needs
// no GTK headers.
template <typename F> F Gtk(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The GTK widget with the keyboard in `window`'s top-level window.
void* ToolkitFocus(wxWindow& window) {
    static const auto getFocus = Gtk<void* (*)(void*)>("gtk_window_get_focus");
    wxWindow* top = wxGetTopLevelParent(&window);
    return getFocus && top ? getFocus(top->GetHandle()) : nullptr;
}

bool InsideWidget(void* widget, void* ancestor) {
    static const auto isAncestor = Gtk<int (*)(void*, void*)>("gtk_widget_is_ancestor");
    return widget && ancestor &&
           (widget == ancestor || (isAncestor && isAncestor(widget, ancestor)));
}

// The stop of `stops` that holds the keyboard: the innermost whose widget
// holds the toolkit's focus (a notebook holds its page's fields); null when
// none does.
wxWindow* FocusedStop(wxWindow& dialog, const std::vector<wxWindow*>& stops) {
    void* focus = ToolkitFocus(dialog);
    if (!focus) {
        wxWindow* wxFocus = wxWindow::FindFocus();
        return std::find(stops.begin(), stops.end(), wxFocus) != stops.end() ? wxFocus : nullptr;
    }
    wxWindow* found = nullptr;
    for (wxWindow* stop : stops)
        if (InsideWidget(focus, stop->GetHandle()) &&
            (!found || InsideWidget(stop->GetHandle(), found->GetHandle())))
            found = stop;
    return found;
}

// Where the keyboard is, as a failure names it.
std::string FocusName(wxWindow& dialog, const std::vector<wxWindow*>& stops) {
    if (const wxWindow* stop = FocusedStop(dialog, stops))
        return FieldName(stop);
    return "no stop (wx: " + FieldName(wxWindow::FindFocus()) + ")";
}

void ExpectTheStart(wxDialog& dialog, const std::vector<wxWindow*>& stops, TabStart start) {
    const std::string started = FocusName(dialog, stops);
    switch (start.where) {
    case TabStart::Where::Anywhere:
        return;
    case TabStart::Where::Field: {
        const wxWindow* field = dialog.FindWindow(start.id);
        ASSERT_NE(field, nullptr) << "no field " << start.id;
        EXPECT_EQ(started, FieldName(field)) << "the keyboard does not start where it should";
        return;
    }
    case TabStart::Where::First: {
        // A window of pages may start on the notebook's tabs or in the first
        // field of the page it shows.
        const bool inThePage = dynamic_cast<wxBookCtrlBase*>(stops.front()) && stops.size() > 1 &&
                               started == FieldName(stops[1]);
        if (!inThePage) {
            EXPECT_EQ(started, FieldName(stops.front()))
                << "the keyboard does not start in the first stop";
        }
        return;
    }
    }
}

// The index of the `repeat`th stop `at` in `stops` (a combo box stands
// twice); the size of `stops` when it is not there.
size_t IndexOf(const std::vector<wxWindow*>& stops, const wxWindow* at, size_t repeat) {
    size_t index = 0, seen = 0;
    while (index < stops.size() && (stops[index] != at || seen++ < repeat))
        ++index;
    return index;
}

} // namespace

std::vector<wxWindow*> ScreenOrder(wxWindow& parent) {
    std::vector<wxWindow*> out;
    CollectInScreenOrder(parent, out);
    return out;
}

std::vector<wxWindow*> TabStops(wxWindow& parent) {
    std::vector<wxWindow*> stops;
    for (wxWindow* field : ScreenOrder(parent)) {
        if (auto* radio = dynamic_cast<wxRadioButton*>(field); radio && PassedBy(*radio))
            continue;
        const bool combo = dynamic_cast<wxComboBox*>(field) != nullptr;
        if (auto* choice = dynamic_cast<wxChoice*>(field); choice && !combo && choice->IsEmpty())
            continue;
        stops.push_back(field);
        if (combo)
            stops.push_back(field); // its arrow
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(field); book && book->GetCurrentPage()) {
            const std::vector<wxWindow*> page = TabStops(*book->GetCurrentPage());
            stops.insert(stops.end(), page.begin(), page.end());
        }
    }
    return stops;
}

std::string FieldName(const wxWindow* w) {
    if (!w)
        return "nothing";
    const wxString label = w->GetLabel();
    return wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " " +
           std::to_string(w->GetId()) +
           (label.empty() ? std::string() : " \"" + label.utf8_string() + "\"");
}

void ExpectTabWalksTheStops(wxDialog& dialog, TabStart start) {
    const bool showHere = !dialog.IsShown();
    if (showHere)
        dialog.Show();
    dialog.Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen() && dialog.IsActive(); }));
    PumpUntilIdle();
    std::vector<wxWindow*> stops = TabStops(dialog);
    ASSERT_FALSE(stops.empty());
    ExpectTheStart(dialog, stops, start);

    wxWindow* const first = stops.front();
    first->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return FocusedStop(dialog, TabStops(dialog)) == first; }))
        << FieldName(first) << " does not take the keyboard";
    PumpUntilIdle();
    std::vector<std::string> expected{FieldName(first)}, walked{FieldName(first)};
    const wxWindow* at = first;
    size_t repeat = 0; // which of the stops of `at` has the keyboard
    wxUIActionSimulator sim;
    // Round once, and a little more for stops the walk adds.
    for (size_t step = 0, steps = 2 * stops.size() + 2; step < steps; ++step) {
        stops = TabStops(dialog);
        const size_t here = IndexOf(stops, at, repeat);
        if (here == stops.size()) {
            ADD_FAILURE() << FieldName(at) << " has the keyboard but is no stop any more";
            break;
        }
        const size_t next = here + 1 < stops.size() ? here + 1 : 0;
        at = stops[next];
        repeat = static_cast<size_t>(std::count(stops.begin(), stops.begin() + next, at));
        expected.push_back(FieldName(at));
        const void* before = ToolkitFocus(dialog);
        sim.Char(WXK_TAB);
        PumpUntil([&] { return ToolkitFocus(dialog) != before; }, std::chrono::milliseconds(500));
        PumpUntilIdle();
        const std::vector<wxWindow*> now = TabStops(dialog);
        // Between two stops of one field (a combo box's) the toolkit's focus
        // still moves.
        const bool stayed = stops.size() > 1 && ToolkitFocus(dialog) == before;
        walked.push_back(FocusName(dialog, now) + (stayed ? " (the keyboard did not move)" : ""));
        if (walked.back() != expected.back() || next == 0)
            break;
    }
    EXPECT_EQ(walked, expected);
    // The walk ends at the first stop as the stops stood at the last press:
    // where the first one was no stop then (its radio group had chosen
    // another button as a list took the keyboard), the one that was first.
    const bool firstStays = std::find(stops.begin(), stops.end(), first) != stops.end();
    if (walked == expected) {
        EXPECT_EQ(walked.back(), FieldName(firstStays ? first : stops.front()))
            << "the walk does not come round to the first stop";
    }
    if (showHere)
        dialog.Hide();
}

void ExpectModalTabWalksTheStops(const std::function<void()>& show, const std::string& title,
                                 TabStart start) {
    bool walked = false;
    {
        CModalDriver driver;
        driver.Drive([&](wxDialog* dialog) {
            walked = true;
            EXPECT_EQ(dialog->GetTitle().utf8_string(), title);
            ExpectTabWalksTheStops(*dialog, start);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        show();
    }
    EXPECT_TRUE(walked) << "no modal window came";
}

} // namespace izav::test
