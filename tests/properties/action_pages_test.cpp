// The action list pages on the real sheet over a real network document: the
// item texts, adding through the real dialogs (answered from inside their
// modal loops), editing, deleting and moving by the action each item names,
// the GID rules and the hard keys. After every step, its undo and its redo
// the link counts must match the aliases and the model must be what it was.
#include <gtest/gtest.h>

#include <functional>

#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/hardkey.h"
#include "editor/properties/action_pages.h"
#include "platform/registry.h"
#include "support/gui/modal_driver.h"
#include "support/properties/sheet_fixture.h"
#include "support/scripted_notifier.h"

namespace {

using izav::test::CheckLinkInvariant;
using izav::test::ModelSnapshot;

// Built as a local object inside each test body rather than used as the gtest base, so that the
// check for a GUI in SetUp comes before the sheet is created.
struct ActionsFixture : izav::test::SheetFixture {
    izav::test::CModalDriver modals;
    izav::test::ScriptedNotifier notifier;
    CFolderDevice* tv = nullptr;
    CFolderPage* second_page = nullptr;

    // Both the device and the home device need hard keys. The home gets them only when it has
    // none, since a second set would add to the keys that the tests address by position, 0 for
    // Volume + up to 4 for Mute.
    ActionsFixture() {
        tv = dynamic_cast<CFolderDevice*>(device);
        second_page = AddPage(device, doc->GetPageWidth(), 468);
        CFolderSet::AddHardkeysRIV4100(device);
        if (Home()->GetNrOfHardkeys() == 0)
            CFolderSet::AddHardkeysRIV4100(Home());
    }
    CPropPgeButtonActions& ButtonPage() {
        return Page<CPropPgeButtonActions>(CPropShtProperties::PAGE_BUTTON_ACTIONS);
    }
    CPropPgeRIV4100Hardkeys& KeyPage() {
        return Page<CPropPgeRIV4100Hardkeys>(CPropShtProperties::PAGE_HARDKEYS);
    }
    CFolderDevice* HomeDevice() { return dynamic_cast<CFolderDevice*>(Home()); }

    // Runs one edit of the page; it must push exactly one entry of `type`,
    // keep the link counts right, and undo and redo must give the model
    // before and after back, with the page showing the list again.
    void Step(const char* what, int type, const std::function<void()>& edit,
              CPropPgeActionList& page) {
        SCOPED_TRACE(what);
        const std::string before = ModelSnapshot(*doc);
        const int entries = Entries();
        edit();
        EXPECT_EQ(Entries(), entries + 1);
        EXPECT_EQ(TopType(), type);
        EXPECT_TRUE(CheckLinkInvariant(*doc).empty());
        const std::string after = ModelSnapshot(*doc);
        // Without this, an edit that pushed an entry but changed nothing would pass the undo check
        // below, as both snapshots would be equal anyway.
        EXPECT_NE(before, after);
        // Taken before the undo, so that the list after the redo is compared with what the page
        // showed right after the edit. The step ends in the redone state, and later steps build on
        // it.
        const std::vector<std::string> shown = Items(page);
        doc->OnEditUndo();
        EXPECT_EQ(ModelSnapshot(*doc), before);
        EXPECT_TRUE(CheckLinkInvariant(*doc).empty());
        doc->OnEditRedo();
        EXPECT_EQ(ModelSnapshot(*doc), after);
        EXPECT_TRUE(CheckLinkInvariant(*doc).empty());
        EXPECT_EQ(Items(page), shown) << "the page shows the list after the redo";
    }

    // Texts of the items directly below the root, from top to bottom. An empty tree has no root
    // item to start from, so it is answered first.
    static std::vector<std::string> Items(CPropPgeActionList& page) {
        std::vector<std::string> texts;
        wxTreeCtrl* tree = page.Tree();
        if (tree->IsEmpty())
            return texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), cookie); i.IsOk();
             i = tree->GetNextChild(tree->GetRootItem(), cookie))
            texts.push_back(tree->GetItemText(i).utf8_string());
        return texts;
    }
    // The action index behind each item, in the same order as Items. The two differ from plain row
    // numbers once an action has no item: with action 4 hidden, the fifth row stands for action 5.
    static std::vector<int> Indexes(CPropPgeActionList& page) {
        std::vector<int> out;
        wxTreeCtrl* tree = page.Tree();
        if (tree->IsEmpty())
            return out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), cookie); i.IsOk();
             i = tree->GetNextChild(tree->GetRootItem(), cookie))
            out.push_back(page.ItemAction(i));
        return out;
    }
    // Takes an action index, not a row. An action without an item fails the assertion, which
    // leaves only this helper, so the calling test goes on with the old selection.
    static void SelectAction(CPropPgeActionList& page, int index) {
        const wxTreeItemId item = page.FindItem(index);
        ASSERT_TRUE(item.IsOk()) << index;
        page.Tree()->SelectItem(item);
    }
    // Selects the tree item of a target dialog that `match` names.
    static bool ChooseIn(wxTreeCtrl* tree, const std::function<bool(const wxString&)>& match) {
        // Walks depth first and stops at the first match, so a text that occurs twice selects the
        // upper item. It is a std::function because the lambda has to call itself, and each level
        // keeps its own cookie. The root's own text is never compared.
        std::function<bool(wxTreeItemId)> walk = [&](wxTreeItemId parent) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId i = tree->GetFirstChild(parent, cookie); i.IsOk();
                 i = tree->GetNextChild(parent, cookie)) {
                if (match(tree->GetItemText(i))) {
                    tree->SelectItem(i);
                    return true;
                }
                if (walk(i))
                    return true;
            }
            return false;
        };
        return walk(tree->GetRootItem());
    }
    // The next dialog of type D gets `fill`, then its OK.
    template <typename D> void AnswerOK(std::function<void(D&)> fill) {
        // Only registers the answer; it has to be called before the command that opens the dialog,
        // since that command does not return until the dialog ends. The filler is captured by
        // value because it runs after this function has returned.
        modals.Drive([fill](wxDialog* dialog) {
            D* d = dynamic_cast<D*>(dialog);
            ASSERT_NE(d, nullptr);
            fill(*d);
            const bool ok = d->OnOK();
            // The dialog is ended even when its OnOK refuses. Otherwise the modal loop would keep
            // running and the test would hang instead of failing at the check below.
            d->EndModal(ok ? wxID_OK : wxID_CANCEL);
            EXPECT_TRUE(ok);
        });
    }

    // Model building: an alias counted as a reader would count it.
    CActionAlias* AddLink(CWidgetButton* owner, int type, CFolderDevice* d, CFolderPage* p,
                          CWidgetButton* b, CHardkey* k, bool count = true) {
        // Builds the link directly in the model, with no undo entry. The counts have to be raised
        // here by the same rules that CheckLinkInvariant applies, or the first Step on the page
        // would fail.
        auto alias = std::make_unique<CActionAlias>();
        alias->SetActionType(ACTION_ALIAS);
        alias->SetAliasType(type);
        alias->SetFolderDevice(d);
        alias->SetFolderPage(p);
        alias->SetWidgetButton(b);
        alias->SetHardkey(k);
        CActionAlias* raw = alias.get();
        owner->AddAction(std::move(alias));
        // An incomplete link counts nowhere. A jump counts its device and page; a button link
        // counts device, page and button; a hard key link counts device and key but no page.
        if (count && raw->IsComplete()) {
            d->IncreaseLink();
            if (type != ALIAS_HARDKEY)
                p->IncreaseLink();
            if (b && type == ALIAS_BUTTON)
                b->IncreaseLink();
            if (k && type == ALIAS_HARDKEY)
                k->IncreaseLink();
        }
        return raw;
    }
    // The duration is in tenths of a second, so 6.0 is shown as "0.6 sec". AddDelay takes whole
    // seconds instead, and its 0.5 is shown as "Delay 0.5 sec".
    void AddBeep(CWidgetButton* owner, float tenths) {
        auto beep = std::make_unique<CActionBeep>();
        beep->SetActionType(ACTION_BEEP);
        beep->SetDuration(tenths);
        beep->SetFrequency(500);
        beep->SetVolume(84.0f);
        owner->AddAction(std::move(beep));
    }
    void AddDelay(CWidgetButton* owner, float seconds) {
        auto delay = std::make_unique<CActionDelay>();
        delay->SetActionType(ACTION_DELAY);
        delay->SetDelay(seconds);
        owner->AddAction(std::move(delay));
    }
};

// The GUI check has to run before a test body builds its ActionsFixture, which opens real windows.
class ActionPages : public ::testing::Test {
protected:
    void SetUp() override { IZAV_REQUIRE_GUI(); }
};

TEST_F(ActionPages, EachKindHasItsTextAndAHiddenLinkShiftsNothing) {
    ActionsFixture f;
    CHardkey* mute = f.HomeDevice()->GetHardkey(4);
    mute->SetHardkeyLabel("");
    f.AddBeep(f.button, 6.0f);  // 0
    f.AddDelay(f.button, 0.5f); // 1
    auto learned = std::make_unique<CActionIRCode>();
    learned->SetActionType(ACTION_IRCODE);
    learned->SetIRCodeType(IRCODE_LEARNED);
    f.button->AddAction(std::move(learned));                                // 2
    f.AddLink(f.button, ALIAS_JUMP, f.tv, f.second_page, nullptr, nullptr); // 3
    // A link whose button a file did not bring: no item.
    f.AddLink(f.button, ALIAS_BUTTON, f.tv, f.page, nullptr, nullptr);          // 4
    f.AddLink(f.button, ALIAS_BUTTON, f.tv, f.page, f.second, nullptr);         // 5
    f.AddLink(f.button, ALIAS_HARDKEY, f.HomeDevice(), nullptr, nullptr, mute); // 6
    // The label is set after the link was added but before the page reads the actions, so the item
    // shows the new text.
    f.second->SetLabel("Stop");
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    auto& page = f.ButtonPage();
    const std::string home = f.Home()->GetFolderName();
    EXPECT_EQ(ActionsFixture::Items(page),
              (std::vector<std::string>{"Beep: 0.6 sec", "Delay 0.5 sec", "Learned IR Code",
                                        "Jump to Device - Page 1", "Link to Device - Page 0 - Stop",
                                        "Link to " + home + " - Mute"}));
    // Seven actions give six items. The step from 3 to 5 is the hidden link, and every item after
    // it must still name its own action rather than its row.
    EXPECT_EQ(ActionsFixture::Indexes(page), (std::vector<int>{0, 1, 2, 3, 5, 6}));
    f.ExpectSound();

    // Deleting the item after the hidden link removes the link to "Stop".
    f.Step(
        "delete after a hidden link", UNDO_BUTTON_ACTIONS,
        [&] {
            ActionsFixture::SelectAction(page, 5);
            page.OnDelete();
            EXPECT_EQ(f.second->IsLinked(), 0);
            // Seven actions become six. The hidden link stays at 4, and the link to the mute key
            // slides from 6 to 5.
            EXPECT_EQ(f.button->GetNrOfActions(), 6);
            EXPECT_NE(izav::AsAlias(f.button->GetAction(4)), nullptr);
            EXPECT_EQ(izav::AsAlias(f.button->GetAction(5))->GetHardkey(), mute);
        },
        page);
    // Moving the hard-key link up swaps it with the jump, the hidden link
    // stays where it is.
    f.Step(
        "move over a hidden link", UNDO_BUTTON_ACTIONS,
        [&] {
            ActionsFixture::SelectAction(page, 5);
            // The item above action 5 belongs to action 3, so these two are exchanged. Swapping
            // with the direct neighbour, action 4, would change nothing that the user can see.
            page.OnMoveup();
            EXPECT_EQ(izav::AsAlias(f.button->GetAction(3))->GetHardkey(), mute);
            EXPECT_EQ(izav::AsAlias(f.button->GetAction(5))->GetAliasType(), ALIAS_JUMP);
            EXPECT_EQ(f.button->GetAction(4)->GetActionType(), ACTION_ALIAS);
            // The selection follows the moved action to its new index, so that repeated moves act
            // on the same one.
            EXPECT_EQ(page.ItemAction(page.Tree()->GetSelection()), 3);
        },
        page);
}

TEST_F(ActionPages, AddingThroughTheDialogs) {
    ActionsFixture f;
    // The delay dialog starts from the stored value, so it is reset here to keep the 0.5 expected
    // below independent of what an earlier case saved.
    CRegistry().SaveRegistryText("Action Delay", "");
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    auto& page = f.ButtonPage();

    f.Step(
        "beep", UNDO_BUTTON_ACTIONS,
        [&] {
            f.AnswerOK<CDlgAddBeep>([](CDlgAddBeep& d) {
                EXPECT_EQ(d.FrequencyEdit()->GetValue(), "500");
                EXPECT_EQ(d.DurationEdit()->GetValue(), "0.6");
                // The slider runs opposite to the volume: 84 is shown at position 43.
                EXPECT_EQ(d.VolumeSlider()->GetValue(), 127 - 84);
                d.FrequencyEdit()->ChangeValue("1000");
                d.DurationEdit()->ChangeValue("0.65");
            });
            page.OnAddbeep();
            CActionBeep* beep = izav::AsBeep(f.button->GetAction(0));
            ASSERT_NE(beep, nullptr);
            // The field takes seconds and the model keeps tenths: 0.65 typed becomes 6.5.
            EXPECT_FLOAT_EQ(beep->GetDuration(), 6.5f);
            EXPECT_EQ(beep->GetFrequency(), 1000);
        },
        page);
    f.Step(
        "delay", UNDO_BUTTON_ACTIONS,
        [&] {
            f.AnswerOK<CDlgAddDelay>(
                [](CDlgAddDelay& d) { EXPECT_EQ(d.DelayEdit()->GetValue(), "0.5"); });
            page.OnAdddelay();
            EXPECT_EQ(ActionsFixture::Items(page).back(), "Delay 0.5 sec");
            // Confirming the dialog also stores the delay, with its unit, as the start value for
            // the next one.
            EXPECT_EQ(CRegistry().GetRegistryText("Action Delay"), "0.5 sec");
        },
        page);
    f.Step(
        "jump", UNDO_BUTTON_ACTIONS,
        [&] {
            f.AnswerOK<CDlgCreateJump>([](CDlgCreateJump& d) {
                EXPECT_TRUE(ActionsFixture::ChooseIn(
                    d.Tree(), [](const wxString& t) { return t == "Page 1"; }));
            });
            page.OnCreatejump();
            // The new jump counts once on its page and once on that page's device.
            EXPECT_EQ(f.second_page->IsLinked(), 1);
            EXPECT_EQ(f.tv->IsLinked(), 1);
            EXPECT_EQ(ActionsFixture::Items(page).back(), "Jump to Device - Page 1");
        },
        page);
    // Renamed before the step takes its first snapshot, so the new label is in both states and is
    // not part of what undo reverts.
    f.second->SetLabel("Stop");
    f.Step(
        "link", UNDO_BUTTON_ACTIONS,
        [&] {
            f.AnswerOK<CDlgCreateLink>([](CDlgCreateLink& d) {
                EXPECT_TRUE(ActionsFixture::ChooseIn(
                    d.Tree(), [](const wxString& t) { return t == "Stop"; }));
            });
            page.OnCreatelink();
            EXPECT_EQ(f.second->IsLinked(), 1);
            // One count comes from the jump made before and one from this link, as both lead into
            // the same device.
            EXPECT_EQ(f.tv->IsLinked(), 2);
            EXPECT_EQ(ActionsFixture::Items(page).back(), "Link to Device - Page 0 - Stop");
        },
        page);
    // Every registered answer was used, so each command really opened its dialog.
    EXPECT_EQ(f.modals.Pending(), 0u);

    // A delay dialog opened now starts from the stored 0.5 sec; editing the
    // beep keeps its tenths as they are: the field shows 0.65 as it is, so a
    // duration left untouched reads back unchanged.
    f.Step(
        "edit beep", UNDO_BUTTON_ACTIONS,
        [&] {
            f.AnswerOK<CDlgAddBeep>([](CDlgAddBeep& d) {
                EXPECT_EQ(d.DurationEdit()->GetValue(), "0.65");
                d.FrequencyEdit()->ChangeValue("2000");
            });
            ActionsFixture::SelectAction(page, 0);
            page.OnDblclkActions();
            EXPECT_FLOAT_EQ(izav::AsBeep(f.button->GetAction(0))->GetDuration(), 6.5f);
            EXPECT_EQ(izav::AsBeep(f.button->GetAction(0))->GetFrequency(), 2000);
        },
        page);

    // A delay that is not a whole tenth (as a file may bring) is shown as it
    // is and kept when confirmed unchanged; its item still reads to a tenth.
    izav::AsDelay(f.button->GetAction(1))->SetDelay(1.25f);
    // This edit is made without Step, which demands a changed model and one new entry, while here
    // the value is confirmed as it stands.
    f.AnswerOK<CDlgAddDelay>([](CDlgAddDelay& d) { EXPECT_EQ(d.DelayEdit()->GetValue(), "1.25"); });
    ActionsFixture::SelectAction(page, 1);
    page.OnDblclkActions();
    EXPECT_FLOAT_EQ(izav::AsDelay(f.button->GetAction(1))->GetDelay(), 1.25f);
    // 1.25 lies exactly halfway between two tenths, and the item is expected to show the even one,
    // 1.2, not 1.3. Only the text is rounded; the model keeps 1.25.
    EXPECT_EQ(ActionsFixture::Items(page)[1], "Delay 1.2 sec");
}

TEST_F(ActionPages, RetargetingALinkToAHardKeyMovesTheCountsByOne) {
    ActionsFixture f;
    CHardkey* volUp = f.HomeDevice()->GetHardkey(0);
    // Before the edit the device, the page and the button are each counted once for this link.
    f.AddLink(f.button, ALIAS_BUTTON, f.tv, f.page, f.second, nullptr);
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    auto& page = f.ButtonPage();
    f.Step(
        "retarget", UNDO_BUTTON_ACTIONS,
        [&] {
            f.AnswerOK<CDlgCreateLink>([&](CDlgCreateLink& d) {
                // Editing opens on the link's own target.
                const wxTreeItemId selected = d.Tree()->GetSelection();
                ASSERT_TRUE(selected.IsOk());
                EXPECT_EQ(d.Tree()->GetItemImage(selected), CDlgCreateLink::IMG_BUTTON);
                EXPECT_TRUE(ActionsFixture::ChooseIn(
                    d.Tree(), [&](const wxString& t) { return t == volUp->GetHardkeyName(); }));
            });
            ActionsFixture::SelectAction(page, 0);
            page.OnDblclkActions();
            // The old target has to give back all three counts. The new one raises only the key
            // and the home device, because a hard key link has no page.
            EXPECT_EQ(f.second->IsLinked(), 0);
            EXPECT_EQ(f.tv->IsLinked(), 0);
            EXPECT_EQ(f.page->IsLinked(), 0);
            EXPECT_EQ(volUp->IsLinked(), 1);
            EXPECT_EQ(f.HomeDevice()->IsLinked(), 1);
        },
        page);
}

TEST_F(ActionPages, MovesAtTheEndsDoNothingAndTheArrowKeysWrap) {
    ActionsFixture f;
    f.AddBeep(f.button, 1.0f);
    f.AddDelay(f.button, 2.0f);
    f.AddBeep(f.button, 3.0f);
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    auto& page = f.ButtonPage();
    const std::string before = ModelSnapshot(*f.doc);
    const int entries = f.Entries();
    // Action 0 has nothing above it and action 2 nothing below. Such a move must leave no undo
    // entry either, which is why Step is not used here.
    ActionsFixture::SelectAction(page, 0);
    page.OnMoveup();
    ActionsFixture::SelectAction(page, 2);
    page.OnMovedown();
    EXPECT_EQ(ModelSnapshot(*f.doc), before);
    EXPECT_EQ(f.Entries(), entries);

    // True means that the page handled the key itself, and false leaves it to the tree. The page
    // steps in only at the ends: down from action 2 goes to 0, and up from 0 goes to 2.
    EXPECT_TRUE(page.OnKeydownActions(WXK_DOWN)); // on the last: to the first
    EXPECT_EQ(page.ItemAction(page.Tree()->GetSelection()), 0);
    EXPECT_TRUE(page.OnKeydownActions(WXK_UP)); // on the first: to the last
    EXPECT_EQ(page.ItemAction(page.Tree()->GetSelection()), 2);
    // The selection is at 2 with a neighbour above, so the page declines the key and does not move
    // the selection.
    EXPECT_FALSE(page.OnKeydownActions(WXK_UP)); // inside: the tree's own move

    f.Step(
        "move down", UNDO_BUTTON_ACTIONS,
        [&] {
            // The first beep trades places with the delay, and the selection goes with it from 0
            // to 1.
            ActionsFixture::SelectAction(page, 0);
            page.OnMovedown();
            EXPECT_EQ(
                ActionsFixture::Items(page),
                (std::vector<std::string>{"Delay 2.0 sec", "Beep: 0.1 sec", "Beep: 0.3 sec"}));
            EXPECT_EQ(page.ItemAction(page.Tree()->GetSelection()), 1);
        },
        page);
    f.Step(
        "delete key", UNDO_BUTTON_ACTIONS,
        [&] {
            // Action 2 is the 0.3 second beep, still last after the move, so the key leaves the
            // delay and the other beep.
            ActionsFixture::SelectAction(page, 2);
            EXPECT_TRUE(page.OnKeydownActions(WXK_DELETE));
            EXPECT_EQ(f.button->GetNrOfActions(), 2);
        },
        page);
}

// Delete Action and the two moves are on only where they can act: Delete
// while an action is selected, a move while the selected action has a
// neighbour on that side; with no action (or none selected) all three are off.
TEST_F(ActionPages, DeleteAndMovesAreOnOnlyWhereTheyCanAct) {
    ActionsFixture f;
    f.AddBeep(f.button, 1.0f);
    f.AddDelay(f.button, 2.0f);
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    auto& page = f.ButtonPage();
    // Puts the three buttons into one text, '+' for on and '-' for off, in the order delete, up,
    // down. A button that is not found counts as off, so "+-+" means that only moving up is
    // barred.
    auto state = [&page] {
        std::string s;
        for (int id : {1040, 1038, 1039}) {
            wxWindow* b = page.FindWindow(id);
            s += b && b->IsEnabled() ? '+' : '-';
        }
        return s; // delete, up, down
    };
    page.Tree()->UnselectAll();
    EXPECT_EQ(state(), "---") << "nothing selected";
    ActionsFixture::SelectAction(page, 0);
    EXPECT_EQ(state(), "+-+") << "the first of two";
    ActionsFixture::SelectAction(page, 1);
    EXPECT_EQ(state(), "++-") << "the last of two";
    // Action 1 is selected, so the delay goes and the beep stays as the only action, with no
    // neighbour on either side.
    page.OnDelete();
    ASSERT_EQ(f.button->GetNrOfActions(), 1);
    ActionsFixture::SelectAction(page, 0);
    EXPECT_EQ(state(), "+--") << "the only one";
    page.OnDelete();
    ASSERT_EQ(f.button->GetNrOfActions(), 0);
    EXPECT_EQ(state(), "---") << "an empty list";
    // One undo takes back only the second deletion, so the list holds one action again and both
    // moves stay off.
    f.doc->OnEditUndo();
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    ActionsFixture::SelectAction(page, 0);
    EXPECT_EQ(state(), "+--") << "after the undo";
}

TEST_F(ActionPages, GIDOneShowsNormalActionsSilentlyAndAChosenGIDIsOneEntry) {
    ActionsFixture f;
    ASSERT_GT(f.doc->GetNrOfGIDs(), 0);
    // Written straight into the model, as if loaded that way. Showing the page must turn it into
    // -1, the value of a button that runs its own actions.
    f.button->SetGID(1);
    // Cleared so that the check below can tell whether merely showing the page marks the document
    // as changed. The entry count is kept for the same reason.
    f.doc->SetModified(false);
    const int entries = f.Entries();
    f.SelectButton(f.button, f.page);
    f.sheet->SetActiveTab(TAB_BUTTON_ACTIONS);
    auto& page = f.ButtonPage();
    EXPECT_TRUE(page.NormalActions()->GetValue());
    EXPECT_EQ(f.button->GetGID(), -1);
    EXPECT_FALSE(f.doc->GetModified());
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_FALSE(page.GIDList()->IsEnabled());
    EXPECT_TRUE(page.CommandButton(1036)->IsEnabled());

    const CGID gid = f.doc->GetGID(0);
    f.Step(
        "choose a GID", UNDO_BUTTON_ACTIONS,
        [&] {
            // Setting the value from code does not send the button's event, so the handler is
            // called by hand. Switching the mode and picking the GID may push only one entry
            // together, as Step allows no more.
            page.SpecialAction()->SetValue(true);
            page.OnActiontypeGids();
            EXPECT_FALSE(page.CommandButton(1036)->IsEnabled());
            EXPECT_FALSE(page.Tree()->IsEnabled());
            // The list is offset by one from the document: row 1 stands for the document's GID 0.
            page.GIDList()->SetSelection(1);
            page.OnSelchangeGid();
            EXPECT_EQ(f.button->GetGID(), gid.GetGID());
            EXPECT_TRUE(f.doc->GetModified());
        },
        page);
    // The page shows the chosen GID again after the redo.
    EXPECT_TRUE(page.SpecialAction()->GetValue());
    EXPECT_EQ(page.GIDList()->GetSelection(), 1);
    f.Step(
        "back to actions", UNDO_BUTTON_ACTIONS,
        [&] {
            page.NormalActions()->SetValue(true);
            // This one call resets the GID to -1 and pushes the entry, with no further choice
            // needed.
            page.OnActiontypeActions();
            EXPECT_EQ(f.button->GetGID(), -1);
        },
        page);
}

TEST_F(ActionPages, HardKeysKeepTheirListsAndOnlyProgrammableKeysAreEdited) {
    ActionsFixture f;
    // The device has to be in place before Select announces the new kind of selection, since the
    // sheet picks its pages and their content from it.
    f.Selection().GetCtrlDevice().SetFolderDevice(f.tv);
    f.Select(SEL_TREE_DEVICE);
    f.sheet->SetActiveTab(3);
    auto& page = f.KeyPage();
    ASSERT_TRUE(page.IsInserted());
    EXPECT_EQ(page.GetCurrentIndex(), 0);
    EXPECT_EQ(page.KeyButton(0)->GetToolTipText(), "Volume +");

    page.OnKey(2); // Channel +
    // The key buttons act as one group: choosing Channel + has to release Volume +, which was
    // current at first.
    EXPECT_TRUE(page.KeyButton(2)->GetValue());
    EXPECT_FALSE(page.KeyButton(0)->GetValue());
    CHardkey* key = f.tv->GetHardkey(2);
    f.Step(
        "beep on a key", UNDO_DEVICE_ACTIONS,
        [&] {
            // An empty filler accepts the dialog with the values it opened with.
            f.AnswerOK<CDlgAddBeep>([](CDlgAddBeep&) {});
            page.OnAddbeep();
            EXPECT_EQ(key->GetNrOfActions(), 1);
        },
        page);
    f.Step(
        "link on a key", UNDO_DEVICE_ACTIONS,
        [&] {
            f.AnswerOK<CDlgCreateLink>([](CDlgCreateLink& d) {
                EXPECT_TRUE(ActionsFixture::ChooseIn(
                    d.Tree(), [](const wxString& t) { return t == "Play"; }));
            });
            page.OnCreatelink();
            // "Play" is the label of the fixture's first button, so the link made on the key is
            // counted there.
            EXPECT_EQ(f.button->IsLinked(), 1);
        },
        page);
    f.Step(
        "a GID on a key", UNDO_DEVICE_ACTIONS,
        [&] {
            // Special action and GID work as they do for a button, but the value goes to the key
            // and the entry is of the device kind.
            page.SpecialAction()->SetValue(true);
            page.OnActiontypeGids();
            page.GIDList()->SetSelection(1);
            page.OnSelchangeGid();
            EXPECT_EQ(key->GetGID(), f.doc->GetGID(0).GetGID());
        },
        page);
    // Back to the list, which still holds the beep as action 0 and the link as action 1. The
    // checks below rely on that order.
    page.NormalActions()->SetValue(true);
    page.OnActiontypeActions();

    // A key that is not programmable only moves.
    key->SetProgramable(false);
    // The flag was changed directly in the model, so the key is chosen again to make the page read
    // it.
    page.OnKey(2);
    EXPECT_FALSE(page.CommandButton(1036)->IsEnabled());
    // Action 1 is the last of two, so moving up is possible and stays on, while deleting and
    // adding are off for this key.
    ActionsFixture::SelectAction(page, 1);
    EXPECT_TRUE(page.CommandButton(1038)->IsEnabled());
    EXPECT_FALSE(page.CommandButton(1040)->IsEnabled());
    const int entries = f.Entries();
    page.OnAddbeep(); // no dialog comes (the driver would fail the test)
    ActionsFixture::SelectAction(page, 0);
    // The handler is called although its button is off: it has to check the key itself and leave
    // both the list and the undo history alone.
    page.OnDelete();
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_EQ(key->GetNrOfActions(), 2);
    f.Step(
        "move on a fixed key", UNDO_DEVICE_ACTIONS,
        [&] {
            // The beep and the link trade places, which puts the link first. Order is the one
            // thing about a fixed key's list that may change.
            ActionsFixture::SelectAction(page, 0);
            page.OnMovedown();
            EXPECT_EQ(key->GetAction(0)->GetActionType(), ACTION_ALIAS);
        },
        page);
}

TEST_F(ActionPages, TargetTreesMarkTheCurrentOneAndForgetAGoneTarget) {
    ActionsFixture f;
    CFolderPage* hiddenHome = f.AddPage(f.Home(), 582, 468, FOLDER_HOME_PAGE);
    // The tree is expected to show this name without its brackets, so it is looked up as "Hall"
    // below.
    hiddenHome->SetFolderName("[Hall]");
    hiddenHome->SetHidden(true);
    // Position 1 is Volume -, which therefore has to be absent from the link tree further down.
    f.HomeDevice()->GetHardkey(1)->SetProgramable(false);
    CFolderPage* gone = f.AddPage(f.device, 582, 468);

    // These dialogs are never shown modally. InitDialog_ fills the tree and OnOK is called
    // directly, so no answer is registered with the driver.
    CDlgCreateJump jump;
    jump.SetDocument(f.doc.get());
    jump.SetCurrentFolder(f.page);
    // Set before InitDialog_, which preselects the remembered page. It is the device's third page
    // and so appears as "Page 2".
    f.doc->SetLastJumpPage(gone);
    jump.InitDialog_();
    ASSERT_TRUE(jump.Tree()->GetSelection().IsOk());
    EXPECT_EQ(jump.Tree()->GetItemText(jump.Tree()->GetSelection()), "Page 2");
    EXPECT_TRUE(
        ActionsFixture::ChooseIn(jump.Tree(), [](const wxString& t) { return t == "Hall"; }));
    EXPECT_TRUE(ActionsFixture::ChooseIn(
        jump.Tree(), [](const wxString& t) { return t == "Page 0 (Currently selected)"; }));
    // The last choice counts, and that is the page the jump would start from, so OnOK has to
    // refuse it with a message.
    EXPECT_FALSE(jump.OnOK());
    EXPECT_EQ(f.notifier.Texts().back(), "Please select a page. Do not select a disabled page.");

    // The remembered page leaves the model: nothing is preselected.
    std::unique_ptr<CFolder> detached = f.device->DetachFolder(f.device->FindSubFolder(gone));
    // The detached page is still alive, owned by the pointer above, but no longer in the model.
    // The dialog has to find that out by itself and must not offer the page.
    CDlgCreateJump again;
    again.SetDocument(f.doc.get());
    again.InitDialog_();
    const wxTreeItemId none = again.Tree()->GetSelection();
    EXPECT_TRUE(!none.IsOk() || none == again.Tree()->GetRootItem());
    detached.reset();

    CDlgCreateLink link;
    link.SetDocument(f.doc.get());
    link.SetCurrentWidget(f.button);
    link.InitDialog_();
    std::vector<std::string> keys;
    wxTreeCtrl* tree = link.Tree();
    wxTreeItemIdValue cookie, inner;
    // Walks two levels, the devices and then their direct children, and keeps only the items that
    // carry the hard key image. The other device has hard keys as well, and none of them may turn
    // up in the list.
    for (wxTreeItemId d = tree->GetFirstChild(tree->GetRootItem(), cookie); d.IsOk();
         d = tree->GetNextChild(tree->GetRootItem(), cookie))
        for (wxTreeItemId k = tree->GetFirstChild(d, inner); k.IsOk();
             k = tree->GetNextChild(d, inner))
            if (tree->GetItemImage(k) == CDlgCreateLink::IMG_HARDKEY)
                keys.push_back(tree->GetItemText(k).utf8_string());
    // Only the home device's programmable keys (Volume - is not).
    EXPECT_EQ(keys, (std::vector<std::string>{"Volume +", "Channel +", "Channel -", "Mute"}));
    EXPECT_TRUE(ActionsFixture::ChooseIn(
        tree, [](const wxString& t) { return t == "Play (Currently selected)"; }));
    // The selected button is the one being edited, and a link from a button to itself is refused.
    EXPECT_FALSE(link.OnOK());
    EXPECT_EQ(f.notifier.Texts().back(), "Please select a valid button or hard button.");
    EXPECT_TRUE(ActionsFixture::ChooseIn(tree, [](const wxString& t) { return t == "Channel +"; }));
    ASSERT_TRUE(link.OnOK());
    // Channel + is at position 2. OnOK remembers it in the document, not in the dialog, which is
    // how the next dialog can open on it.
    EXPECT_EQ(f.doc->GetLastHardkeyPosition(), 2);
    // The next link dialog opens on that key.
    CDlgCreateLink next;
    next.SetDocument(f.doc.get());
    next.InitDialog_();
    ASSERT_TRUE(next.Tree()->GetSelection().IsOk());
    EXPECT_EQ(next.Tree()->GetItemText(next.Tree()->GetSelection()), "Channel +");
}

TEST_F(ActionPages, TheHomeDeviceKeysAreEditedTheSameWay) {
    ActionsFixture f;
    // The same page serves the home device. It is reached through the home kind of selection, and
    // its entries are device entries too.
    f.Selection().GetCtrlDevice().SetFolderDevice(f.HomeDevice());
    f.Select(SEL_TREE_HOME_DEVICE);
    f.sheet->SetActiveTab(3);
    auto& page = f.KeyPage();
    ASSERT_TRUE(page.IsInserted());
    page.OnKey(4);
    CHardkey* mute = f.HomeDevice()->GetHardkey(4);
    f.Step(
        "delay on the home mute", UNDO_DEVICE_ACTIONS,
        [&] {
            // A comma is accepted as the decimal separator: "1,5" has to give 1.5 seconds.
            f.AnswerOK<CDlgAddDelay>([](CDlgAddDelay& d) { d.DelayEdit()->ChangeValue("1,5"); });
            page.OnAdddelay();
            ASSERT_EQ(mute->GetNrOfActions(), 1);
            EXPECT_FLOAT_EQ(izav::AsDelay(mute->GetAction(0))->GetDelay(), 1.5f);
            EXPECT_EQ(ActionsFixture::Items(page), std::vector<std::string>{"Delay 1.5 sec"});
        },
        page);
}

TEST_F(ActionPages, BecomingTheActiveTabReadsTheListAgain) {
    ActionsFixture f;
    f.SelectButton(f.button, f.page);
    auto& page = f.ButtonPage();
    EXPECT_TRUE(ActionsFixture::Items(page).empty());
    // Added behind the page's back, with no notice and no undo entry, so the page cannot know of
    // it until it reads the list again.
    f.AddDelay(f.button, 2.0f); // changed elsewhere
    wxNotebook* book = f.sheet->GetNotebook();
    const int at = book->FindPage(&page);
    ASSERT_NE(at, wxNOT_FOUND);
    // The notebook's page change is sent by hand, with this page as the new one and 0 as the old,
    // so the test does not depend on which tab is really in front. ProcessEvent runs the handlers
    // before it returns, so the list can be checked at once.
    wxBookCtrlEvent event(wxEVT_NOTEBOOK_PAGE_CHANGED, book->GetId(), at, 0);
    event.SetEventObject(book);
    book->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(ActionsFixture::Items(page), std::vector<std::string>{"Delay 2.0 sec"});
}

} // namespace
