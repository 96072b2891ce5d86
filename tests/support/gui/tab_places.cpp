#include "support/gui/tab_places.h"

#include <chrono>
#include <string>

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include "support/gui/gui_environment.h"
#include "support/gui/modal_driver.h"
#include "support/gui/tab_order.h"

namespace izav::test {

namespace {

// A radio button Tab passes by: another of its group is the chosen one.
bool PassedBy(const wxRadioButton& radio) {
    if (radio.GetValue())
        return false;
    for (wxRadioButton* other = radio.GetFirstInGroup(); other; other = other->GetNextInGroup())
        if (other != &radio && other->GetValue() && other->IsShownOnScreen())
            return true;
    return false;
}

// The toolkit's focus widget of `window`'s top-level window: wx follows it
// only for the widgets it made itself, not for a choice's inner button, a
// combo box's arrow or a picker's button. GTK is loaded with wx; its calls
// are looked up in it, so that the build needs no GTK headers.
void* ToolkitFocus(wxWindow& window) {
    using GetFocus = void* (*)(void*);
    static const auto getFocus =
        reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    wxWindow* top = wxGetTopLevelParent(&window);
    return getFocus && top ? getFocus(top->GetHandle()) : nullptr;
}

bool InsideWidget(void* widget, void* ancestor) {
    using IsAncestor = int (*)(void*, void*);
    static const auto isAncestor =
        reinterpret_cast<IsAncestor>(dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor"));
    return widget && ancestor &&
           (widget == ancestor || (isAncestor && isAncestor(widget, ancestor)));
}

// The place that holds the keyboard, by the toolkit's focus: the innermost
// place whose widget holds it.
std::string FocusedPlace(wxWindow& dialog, const std::vector<wxWindow*>& places) {
    void* focus = ToolkitFocus(dialog);
    const wxWindow* found = nullptr;
    for (const wxWindow* place : places)
        if (InsideWidget(focus, place->GetHandle()) &&
            (!found || InsideWidget(place->GetHandle(), found->GetHandle())))
            found = place;
    return FieldName(found ? found : wxWindow::FindFocus());
}

} // namespace

std::vector<wxWindow*> TabPlaces(wxWindow& parent) {
    std::vector<wxWindow*> places;
    for (wxWindow* field : ScreenOrder(parent)) {
        if (auto* radio = dynamic_cast<wxRadioButton*>(field); radio && PassedBy(*radio))
            continue;
        const bool combo = dynamic_cast<wxComboBox*>(field) != nullptr;
        if (auto* choice = dynamic_cast<wxChoice*>(field); choice && !combo && choice->IsEmpty())
            continue;
        places.push_back(field);
        if (combo)
            places.push_back(field); // its arrow
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(field); book && book->GetCurrentPage()) {
            const std::vector<wxWindow*> page = TabPlaces(*book->GetCurrentPage());
            places.insert(places.end(), page.begin(), page.end());
        }
    }
    return places;
}

namespace {

enum class Start { Checked, Free };

void WalkThePlaces(wxDialog& dialog, Start check, const wxWindow* start) {
    if (!dialog.IsShown())
        dialog.Show();
    dialog.Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen() && dialog.IsActive(); }));
    PumpUntilIdle();
    std::vector<wxWindow*> places = TabPlaces(dialog);
    ASSERT_FALSE(places.empty());
    const std::string started = FocusedPlace(dialog, places);
    // A window of pages may start on the notebook's tabs or in the first
    // field of the page it shows.
    const bool inFirstField = dynamic_cast<wxBookCtrlBase*>(places.front()) && places.size() > 1 &&
                              started == FieldName(places[1]);
    if (check == Start::Checked && start) {
        EXPECT_EQ(started, FieldName(start)) << "the keyboard does not start where it should";
    } else if (check == Start::Checked && !inFirstField) {
        EXPECT_EQ(started, FieldName(places.front()))
            << "the keyboard does not start in the first place";
    }

    // From the first place, each Tab goes to the place after the one it
    // leaves, as the places stand then: a field that takes the keyboard may
    // change them (a list that chooses its radio button).
    places.front()->SetFocus();
    PumpUntil([&] { return FocusedPlace(dialog, places) == FieldName(places.front()); });
    std::vector<std::string> expected{FieldName(places.front())};
    std::vector<std::string> walked{FocusedPlace(dialog, places)};
    const wxWindow* at = places.front();
    size_t repeat = 0; // which of the stops of `at` (a combo box has two)
    wxUIActionSimulator sim;
    for (size_t step = 0, steps = places.size(); step < steps; ++step) {
        places = TabPlaces(dialog);
        size_t index = 0, seen = 0;
        while (index < places.size() && (places[index] != at || seen++ < repeat))
            ++index;
        index = index + 1 < places.size() ? index + 1 : 0;
        repeat = 0;
        for (size_t k = 0; k < index; ++k)
            repeat += places[k] == places[index] ? 1 : 0;
        at = places[index];
        expected.push_back(FieldName(at));
        const void* before = ToolkitFocus(dialog);
        sim.Char(WXK_TAB);
        PumpUntil([&] { return ToolkitFocus(dialog) != before; }, std::chrono::milliseconds(500));
        PumpUntilIdle();
        walked.push_back(FocusedPlace(dialog, TabPlaces(dialog)));
    }
    EXPECT_EQ(walked, expected);
}

} // namespace

void ExpectTabWalksThePlaces(wxDialog& dialog, const wxWindow* start) {
    WalkThePlaces(dialog, Start::Checked, start);
}

void ExpectTabGoesRoundThePlaces(wxDialog& dialog) {
    WalkThePlaces(dialog, Start::Free, nullptr);
}

void ExpectModalTabWalksThePlaces(const std::function<void()>& show, const std::string& title,
                                  int startId) {
    bool walked = false;
    {
        CModalDriver driver;
        driver.Drive([&](wxDialog* dialog) {
            walked = true;
            EXPECT_EQ(dialog->GetTitle().utf8_string(), title);
            const wxWindow* start = startId == -1 ? nullptr : dialog->FindWindow(startId);
            if (startId != -1) {
                EXPECT_NE(start, nullptr) << "no field " << startId;
            }
            ExpectTabWalksThePlaces(*dialog, start);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        show();
    }
    EXPECT_TRUE(walked) << "no modal window came";
}

} // namespace izav::test
