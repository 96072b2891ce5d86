/*
 * Shows the recent files in a File menu and looks up or removes entries of the history behind such
 * a list. For a document's menu bar the paths are read from the application one command id at a
 * time, then labelled and inserted before Exit. Filling first clears what an earlier call
 * inserted, so it can be repeated on the same menu.
 */
#include "editor/shell/recent_menu.h"

#include <wx/filehistory.h>
#include <wx/menu.h>

#include "editor/documents/commands.h"
#include "editor/documents/shell_services.h"
#include "editor/docview/command_ids.h"
#include "editor/shell/command_table.h"

namespace izav {

namespace {

// The separator that closes the entries off from Exit; its own id tells it
// from the menu's other separators.
constexpr int kRecentSeparatorId = wxID_FILE9 + 1;
constexpr int kMaxRecentFiles = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;

bool IsRecentItem(int wxId) {
    const int command = CommandOfWxId(wxId);
    return (command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST) ||
           wxId == kRecentSeparatorId;
}

} // namespace

std::string RecentFileEntry(const wxFileHistory& history, int commandId) {
    const int index = commandId - ID_FILE_MRU_FIRST;
    if (index < 0 || static_cast<size_t>(index) >= history.GetCount())
        return {};
    return history.GetHistoryFile(index).utf8_string();
}

bool RemoveRecentFileEntry(wxFileHistory& history, const std::string& path) {
    const wxString wanted = wxString::FromUTF8(path);
    for (size_t i = 0; i < history.GetCount(); ++i) {
        // An empty entry is skipped, so an empty path removes nothing.
        if (!history.GetHistoryFile(i).empty() && history.GetHistoryFile(i) == wanted) {
            history.RemoveFileFromHistory(i);
            return true;
        }
    }
    return false;
}

std::vector<std::string> CurrentRecentFiles() {
    std::vector<std::string> files;
    IApplication* app = App();
    if (!app)
        return files;
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        std::string path = app->GetRecentFile(ID_FILE_MRU_FIRST + i);
        // The first empty answer ends the list; places behind it are not asked for.
        if (path.empty())
            break;
        files.push_back(std::move(path));
    }
    return files;
}

std::string RecentFileLabel(int index, const std::string& path) {
    std::string label = "&" + std::to_string(index + 1) + " ";
    // Index 0 with "/a&b" becomes "&1 /a&&b".
    for (char c : path) {
        label += c;
        if (c == '&')
            label += '&'; // a path's '&' is no mnemonic
    }
    return label;
}

void FillRecentFileMenu(wxMenu* file, const std::vector<std::string>& files) {
    if (!file)
        return;
    const int exitId = WxIdOfCommand(ID_FILE_EXIT);
    if (!file->FindItem(exitId))
        return;
    // Runs from the end because destroying an item shifts those after it, while the positions
    // still to visit stay valid.
    for (size_t i = file->GetMenuItemCount(); i > 0; --i) {
        wxMenuItem* item = file->FindItemByPosition(i - 1);
        if (IsRecentItem(item->GetId()))
            file->Destroy(item);
    }
    size_t at = 0;
    // This loop has no bound of its own: the early return for a menu without Exit must stay ahead
    // of it.
    while (file->FindItemByPosition(at)->GetId() != exitId)
        ++at;
    const size_t count = std::min(files.size(), static_cast<size_t>(kMaxRecentFiles));
    for (size_t i = 0; i < count; ++i) {
        const int command = RecentFileCommand(static_cast<int>(i));
        // With Exit at position 5, three entries go to 5, 6 and 7; the separator then takes 8 and
        // pushes Exit to 9.
        file->Insert(at++, WxIdOfCommand(command),
                     wxString::FromUTF8(RecentFileLabel(static_cast<int>(i), files[i])),
                     wxString::FromUTF8("Open this configuration"));
    }
    if (count > 0)
        file->Insert(
            at, new wxMenuItem(file, kRecentSeparatorId, wxString(), wxString(), wxITEM_SEPARATOR));
}

wxMenuBar* BuildDocumentMenuBar() {
    wxMenu* file = nullptr;
    wxMenuBar* bar = BuildMenuBar(IDR_RIV4100TYPE, &file);
    FillRecentFileMenu(file, CurrentRecentFiles());
    return bar;
}

} // namespace izav
