// The Tab key's walk through a window against the order its fields stand in
// on the screen, as a reader meets them:
// - siblings in rows top to bottom, each row left to right;
// - a group box's or panel's fields in the box's place among its siblings;
// - a column of buttons beside the fields (two or more buttons that are all
//   a vertical box sizer holds, right of every other field of their parent,
//   such as OK, Refresh and Cancel stacked at a dialog's right) after the
//   fields, top to bottom, the way a row of buttons under the fields comes
//   after them: the content first, then what acts on it.
// A field is a window that takes the keyboard (shown, enabled, focusable);
// labels, lines, pictures and group boxes are not fields.
// The toolkit's own rules turn the fields into the stops Tab makes: a
// notebook is one stop (its tabs), followed by the stops of the page it
// shows; a group of radio buttons is one stop, entered at its chosen button
// (the arrow keys move inside the group); a combo box with a text field is
// two, the text and then its arrow; a choice with no entries is none (GTK
// makes its button insensitive).
// Which stop has the keyboard is asked of the toolkit: wx does not follow
// GTK's focus into a choice's inner button, a combo box's arrow or a
// picker's button.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxWindow;

namespace izav::test {

// The fields that take the keyboard, in the order they stand.
std::vector<wxWindow*> ScreenOrder(wxWindow& parent);
// The stops Tab makes, in the order they stand (a combo box's two stops are
// it twice).
std::vector<wxWindow*> TabStops(wxWindow& parent);
// A field as a failure names it: its class, id and label.
std::string FieldName(const wxWindow* field);

// Where a walk expects the keyboard as the window comes up.
struct TabStart {
    enum class Where {
        First,   // the first stop (or, after a notebook's tabs, its page's first)
        Field,   // the field with id `id`
        Anywhere // not checked: the window puts it where the user works
    };
    Where where = Where::First;
    int id = 0;

    static TabStart First() { return {}; }
    static TabStart Field(int fieldId) { return {Where::Field, fieldId}; }
    static TabStart Anywhere() { return {Where::Anywhere, 0}; }
};

// Shows `dialog` (when it is not shown yet, and hides it again after),
// checks where the keyboard starts, then, from the first stop, that each
// Tab pressed through the display goes to the stop that follows the one it
// leaves in the order as it stands at that press (a stop may come or go as
// the walk goes: a list takes its first line when it gets the keyboard,
// which enables a button or chooses a radio button), until the walk comes
// round to the first stop again.
void ExpectTabWalksTheStops(wxDialog& dialog, TabStart start = TabStart::First());

// The same walk of a dialog as the program shows it, in its own modal loop
// after whatever its ShowModal or its caller does first: runs `show`, which
// must show one modal window (a ShowModal, or a command that opens one),
// walks it from inside its loop and ends it with Cancel. `title` is the
// window's title.
void ExpectModalTabWalksTheStops(const std::function<void()>& show, const std::string& title,
                                 TabStart start = TabStart::First());

} // namespace izav::test
