// The history steps of buttons, panels and status fields: their properties,
// bitmaps, transparency and actions, and taking them off or putting them
// back onto their page.
#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "editor/documents/doc_base.h"
#include "editor/documents/history_engine.h"
#include "editor/documents/property_services.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/message_ids.h"

namespace izav {

namespace {

// CDimension takes the height first, so a bitmap 40 wide and 20 high becomes CDimension(20, 40).
CDimension DimensionOf(const CCeBitmap& bitmap) {
    const BitmapDimension d = bitmap.GetDimension();
    return CDimension(d.GetHeight(), d.GetWidth());
}

// Picks the entry's field by the widget's run-time class, for steps that hold only a CWidget
// pointer. A null pointer or any other class leaves the entry untouched.
void SetWidgetRef(CUndoRedoElement& entry, CWidget* widget) {
    if (auto* button = dynamic_cast<CWidgetButton*>(widget))
        entry.SetWidgetButton(button);
    else if (auto* panel = dynamic_cast<CWidgetPanel*>(widget))
        entry.SetWidgetPanel(panel);
    else if (auto* field = dynamic_cast<CWidgetStatusField*>(widget))
        entry.SetWidgetStatusField(field);
}

} // namespace

namespace {

// What a button's property step and a panel's differ in: their entry codes,
// their hints, and how their colours are kept (a button's per state, a
// panel's once).
struct WidgetPropertyCodes {
    // WidgetProperty compares the entry's type with these five codes in turn. There are only four
    // hints because a font size change is announced with the label's hint.
    int label, fontSize, position, dimension, colors;
    int labelHint, positionHint, dimensionHint, colorsHint;
};
// The values are matched to the fields by position alone: five codes, then four hints. All are
// plain ints, so two swapped values would still compile.
constexpr WidgetPropertyCodes kButtonCodes{
    UNDO_BUTTON_LABEL,     UNDO_BUTTON_FONTSIZE,  UNDO_BUTTON_POSITION,
    UNDO_BUTTON_DIMENSION, UNDO_BUTTON_COLORS,    HINT_BUTTON_CHANGED,
    HINT_BUTTON_POSITION,  HINT_BUTTON_DIMENSION, HINT_BUTTON_COLORS};
constexpr WidgetPropertyCodes kPanelCodes{
    UNDO_PANEL_LABEL,     UNDO_PANEL_FONTSIZE,  UNDO_PANEL_POSITION,
    UNDO_PANEL_DIMENSION, UNDO_PANEL_COLORS,    HINT_PANEL_LABEL,
    HINT_PANEL_POSITION,  HINT_PANEL_DIMENSION, HINT_PANEL_COLORS};

// Keeps the item's colours in the counter-entry `c` and gives it those of `e`.
void SwapColors(CUndoRedoElement& e, CUndoRedoElement& c, CWidgetButton& button) {
    // Both states are read into the counter-entry before the first setter runs, so it holds the
    // button's colours as they were. The flag is true for the text colour and false for the other
    // one.
    for (int state : {BUTTON_ACTIVE_PRESSED, BUTTON_ACTIVE_RELEASED}) {
        c.SetButtonColors(true, state, button.GetColorText(state));
        c.SetButtonColors(false, state, button.GetColor(state));
    }
    for (int state : {BUTTON_ACTIVE_PRESSED, BUTTON_ACTIVE_RELEASED})
        button.SetColorText(state, e.GetButtonColors(true, state));
    for (int state : {BUTTON_ACTIVE_PRESSED, BUTTON_ACTIVE_RELEASED})
        button.SetColor(state, e.GetButtonColors(false, state));
}
void SwapColors(CUndoRedoElement& e, CUndoRedoElement& c, CWidgetPanel& panel) {
    c.SetPanelColors(true, panel.GetColorText());
    c.SetPanelColors(false, panel.GetColor());
    panel.SetColorText(e.GetPanelColors(true));
    panel.SetColor(e.GetPanelColors(false));
}

// The overloads of KeepWidget and SwapColors let the WidgetProperty template call one name for
// both classes; the compiler chooses by the widget's static type.
void KeepWidget(CUndoRedoElement& c, CWidgetButton* button) {
    c.SetWidgetButton(button);
}
void KeepWidget(CUndoRedoElement& c, CWidgetPanel* panel) {
    c.SetWidgetPanel(panel);
}

} // namespace

// A button's and a panel's label, font size, position, dimension and colours
// share one step; the entry keeps each in the same field for both.
template <typename Widget> void CHistoryStep::WidgetProperty(CUndoRedoElement& e, Widget* widget) {
    // Tested before Counter is called, so an entry without a widget leaves nothing half made.
    if (!widget)
        return;
    const WidgetPropertyCodes& k =
        std::is_same_v<Widget, CWidgetButton> ? kButtonCodes : kPanelCodes;
    const int code = e.GetElementType();
    // The counter-entry has the same code as the entry, so the same branch can reverse it later.
    // If the entry holds label "A" and the widget shows "B", the counter-entry gets "B" and the
    // widget "A"; applying the counter-entry swaps them back. In each branch the old value must
    // therefore be read before the new one is set.
    CUndoRedoElement& c = Counter(code);
    KeepWidget(c, widget);
    if (code == k.label) {
        c.SetButtonLabel(widget->GetLabel());
        widget->SetLabel(e.GetButtonLabel());
        Hint(k.labelHint, widget);
        Modified();
        Sheet(REFRESH_LABEL_PAGE, TAB_LABEL);
    } else if (code == k.fontSize) {
        c.SetButtonFontSize(widget->GetFontSize());
        widget->SetFontSize(e.GetButtonFontSize());
        Hint(k.labelHint, widget);
        Modified();
        Sheet(REFRESH_LABEL_PAGE, TAB_LABEL);
    } else if (code == k.position) {
        // Reading and writing pass the same false flag, so the kept position is in the same terms
        // as the one SetPosition will later be given. The dimension branch follows the same rule.
        const CPoint now = widget->GetPosition(false);
        c.SetButtonPosition(now.x, now.y);
        widget->SetPosition(e.GetButtonPosition(), false);
        Hint(k.positionHint, widget);
        Modified();
        Sheet(REFRESH_DIMENSION_PAGES, TAB_BUTTON_DIMENSION);
    } else if (code == k.dimension) {
        c.SetButtonDimension(widget->GetDimension(false));
        widget->SetDimension(e.GetButtonDimension(), false);
        Hint(k.dimensionHint, widget);
        Modified();
        Sheet(REFRESH_DIMENSION_PAGES, TAB_BUTTON_DIMENSION);
    } else if (code == k.colors) {
        SwapColors(e, c, *widget);
        Hint(k.colorsHint, widget);
        Modified();
        Sheet(REFRESH_COLOR_PAGES, TAB_COLOR);
    } else {
        // A code outside the five changes nothing on the widget and leaves without reaching Push.
        return;
    }
    Push();
}

void CHistoryStep::ButtonProperty(CUndoRedoElement& e) {
    WidgetProperty(e, e.GetWidgetButton());
}

void CHistoryStep::PanelProperty(CUndoRedoElement& e) {
    WidgetProperty(e, e.GetWidgetPanel());
}

// Works like the position branch of WidgetProperty, but the entry keeps a status field's position
// in a field of its own, and no property sheet page is refreshed.
void CHistoryStep::StatusFieldPosition(CUndoRedoElement& e) {
    CWidgetStatusField* field = e.GetWidgetStatusField();
    if (!field)
        return;
    CUndoRedoElement& c = Counter(UNDO_STATUSFIELD_POSITION);
    c.SetWidgetStatusField(field);
    const CPoint now = field->GetPosition(false);
    c.SetStatusFieldPosition(now.x, now.y);
    field->SetPosition(e.GetStatusFieldPosition(), false);
    Hint(HINT_STATUSFIELD_POSITION, field);
    Modified();
    Push();
}

void CHistoryStep::ButtonBitmaps(CUndoRedoElement& e) {
    CWidgetButton* button = e.GetWidgetButton();
    if (!button)
        return;
    const int code = e.GetElementType();
    CUndoRedoElement& c = Counter(code);
    c.SetWidgetButton(button);
    // Transparency and size are recorded before the loop, because SetBitmap is handed a new size
    // there and the settings are replaced after it.
    c.SetTransparentIndex(button->GetTransparency(), button->GetTransparentColorIndex());
    c.SetButtonDimension(button->GetDimension(false));

    // Selects the states to swap: the released one by default, only the pressed one for its own
    // code, and the whole run from active released to inactive pressed for UNDO_BUTTON_BITMAPS.
    // The loop counts through that run, so it depends on the numeric order of the state constants.
    int first = BUTTON_ACTIVE_RELEASED, last = BUTTON_ACTIVE_RELEASED;
    if (code == UNDO_BUTTON_BITMAP_PRESSED)
        first = last = BUTTON_ACTIVE_PRESSED;
    else if (code == UNDO_BUTTON_BITMAPS)
        last = BUTTON_INACTIVE_PRESSED;
    for (int state = first; state <= last; ++state) {
        // The old index is needed twice: to hand its bitmap to the counter-entry, and to remove it
        // from the document at the end. The removal has to come last, after the counter-entry has
        // been given the bitmap and the button its new index.
        const int old = button->GetBitmap(state);
        c.SetButtonBitmap(state, m_doc.GetBitmap(old));
        const CCeBitmap* kept = e.GetButtonBitmap(state);
        // Without a kept bitmap the state gets index -1, meaning none, and the button's present
        // size is passed along instead of a bitmap's.
        const int index = kept ? m_doc.SetBitmap(kept) : -1;
        button->SetBitmap(state, index,
                          kept && index >= 0 ? DimensionOf(*kept) : button->GetDimension(false));
        // The replaced bitmap is no longer used by this state.
        if (old >= 0)
            m_doc.RemoveBitmap(old);
    }
    int mode = 0, colour = -1;
    e.GetTransparentIndex(mode, colour);
    button->SetTransparency(mode);
    button->SetTransparentColorIndex(colour);
    if (code != UNDO_BUTTON_BITMAP_PRESSED)
        button->SetDimension(e.GetButtonDimension(), false);

    int hint = HINT_BUTTON_BITMAP;
    if (code == UNDO_BUTTON_BITMAPS || (code == UNDO_BUTTON_BITMAP_PRESSED && IsUndo()))
        hint = HINT_BUTTON_CHANGED;
    Hint(hint, button);
    Modified();
    Sheet(REFRESH_BITMAP_PAGES, TAB_BITMAP);
    Push();
}

// Follows the order of ButtonBitmaps for a single bitmap: record the old settings, register the
// kept bitmap, assign it, then remove the old one.
void CHistoryStep::PanelBitmap(CUndoRedoElement& e) {
    CWidgetPanel* panel = e.GetWidgetPanel();
    if (!panel)
        return;
    CUndoRedoElement& c = Counter(UNDO_PANEL_BITMAP);
    c.SetWidgetPanel(panel);
    c.SetTransparentIndex(panel->GetTransparency(), panel->GetTransparentColorIndex());
    c.SetPanelDimension(panel->GetDimension(false));
    const int old = panel->GetPanelBitmap();
    c.SetPanelBitmap(m_doc.GetBitmap(old));
    const CCeBitmap* kept = e.GetPanelBitmap();
    const int index = kept ? m_doc.SetBitmap(kept) : -1;
    panel->SetBitmap(index, kept && index >= 0 ? DimensionOf(*kept) : panel->GetDimension(false));
    if (old >= 0)
        m_doc.RemoveBitmap(old);
    int mode = 0, colour = -1;
    e.GetTransparentIndex(mode, colour);
    panel->SetTransparency(mode);
    panel->SetTransparentColorIndex(colour);
    // Comes after SetBitmap, which was passed the bitmap's own size; the size kept in the entry
    // can differ from that and has the last word.
    panel->SetDimension(e.GetPanelDimension(), false);
    Hint(HINT_PANEL_BITMAP, panel);
    Modified();
    Sheet(REFRESH_BITMAP_PAGES, TAB_BITMAP);
    Push();
}

void CHistoryStep::Transparency(CUndoRedoElement& e) {
    // Every code other than the button's is treated as a panel's, so a new kind of widget sent
    // here would need its own case.
    const bool isButton = e.GetElementType() == UNDO_BUTTON_TRANSPARENCY;
    CWidget* widget = isButton ? static_cast<CWidget*>(e.GetWidgetButton())
                               : static_cast<CWidget*>(e.GetWidgetPanel());
    if (!widget)
        return;
    CUndoRedoElement& c = Counter(e.GetElementType());
    SetWidgetRef(c, widget);
    c.SetTransparentIndex(widget->GetTransparency(), widget->GetTransparentColorIndex());
    int mode = 0, colour = -1;
    e.GetTransparentIndex(mode, colour);
    widget->SetTransparentColorIndex(colour);
    widget->SetTransparency(mode);
    if (isButton)
        Hint(IsUndo() ? HINT_BUTTON_TRANSPARENCY : HINT_BUTTON_CHANGED, widget);
    else
        Hint(HINT_PANEL_TRANSPARENCY, widget);
    Modified();
    // The sheet is used directly here because the bitmap page must be given the new mode before
    // the refresh. Both the sheet and its page may be absent.
    if (m_sheet) {
        IBitmapPage* page =
            isButton ? m_sheet->GetPageButtonBitmap() : m_sheet->GetPagePanelBitmap();
        if (page)
            page->UpdateTransparency(mode);
        m_sheet->Refresh(REFRESH_DIMENSION_PAGES);
        // The bitmap page must not take its own activation for an edit.
        CUndoInProgressGuard guard(m_doc);
        // The guard lives until the end of this block, so it covers the tab change but is gone
        // before Push.
        m_sheet->SetActiveTab(TAB_BITMAP);
    }
    Push();
}

void CHistoryStep::ButtonActions(CUndoRedoElement& e) {
    CWidgetButton* button = e.GetWidgetButton();
    if (!button)
        return;
    CUndoRedoElement& c = Counter(UNDO_BUTTON_ACTIONS);
    c.SetWidgetButton(button);
    c.SetFunctionID(button->GetFunctionID());
    c.SetGID(button->GetGID());
    // The present actions move into the counter-entry, out of the link
    // counts; the kept ones move into the button and count again.
    ReleaseOutgoingLinks(button->GetActionSet());
    // With actions A on the button and K in the entry, the first swap moves A to the counter-entry
    // and the second moves K to the button. The entry no longer holds K afterwards, so it can't be
    // applied a second time. Links are released before the swaps and restored after them, so each
    // call sees the set it is meant for.
    c.GetActionSet().SwapActions(button->GetActionSet());
    button->GetActionSet().SwapActions(e.GetActionSet());
    RestoreOutgoingLinks(button->GetActionSet(), button->GetDocument());
    button->SetFunctionID(e.GetFunctionID());
    button->SetGID(e.GetGID());
    KeptCodeSet(e, c, e.GetFolderDevice());
    Modified();
    Sheet(REFRESH_BUTTON_ACTIONS_PAGE, TAB_BUTTON_ACTIONS);
    Push();
}

// Takes an added widget off its page and gives ownership to a counter-entry with the matching
// delete code, which ReAddWidget later reverses.
void CHistoryStep::RemoveWidget(CUndoRedoElement& e) {
    const int code = e.GetElementType();
    CWidget* widget = code == UNDO_BUTTON_ADD ? static_cast<CWidget*>(e.GetWidgetButton())
                      : code == UNDO_STATUSFIELD_ADD
                          ? static_cast<CWidget*>(e.GetWidgetStatusField())
                          : static_cast<CWidget*>(e.GetWidgetPanel());
    CFolderPage* page = e.GetFolderPage();
    if (!widget || !page)
        return;
    // The widget is compared by address before anything is read from it.
    int index = e.GetWidgetIndex();
    const int type = page->GetFolderType();
    // On the two overview templates the kept index is ignored and the widget is looked up. On
    // other pages the kept index must still hold this very widget, otherwise the step ends with
    // nothing changed.
    if (type == FOLDER_DEVICE_OVERVIEW_TEMPLATE || type == FOLDER_PAGE_OVERVIEW_TEMPLATE) {
        index = page->GetWidgetIndex(widget);
        if (index < 0)
            return;
    } else if (page->GetWidget(index) != widget) {
        return;
    }
    CWidgetButton* button = code == UNDO_BUTTON_ADD ? e.GetWidgetButton() : nullptr;
    const bool linked = button && button->IsLinked() > 0;
    // The question comes before any change, so a refusal only has to put the entry back.
    if (linked && !AskYes(izav::IDS_BUTTON_LINKED)) {
        PutBack();
        return;
    }
    ForgetInSelection(widget);
    // The links go with the button; the counter-entry keeps them for its Undo.
    CRemovedAliases removed;
    if (linked)
        button->ClearLinks(dynamic_cast<CFolderDevice*>(page->GetParentFolder()), page, &removed);
    // A frame must not keep naming an item that left the page.
    while (CWidgetFrame* frame = page->FindIndex(widget))
        frame->ForgetMember(widget);

    const int counterCode = code == UNDO_BUTTON_ADD        ? UNDO_BUTTON_DELETE
                            : code == UNDO_STATUSFIELD_ADD ? UNDO_STATUSFIELD_DELETE
                                                           : UNDO_PANEL_DELETE;
    CUndoRedoElement& c = Counter(counterCode);
    // The index was settled at the top, so nothing between there and here may add or remove items
    // on the page, or another widget would be detached.
    c.KeepWidget(page->DetachWidget(index), &m_doc);
    c.KeepRemovedLinks(std::move(removed));
    c.SetFolderPage(page);
    c.SetWidgetIndex(index);
    c.SetDocBase(&m_doc);
    Push();
    Hint(code == UNDO_BUTTON_ADD        ? HINT_BUTTON_REMOVED
         : code == UNDO_STATUSFIELD_ADD ? HINT_STATUSFIELD_REMOVED
                                        : HINT_PANEL_REMOVED,
         page);
    Modified();
    if (code == UNDO_STATUSFIELD_ADD)
        Sheet(REFRESH_SYSTEM_PAGE);
}

void CHistoryStep::ReAddWidget(CUndoRedoElement& e) {
    const int code = e.GetElementType();
    CFolderPage* page = e.GetFolderPage();
    // The typeid comparison accepts only a plain CFolderPage; a page of a derived class is
    // refused, which a dynamic_cast would not do.
    if (!page || typeid(*page) != typeid(CFolderPage))
        return;
    std::unique_ptr<CWidget> widget = TakeWidget(e, e.GetWidget());
    if (!widget)
        return;
    // The raw pointer is taken now because moving the widget into the page empties the unique_ptr,
    // while the counter-entry still has to name it.
    CWidget* raw = widget.get();
    RestoreOutgoingLinks(*raw, &m_doc);
    int index;
    // Undo returns the widget to its old place in the drawing order. A kept index of 7 on a page
    // that now has 4 widgets becomes 4, which is the end.
    if (IsUndo()) {
        // A stale index is kept inside the page: no empty slots.
        index = std::clamp(e.GetWidgetIndex(), 0, page->GetNrOfWidgets());
        page->InsertWidgetAt(index, std::move(widget));
    } else {
        index = page->AddWidget(std::move(widget)); // top of the z-order
    }
    // Mirrors RemoveWidget, which clears the incoming links before detaching: here they return
    // once the widget is on its page.
    e.RestoreRemovedLinks(&m_doc);
    const int counterCode = code == UNDO_BUTTON_DELETE        ? UNDO_BUTTON_ADD
                            : code == UNDO_STATUSFIELD_DELETE ? UNDO_STATUSFIELD_ADD
                                                              : UNDO_PANEL_ADD;
    CUndoRedoElement& c = Counter(counterCode);
    SetWidgetRef(c, raw);
    c.SetFolderPage(page);
    // Records where the widget really landed, not the index kept in the entry. RemoveWidget
    // compares the widget at this index by address and would give up if it were stale.
    c.SetWidgetIndex(index);
    Push();
    if (code == UNDO_PANEL_DELETE && IsUndo())
        ForgetInSelection(raw);
    Hint(code == UNDO_BUTTON_DELETE        ? HINT_BUTTON_INSERTED
         : code == UNDO_STATUSFIELD_DELETE ? HINT_STATUSFIELD_INSERTED
         : IsUndo()                        ? HINT_PANEL_REMOVED
                                           : HINT_PANEL_INSERTED,
         page);
    Modified();
    if (code == UNDO_STATUSFIELD_DELETE)
        Sheet(REFRESH_SYSTEM_PAGE);
}

} // namespace izav
