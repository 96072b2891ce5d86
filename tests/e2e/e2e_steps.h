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

// File > New answers the welcome dialog with Create.
CDocRIV4100* NewConfiguration(CModalDriver& modals);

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

// --- The gallery scenario's steps ---

// A model snapshot (ModelSnapshot) as far as a configuration file keeps it:
// a button's file record holds the pictures and colours of its active states
// only (a button made from the gallery's default button has inactive ones
// too), so those, and the picture use counts they add, are left out.
std::string FileKept(const std::string& snapshot);

} // namespace izav::test
