// The Tab key's walk through a dialog against the order its fields stand in
// on the screen, as a reader meets them:
// - siblings in rows top to bottom, each row left to right;
// - a group box's or panel's fields in the box's place among its siblings;
// - a column of buttons beside the fields (two or more buttons that are all
//   a vertical box sizer holds, right of every other field of their parent,
//   such as OK, Refresh and Cancel stacked at a dialog's right) after the
//   fields, top to bottom, the way a row of buttons under the fields comes
//   after them: the content first, then what acts on it.
// A field is a window that takes the keyboard (shown, enabled, focusable);
// labels, lines, pictures and group boxes are not fields. Which field has
// the keyboard is asked of the toolkit: wx does not learn of every focus
// GTK gives (a choice's inner button, for one).
#pragma once

#include <string>
#include <vector>

class wxDialog;
class wxWindow;

namespace izav::test {

// The fields that take the keyboard, in the order they stand.
std::vector<wxWindow*> ScreenOrder(wxWindow& parent);
// A field as a failure names it: its class, id and label.
std::string FieldName(const wxWindow* field);
// The field of `dialog` (or the dialog itself) that holds the toolkit's
// keyboard focus; null when none of them does.
wxWindow* FocusedField(wxDialog& dialog);

// Shows `dialog` (not modal), then checks that the keyboard starts in the
// first field and that each Tab, pressed through the display, goes to the
// field that follows in the screen's order as it stands at that press (a
// field may come or go as the walk goes: a list takes its first line when it
// gets the keyboard, which enables a button), until the walk comes round to
// the first field again.
void ExpectTabOrderFollowsTheScreen(wxDialog& dialog);

} // namespace izav::test
