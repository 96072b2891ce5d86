// Context menu 154 as the windows load it: six pop-ups in their fixed order,
// every item carrying the wx id of its command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/menu.h>

#include "editor/docview/command_ids.h"
#include "editor/views/context_menu.h"
#include "support/gui/gui_environment.h"

namespace {

using namespace izav::views;

class ContextMenus : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

// The pop-up as text: commands by number, "-" for a separator, a pop-up
// inside as its label with its items in brackets.
std::string Outline(const wxMenu& menu) {
    std::string out;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (!out.empty())
            out += ' ';
        if (item->IsSeparator())
            out += '-';
        else if (item->GetSubMenu())
            out +=
                item->GetItemLabelText().ToStdString() + "[" + Outline(*item->GetSubMenu()) + "]";
        else
            out += std::to_string(ContextMenuCommand(*item));
    }
    return out;
}

TEST_F(ContextMenus, SixPopupsInTheirOrderWithTheirCommands) {
    struct Case {
        int index;
        const char* name;
        const char* outline;
    };
    const std::vector<Case> cases = {
        {CONTEXTMENU_SYSTEM, "Contextmenu System", "32926 - 32790"},
        {CONTEXTMENU_DEVICE, "Contextmenu Device",
         "32924 - 32805 32806 - 32783 32784 32785 32786 - 32788 32789 - 32915 32902 - 32796 "
         "32790"},
        {CONTEXTMENU_PAGE, "Contextmenu Page",
         "32803 32806 - 32783 32784 32785 32786 - 32788 32789 - 32796 32790"},
        {CONTEXTMENU_OBJECT, "Contextmenu Object",
         "32783 32784 32785 32786 - 32918 32843 32844 32913 - 32832 32833 - 32796 32790"},
        {CONTEXTMENU_VIEW_PAGE, "Contextmenu View Page",
         "32927 32863 32861 - 32783 32784 32785 32786 - Zoom[32892 32893 32894 32895 32896] "
         "32796 32790"},
        {CONTEXTMENU_MULTIPLE_OBJECTS, "Contextmenu Multiple Objects",
         "32783 32784 32785 32786 - 32918 32843 32844 32913 - 32832 32833 - 32840"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<wxMenu> menu = LoadContextMenu(c.index);
        ASSERT_TRUE(menu) << c.name;
        EXPECT_STREQ(ContextMenuName(c.index), c.name);
        EXPECT_EQ(Outline(*menu), c.outline) << c.name;
    }
    EXPECT_FALSE(LoadContextMenu(-1));
    EXPECT_FALSE(LoadContextMenu(CONTEXTMENU_COUNT));
    EXPECT_STREQ(ContextMenuName(CONTEXTMENU_COUNT), "");
}

TEST_F(ContextMenus, ItemsCarryTheWxIdsOfTheirCommandsAndTheirTexts) {
    std::unique_ptr<wxMenu> menu = LoadContextMenu(CONTEXTMENU_OBJECT);
    ASSERT_TRUE(menu);
    // Cut travels under the stock id, so the menu bar's handlers take it.
    wxMenuItem* cut = FindContextMenuItem(*menu, ID_EDIT_CUT_DOC);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetId(), izav::WxIdOfCommand(ID_EDIT_CUT_DOC));
    EXPECT_EQ(cut->GetItemLabelText(), "Cut");
    EXPECT_EQ(FindContextMenuItem(*menu, ID_EDIT_LABEL)->GetItemLabelText(), "Label ...");
    EXPECT_TRUE(FindContextMenuItem(*menu, ID_VIEW_PROPERTIES)->IsCheckable());
    EXPECT_EQ(FindContextMenuItem(*menu, ID_LAYOUT_GROUP), nullptr);

    // Deleting reaches into the pop-ups inside; each load is a fresh copy.
    std::unique_ptr<wxMenu> page = LoadContextMenu(CONTEXTMENU_VIEW_PAGE);
    ASSERT_TRUE(DeleteContextMenuItem(*page, ID_VIEW_ZOOM200));
    EXPECT_FALSE(DeleteContextMenuItem(*page, ID_VIEW_ZOOM200));
    EXPECT_EQ(FindContextMenuItem(*page, ID_VIEW_ZOOM200), nullptr);
    std::unique_ptr<wxMenu> again = LoadContextMenu(CONTEXTMENU_VIEW_PAGE);
    EXPECT_NE(FindContextMenuItem(*again, ID_VIEW_ZOOM200), nullptr);
}

} // namespace
