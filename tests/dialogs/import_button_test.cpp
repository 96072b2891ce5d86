// The import-button dialog on a small configuration: the sorted document
// list, the tree of devices, pages and buttons, and OK only on a button.
#include "editor/dialogs/dlg_import_button.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/treectrl.h>

#include "editor/documents/doc_riv4100.h"
#include "support/gui/gui_environment.h"
#include "support/model/config_builder.h"

using izav::dialogs::CDlgImportButton;

namespace {

// Every item's text below `item`, depth-first, indented by level.
void Walk(wxTreeCtrl* tree, wxTreeItemId item, int level, std::string& out) {
    // Each level of the recursion has its own cookie, so walking a child's subtree does not
    // disturb the position among its siblings.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
        // The item passed in is not written itself; its children start at level 0. A button two
        // levels further down gets 2 * 2 = 4 spaces.
        out += std::string(level * 2, ' ') + tree->GetItemText(child).utf8_string() + "\n";
        Walk(tree, child, level + 1, out);
    }
}

TEST(ImportButtonDialog, ShowsDevicesPagesAndButtonsAndEnablesOkOnAButton) {
    IZAV_REQUIRE_GUI();
    // The dialog is given pointers to these documents, so they are declared before it and outlive
    // it.
    CDocRIV4100 living, attic;
    living.SetFileName("living.viz");
    attic.SetFileName("Attic.viz");
    CFolderDevice* tv = izav::test::AddDevice(living, "TV");
    CFolderPage* main = izav::test::AddPage(*tv, "Main");
    izav::test::AddButton(*main)->SetLabel("Play");
    izav::test::AddButton(*main, 50)->SetLabel("Stop");
    izav::test::AddPage(*tv, "System", FOLDER_SYSTEM_PAGE); // not offered
    CFolderDevice* home = izav::test::AddDevice(living, "Home", FOLDER_HOME_DEVICE);
    izav::test::AddPage(*home, "Start", FOLDER_HOME_PAGE);

    // The documents are passed in the opposite order to the one expected in the list, so the check
    // below shows that the dialog sorts them.
    CDlgImportButton dialog(nullptr, {&living, &attic});
    ASSERT_EQ(dialog.GetCombo()->GetCount(), 2u);
    EXPECT_EQ(dialog.GetCombo()->GetString(0), "Attic.viz") << "sorted without case";
    EXPECT_EQ(dialog.GetCombo()->GetString(1), "living.viz");
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());

    dialog.GetCombo()->SetSelection(1);
    // Setting the selection from the program sends no event, so the handler that fills the tree is
    // called by hand.
    dialog.OnSelchangeConfigFile();
    wxTreeCtrl* tree = dialog.GetTree();
    std::string shape;
    Walk(tree, tree->GetRootItem(), 0, shape);
    // The system page is left out, while the home device and its page are listed like the others.
    // Devices, pages and buttons keep the order in which they were added.
    EXPECT_EQ(shape, "TV\n  Main\n    Play\n    Stop\nHome\n  Start\n");

    // Select the page, then a button.
    wxTreeItemIdValue cookie;
    const wxTreeItemId device = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId page = tree->GetFirstChild(device, cookie);
    // Stop was added after Play, so it is the page's last child. Choosing it rather than the first
    // button shows that the dialog returns the selected one.
    const wxTreeItemId stop = tree->GetLastChild(page);
    tree->SelectItem(page);
    // The pending events are handled first, so that the dialog has reacted to the selection before
    // the button is checked.
    izav::test::PumpUntilIdle();
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
    EXPECT_EQ(dialog.GetSelectedButton(), nullptr);
    tree->SelectItem(stop);
    izav::test::PumpUntilIdle();
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
    // This has to stop the test on null, because the next line reads the label through the
    // pointer.
    ASSERT_NE(dialog.GetSelectedButton(), nullptr);
    EXPECT_EQ(dialog.GetSelectedButton()->GetLabel(), "Stop");
}

TEST(ImportButtonDialog, WithoutDocumentsEverythingStaysEmpty) {
    IZAV_REQUIRE_GUI();
    CDlgImportButton dialog(nullptr, {});
    EXPECT_EQ(dialog.GetCombo()->GetCount(), 0u);
    // The count covers all levels below the root, so zero means that no device, page or button is
    // there.
    EXPECT_EQ(dialog.GetTree()->GetChildrenCount(dialog.GetTree()->GetRootItem()), 0u);
    EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
}

} // namespace
