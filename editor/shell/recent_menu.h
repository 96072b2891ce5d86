// The recent files in a File menu: numbered entries right before Exit,
// followed by a separator of their own, in the main window's menu (128) and
// in every configuration window's menu (137) alike.
#pragma once

#include <string>
#include <vector>

class wxFileHistory;
class wxMenu;
class wxMenuBar;

namespace izav {

// The path of recent-file command `commandId` (57616 for the first entry)
// in `history`; empty for an id outside the list or an empty place.
std::string RecentFileEntry(const wxFileHistory& history, int commandId);
// Takes the first entry equal to `path` (case included) off `history`;
// false when there is none.
bool RemoveRecentFileEntry(wxFileHistory& history, const std::string& path);

// The recent files the application holds now, first to last; empty without
// an application.
std::vector<std::string> CurrentRecentFiles();

// The text of entry `index` (from 0): "&1 /path" with the path's '&' kept.
std::string RecentFileLabel(int index, const std::string& path);

// Puts `files` into the File menu `file` before its Exit item, replacing
// the entries it held; nothing changes in a menu without Exit.
void FillRecentFileMenu(wxMenu* file, const std::vector<std::string>& files);

// Menu 137, with the recent files in its File menu: the menu a
// configuration window shows while it is active.
wxMenuBar* BuildDocumentMenuBar();

} // namespace izav
