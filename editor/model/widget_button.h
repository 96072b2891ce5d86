// The button: four visual states (ButtonState), each with a bitmap and
// colours, a label, a function of the code database and an action list that
// the remote runs when it is pressed.
#pragma once

#include <memory>
#include <string>

#include "editor/model/action.h"
#include "editor/model/widget.h"

class CFolderDevice;

class CWidgetButton : public CWidget {
public:
    CWidgetButton();
    // Forgets the aliases naming it, releases the bitmaps of states 1..3,
    // deletes its actions, then runs the CWidget part.
    ~CWidgetButton() override;

    int GetButtonType() const { return m_buttonType; }
    // -1 is refused.
    bool SetButtonType(int type);
    std::string GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }

    // States 0..3; state 0 is the CWidget fields.
    int GetBitmap(int state) const override;
    // State 0 also makes the dimension the real dimension (zoomed follows);
    // states 1..3 store the index only; false for other states.
    bool SetBitmap(int state, int bitmap, const CDimension& dimension) override;
    COLORREF GetColorText(int state) const override;
    bool SetColorText(int state, COLORREF colour) override;
    COLORREF GetColor(int state) const override;
    bool SetColor(int state, COLORREF colour) override;
    // Releases the bitmaps of states 1..3 and sets them to -1 (state 0 is the
    // CWidget field, released by CWidget::RemoveBitmaps and the destructor).
    void RemoveBitmaps() override;

    void SetDocument(IModelOwner* document) override; // also gives the actions it

    int GetNrOfActions() const { return m_actions.GetNrOfActions(); }
    CAction* GetAction(int index) const { return m_actions.GetAction(index); }
    // Gives the action the button's document, appends it, returns its index;
    // -1 for null.
    int AddAction(std::unique_ptr<CAction> action);
    // Exchange semantics of CActionSet::SetAction.
    bool SetAction(int index, std::unique_ptr<CAction>& action);
    std::unique_ptr<CAction> SetActionToNULL(int index) { return m_actions.SetActionToNULL(index); }
    bool RemoveAction(int index) { return m_actions.RemoveAction(index); }
    void RemoveAllActions() { m_actions.RemoveAllActions(); }
    CActionSet& GetActionSet() { return m_actions; }
    const CActionSet& GetActionSet() const { return m_actions; }

    CFunctionID GetFunctionID() const { return m_functionID; }
    void SetFunctionID(const CFunctionID& id) { m_functionID = id; }
    // Keeps the function ID when some action is a database IR code (action
    // type 0, IR code type 0); otherwise sets it to -1.
    void CheckFunctionID();

    // Removes every alias of the live configuration that names this button,
    // before it is deleted or detached. Matched by the button itself, so an
    // alias whose stored device or page is stale is still found. With
    // `removed` the aliases are handed over instead of deleted.
    void ClearLinks(CFolderDevice* device, CFolderPage* page, CRemovedAliases* removed = nullptr);

private:
    int m_buttonType = -1;
    CActionSet m_actions;
    COLORREF m_colorText[3] = {0, 0, 0};
    COLORREF m_color[3] = {0, 0, 0};
    int m_bitmaps[3] = {-1, -1, -1};
    std::string m_label;
    CFunctionID m_functionID;
};
