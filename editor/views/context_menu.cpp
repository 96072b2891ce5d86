#include "editor/views/context_menu.h"

#include <wx/menu.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xmlres.h>

#include "editor/docview/command_ids.h"

void InitContextMenuResource(); // compiled from context_menus.xrc by wxrc

namespace izav::views {

namespace {

constexpr const char* kNames[CONTEXTMENU_COUNT] = {
    "Contextmenu System", "Contextmenu Device",    "Contextmenu Page",
    "Contextmenu Object", "Contextmenu View Page", "Contextmenu Multiple Objects",
};

void EnsureLoaded() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Only the menu handler: a second one added by a later full set is harmless.
    wxXmlResource::Get()->AddHandler(new wxMenuXmlHandler);
    InitContextMenuResource();
}

// The resource names an item "cmd_<command>"; 0 for any other name.
int CommandOfResourceItem(const wxMenuItem& item) {
    const wxString name = wxXmlResource::FindXRCIDById(item.GetId());
    long command = 0;
    if (!name.StartsWith("cmd_") || !name.Mid(4).ToLong(&command) || command <= 0)
        return 0;
    return static_cast<int>(command);
}

// The resource's menu carries ids of its own; the copy carries the wx ids
// the windows dispatch on.
void CopyItems(const wxMenu& from, wxMenu& to) {
    for (const wxMenuItem* item : from.GetMenuItems()) {
        if (item->IsSeparator()) {
            to.AppendSeparator();
        } else if (const wxMenu* sub = item->GetSubMenu()) {
            auto copy = std::make_unique<wxMenu>();
            CopyItems(*sub, *copy);
            to.AppendSubMenu(copy.release(), item->GetItemLabel());
        } else if (const int command = CommandOfResourceItem(*item); command > 0) {
            to.Append(WxIdOfCommand(command), item->GetItemLabel(), wxString(), item->GetKind());
        }
    }
}

} // namespace

const char* ContextMenuName(int index) {
    return index >= 0 && index < CONTEXTMENU_COUNT ? kNames[index] : "";
}

std::unique_ptr<wxMenu> LoadContextMenu(int index) {
    if (index < 0 || index >= CONTEXTMENU_COUNT)
        return nullptr;
    EnsureLoaded();
    std::unique_ptr<wxMenu> source(wxXmlResource::Get()->LoadMenu(kNames[index]));
    if (!source)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    CopyItems(*source, *menu);
    return menu;
}

wxMenuItem* FindContextMenuItem(wxMenu& menu, int command) {
    return menu.FindItem(WxIdOfCommand(command));
}

bool DeleteContextMenuItem(wxMenu& menu, int command) {
    wxMenu* owner = nullptr;
    wxMenuItem* item = menu.FindItem(WxIdOfCommand(command), &owner);
    if (!item || !owner)
        return false;
    owner->Destroy(item);
    return true;
}

int ContextMenuCommand(const wxMenuItem& item) {
    return CommandOfWxId(item.GetId());
}

} // namespace izav::views
