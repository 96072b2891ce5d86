// A top-level window's first appearance at its own size. Under a window
// manager the toolkit holds a new window back until the manager has said how
// wide its frame is, and lays the window out meanwhile at a placeholder two
// pixels wide: a toolbar, a notebook's tabs or a scroll bar inside it is then
// given less than nothing, which GTK reports on the terminal at every start.
#pragma once

class wxTopLevelWindow;

namespace izav {

// Call before the window is first shown: it then appears at once, laid out
// at the size it was given. Its frame's width is the toolkit's guess until
// the manager's answer comes, which only a window placed to the pixel notices.
void ShowAtOwnSizeFirst(wxTopLevelWindow& window);

} // namespace izav
