/*
 * Gives a page item four visual states and a list of actions. State 0 lives in the base class,
 * while states 1 to 3 sit in arrays indexed by state - 1, so state 3 reads slot 2. The actions
 * share the button's document: AddAction hands over the current one and SetDocument passes on a
 * later one.
 */
#include "editor/model/widget_button.h"

#include <utility>

#include "editor/model/trace_log.h"

CWidgetButton::CWidgetButton() {
    IZAV_TRACE_FN("CWidgetButton::CWidgetButton");
    m_actions.SetOwner(this);
}

CWidgetButton::~CWidgetButton() {
    IZAV_TRACE_FN("CWidgetButton::~CWidgetButton");
    GetAliasLinks().ForgetAll();
    m_buttonType = -1;
    // Inside a destructor this call reaches the button's own override, which frees states 1 to 3;
    // the base destructor, running afterwards, can no longer reach those fields.
    RemoveBitmaps();
    m_actions.RemoveAllActions();
}

// Only -1 is refused, leaving the old type in place; any other value is stored unchecked.
bool CWidgetButton::SetButtonType(int type) {
    IZAV_TRACE_FN("CWidgetButton::SetButtonType");
    if (type == -1)
        return false;
    m_buttonType = type;
    return true;
}

int CWidgetButton::GetBitmap(int state) const {
    if (state == 0)
        return m_bitmap;
    if (state >= 1 && state <= 3)
        return m_bitmaps[state - 1];
    return -1;
}

bool CWidgetButton::SetBitmap(int state, int bitmap, const CDimension& dimension) {
    IZAV_TRACE_FN("CWidgetButton::SetBitmap");
    if (state == 0) {
        m_bitmap = bitmap;
        SetDimension(dimension, false);
        return true;
    }
    // The dimension is ignored here, so the button's size follows its state-0 bitmap alone.
    if (state >= 1 && state <= 3) {
        m_bitmaps[state - 1] = bitmap;
        return true;
    }
    return false;
}

COLORREF CWidgetButton::GetColorText(int state) const {
    if (state == 0)
        return CWidget::GetColorText(0);
    if (state >= 1 && state <= 3)
        return m_colorText[state - 1];
    return 0;
}

bool CWidgetButton::SetColorText(int state, COLORREF colour) {
    if (state == 0)
        return CWidget::SetColorText(0, colour);
    if (state >= 1 && state <= 3) {
        m_colorText[state - 1] = colour;
        return true;
    }
    return false;
}

COLORREF CWidgetButton::GetColor(int state) const {
    if (state == 0)
        return CWidget::GetColor(0);
    if (state >= 1 && state <= 3)
        return m_color[state - 1];
    return 0;
}

bool CWidgetButton::SetColor(int state, COLORREF colour) {
    if (state == 0)
        return CWidget::SetColor(0, colour);
    if (state >= 1 && state <= 3) {
        m_color[state - 1] = colour;
        return true;
    }
    return false;
}

// Leaves the state-0 index in m_bitmap alone. ReleaseBitmap sets each field to -1, so a repeated
// call releases nothing twice.
void CWidgetButton::RemoveBitmaps() {
    IZAV_TRACE_FN("CWidgetButton::RemoveBitmaps");
    for (int& bitmap : m_bitmaps)
        ReleaseBitmap(bitmap);
}

void CWidgetButton::SetDocument(IModelOwner* document) {
    CWidget::SetDocument(document);
    // Reaches actions added before the button had a document; empty slots are skipped.
    for (int i = 0; i < m_actions.GetNrOfActions(); ++i)
        if (CAction* action = m_actions.GetAction(i))
            action->SetDocument(document);
}

int CWidgetButton::AddAction(std::unique_ptr<CAction> action) {
    IZAV_TRACE_FN("CWidgetButton::AddAction");
    if (!action)
        return -1;
    action->SetDocument(GetDocument());
    return m_actions.AddAction(std::move(action));
}

bool CWidgetButton::SetAction(int index, std::unique_ptr<CAction>& action) {
    IZAV_TRACE_FN("CWidgetButton::SetAction");
    return m_actions.SetAction(index, action);
}

// The function id survives only while HasDatabaseIRCode holds for the actions, so call this after
// changing them.
void CWidgetButton::CheckFunctionID() {
    IZAV_TRACE_FN("CWidgetButton::CheckFunctionID");
    if (!izav::HasDatabaseIRCode(m_actions))
        m_functionID.SetFunctionId(-1);
}

void CWidgetButton::ClearLinks(CFolderDevice* device, CFolderPage* page, CRemovedAliases* removed) {
    IZAV_TRACE_FN("CWidgetButton::ClearLinks");
    if (!GetDocument())
        return;
    // Both must be empty to stop here: a count of 0 with an alias still listed goes on to the
    // removal.
    if (IsLinked() <= 0 && GetAliasLinks().IsEmpty())
        return;
    izav::RemoveLiveAliases(GetAliasLinks(), izav::LinkRole::Button, GetDocument(), removed);
}
