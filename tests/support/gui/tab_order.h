// The Tab key's walk through a dialog against the order its fields stand in
// on the screen: siblings in rows top to bottom, each row left to right, a
// group box's or panel's fields in the box's place among its siblings.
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

// Shows `dialog` (not modal), then checks that the keyboard starts in the
// first field and that Tab, pressed through the display, reaches every
// field in the screen's order and comes round to the first again.
void ExpectTabOrderFollowsTheScreen(wxDialog& dialog);

} // namespace izav::test
