// The action list pages of the Properties sheet: "Actions" edits the action
// list of the selected button, "Hard buttons" those of the five hard keys of
// the selected device. Both list the actions as a one-level tree (each item
// names its action by index; the tree is rebuilt after every change), add
// beeps, delays, IR codes, jumps and links, edit on double click, delete and
// move. Instead of actions a button or key can carry a GID. Every change is
// one history entry, taken before the model changes.
#pragma once

#include <functional>
#include <memory>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/treectrl.h>

#include "editor/model/values.h"
#include "editor/properties/prop_sheet.h"

class CAction;
class CCommit;
class CActionAlias;
class CActionSet;
class CDlgAddIRCodeRIV4100;
class CDlgCreateJump;
class CDlgCreateLink;
class CFolderDevice;
class CHardkey;
class CUndoRedoElement;
class CWidgetButton;

class CPropPgeActionList : public CPropPage {
public:
    // The images of the items, by the kind of their action.
    enum Image { IMG_BEEP, IMG_DELAY, IMG_IRCODE, IMG_JUMP, IMG_LINK };

    wxTreeCtrl* Tree() const { return m_tree; }
    wxChoice* GIDList() const { return m_gids; }
    wxRadioButton* NormalActions() const { return m_normal; }
    wxRadioButton* SpecialAction() const { return m_special; }
    wxButton* CommandButton(int id) const;
    bool HasDatabaseCode() const { return m_databaseCode; }
    // The index of the action an item names; -1 for none.
    int ItemAction(wxTreeItemId item) const;
    // The item naming the action at `index`; invalid when it has none.
    wxTreeItemId FindItem(int index) const;

    // --- Commands (button clicks, the tree's double click and keys) ---
    void OnAddbeep();
    void OnAdddelay();
    void OnAddircode();
    void OnCreatejump();
    void OnCreatelink();
    void OnDelete();
    void OnMoveup();
    void OnMovedown();
    void OnActiontypeActions();
    void OnActiontypeGids();
    void OnSelchangeGid();
    void OnDblclkActions();
    // A key in the tree; true when the page took it (Delete, wrap-around).
    bool OnKeydownActions(int keyCode);

    ~CPropPgeActionList() override;
    // The page became the active tab.
    void OnSetActive(wxBookCtrlEvent& event);

protected:
    CPropPgeActionList(CPropShtProperties& sheet, const wxString& title, int normalId,
                       int specialId, int gidId);
    void Load() override;

    // --- What the two pages differ in ---
    // Whose list is edited: a button or a hard key; both null when the
    // sheet's selection has none.
    virtual CWidgetButton* OwnerButton() const { return nullptr; }
    virtual CHardkey* OwnerKey() const { return nullptr; }
    // Add, edit and delete are allowed (moves always are).
    virtual bool MayEdit() const { return Actions() != nullptr; }
    // The device whose code set names the functions.
    virtual CFolderDevice* Device() const = 0;
    // Stages in `commit` the history entry that takes the list back.
    virtual CUndoRedoElement& Entry(CCommit& commit) = 0;
    // The IR code types listed like a database code.
    virtual bool ListsAsDatabaseCode(int irCodeType) const = 0;
    virtual void PrepareJump(CDlgCreateJump& dialog) = 0;
    virtual void PrepareLink(CDlgCreateLink& dialog) = 0;
    // Whether editing a delay stores "Action Delay" too.
    virtual bool StoresEditedDelay() const = 0;

private:
    // Stages the entry of Entry(); with `codeSetOf`, the entry also gives that
    // device its present code set back (a first database code sets it). The
    // caller changes the list and pushes the commit.
    void Record(CCommit& commit, CFolderDevice* codeSetOf = nullptr);
    // The device a database code gives its code set to: one without ids, or
    // with the ids every new device starts with and no database code yet;
    // null when its code set stands.
    CFolderDevice* DeviceTakingCodeSet() const;
    // Swaps the selected action with the one below (or above) it.
    void MoveSelected(bool down);
    // The list being edited; null when the sheet's selection has none.
    CActionSet* Actions() const;
    int AddAction(std::unique_ptr<CAction> action);
    // Adds the action at the list's end as one recorded edit; its index.
    int AddRecordedAction(std::unique_ptr<CAction> action);
    int GetGID() const;
    void SetGID(int gid);
    CFunctionID GetFunctionID() const;
    void SetFunctionID(const CFunctionID& id);
    void CheckFunctionID();
    void AppendAlias(std::unique_ptr<CActionAlias> alias);
    void ReplaceAlias(int index, std::unique_ptr<CActionAlias> alias);
    void PrepareIRCode(CDlgAddIRCodeRIV4100& dialog) const;
    // Sets the function (and the code set of `takesCodeSet`, when given)
    // from the dialog; false without a function.
    bool TakeDatabaseCode(const CDlgAddIRCodeRIV4100& dialog, CFolderDevice* takesCodeSet);
    void DoIRCode(int index);
    void DoBeep(int index);
    void DoDelay(int index);
    void DoJump(int index);
    void DoLink(int index);
    void Rebuild(int selectAction);
    void ApplyGID(int gid, bool user);
    void EnableControls(bool actions);
    // Delete and the two moves act on the selected action: on only while
    // there is one to delete, or a neighbour to swap it with.
    void EnableSelectionCommands();
    void SwapActions(int first, int second);
    int SelectedAction() const;

    wxEvtHandler* m_book;
    wxTreeCtrl* m_tree;
    wxChoice* m_gids;
    wxRadioButton* m_normal;
    wxRadioButton* m_special;
    wxButton* m_buttons[8];
    int m_radio = -1;
    bool m_actionsShown = false; // the list (not the GID choice) is on
    bool m_databaseCode = false;
    bool m_loading = false;
};

class CPropPgeButtonActions : public CPropPgeActionList {
public:
    explicit CPropPgeButtonActions(CPropShtProperties& sheet);

protected:
    CWidgetButton* OwnerButton() const override;
    CFolderDevice* Device() const override;
    CUndoRedoElement& Entry(CCommit& commit) override;
    bool ListsAsDatabaseCode(int type) const override { return type == 0 || type == 3; }
    void PrepareJump(CDlgCreateJump& dialog) override;
    void PrepareLink(CDlgCreateLink& dialog) override;
    bool StoresEditedDelay() const override { return true; }
};

// A key of the remote's picture: released or pushed in, with its name as tip.
class CHardkeyButton : public wxWindow {
public:
    CHardkeyButton(wxWindow* parent, int id, const wxString& caption, const wxPoint& at);
    bool GetValue() const { return m_pushed; }
    void SetValue(bool pushed);
    std::function<void()> onClick;

private:
    wxString m_caption;
    bool m_pushed = false;
};

class CPropPgeRIV4100Hardkeys : public CPropPgeActionList {
public:
    static constexpr int kNrOfKeys = 5;
    explicit CPropPgeRIV4100Hardkeys(CPropShtProperties& sheet);

    void SetDlgOwner() { m_keyIndex = 0; }
    // Makes the key 0..4 (Volume Up, Volume Down, Channel Up, Channel Down,
    // Mute) current, as its button does.
    void OnKey(int index);
    CHardkey* GetCurrentHardkey() const;
    int GetCurrentIndex() const { return m_keyIndex; }
    CHardkeyButton* KeyButton(int index) const { return m_keys[index]; }

protected:
    void Load() override;
    CHardkey* OwnerKey() const override { return GetCurrentHardkey(); }
    bool MayEdit() const override;
    CFolderDevice* Device() const override;
    CUndoRedoElement& Entry(CCommit& commit) override;
    bool ListsAsDatabaseCode(int type) const override { return type == 0 || type == 1; }
    void PrepareJump(CDlgCreateJump& dialog) override;
    void PrepareLink(CDlgCreateLink& dialog) override;
    bool StoresEditedDelay() const override { return false; }

private:
    int m_keyIndex = 0;
    wxWindow* m_picture = nullptr;
    CHardkeyButton* m_keys[kNrOfKeys]{};
};
