/*
 * Turns constant tables of commands into the two menu bars, and answers lookups for menu texts,
 * prompts, tooltips, toolbar layouts and images. A bar is built from the top down: BuildMenuBar
 * lists command ids, MakeMenu walks a list, and Append makes an item from MenuText, PromptText and
 * CommandImage. The tables are filled during static initialisation and not changed afterwards, so
 * references and pointers into them stay valid while the program runs, but must not be used before
 * that initialisation. Id 0 marks a separator in the menu and toolbar lists, so no command may
 * have that value.
 */
#include "editor/shell/command_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include "editor/documents/commands.h"

namespace {

// Menu texts as the system shows them, without their keys: MenuText adds
// the key the command's key table gives (editor/docview/command_ids.cpp),
// so that a key is written in one place only.
const std::vector<CCommandSpec> kCommands = {
    {ID_FILE_NEW_DOC, "&New Configuration", "&New Configuration",
     "Create a new configuration\nNew"},
    {ID_FILE_OPEN_DOC, "&Open Configuration ...", "&Open Configuration ...",
     "Open an existing configuration\nOpen"},
    {ID_FILE_CLOSE_DOC, nullptr, "&Close", "Close the active configuration\nClose"},
    {ID_FILE_SAVE_DOC, nullptr, "&Save", "Save the active configuration\nSave"},
    {ID_FILE_SAVEAS_DOC, nullptr, "Save &As...",
     "Save the active configuration with a new name\nSave As"},
    {ID_FILE_MERGE, nullptr, "&Merge...", "Merge a configuration file into this one\nMerge"},
    {ID_FILE_IMPORT_ZEV, "&Import ZEV...", "&Import ZEV...",
     "Import an older configuration file\nImport ZEV"},
    {ID_DOWNLOAD, nullptr, "&Download to Vevarud",
     "Send the configuration to the remote\nDownload"},
    {ID_FILE_UPLOAD, "U&pload from Vevarud", "U&pload from Vevarud",
     "Fetch the configuration of the remote\nUpload"},
    {ID_EXPORT_MMC, nullptr, "&Export to MMC",
     "Write the configuration to a memory card\nExport to MMC"},
    {ID_IMPORT_MMC, "Import &from MMC", "Import &from MMC",
     "Open a configuration from a memory card\nImport from MMC"},
    {ID_FILE_GALLERY_EXPORT, "Export Gallery...", "Expo&rt Gallery ...",
     "Write the gallery into an export file\nExport Gallery"},
    {ID_FILE_GALLERY_IMPORT, "Import Gallery...", "Import Gallery ...",
     "Read a gallery export file into the gallery\nImport Gallery"},
    {ID_FILE_EXIT, "E&xit", "E&xit", "Quit the application\nExit"},

    {ID_EDIT_UNDO_DOC, nullptr, "&Undo", "Undo the last action\nUndo"},
    {ID_EDIT_REDO_DOC, nullptr, "&Redo", "Redo the previously undone action\nRedo"},
    {ID_EDIT_CUT_DOC, nullptr, "Cu&t", "Cut selected object\nCut"},
    {ID_EDIT_COPY_DOC, nullptr, "&Copy", "Copy the selected object\nCopy"},
    {ID_EDIT_PASTE_DOC, nullptr, "&Paste", "Paste the selected object\nPaste"},
    {ID_EDIT_DELETE_DOC, nullptr, "&Delete", "Delete the selected object\nDelete"},
    {ID_EDIT_MOVEUP, nullptr, "&Move Up in List", "Move the object one step up \nMove Up in List"},
    {ID_EDIT_MOVEDOWN, nullptr, "Move Do&wn in List",
     "Move the object one step down \nMove Down in List"},
    {ID_EDIT_DEVICE_HIDESHOW, nullptr, "Show De&vice",
     "Show/Hide  the device\nShow/Hide the device "},
    {ID_EDIT_LABEL, nullptr, "&Label ...", "Edit the label of the selected object\nLabel"},
    {ID_EDIT_DEVICE_IDS, nullptr, "Device &IDs ...", "Edit the IDs of the devices\nDevice IDs"},
    {ID_EDIT_DEVICE_SETTING, nullptr, "Device &Settings ...",
     "Edit the settings of the device\nDevice Settings"},
    {ID_EDIT_SELECT_NEXT, nullptr, "Select Ne&xt Item",
     "Select the next item of the page\nSelect Next Item"},
    {ID_EDIT_SELECT_PREV, nullptr, "Select Previous &Item",
     "Select the previous item of the page\nSelect Previous Item"},
    {ID_EDIT_SELECT_ALL, nullptr, "Select &All Items",
     "Select every item of the page\nSelect All Items"},

    {ID_VIEW_TOOLBAR, "&Toolbar", "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar", "&Status Bar",
     "Show or hide the status bar\nToggle StatusBar"},
    {ID_VIEW_LAYOUT_TOOLBOX, nullptr, "La&yout Toolbox",
     "Show or hide the layout toolbox\nLayout Toolbox"},
    {ID_VIEW_PROPERTIES, "P&roperties", "&Properties",
     "Toggle the display of the properties\nProperties"},
    {ID_VIEW_EXPANDALL, nullptr, "&Expand All", "Expand every device of the tree\nExpand All"},
    {ID_VIEW_COLLAPSEALL, nullptr, "C&ollapse All",
     "Collapse every device of the tree\nCollapse All"},
    {ID_VIEW_OPENPAGE, nullptr, "&Open Page", "Open the selected page\nOpen page"},
    {ID_VIEW_OPEN_ALLPAGES, nullptr, "Open &All Pages",
     "Open all pages in selected Device \nOpen All pages"},
    {ID_VIEW_CLOSEALLPAGES, nullptr, "&Close All Pages", "Close every open page\nClose All Pages"},
    {ID_ZOOM_IN, nullptr, "Zoom &In", "Zoom In a Page\nZoom In"},
    {ID_ZOOM_OUT, nullptr, "Zoom O&ut", "Zoom Out a Page\nZoom Out"},
    {ID_VIEW_ZOOM50, nullptr, "&50%", "Show the pages at half size\n50%"},
    {ID_VIEW_ZOOM100, nullptr, "&100%", "Show the pages at their own size\n100%"},
    {ID_VIEW_ZOOM200, nullptr, "&200%", "Show the pages twice as large\n200%"},
    {ID_VIEW_ZOOM300, nullptr, "&300%", "Show the pages three times as large\n300%"},
    {ID_VIEW_ZOOM400, nullptr, "&400%", "Show the pages four times as large\n400%"},

    {ID_INSERT_DEVICE, nullptr, "&Device", "Insert a new device\nNew Device"},
    {ID_INSERT_PAGE, nullptr, "&Page", "Insert a new page\nNew Page"},
    {ID_INSERT_BUTTON, nullptr, "&Button", "Insert a new button\nNew Button"},
    {ID_INSERT_PANEL, nullptr, "Pa&nel", "Insert a new panel\nNew Panel"},

    {ID_LAYOUT_CENTER_VERTICAL, nullptr, "Center &Vertically",
     "Center selected object vertically\nCenter Vertically"},
    {ID_LAYOUT_CENTER_HORIZONTAL, nullptr, "Center &Horizontally",
     "Center selected object horizontally\nCenter Horizontally"},
    {ID_LAYOUT_GROUP, nullptr, "&Group", "Group Selected Objects\nGroup Objects"},
    {ID_LAYOUT_UNGROUP, nullptr, "&Ungroup", "UnGroup Selected Objects\nUnGroup Objects"},
    {ID_LAYOUT_BRING_TO_FRONT, nullptr, "&Bring to Front",
     "Bring the Selected Object to Front\nBring To Front "},
    {ID_LAYOUT_BRING_FORWARD, nullptr, "Bring &Forward",
     "Bring the Selected Object One Step Forward\nBring Forward"},
    {ID_LAYOUT_SEND_BACKWARD, nullptr, "Send Back&ward",
     "Send the Selected Object One Step Backward\nSend Backward"},
    {ID_LAYOUT_SEND_TO_BACK, nullptr, "&Send to Back",
     "Send the Selected Object to Back\nSend To Back"},
    {ID_TOOLS_GRID, nullptr, "&Grid", "Show or hide the grid\nGrid"},
    {ID_TOOLS_BORDER, nullptr, "&Borders", "Show or hide the border\nBorders"},
    {ID_LAYOUT_SNAP_GRID, nullptr, "&Snap-to-Grid",
     "Snap dropped objects to the grid\nSnap-to-Grid"},

    {ID_TOOLS_GALLERY, "&Gallery", "Ga&llery", "Toggle the display of the gallery\nGallery"},
    {ID_OPTIONS_GRID_BORDER, "Grid && Border Settings...", nullptr,
     "Set the grid and the border of the pages\nGrid and Border Settings"},
    {ID_OPTIONS_GRID_BORDER_DOC, nullptr, "&Grid and Border Settings ...",
     "Set the grid and the border of the pages\nGrid and Border Settings"},
    {ID_TOOLS_ADVANCED_MODE, "&Advanced Mode", "&Advanced Mode",
     "Show the system pages and the device templates for editing\nAdvanced Mode"},

    {ID_WINDOW_CASCADE, nullptr, "&Cascade", "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, nullptr, "Tile &Horizontally",
     "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_TILE_VERT, nullptr, "Tile &Vertically",
     "Arrange windows as non-overlapping tiles\nTile Windows"},

    {ID_HELP_CONTENTS, "&DuvorudIzav Help", "&DuvorudIzav Help", "Open the help\nHelp"},
    {ID_APP_ABOUT, "&About DuvorudIzav...", "&About DuvorudIzav...",
     "Display program information, version number and copyright\nAbout"},
};

// Keyed by toolbar resource number. The list for IDR_MAINFRAME, for example, has ten entries: six
// buttons and four zeros that part them. An id used here also needs a row in kCommands, or
// ToolTipText and PromptText return empty strings for its button.
const std::map<int, std::vector<int>> kToolbars = {
    {IDR_MAINFRAME,
     {ID_FILE_NEW_DOC, ID_FILE_OPEN_DOC, 0, ID_FILE_UPLOAD, 0, ID_IMPORT_MMC, 0, ID_VIEW_PROPERTIES,
      0, ID_HELP_CONTENTS}},
    {IDR_RIV4100TYPE,
     {ID_FILE_NEW_DOC,
      ID_FILE_OPEN_DOC,
      ID_FILE_SAVE_DOC,
      0,
      ID_EDIT_UNDO_DOC,
      ID_EDIT_REDO_DOC,
      0,
      ID_EDIT_CUT_DOC,
      ID_EDIT_COPY_DOC,
      ID_EDIT_PASTE_DOC,
      ID_EDIT_DELETE_DOC,
      0,
      ID_INSERT_DEVICE,
      ID_INSERT_PAGE,
      ID_INSERT_BUTTON,
      ID_INSERT_PANEL,
      0,
      ID_DOWNLOAD,
      ID_FILE_UPLOAD,
      0,
      ID_EXPORT_MMC,
      ID_IMPORT_MMC,
      0,
      ID_VIEW_PROPERTIES,
      ID_EDIT_LABEL,
      0,
      ID_HELP_CONTENTS}},
    {IDR_OBJECT_TOOLBOX, {ID_INSERT_BUTTON, ID_INSERT_PANEL}},
    {IDR_LAYOUT_TOOLBOX,
     {ID_ZOOM_IN, ID_ZOOM_OUT, 0, ID_TOOLS_GRID, ID_TOOLS_BORDER, 0, ID_LAYOUT_BRING_FORWARD,
      ID_LAYOUT_SEND_BACKWARD, ID_LAYOUT_SEND_TO_BACK, ID_LAYOUT_BRING_TO_FRONT, 0, ID_LAYOUT_GROUP,
      ID_LAYOUT_UNGROUP, 0, ID_LAYOUT_CENTER_VERTICAL, ID_LAYOUT_CENTER_HORIZONTAL}},
};

// The commands whose menu items show an image, their toolbar image. The
// window commands have no menu here (the configuration windows are tabs).
const std::vector<int> kMenuIcons = {ID_FILE_NEW_DOC,
                                     ID_FILE_OPEN_DOC,
                                     ID_FILE_SAVE_DOC,
                                     ID_DOWNLOAD,
                                     ID_FILE_UPLOAD,
                                     ID_FILE_MERGE,
                                     ID_IMPORT_MMC,
                                     ID_EXPORT_MMC,
                                     ID_EDIT_CUT_DOC,
                                     ID_EDIT_COPY_DOC,
                                     ID_EDIT_PASTE_DOC,
                                     ID_EDIT_DELETE_DOC,
                                     ID_EDIT_UNDO_DOC,
                                     ID_EDIT_REDO_DOC,
                                     ID_EDIT_LABEL,
                                     ID_TOOLS_GRID,
                                     ID_TOOLS_BORDER,
                                     ID_VIEW_PROPERTIES,
                                     ID_INSERT_DEVICE,
                                     ID_INSERT_PAGE,
                                     ID_INSERT_BUTTON,
                                     ID_INSERT_PANEL,
                                     ID_LAYOUT_BRING_TO_FRONT,
                                     ID_LAYOUT_BRING_FORWARD,
                                     ID_LAYOUT_SEND_BACKWARD,
                                     ID_LAYOUT_SEND_TO_BACK,
                                     ID_LAYOUT_GROUP,
                                     ID_LAYOUT_UNGROUP,
                                     ID_LAYOUT_CENTER_VERTICAL,
                                     ID_LAYOUT_CENTER_HORIZONTAL,
                                     ID_WINDOW_CASCADE,
                                     ID_WINDOW_TILE_HORZ,
                                     ID_WINDOW_TILE_VERT,
                                     ID_HELP_CONTENTS};

// The checkable commands: the menus show a check mark beside them.
bool IsCheckCommand(int id) {
    // Append asks this to choose the item kind. wxWidgets lets only checkable items be checked, so
    // a command whose menu item is to show a state must be listed here. The five zoom commands are
    // plain check items, not radio items: the toolkit does not clear the others when one is
    // checked, so whoever sets their state must do that. Both grid and border ids appear because
    // each bar uses its own.
    switch (id) {
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_LAYOUT_TOOLBOX:
    case ID_VIEW_PROPERTIES:
    case ID_TOOLS_GALLERY:
    case ID_OPTIONS_GRID_BORDER:
    case ID_OPTIONS_GRID_BORDER_DOC:
    case ID_TOOLS_GRID:
    case ID_TOOLS_BORDER:
    case ID_LAYOUT_SNAP_GRID:
    case ID_TOOLS_ADVANCED_MODE:
    case ID_VIEW_ZOOM50:
    case ID_VIEW_ZOOM100:
    case ID_VIEW_ZOOM200:
    case ID_VIEW_ZOOM300:
    case ID_VIEW_ZOOM400:
        return true;
    default:
        return false;
    }
}

// The desktop theme's icon for a command; the toolkit takes theme icon
// names as art ids.
const char* ThemeIcon(int id) {
    // A null result sends CommandImage straight to DrawnImage. A name is only a request: the theme
    // may lack that icon, and CommandImage then draws one as well. The strings are literals, so
    // the pointer needs no owner.
    switch (id) {
    case ID_FILE_NEW_DOC:
        return "document-new";
    case ID_FILE_OPEN_DOC:
        return "document-open";
    case ID_FILE_SAVE_DOC:
        return "document-save";
    case ID_EDIT_UNDO_DOC:
        return "edit-undo";
    case ID_EDIT_REDO_DOC:
        return "edit-redo";
    case ID_EDIT_CUT_DOC:
        return "edit-cut";
    case ID_EDIT_COPY_DOC:
        return "edit-copy";
    case ID_EDIT_PASTE_DOC:
        return "edit-paste";
    case ID_EDIT_DELETE_DOC:
        return "edit-delete";
    case ID_DOWNLOAD:
        return "go-down";
    case ID_FILE_UPLOAD:
        return "go-up";
    case ID_EXPORT_MMC:
        return "media-flash";
    case ID_IMPORT_MMC:
        return "drive-removable-media";
    case ID_VIEW_PROPERTIES:
        return "document-properties";
    case ID_HELP_CONTENTS:
        return "help-browser";
    case ID_ZOOM_IN:
        return "zoom-in";
    case ID_ZOOM_OUT:
        return "zoom-out";
    case ID_LAYOUT_BRING_TO_FRONT:
        return "go-top";
    case ID_LAYOUT_SEND_TO_BACK:
        return "go-bottom";
    case ID_INSERT_DEVICE:
        return "list-add";
    case ID_INSERT_PAGE:
        return "document-page-setup";
    default:
        return nullptr;
    }
}

// A small drawn image for commands the theme has no icon for: a rounded
// tile with the command's short name.
wxBitmap DrawnImage(int id, int size) {
    // The question mark stays for every id without a case below. That includes commands that
    // ThemeIcon does name, such as ID_ZOOM_IN, when the theme cannot supply their icon.
    const char* label = "?";
    switch (id) {
    case ID_INSERT_BUTTON:
        label = "B";
        break;
    case ID_INSERT_PANEL:
        label = "P";
        break;
    case ID_TOOLS_GRID:
        label = "#";
        break;
    case ID_TOOLS_BORDER:
        label = "[]";
        break;
    case ID_LAYOUT_BRING_FORWARD:
        label = "F";
        break;
    case ID_LAYOUT_SEND_BACKWARD:
        label = "W";
        break;
    case ID_LAYOUT_GROUP:
        label = "G";
        break;
    case ID_LAYOUT_UNGROUP:
        label = "U";
        break;
    case ID_LAYOUT_CENTER_VERTICAL:
        label = "|";
        break;
    case ID_LAYOUT_CENTER_HORIZONTAL:
        label = "-";
        break;
    case ID_EDIT_LABEL:
        label = "A";
        break;
    case ID_FILE_MERGE:
        label = "M";
        break;
    default:
        break;
    }
    // The depth of 32 bits leaves room for an alpha channel beside the colours, so that the area
    // around the rounded tile need not be opaque.
    wxBitmap bmp(size, size, 32);
    bmp.UseAlpha();
    {
        // The inner block ends the life of the device context before the bitmap is returned. A
        // bitmap must not be used elsewhere while it is still selected into a wxMemoryDC, and the
        // destructor is what releases it.
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(60, 80, 120)));
        dc.SetBrush(wxBrush(wxColour(200, 215, 235)));
        // Leaves a margin of one pixel on every side: with size 16 the tile starts at (1, 1) and
        // is 14 by 14, with corners of radius 3.
        dc.DrawRoundedRectangle(1, 1, size - 2, size - 2, 3);
        // The number is a point size, not pixels: 16 gives 8 points. How many pixels that covers
        // depends on the display and the font, which is why the label is measured before it is
        // placed.
        wxFont font(wxFontInfo(size / 2).Bold());
        dc.SetFont(font);
        dc.SetTextForeground(wxColour(30, 40, 70));
        const wxSize ext = dc.GetTextExtent(label);
        // Centres the label by halving the space left over. A text of 6 by 12 in a tile of 16 goes
        // to (5, 2); a text wider than the tile gets a negative start and is cut at both sides.
        dc.DrawText(label, (size - ext.x) / 2, (size - ext.y) / 2);
    }
    return bmp;
}

} // namespace

// Hands out the table itself, not a copy, so addresses of its rows are the same ones FindCommand
// returns.
const std::vector<CCommandSpec>& CommandTable() {
    return kCommands;
}

// Searches from the top and stops at the first match, so if an id were entered twice the later row
// would never be found. The cost grows with the table, which is of no weight for building menus.
const CCommandSpec* FindCommand(int id) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [id](const CCommandSpec& c) { return c.id == id; });
    // Points into the constant vector; the caller must not free it.
    return it == kCommands.end() ? nullptr : &*it;
}

// The same list that Append consults, so a caller sees exactly the ids considered for a menu
// image, including checkable ones that Append then leaves without one.
const std::vector<int>& MenuIconCommands() {
    return kMenuIcons;
}

// Uses find rather than the index operator, which a constant map does not offer and which would
// add an entry for an unknown number.
const std::vector<int>& ToolbarButtons(int toolbarId) {
    // Static because the function returns a reference: an empty vector local to the call would be
    // gone before the caller could read it.
    static const std::vector<int> none;
    const auto it = kToolbars.find(toolbarId);
    return it == kToolbars.end() ? none : it->second;
}

// Joins two sources: the wording comes from kCommands, the key from the command id table. An empty
// result has two causes, an unknown id or a row without a text for this menu, and Append treats
// both alike by adding no item.
std::string MenuText(int id, int menuId) {
    const CCommandSpec* c = FindCommand(id);
    if (!c)
        return {};
    // Any menu number other than IDR_RIV4100TYPE counts as menu 128, here and in the choice of
    // keys below, matching the else branch of BuildMenuBar. ID_FILE_SAVE_DOC, for instance, gives
    // "&Save" for menu 137 and nothing for 128, where its text is null.
    const char* text = menuId == IDR_RIV4100TYPE ? c->text137 : c->text128;
    if (!text)
        return {};
    std::string t = text;
    // The key as the menu's key table holds it (the first, when it holds several).
    if (const izav::CCommandIdEntry* e = izav::FindCommandIdEntry(id)) {
        // The two menus have separate key columns, so the same command may show different keys, or
        // a key in one menu only.
        std::string keys = menuId == IDR_RIV4100TYPE ? e->documentKeys : e->frameKeys;
        // Cuts at the first bar. A value such as "Ctrl+X|Shift+Del" would become "Ctrl+X"; without
        // a bar, find returns npos and substr keeps the whole string.
        keys = keys.substr(0, keys.find('|'));
        // The tab matters to wxWidgets: it takes what follows as the item's accelerator and not
        // just as text to show. So the key must be spelled in a form the toolkit can parse, and no
        // tab is added when there is no key.
        if (!keys.empty())
            t += "\t" + keys;
    }
    return t;
}

// Returns the part of the prompt before the first line break. For ID_FILE_NEW_DOC, "Create a new
// configuration\nNew" gives "Create a new configuration". A text without a break is returned
// whole; an unknown id or a null prompt gives an empty string.
std::string PromptText(int id) {
    const CCommandSpec* c = FindCommand(id);
    if (!c || !c->prompt)
        return {};
    const std::string p = c->prompt;
    return p.substr(0, p.find('\n'));
}

// The counterpart of PromptText, taking what follows the first line break: "New" in the case of
// ID_FILE_NEW_DOC.
std::string ToolTipText(int id) {
    const CCommandSpec* c = FindCommand(id);
    if (!c || !c->prompt)
        return {};
    const std::string p = c->prompt;
    const auto nl = p.find('\n');
    // Without a line break the whole text serves as the tooltip, so a row with a single text shows
    // it in both places. The test is also needed because npos + 1 wraps to 0.
    return nl == std::string::npos ? p : p.substr(nl + 1);
}

// Tries the theme first and draws only as a fallback, so a caller gets an image for any id, even
// one that is not in kCommands.
wxBitmapBundle CommandImage(int id) {
    const wxSize size(16, 16);
    if (const char* icon = ThemeIcon(id)) {
        wxBitmapBundle b = wxArtProvider::GetBitmapBundle(icon, wxART_TOOLBAR, size);
        // An art provider that does not know the name returns an empty bundle instead of failing,
        // so the result has to be tested before it is used.
        if (b.IsOk())
            return b;
    }
    // The bundle holds this one 16 pixel bitmap, so larger sizes on a dense display are scaled
    // from it.
    return wxBitmapBundle(DrawnImage(id, size.x));
}

namespace {

// GTK 3 draws a menu item's image only when the item asks for it always (its
// desktop setting for menu images is off and no longer read). The toolkit is
// loaded with wx; the two calls are looked up in it, so that the build needs
// no GTK headers.
void ShowImageAlways(wxMenuItem* item) {
#ifdef __WXGTK__
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using SetAlways = void (*)(GtkWidget*, int);
    // The three lookups are static, so they run once, at the first call. dlsym gives null for a
    // symbol that is not loaded; the images then simply keep the desktop's setting. The pointer
    // types above must match the C signatures by hand, as no header checks them.
    static const auto imageItemType =
        reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_image_menu_item_get_type"));
    static const auto isA =
        reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto setAlways = reinterpret_cast<SetAlways>(
        dlsym(RTLD_DEFAULT, "gtk_image_menu_item_set_always_show_image"));
    // The GTK widget exists only once the item has joined a menu, so Append calls this after
    // menu->Append; before that the pointer is null and nothing would happen.
    GtkWidget* widget = item->GetMenuItem();
    // The order of the tests counts: the function pointers are checked before imageItemType and
    // isA are called, and the type is checked before the setter, which accepts only an image menu
    // item.
    if (widget && imageItemType && isA && setAlways && isA(widget, imageItemType()))
        setAlways(widget, 1);
#else
    (void)item;
#endif
}

// Adds one entry of a menu list: a separator, an item or nothing. Separators are added without
// looking at their neighbours, so if all commands between two zeros were skipped, two separators
// would stand together.
void Append(wxMenu* menu, int id, int menuId) {
    if (id == 0) {
        menu->AppendSeparator();
        return;
    }
    const std::string text = MenuText(id, menuId);
    // A command without a text for this menu is left out silently. When a newly listed command
    // does not appear, its column in kCommands is the first place to look.
    if (text.empty())
        return;
    // Being checkable wins over having an image: ID_TOOLS_GRID is in kMenuIcons too, but becomes a
    // check item here and so gets no bitmap below.
    const wxItemKind kind = IsCheckCommand(id) ? wxITEM_CHECK : wxITEM_NORMAL;
    // The item carries the toolkit's id for the command, not the command id itself, so event
    // handlers must be bound with the same conversion. The prompt goes in as the help string,
    // which wxWidgets shows in the status bar while the item is highlighted.
    auto* item = new wxMenuItem(menu, izav::WxIdOfCommand(id), wxString::FromUTF8(text),
                                wxString::FromUTF8(PromptText(id)), kind);
    // The toolkit takes an item's image only before the item joins its
    // menu, and none beside a check mark.
    if (kind == wxITEM_NORMAL &&
        std::find(kMenuIcons.begin(), kMenuIcons.end(), id) != kMenuIcons.end())
        item->SetBitmap(CommandImage(id));
    // From here on the menu owns the item and deletes it.
    menu->Append(item);
    // Only items that were given a bitmap above qualify, which leaves out check items and commands
    // outside kMenuIcons.
    if (item->GetBitmap().IsOk())
        ShowImageAlways(item);
}

// The new menu belongs to the caller until it is appended to a bar or to another menu. Pass the
// same menuId as for the bar, since it decides which texts and keys are used and which ids are
// dropped.
wxMenu* MakeMenu(std::initializer_list<int> ids, int menuId) {
    auto* menu = new wxMenu;
    for (int id : ids)
        Append(menu, id, menuId);
    return menu;
}

} // namespace

// Makes a new bar with new menus at each call, and the caller takes it over. To add a command,
// give it a row in kCommands with a text in the column of each menu that shall hold it, then put
// its id into the list of the matching branch; either step alone shows nothing.
wxMenuBar* BuildMenuBar(int menuId, wxMenu** fileMenu) {
    auto* bar = new wxMenuBar;
    wxMenu* file = nullptr;
    if (menuId == IDR_RIV4100TYPE) {
        // Kept in a variable, unlike most menus here, because the caller may ask for it at the
        // end.
        file = MakeMenu({ID_FILE_NEW_DOC, ID_FILE_OPEN_DOC, ID_FILE_CLOSE_DOC, ID_FILE_SAVE_DOC,
                         ID_FILE_SAVEAS_DOC, 0, ID_FILE_MERGE, ID_FILE_IMPORT_ZEV, 0, ID_DOWNLOAD,
                         ID_FILE_UPLOAD, 0, ID_EXPORT_MMC, ID_IMPORT_MMC, 0, ID_FILE_GALLERY_EXPORT,
                         ID_FILE_GALLERY_IMPORT, 0, ID_FILE_EXIT},
                        menuId);
        bar->Append(file, "&File");
        bar->Append(MakeMenu({ID_EDIT_UNDO_DOC, ID_EDIT_REDO_DOC, 0, ID_EDIT_CUT_DOC,
                              ID_EDIT_COPY_DOC, ID_EDIT_PASTE_DOC, ID_EDIT_DELETE_DOC, 0,
                              ID_EDIT_MOVEUP, ID_EDIT_MOVEDOWN, ID_EDIT_DEVICE_HIDESHOW, 0,
                              ID_EDIT_SELECT_NEXT, ID_EDIT_SELECT_PREV, ID_EDIT_SELECT_ALL, 0,
                              ID_EDIT_LABEL, ID_EDIT_DEVICE_IDS, ID_EDIT_DEVICE_SETTING},
                             menuId),
                    "&Edit");
        // Needs a name of its own so that the zoom submenu can be added before the menu joins the
        // bar.
        wxMenu* view = MakeMenu({ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_LAYOUT_TOOLBOX, 0,
                                 ID_VIEW_PROPERTIES, 0, ID_VIEW_EXPANDALL, ID_VIEW_COLLAPSEALL, 0,
                                 ID_VIEW_OPENPAGE, ID_VIEW_OPEN_ALLPAGES, ID_VIEW_CLOSEALLPAGES, 0,
                                 ID_ZOOM_IN, ID_ZOOM_OUT},
                                menuId);
        // Comes after the list, so Zoom stands last in the View menu. The submenu is then owned by
        // the View menu.
        view->AppendSubMenu(MakeMenu({ID_VIEW_ZOOM50, ID_VIEW_ZOOM100, ID_VIEW_ZOOM200,
                                      ID_VIEW_ZOOM300, ID_VIEW_ZOOM400},
                                     menuId),
                            "&Zoom");
        bar->Append(view, "&View");
        bar->Append(
            MakeMenu({ID_INSERT_DEVICE, ID_INSERT_PAGE, 0, ID_INSERT_BUTTON, ID_INSERT_PANEL},
                     menuId),
            "&Insert");
        bar->Append(
            MakeMenu({ID_LAYOUT_CENTER_VERTICAL, ID_LAYOUT_CENTER_HORIZONTAL, 0, ID_LAYOUT_GROUP,
                      ID_LAYOUT_UNGROUP, 0, ID_LAYOUT_BRING_TO_FRONT, ID_LAYOUT_BRING_FORWARD,
                      ID_LAYOUT_SEND_BACKWARD, ID_LAYOUT_SEND_TO_BACK, 0, ID_TOOLS_GRID,
                      ID_TOOLS_BORDER, ID_LAYOUT_SNAP_GRID, 0, ID_OPTIONS_GRID_BORDER_DOC},
                     menuId),
            "&Layout");
        // No Window menu: the configuration windows are tabs, which list
        // and bring forward the open configurations themselves.
        bar->Append(MakeMenu({ID_TOOLS_GALLERY, 0, ID_TOOLS_ADVANCED_MODE}, menuId), "&Tools");
    } else {
        // The ids here all have a text for menu 128. Grid and border settings stand under Tools in
        // this bar with ID_OPTIONS_GRID_BORDER, while the other bar has them under Layout with
        // ID_OPTIONS_GRID_BORDER_DOC.
        file = MakeMenu({ID_FILE_NEW_DOC, ID_FILE_OPEN_DOC, 0, ID_FILE_IMPORT_ZEV, ID_FILE_UPLOAD,
                         ID_IMPORT_MMC, 0, ID_FILE_GALLERY_EXPORT, ID_FILE_GALLERY_IMPORT, 0,
                         ID_FILE_EXIT},
                        menuId);
        bar->Append(file, "&File");
        bar->Append(MakeMenu({ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_PROPERTIES}, menuId),
                    "&View");
        bar->Append(
            MakeMenu({ID_TOOLS_GALLERY, ID_OPTIONS_GRID_BORDER, 0, ID_TOOLS_ADVANCED_MODE}, menuId),
            "&Tools");
    }
    // Shared by both bars, as its two commands have texts in both columns, and added after the
    // branches so that Help comes last.
    bar->Append(MakeMenu({ID_HELP_CONTENTS, 0, ID_APP_ABOUT}, menuId), "&Help");
    // The bar still owns the File menu: the pointer handed out must not be deleted, nor used after
    // the bar has gone.
    if (fileMenu)
        *fileMenu = file;
    return bar;
}
