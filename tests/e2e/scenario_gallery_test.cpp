// Scenario 5: the gallery as a user works with it. A button of one
// configuration is dragged into the gallery, then from the gallery into a
// page of another configuration; the gallery is exported, emptied and the
// export imported again. Checked: the gallery database and its pictures, the
// models, the history, and the export file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include "e2e_fixture.h"
#include "e2e_steps.h"
#include "editor/dialogs/dlg_import_gallery.h"
#include "editor/dialogs/dlg_input_string.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/dialogs/edit_controls.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/docview/command_ids.h"
#include "editor/docview/drag_manager.h"
#include "editor/gallery/gallery_transfer.h"
#include "editor/gallery/ui/gallery_controls.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/shell/config_edit_app.h"
#include "editor/shell/main_frame.h"
#include "editor/shell/wnd_splash.h"
#include "editor/views/child_frame.h"
#include "editor/views/items/view_page.h"
#include "editor/views/items/view_widget.h"
#include "editor/views/layout/layout_canvas.h"
#include "editor/views/layout/scroll_view_base.h"
#include "editor/views/tree/tree_view.h"
#include "platform/app_paths.h"
#include "support/documents/history_checks.h"
#include "support/gallery/gallery_fixture.h"
#include "support/gui/gui_environment.h"
#include "support/gui/pixels.h"

namespace fs = std::filesystem;

using namespace izav::test;
using izav::test::GalleryFixture;

namespace {

// Rows of a query on a database file, each value as text ("NULL" for none),
// read straight through the driver, apart from the code under test.
std::vector<std::vector<std::string>> Rows(const fs::path& file, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(GalleryFixture::QueryRows(file, sql, rows)) << sql;
    return rows;
}

fs::path GalleryFolder() {
    return izav::ApplicationFolder() / "Gallery";
}

fs::path GalleryFile() {
    return GalleryFolder() / "gallery.db";
}

// A picture file by what it holds (a gallery renames its pictures as it
// takes them in): its size and a hash of its bytes; "missing" when there is
// no such file.
std::string PictureOf(const std::string& bitmapId) {
    if (bitmapId == "-1" || bitmapId == "NULL")
        return "none";
    const auto named =
        Rows(GalleryFile(), "SELECT BMP_FILENAME FROM BITMAPS WHERE BMP_ID = " + bitmapId);
    if (named.empty())
        return "dangling " + bitmapId;
    const fs::path file = GalleryFolder() / "Bitmaps" / named[0][0];
    if (!fs::is_regular_file(file))
        return "missing " + named[0][0];
    const std::string bytes = ReadAll(file);
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

// What a gallery shows, without its numbering: per group its categories by
// name, a bitmap category with its pictures, a button category with its
// buttons in their order (every column, pictures by content) and each
// button's actions and codes.
std::string GalleryContent() {
    std::ostringstream out;
    const auto categories =
        Rows(GalleryFile(), "SELECT GC_GRP_ID, CAT_NAME, CAT_ID FROM GRP_CAT JOIN CATEGORIES ON "
                            "GC_CAT_ID = CAT_ID ORDER BY GC_GRP_ID, CAT_NAME");
    for (const auto& category : categories) {
        out << "group " << category[0] << " category " << category[1] << "\n";
        // The bitmap page shows the pictures of the bitmap group; those an
        // import files under a button category too are nowhere to be seen.
        std::vector<std::string> pictures;
        if (category[0] == "0")
            for (const auto& b :
                 Rows(GalleryFile(),
                      "SELECT CBM_BMP_ID FROM CAT_BMP WHERE CBM_CAT_ID = " + category[2]))
                pictures.push_back(PictureOf(b[0]));
        std::sort(pictures.begin(), pictures.end());
        for (const std::string& p : pictures)
            out << "  bitmap " << p << "\n";
        const auto buttons = Rows(
            GalleryFile(),
            "SELECT BUT_ID, BUT_LABEL, BUT_BMP_ACT_RELEASED, BUT_BMP_ACT_PRESSED, "
            "BUT_BMP_IACT_RELEASED, BUT_BMP_IACT_PRESSED, BUT_CLR_ACT_BACK_RELEASED, "
            "BUT_CLR_ACT_BACK_PRESSED, BUT_CLR_IACT_BACK_RELEASED, BUT_CLR_IACT_BACK_PRESSED, "
            "BUT_CLR_ACT_TEXT_RELEASED, BUT_CLR_ACT_TEXT_PRESSED, BUT_CLR_IACT_TEXT_RELEASED, "
            "BUT_CLR_IACT_TEXT_PRESSED, BUT_FONTSIZE, BUT_WIDTH, BUT_HEIGHT, BUT_GID, "
            "BUT_FUNCTION_ID FROM CAT_BUT JOIN BUTTONS ON CBU_BUT_ID = BUT_ID WHERE CBU_CAT_ID = " +
                category[2] + " ORDER BY CBU_ORDERNR, BUT_ID");
        for (const auto& b : buttons) {
            out << "  button";
            for (size_t c = 1; c < b.size(); ++c)
                out << " " << (c >= 2 && c <= 5 ? PictureOf(b[c]) : b[c]);
            out << "\n";
            const auto actions = Rows(
                GalleryFile(), "SELECT ACT_ID, ACT_TYPE, ACT_ORDERNR, ACT_DURATION, "
                               "ACT_DURATION_TYPE, ACT_FREQUENCY, ACT_IRCODE_TYPE, ACT_VOLUME FROM "
                               "BUT_ACT JOIN ACTIONS ON BA_ACT_ID = ACT_ID WHERE BA_BUT_ID = " +
                                   b[0] + " ORDER BY ACT_ORDERNR, ACT_ID");
            for (const auto& a : actions) {
                out << "    action";
                for (size_t c = 1; c < a.size(); ++c)
                    out << " " << a[c];
                for (const auto& code :
                     Rows(GalleryFile(), "SELECT COD_CODE FROM ACT_COD JOIN CODES ON ACO_COD_ID = "
                                         "COD_ID WHERE ACO_ACT_ID = " +
                                             a[0] + " ORDER BY ACO_ORDERNR"))
                    out << " " << code[0];
                out << "\n";
            }
        }
    }
    return out.str();
}

int Count(const std::string& sql) {
    const auto rows = Rows(GalleryFile(), sql);
    return rows.empty() ? -1 : std::stoi(rows[0][0]);
}

CPropShtGallery* GallerySheet() {
    return dynamic_cast<CPropShtGallery*>(
        E2eSession::Frame().GetModeless(CMainFrame::Modeless::Gallery));
}

// A new configuration with a device, a page in it, the page open in the
// layout and selected.
CDocRIV4100* ConfigurationWithPage(CModalDriver& modals, CFolderPage*& page) {
    CDocRIV4100* doc = NewConfigurationWithDevicePage(modals);
    if (!doc)
        return nullptr;
    CFrameBase* child = E2eSession::ChildOf(doc);
    CTreeViewRIV4100& tree = *child->GetTreeView();
    CFolder* device = Device(*doc, doc->GetNrOfFolders() - 1);
    page = device && device->GetNrOfFolders() == 1
               ? dynamic_cast<CFolderPage*>(device->GetFolder(0))
               : nullptr;
    if (!page)
        return nullptr;
    SelectInTree(tree, page->GetFolderName());
    E2eSession::Send(ID_VIEW_OPENPAGE);
    if (!child->GetLayoutView()->GetCurrentPageView())
        return nullptr;
    ClickOnPage(*child);
    return doc;
}

// A left drag with the mouse: pressed at `from` of `source`, moved past the
// drag threshold, then over `to` (screen), released there. The events go to
// the window the press was in, as a captured mouse sends them. The effect the
// target showed just before the release.
izav::DragEffect DragWithMouse(wxWindow* source, const wxPoint& from, const wxPoint& to) {
    auto mouse = [&](wxEventType type, const wxPoint& at, bool left) {
        wxMouseEvent e(type);
        e.SetEventObject(source);
        e.SetPosition(at);
        e.SetLeftDown(left);
        source->ProcessWindowEvent(e);
    };
    mouse(wxEVT_LEFT_DOWN, from, true);
    PumpUntilIdle();
    const wxSize threshold = izav::CDragManager::Threshold();
    mouse(wxEVT_MOTION, from + wxPoint(threshold.x + 2, threshold.y + 2), true);
    mouse(wxEVT_MOTION, source->ScreenToClient(to), true);
    const izav::DragEffect shown = izav::CDragManager::Get().GetCurrentEffect();
    mouse(wxEVT_LEFT_UP, source->ScreenToClient(to), false);
    PumpUntilIdle();
    return shown;
}

wxPoint CentreOfItem(CTreeCtrlCategories* tree, const std::string& text) {
    wxRect r;
    const wxTreeItemId item = tree->FindItem(text);
    EXPECT_TRUE(item.IsOk()) << text;
    EXPECT_TRUE(item.IsOk() && tree->GetBoundingRect(item, r, true)) << text;
    return tree->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}

// The picture a model keeps for a button state, loaded afresh from a file.
std::unique_ptr<CCeBitmap> LoadPicture(const fs::path& file) {
    auto picture = std::make_unique<CCeBitmap>();
    const bool png = file.extension() == ".png" || file.extension() == ".PNG";
    if (!(png ? picture->LoadPNG(file, false) : picture->SetBitmap(file)))
        return nullptr;
    return picture;
}

bool SamePicture(const CCeBitmap* a, const CCeBitmap* b) {
    return a && b && (CBitmapSet::ComparePNG(*a, *b) || CBitmapSet::Compare(*a, *b));
}

// The check mark the menu shows for a command now.
bool Checked(int command) {
    wxUpdateUIEvent event(izav::WxIdOfCommand(command));
    event.SetEventObject(&E2eSession::Frame());
    E2eSession::Frame().ProcessWindowEvent(event);
    return event.GetSetChecked() && event.GetChecked();
}

void PressKey(wxWindow* window, int key) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = key;
    e.SetEventObject(window);
    window->ProcessWindowEvent(e);
    PumpUntilIdle();
}

// The gallery window as it looks now, beside the main window's shots.
void GalleryShot(CPropShtGallery& sheet, const std::string& step) {
    sheet.Refresh();
    sheet.Update();
    SaveImage(CaptureWindow(&sheet), "e2e-s5-gallery-" + step);
}

TEST_F(E2e, AButtonGoesThroughTheGalleryIntoAnotherConfigurationAndTheGalleryMovesHomes) {
    const fs::path folder = E2eSession::Workspace("scenario5");
    // The start's picture lies over the main window for its time; drags
    // begin once it went, as the user's would.
    ASSERT_TRUE(PumpUntil([] { return CWndSplash::GetSplashScreen() == nullptr; },
                          std::chrono::seconds(30)));
    // The first start made the gallery in the private home.
    ASSERT_TRUE(fs::is_regular_file(GalleryFile()));
    EXPECT_TRUE(E2eSession::Enabled(ID_TOOLS_GALLERY));

    // Configuration A: a page with a button from Insert > Button (the
    // gallery's default button, pictures and all), labelled "Vol+".
    CFolderPage* pageA = nullptr;
    CDocRIV4100* a = ConfigurationWithPage(m_modals, pageA);
    ASSERT_NE(a, nullptr);
    CFrameBase* childA = E2eSession::ChildOf(a);
    E2eSession::Send(ID_INSERT_BUTTON);
    ASSERT_EQ(pageA->GetNrOfWidgets(), 1);
    auto* button = dynamic_cast<CWidgetButton*>(pageA->GetWidget(0));
    ASSERT_NE(button, nullptr);
    ClickInLayout(*childA, button, false);
    m_modals.Drive([](wxDialog* d) {
        auto* dialog = dynamic_cast<izav::dialogs::CDlgLabel*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->GetEdit()->SetValue("Vol+");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->ProcessWindowEvent(ok);
    });
    E2eSession::Send(ID_EDIT_LABEL);
    ASSERT_EQ(button->GetLabel(), "Vol+");
    const CCeBitmap* face = a->GetBitmapSet()->GetBitmap(button->GetBitmap(0));
    ASSERT_NE(face, nullptr);
    E2eSession::Shot("s5", "button-in-a");

    // The gallery through its command, beside the main window (where the
    // user moves it), on its button page.
    EXPECT_FALSE(Checked(ID_TOOLS_GALLERY));
    E2eSession::Send(ID_TOOLS_GALLERY);
    CPropShtGallery* sheet = GallerySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->IsShown());
    EXPECT_TRUE(Checked(ID_TOOLS_GALLERY));
    // The main window starts maximised; a window manager keeps a maximised
    // window's size, so it is restored before it is made narrower, and it
    // stays clear of the gallery by more than a window manager's borders.
    E2eSession::Frame().Maximize(false);
    E2eSession::Frame().SetSize(0, 0, 760, 1000);
    sheet->Move(800, 0);
    sheet->Notebook()->SetSelection(1);
    // The drags find windows by their places on the screen: both windows
    // are where they were put, side by side, before one begins.
    EXPECT_TRUE(PumpUntil([&] {
        return sheet->ClientToScreen(wxPoint(0, 0)).x >= 800 &&
               E2eSession::Frame().GetScreenRect().GetRight() < sheet->GetScreenRect().GetLeft();
    }));
    CPropPgeGalButton* buttons = sheet->ButtonPage();
    ASSERT_NE(buttons, nullptr);
    CTreeCtrlCategories* tree = buttons->Tree();
    // "New category..." asks the name.
    m_modals.Drive([](wxDialog* d) {
        auto* ask = dynamic_cast<izav::dialogs::CDlgInputString*>(d);
        ASSERT_NE(ask, nullptr);
        ask->GetEdit()->SetValue("Mine");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(ask->GetOkButton());
        ask->ProcessWindowEvent(ok);
    });
    wxCommandEvent newCategory(wxEVT_BUTTON, CPropPgeGalButton::IDC_NEW);
    newCategory.SetEventObject(buttons->FindWindow(CPropPgeGalButton::IDC_NEW));
    buttons->FindWindow(CPropPgeGalButton::IDC_NEW)->ProcessWindowEvent(newCategory);
    PumpUntilIdle();
    ASSERT_TRUE(tree->FindItem("Mine").IsOk());
    E2eSession::Shot("s5", "gallery-open");
    GalleryShot(*sheet, "open");

    // A's button dragged onto "Mine".
    const int buttonsBefore = Count("SELECT COUNT(*) FROM BUTTONS");
    CViewWidget* shown = childA->GetLayoutView()->FindViewWidget(button);
    ASSERT_NE(shown, nullptr);
    const CRect r = shown->GetScrnCoordinates();
    const izav::DragEffect intoGallery = DragWithMouse(
        childA->GetCanvas(), wxPoint(r.left + 5, r.top + 5), CentreOfItem(tree, "Mine"));
    EXPECT_EQ(intoGallery, izav::DragEffect::Copy);
    EXPECT_FALSE(izav::CDragManager::Get().IsDragging());
    // A keeps its button; the gallery holds a copy with its label and picture.
    EXPECT_EQ(pageA->GetNrOfWidgets(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), buttonsBefore + 1);
    const auto stored =
        Rows(GalleryFile(), "SELECT BUT_LABEL, BMP_FILENAME, BUT_WIDTH, BUT_HEIGHT FROM BUTTONS "
                            "JOIN CAT_BUT ON CBU_BUT_ID = BUT_ID JOIN CATEGORIES ON CBU_CAT_ID = "
                            "CAT_ID JOIN BITMAPS ON BMP_ID = BUT_BMP_ACT_RELEASED WHERE CAT_NAME "
                            "= 'Mine'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], "Vol+");
    EXPECT_EQ(stored[0][2], std::to_string(button->GetDimension(false).GetWidth()));
    EXPECT_EQ(stored[0][3], std::to_string(button->GetDimension(false).GetHeight()));
    const auto inGallery = LoadPicture(GalleryFolder() / "Bitmaps" / stored[0][1]);
    EXPECT_TRUE(SamePicture(inGallery.get(), face)) << stored[0][1];
    tree->SelectItem(tree->FindItem("Mine"));
    PumpUntilIdle();
    CListBoxODButtons* list = buttons->List();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetButton(0)->GetLabel(), "Vol+");
    E2eSession::Shot("s5", "button-in-gallery");
    GalleryShot(*sheet, "button-in-gallery");

    // Configuration B: the gallery's button dragged onto its page.
    CFolderPage* pageB = nullptr;
    CDocRIV4100* b = ConfigurationWithPage(m_modals, pageB);
    ASSERT_NE(b, nullptr);
    CFrameBase* childB = E2eSession::ChildOf(b);
    ASSERT_EQ(pageB->GetNrOfWidgets(), 0);
    const int historyB = b->GetUndoRedo().GetNrOfElements(false);
    list->SetSelection(0);
    buttons->OnSelchangeListButtons();
    const CRect pageRect = childB->GetLayoutView()->GetCurrentPageView()->GetScrnCoordinates();
    const wxPoint dropAt = childB->GetCanvas()->ClientToScreen(
        wxPoint((pageRect.left + pageRect.right) / 2, (pageRect.top + pageRect.bottom) / 2));
    const izav::DragEffect intoB = DragWithMouse(list, wxPoint(20, 20), dropAt);
    EXPECT_EQ(intoB, izav::DragEffect::Copy);
    ASSERT_EQ(pageB->GetNrOfWidgets(), 1);
    auto* dropped = dynamic_cast<CWidgetButton*>(pageB->GetWidget(0));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetLabel(), "Vol+");
    EXPECT_TRUE(SamePicture(b->GetBitmapSet()->GetBitmap(dropped->GetBitmap(0)), face));
    EXPECT_EQ(pageA->GetNrOfWidgets(), 1);
    EXPECT_TRUE(b->GetModified());
    // B's copy lives in B: its document, its picture store.
    EXPECT_EQ(ModelSnapshot(*b).find("WRONG"), std::string::npos);
    EXPECT_TRUE(CheckLinkInvariant(*b).empty());
    EXPECT_EQ(b->GetUndoRedo().GetNrOfElements(false), historyB + 1);
    E2eSession::Shot("s5", "button-in-b");
    // The drop is one step of B's history.
    ASSERT_TRUE(E2eSession::Enabled(ID_EDIT_UNDO_DOC));
    E2eSession::Send(ID_EDIT_UNDO_DOC);
    EXPECT_EQ(pageB->GetNrOfWidgets(), 0);
    E2eSession::Send(ID_EDIT_REDO_DOC);
    ASSERT_EQ(pageB->GetNrOfWidgets(), 1);
    EXPECT_EQ(dynamic_cast<CWidgetButton*>(pageB->GetWidget(0))->GetLabel(), "Vol+");
    E2eSession::Shot("s5", "undone-and-redone");

    // With "Include action list" ticked a gallery button brings its actions:
    // the starter gallery's "Beep" dropped on B's page beeps there.
    wxCheckBox* include = buttons->IncludeActionsControl();
    include->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, include->GetId());
    tick.SetEventObject(include);
    tick.SetInt(1);
    include->ProcessWindowEvent(tick);
    EXPECT_EQ(buttons->GetIncludeActions(), 1);
    tree->SelectItem(tree->FindItem("Standard"));
    PumpUntilIdle();
    ASSERT_EQ(list->Count(), 3);
    ASSERT_EQ(list->GetButton(1)->GetLabel(), "Beep");
    const wxPoint lowerOnB = childB->GetCanvas()->ClientToScreen(
        wxPoint((pageRect.left + pageRect.right) / 2, pageRect.bottom - 60));
    EXPECT_EQ(DragWithMouse(list, wxPoint(20, CListBoxODButtons::kEntryHeight + 20), lowerOnB),
              izav::DragEffect::Copy);
    ASSERT_EQ(pageB->GetNrOfWidgets(), 2);
    auto* beep = dynamic_cast<CWidgetButton*>(pageB->GetWidget(1));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->GetLabel(), "Beep");
    ASSERT_EQ(beep->GetActionSet().GetNrOfActions(), 1);
    auto* sound = dynamic_cast<CActionBeep*>(beep->GetActionSet().GetAction(0));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetFrequency(), 2000);
    EXPECT_EQ(b->GetUndoRedo().GetNrOfElements(false), historyB + 2);
    EXPECT_TRUE(CheckLinkInvariant(*b).empty());
    E2eSession::Shot("s5", "beep-in-b");

    // B saved, closed and opened again: the gallery's buttons, pictures and
    // actions are in the file.
    const fs::path fileB = folder / "b.viz";
    m_modals.ChooseFile(fileB).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_SAVEAS_DOC);
    ASSERT_TRUE(PumpUntil([&] { return !b->GetModified(); }));
    ASSERT_TRUE(fs::is_regular_file(fileB));
    const std::string savedB = ModelSnapshot(*b);
    E2eSession::Send(ID_FILE_CLOSE_DOC);
    ASSERT_EQ(E2eSession::Documents().size(), 1u);
    m_modals.ChooseFile(fileB).Watch([](wxDialog*) {});
    E2eSession::Send(ID_FILE_OPEN_DOC);
    PumpUntil([] { return E2eSession::Documents().size() == 2; });
    ASSERT_EQ(E2eSession::Documents().size(), 2u);
    CDocRIV4100* reopenedB = E2eSession::Documents().back();
    EXPECT_EQ(WhatAFileKeeps(ModelSnapshot(*reopenedB)), WhatAFileKeeps(savedB));
    E2eSession::Shot("s5", "b-reopened");

    // File > Export Gallery: the file dialog, then the message that it went.
    const std::string exported = GalleryContent();
    ASSERT_NE(exported.find("category Mine\n  button Vol+"), std::string::npos) << exported;
    const fs::path gef = folder / "Gallery.gef";
    ASSERT_TRUE(E2eSession::Enabled(ID_FILE_GALLERY_EXPORT));
    m_modals.ChooseFile(gef).AnswerMessage(wxID_OK);
    E2eSession::Send(ID_FILE_GALLERY_EXPORT);
    PumpUntil([&] { return m_modals.Pending() == 0; });
    EXPECT_EQ(m_modals.Pending(), 0u);
    ASSERT_TRUE(fs::is_regular_file(gef));
    EXPECT_EQ(izav::ReadGalleryComment(gef), izav::kGalleryExportComment);
    // The open Gallery window still works on the gallery: the export did
    // not take its connection away.
    EXPECT_NE(sheet->Connection(), nullptr);
    EXPECT_EQ(m_modals.Shown().back().message,
              "Your gallery database has been successfully exported!");
    GalleryShot(*sheet, "exported");

    // The gallery emptied as the user does it: every category of both pages
    // deleted with the Delete key, each answered Yes.
    for (int tab = 0; tab < 2; ++tab) {
        sheet->Notebook()->SetSelection(tab);
        PumpUntilIdle();
        CTreeCtrlCategories* categories =
            tab == 0 ? sheet->BitmapPage()->Tree() : sheet->ButtonPage()->Tree();
        for (int guard = 0; categories->Items().size() > 1 && guard < 20; ++guard) {
            categories->SelectItem(categories->Items()[1]);
            PumpUntilIdle();
            m_modals.AnswerMessage(wxID_YES);
            PressKey(categories, WXK_DELETE);
        }
        EXPECT_EQ(categories->Items().size(), 1u); // " All"
    }
    EXPECT_EQ(m_modals.Pending(), 0u);
    EXPECT_EQ(GalleryContent(), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CATEGORIES"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM BUTTONS"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BUT"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAT_BMP"), 0);
    GalleryShot(*sheet, "emptied");

    // File > Import Gallery: the file, Merge, the message; the gallery holds
    // what was exported, and its window, closed around the import, shows it.
    m_modals.ChooseFile(gef)
        .Drive([](wxDialog* d) {
            ASSERT_NE(dynamic_cast<izav::dialogs::CDlgImportGallery*>(d), nullptr);
            d->EndModal(izav::dialogs::CDlgImportGallery::kMerge);
        })
        .AnswerMessage(wxID_OK);
    E2eSession::Send(ID_FILE_GALLERY_IMPORT);
    PumpUntil([&] { return m_modals.Pending() == 0; });
    EXPECT_EQ(m_modals.Pending(), 0u);
    EXPECT_EQ(m_modals.Shown().back().message,
              "Data has been successfully imported into the Gallery!");
    EXPECT_EQ(GalleryContent(), exported);
    EXPECT_TRUE(fs::is_empty(izav::ApplicationFolder() / "Import") ||
                !fs::exists(izav::ApplicationFolder() / "Import"));
    sheet = GallerySheet();
    ASSERT_NE(sheet, nullptr);
    sheet->Notebook()->SetSelection(1);
    PumpUntilIdle();
    tree = sheet->ButtonPage()->Tree();
    ASSERT_TRUE(tree->FindItem("Mine").IsOk());
    tree->SelectItem(tree->FindItem("Mine"));
    PumpUntilIdle();
    ASSERT_EQ(sheet->ButtonPage()->List()->Count(), 1);
    EXPECT_EQ(sheet->ButtonPage()->List()->GetButton(0)->GetLabel(), "Vol+");
    GalleryShot(*sheet, "imported");

    // Imported again with Replace: the gallery is emptied first, so it
    // holds the export once, not twice.
    m_modals.ChooseFile(gef)
        .Drive([](wxDialog* d) { d->EndModal(izav::dialogs::CDlgImportGallery::kReplace); })
        .AnswerMessage(wxID_OK);
    E2eSession::Send(ID_FILE_GALLERY_IMPORT);
    PumpUntil([&] { return m_modals.Pending() == 0; });
    EXPECT_EQ(m_modals.Shown().back().message,
              "Data has been successfully imported into the Gallery!");
    EXPECT_EQ(GalleryContent(), exported);
    ASSERT_NE(GallerySheet(), nullptr);

    E2eSession::Send(ID_TOOLS_GALLERY);
    EXPECT_EQ(GallerySheet(), nullptr);
    EXPECT_FALSE(Checked(ID_TOOLS_GALLERY));
}

} // namespace
