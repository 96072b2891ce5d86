// The Tab walk (tab_order.h) of a window whose fields include a notebook or
// radio buttons, where the toolkit's own rules add to the screen's order:
// a notebook is one place (its tabs), followed by the fields of the page it
// shows; a group of radio buttons is one place, entered at its chosen button
// (the arrow keys move inside the group); a combo box with a text field is
// two, the text and then its arrow; a choice with no entries is none (GTK
// makes its button insensitive). The keyboard's place is read from the
// toolkit's focus, which wx does not follow into a choice's inner button, a
// combo box's arrow or a picker's button.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxWindow;

namespace izav::test {

// The places Tab stops at, in the order they stand.
std::vector<wxWindow*> TabPlaces(wxWindow& parent);

// Shows `dialog` (when it is not shown yet), then checks that the keyboard
// starts at `start`, else in the first place (a notebook's tabs, or the
// first field of the page it shows), and that Tab, pressed through the
// display from the first place, reaches every place in turn and comes round
// to the first again.
void ExpectTabWalksThePlaces(wxDialog& dialog, const wxWindow* start = nullptr);
// The walk without the start: for a window that puts the keyboard where the
// user works as its contents change (the Properties window's pages).
void ExpectTabGoesRoundThePlaces(wxDialog& dialog);

// The same walk of a dialog as the program shows it, in its own modal loop
// after whatever its ShowModal or its caller does first: runs `show`, which
// must show one modal window (a ShowModal, or a command that opens one),
// walks it from inside its loop and ends it with Cancel. `title` is the
// window's title; `startId`, when given, the id of the field the keyboard
// starts in.
void ExpectModalTabWalksThePlaces(const std::function<void()>& show, const std::string& title,
                                  int startId = -1);

} // namespace izav::test
