/*
 * Builds and copies the tree of drawable items. Frames keep children in slots that never move,
 * plus a separate list of slot numbers sorted by place; buttons keep one set of colours and one
 * bitmap per state. Children, bitmaps and action lists are shared by use count, so a holder gives
 * its uses back in its destructor. A size request passes through the limits of the bitmaps held,
 * then the base clamp. Colour bytes are read according to the model the application reports at
 * that moment, so they must have been stored for the same kind of model.
 */
#include "translator/config/krf_widgets.h"

#include <algorithm>

#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/translate_app.h"

namespace {

constexpr int kScreenWidth = 240;

// Default colours per state (inactive released, inactive pressed, active
// released, active pressed) on colour models and on grey models.
constexpr uint32_t kButtonColour[4][4] = {
    {172, 172, 172, 86}, {86, 86, 86, 0}, {172, 215, 0, 0}, {172, 0, 215, 215}};
constexpr uint32_t kButtonGrey[4][4] = {{2, 2, 2, 1}, {1, 1, 1, 0}, {2, 3, 0, 0}, {2, 0, 3, 3}};

} // namespace

// --- widget -------------------------------------------------------------

void CKRFWidget::Release() {
    // A fresh widget has no uses, so releasing it without a prior AddUse deletes it too. The
    // caller must not touch the widget afterwards.
    if (--m_useCount < 1)
        delete this;
}

void CKRFWidget::SetSize(int width, int height) {
    m_width = static_cast<int16_t>(std::clamp(width, 1, kScreenWidth));
    // The inner clamp keeps the upper bound at 1 or more, since std::clamp is undefined when the
    // bounds cross, and low enough to fit the 16-bit field.
    m_height = static_cast<int16_t>(
        std::clamp(height, 1, std::clamp(TranslateApp().ScreenHeight(), 1, INT16_MAX)));
}

// --- colours ------------------------------------------------------------

int KRFColours::ColourIndex(int entry) const {
    const uint32_t v = entries[entry & 3];
    const auto& app = TranslateApp();
    if (app.IsColourModel())
        return static_cast<int>(v & 0xFF);
    // A grey level is first turned into a colour through the level table; a stored byte of 4 or
    // more would index past the levels, so it becomes colour 0.
    return app.ColorToIndex(v < 4 ? app.GreyLevels()[v] : 0);
}

int KRFColours::Colour4(int entry) const {
    const uint32_t v = entries[entry & 3];
    const auto& app = TranslateApp();
    if (app.IsColourModel())
        return app.ColorToGrey(static_cast<int>(v & 0xFF), 4);
    // Only the low two bits count here: a stored 5 reads as level 1, while ColourIndex treats the
    // same byte as colour 0.
    return static_cast<int>(v & 3);
}

int KRFColours::Colour16(int entry) const {
    return TranslateApp().ColorToGrey(ColourIndex(entry), 16);
}

// --- button -------------------------------------------------------------

CKRFButton::CKRFButton() : CKRFWidget(CB_BUTTON) {
    const auto& table = TranslateApp().IsColourModel() ? kButtonColour : kButtonGrey;
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 4; ++e)
            m_colours[s].entries[e] = static_cast<uint8_t>(table[s][e]);
}

CKRFButton::~CKRFButton() {
    for (auto*& b : m_bitmaps)
        KRFHoldBitmap(b, nullptr);
    KRFHoldList(m_actionList, nullptr);
}

void CKRFButton::SetColour(int active, int pressed, int entry, uint32_t value) {
    // The value is cut to its low byte, so 256 is stored as 0.
    m_colours[State(active, pressed)].entries[entry & 3] = static_cast<uint8_t>(value);
}

uint32_t CKRFButton::Colour(int active, int pressed, int entry) const {
    return m_colours[State(active, pressed)].entries[entry & 3];
}

int CKRFButton::Colour4(int active, int pressed, int entry) const {
    return m_colours[State(active, pressed)].Colour4(entry);
}

int CKRFButton::ColourIndex(int active, int pressed, int entry) const {
    return m_colours[State(active, pressed)].ColourIndex(entry);
}

int CKRFButton::Colour16(int active, int pressed, int entry) const {
    return m_colours[State(active, pressed)].Colour16(entry);
}

void CKRFButton::SetBitmap(int active, int pressed, CKRFBitmap* bitmap) {
    KRFHoldBitmap(m_bitmaps[State(active, pressed)], bitmap);
    // Re-fitting starts from the current size, so it can shrink the button but not grow it back: a
    // width of 100 drops to 60 with a 60-wide bitmap and stays 60 when an 80-wide one replaces it.
    SetSize(Width(), Height());
}

CKRFBitmap* CKRFButton::Bitmap(int active, int pressed) const {
    return m_bitmaps[State(active, pressed)];
}

void CKRFButton::SetActionList(CKRFActionList* list) {
    KRFHoldList(m_actionList, list);
}

void CKRFButton::SetStatusFieldProperties(uint32_t statusId, uint32_t gid, uint32_t firmKey) {
    m_statusId = statusId;
    m_gid = gid;
    m_firmKey = firmKey;
}

void CKRFButton::SetSize(int width, int height) {
    // The bitmaps of all four states limit the size, not just the one being shown: with widths 50
    // and 40 a request for 60 gives 40.
    for (const CKRFBitmap* b : m_bitmaps) {
        if (!b)
            continue;
        width = std::min(width, b->Width());
        height = std::min(height, b->Height());
    }
    CKRFWidget::SetSize(width, height);
}

void CKRFButton::ReleaseDeviceBitmaps() {
    for (CKRFBitmap* b : m_bitmaps)
        if (b)
            b->ReleaseDeviceBitmap();
}

void CKRFButton::RemapJumps(const std::map<KRFJumpTarget, KRFJumpTarget>& map) {
    if (m_actionList)
        m_actionList->RemapJumps(map);
}

const std::string& CKRFButton::SecondText() const {
    // Gives the returned reference something lasting to point to when no text is held. A reference
    // to a held text dies at the next SetSecondText.
    static const std::string none;
    return m_secondText ? *m_secondText : none;
}

void CKRFButton::SetSecondText(const std::string& text) {
    if (text.empty())
        m_secondText.reset();
    else
        m_secondText = std::make_unique<std::string>(text);
}

CKRFWidget* CKRFButton::Clone(const CKRFDoc* doc) const {
    auto* copy = new CKRFButton();
    copy->SetSize(Width(), Height());
    // Splits s back into the pair that State packs: s = 2 is active 1, pressed 0. The bitmaps are
    // shared with the copy, while the action list below is duplicated.
    for (int s = 0; s < 4; ++s) {
        for (int e = 0; e < 4; ++e)
            copy->SetColour(s >> 1, s & 1, e, m_colours[s].entries[e]);
        copy->SetBitmap(s >> 1, s & 1, m_bitmaps[s]);
    }
    copy->m_label = m_label;
    copy->m_fontSizeCode = m_fontSizeCode;
    if (m_actionList)
        copy->SetActionList(m_actionList->CopyFor(doc));
    copy->SetSecondText(SecondText());
    copy->SetStatusFieldProperties(m_statusId, m_gid, m_firmKey);
    return copy;
}

// --- frame --------------------------------------------------------------

CKRFFrame::CKRFFrame() : CKRFWidget(CB_FRAME) {
    if (TranslateApp().IsColourModel())
        m_colours.entries = {86, 172, 172, 0};
    else
        m_colours.entries = {1, 2, 2, 0};
}

CKRFFrame::~CKRFFrame() {
    for (auto& s : m_slots) {
        // A child placed in several frames points to the last one, so only that frame may clear
        // the pointer. This comes before Release, which may delete the child.
        if (s.child->Parent() == this)
            s.child->SetParent(nullptr);
        s.child->Release();
    }
    KRFHoldBitmap(m_bitmap, nullptr);
}

void CKRFFrame::SetBitmap(CKRFBitmap* bitmap) {
    KRFHoldBitmap(m_bitmap, bitmap);
    SetSize(Width(), Height());
}

void CKRFFrame::SetSize(int width, int height) {
    if (m_bitmap) {
        width = std::min(width, m_bitmap->Width());
        height = std::min(height, m_bitmap->Height());
    }
    CKRFWidget::SetSize(width, height);
}

void CKRFFrame::ReleaseDeviceBitmaps() {
    if (m_bitmap)
        m_bitmap->ReleaseDeviceBitmap();
    for (uint8_t slot : m_order)
        m_slots[slot].child->ReleaseDeviceBitmaps();
}

int CKRFFrame::AddChild(CKRFWidget* child, int32_t x, int32_t y) {
    return PlaceChild(child, x, y);
}

int CKRFFrame::PlaceChild(CKRFWidget* child, int32_t x, int32_t y) {
    // On a refusal no use is taken, so a new child without uses still belongs to the caller.
    if (!child || ChildCount() >= kMaxChildren)
        return -1;
    // A frame inside itself would make every walk over it endless.
    if (child == this ||
        (child->Kind() == CB_FRAME && static_cast<const CKRFFrame*>(child)->Contains(this)))
        return -1;
    // Slots fill in order and are never emptied: the next one is free. (A
    // file may fill thousands of frames, so neither the slot nor the place
    // in the drawing order is searched for one by one.)
    const int slot = ChildCount();
    m_slots.push_back(Slot{child, x, y});
    child->AddUse();
    // Drawn top to bottom, then left to right; equal places keep the order of
    // adding. The key is wide enough for any pair of 32-bit coordinates.
    const auto key = [](const Slot& s) { return int64_t{s.y} * 65536 + s.x; };
    const int64_t k = key(m_slots[static_cast<size_t>(slot)]);
    // The binary search relies on m_order being sorted already. For example, (200, 4) has key
    // 262344 and goes before (10, 5) with key 327690.
    const auto at = std::upper_bound(m_order.begin(), m_order.end(), k,
                                     [&](int64_t v, uint8_t o) { return v < key(m_slots[o]); });
    // Slots run from 0 to 254, which is why a byte is enough; a higher kMaxChildren would need a
    // wider type here.
    m_order.insert(at, static_cast<uint8_t>(slot));
    child->SetParent(this);
    return slot;
}

bool CKRFFrame::Contains(const CKRFWidget* widget) const {
    if (!widget)
        return false;
    // The recursion ends because PlaceChild refuses cycles. A frame does not contain itself, hence
    // the separate test for that in PlaceChild.
    for (uint8_t slot : m_order) {
        const CKRFWidget* c = m_slots[slot].child;
        if (c == widget)
            return true;
        if (c->Kind() == CB_FRAME && static_cast<const CKRFFrame*>(c)->Contains(widget))
            return true;
    }
    return false;
}

CKRFWidget* CKRFFrame::ChildAt(int i, int32_t* x, int32_t* y) const {
    if (i < 0 || i >= ChildCount())
        return nullptr;
    // Goes from drawing position to slot to child. With children added at y = 50 and then y = 10,
    // position 0 is slot 1.
    const Slot& s = m_slots[m_order[static_cast<size_t>(i)]];
    if (x)
        *x = s.x;
    if (y)
        *y = s.y;
    return s.child;
}

int CKRFFrame::SlotOfChildAt(int i) const {
    return i < 0 || i >= ChildCount() ? -1 : m_order[static_cast<size_t>(i)];
}

CKRFWidget* CKRFFrame::ChildInSlot(int slot, int32_t* x, int32_t* y) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size())
        return nullptr;
    const Slot& s = m_slots[static_cast<size_t>(slot)];
    if (x)
        *x = s.x;
    if (y)
        *y = s.y;
    return s.child;
}

void CKRFFrame::ReserveChildren(int count) {
    m_slots.reserve(m_slots.size() + static_cast<size_t>(std::clamp(count, 0, FreeSlots())));
}

void CKRFFrame::CopyFrameInto(CKRFFrame& to) const {
    to.SetSize(Width(), Height());
    to.SetBitmap(m_bitmap);
    to.m_frameText = m_frameText;
    to.m_pageName = m_pageName;
    to.m_colours = m_colours;
    to.m_fontSizeCode = m_fontSizeCode;
    to.m_gid = m_gid;
}

void CKRFFrame::CloneChildrenInto(CKRFFrame& to, const CKRFDoc* doc) const {
    for (uint8_t slot : m_order) {
        const Slot& s = m_slots[slot];
        // PlaceChild is called directly because a page's AddChild could shift the already shifted
        // y a second time. Clones are added in drawing order, so their slot numbers can differ
        // from the source's.
        to.PlaceChild(s.child->Clone(doc), s.x, s.y);
    }
}

CKRFWidget* CKRFFrame::Clone(const CKRFDoc* doc) const {
    auto* copy = new CKRFFrame();
    CopyFrameInto(*copy);
    CloneChildrenInto(*copy, doc);
    return copy;
}

// --- panel --------------------------------------------------------------

CKRFPanel::CKRFPanel() {
    const uint32_t white = TranslateApp().IsColourModel() ? 215 : 3;
    // Replaces all four defaults that the frame constructor has just set.
    for (int e = 0; e < 4; ++e)
        SetColour(e, white);
}

int CKRFPanel::AddChild(CKRFWidget* child, int32_t x, int32_t y) {
    const auto& app = TranslateApp();
    // With a file height of 240 on a 320-high model, y grows by 40. Files of equal or greater
    // height are not moved, and ChildAt later reports the shifted y.
    if (app.IsFileModelKnown() && app.FileScreenHeight() < app.ScreenHeight())
        y += (app.ScreenHeight() - app.FileScreenHeight()) / 2;
    return PlaceChild(child, x, y);
}

CKRFWidget* CKRFPanel::Clone(const CKRFDoc* doc) const {
    auto* copy = new CKRFPanel();
    CopyFrameInto(*copy);
    // The module is not carried over: the copy has none until SetModule is called.
    copy->m_hidden = m_hidden;
    CloneChildrenInto(*copy, doc);
    return copy;
}
