// Steps shared by the scenarios: the way a person starts a configuration,
// picks an item in the tree and clicks in the layout.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/treebase.h>

#include "editor/model/geometry.h"
#include "support/gui/modal_driver.h"

class CDocRIV4100;
class CFolder;
class CFrameBase;
class CLayoutCanvas;
class CTreeViewRIV4100;
class CWidget;
class CFolderPage;
class wxTreeCtrl;
class CPropShtProperties;
class wxButton;
class wxDialog;
class wxTextCtrl;
class wxWindow;

namespace izav::dialogs {
class CDropDownList;
class CNameList;
} // namespace izav::dialogs

namespace izav::test {

// Every scenario: a display, one modal driver for its whole length (a window
// nobody scripted fails the test instead of hanging), everything closed at
// the end.
class E2e : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CModalDriver m_modals;
};

std::string ReadAll(const std::filesystem::path& file);

// A configuration to open (a home device alone) and an older binary to
// import, written into `folder`.
struct FilesToOpen {
    std::filesystem::path viz, zev;
};
FilesToOpen MakeFilesToOpen(const std::filesystem::path& folder);

// File > New answers the welcome dialog with Create.
CDocRIV4100* NewConfiguration(CModalDriver& modals);

// File > New, then in the tree a device after Home ("New Device"); null
// when a step did not give its window.
CDocRIV4100* NewConfigurationWithDevice(CModalDriver& modals);

// The same with a page in the new device; null when a step did not give its
// window or folder.
CDocRIV4100* NewConfigurationWithDevicePage(CModalDriver& modals);

CFolder* Device(CDocRIV4100& doc, int index);

// The item of the tree whose text is `text`, searched depth first.
wxTreeItemId FindItem(CTreeViewRIV4100& tree, const wxTreeItemId& from, const std::string& text);

// A click on the item in the tree, as the user selects it.
void SelectInTree(CTreeViewRIV4100& tree, const std::string& text);

// A left click at the canvas point (with Ctrl: added to the selection). The
// button comes up where it went down: a press on an item armed a drag, which
// a release without motion ends as a click.
void ClickAt(CLayoutCanvas& canvas, const CPoint& at, bool ctrl);

void ClickInLayout(CFrameBase& child, const CWidget* item, bool ctrl);

// A click on the open page's free space, as the user selects the page.
void ClickOnPage(CFrameBase& child);

// A real click of the mouse at `at` (client coordinates of `window`). A
// window manager gives the clicked window's top-level window the keyboard
// first; without one (a bare Xvfb) the step does that itself, so that the
// keys that follow go where they would go for a user.
void ClickOnScreen(wxWindow* window, const wxPoint& at);

// Whether the keyboard is in `window` or a window inside it.
bool HasFocus(const wxWindow* window);

// --- The Properties sheet and the controls of its pages and dialogs ---

// The Properties sheet as View > Properties opens it (null when closed).
CPropShtProperties* PropertiesSheet();
CPropShtProperties* OpenProperties();
void CloseProperties();

// A click on the sheet's tab of `page` (it must be inserted).
void ShowTab(CPropShtProperties& sheet, int page);

// The enabled button below `parent` whose text is `label`; null when none.
wxButton* ButtonLabelled(wxWindow* parent, const std::string& label);
// A click on the button: its command event, from the button.
void Click(wxButton* button);
void ClickOK(wxDialog* dialog);
// The user picks entry `index` of a list (its selection event follows).
void Choose(izav::dialogs::CNameList* list, int index);
void Choose(izav::dialogs::CDropDownList* list, int index);
// The user types `text` over the text of `edit` (UTF-8).
void Type(wxTextCtrl* edit, const std::string& text);

// The user picks the page `target` in a jump or link dialog's tree.
void ChooseTarget(wxTreeCtrl* tree, const CFolderPage* target);

// A model snapshot without what a configuration file does not keep: the
// groups of a page, the inactive states of a button and the reference
// counts of the bitmaps (the inactive states hold references too).
std::string WhatAFileKeeps(const std::string& snapshot);

} // namespace izav::test
