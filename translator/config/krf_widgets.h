// The widgets of the translator's record model: buttons, frames and pages
// (panels). Widgets are shared by the frames that place them and counted by
// use; a frame holds up to 255 children at signed positions and keeps them in
// drawing order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "translator/config/krf_actions.h"
#include "translator/config/krf_arena.h"
#include "translator/config/krf_lazy_id.h"

class CKRFActionList;
class CKRFBitmap;
class CKRFDoc;
class CKRFFrame;
class CKRFModule;
class CKRFPanel;

enum KRFWidgetKind : int { CB_FRAME = 1, CB_BUTTON = 2 };

class CKRFWidget : public KRFArenaRecord {
public:
    CKRFWidget(const CKRFWidget&) = delete;
    CKRFWidget& operator=(const CKRFWidget&) = delete;

    void AddUse() { ++m_useCount; }
    // Loses a use; deletes the widget when none is left.
    void Release();
    int32_t UseCount() const { return m_useCount; }
    uint32_t Id() { return m_id.Get(); }

    // A new widget of the same content (use count 0), its actions copied for
    // `doc`.
    virtual CKRFWidget* Clone(const CKRFDoc* doc) const = 0;
    virtual void ReleaseDeviceBitmaps() = 0;
    // Clamps to 1..240 wide and 1..the current model's screen height.
    virtual void SetSize(int width, int height);
    virtual bool IsPage() const { return false; }

    int Kind() const { return m_kind; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    CKRFFrame* Parent() const { return m_parent; }
    void SetParent(CKRFFrame* parent) { m_parent = parent; }

protected:
    explicit CKRFWidget(int kind) : m_kind(static_cast<uint8_t>(kind)) {}
    virtual ~CKRFWidget() = default;

private:
    // A load makes a hundred thousand widgets: the fields are as narrow as
    // their values (a size is clamped to the screen).
    KRFLazyId m_id;
    CKRFFrame* m_parent = nullptr; // not owned; the last frame that placed it
    int32_t m_useCount = 0;
    int16_t m_width = 0;
    int16_t m_height = 0;
    uint8_t m_kind;
};

// Four colour entries as the current model reads them: grey levels 0..3 on
// grey models, palette indexes on colour models; each a byte, as stored.
struct KRFColours {
    std::array<uint8_t, 4> entries{};
    int Colour4(int entry) const;
    int ColourIndex(int entry) const;
    int Colour16(int entry) const;
};

class CKRFButton : public CKRFWidget {
public:
    CKRFButton();
    CKRFWidget* Clone(const CKRFDoc* doc) const override;
    void ReleaseDeviceBitmaps() override;
    // At most the size of each of its bitmaps, then the base clamp.
    void SetSize(int width, int height) override;
    void RemapJumps(const std::map<KRFJumpTarget, KRFJumpTarget>& map);

    // States are (active 0/1, pressed 0/1); entries are taken modulo 4.
    void SetColour(int active, int pressed, int entry, uint32_t value);
    uint32_t Colour(int active, int pressed, int entry) const;
    int Colour4(int active, int pressed, int entry) const;
    int ColourIndex(int active, int pressed, int entry) const;
    int Colour16(int active, int pressed, int entry) const;

    // Takes a use of `bitmap`, lets go of the old one; the size then fits it.
    void SetBitmap(int active, int pressed, CKRFBitmap* bitmap);
    CKRFBitmap* Bitmap(int active, int pressed) const;
    void SetActionList(CKRFActionList* list);
    CKRFActionList* ActionList() const { return m_actionList; }

    const std::string& Label() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    const std::string& SecondText() const;
    void SetSecondText(const std::string& text);
    int FontSizeCode() const { return m_fontSizeCode; }
    void SetFontSizeCode(int code) { m_fontSizeCode = static_cast<uint8_t>(code); }
    uint32_t StatusId() const { return m_statusId; }
    uint32_t Gid() const { return m_gid; }
    uint32_t FirmKey() const { return m_firmKey; }
    void SetStatusFieldProperties(uint32_t statusId, uint32_t gid, uint32_t firmKey);

protected:
    ~CKRFButton() override;

private:
    static int State(int active, int pressed) { return ((active & 1) << 1) | (pressed & 1); }
    // In an order that leaves no room between them (a load makes a hundred
    // thousand buttons); the font size code is a code of the font table.
    KRFColours m_colours[4];
    uint8_t m_fontSizeCode = 3;
    uint32_t m_statusId = 0;
    std::string m_label;
    std::unique_ptr<std::string> m_secondText; // few buttons have one: none is a pointer's room
    CKRFActionList* m_actionList = nullptr;    // a use held
    CKRFBitmap* m_bitmaps[4] = {};             // a use held each
    uint32_t m_gid = 0, m_firmKey = 0;
};

class CKRFFrame : public CKRFWidget {
public:
    static constexpr int kMaxChildren = 255;

    CKRFFrame();
    CKRFWidget* Clone(const CKRFDoc* doc) const override;
    void ReleaseDeviceBitmaps() override;
    // At most the size of the background bitmap, then the base clamp.
    void SetSize(int width, int height) override;
    // Places `child` (a use) at (x, y); its slot, or -1 when the frame is
    // full, the child is NULL, or the child is this frame or holds it.
    virtual int AddChild(CKRFWidget* child, int32_t x, int32_t y);
    virtual void SetName(const std::string& name) { m_pageName = name; }

    void SetBitmap(CKRFBitmap* bitmap);
    CKRFBitmap* Bitmap() const { return m_bitmap; }
    void SetColour(int entry, uint32_t value) {
        m_colours.entries[entry & 3] = static_cast<uint8_t>(value);
    }
    uint32_t Colour(int entry) const { return m_colours.entries[entry & 3]; }
    int Colour4(int entry) const { return m_colours.Colour4(entry); }
    int ColourIndex(int entry) const { return m_colours.ColourIndex(entry); }
    int Colour16(int entry) const { return m_colours.Colour16(entry); }

    // True when `widget` is a child, or a child of a child frame.
    bool Contains(const CKRFWidget* widget) const;
    int ChildCount() const { return static_cast<int>(m_order.size()); }
    int FreeSlots() const { return kMaxChildren - ChildCount(); }
    // Makes room for `count` more children at once (at most the free slots).
    void ReserveChildren(int count);
    // The child in drawing position `i`, with its place; nullptr out of range.
    CKRFWidget* ChildAt(int i, int32_t* x = nullptr, int32_t* y = nullptr) const;
    // The slot of the child in drawing position `i`; -1 out of range.
    int SlotOfChildAt(int i) const;
    // The child in slot `slot` (0..254), with its place; nullptr when empty.
    CKRFWidget* ChildInSlot(int slot, int32_t* x = nullptr, int32_t* y = nullptr) const;

    const std::string& FrameText() const { return m_frameText; }
    void SetFrameText(const std::string& text) { m_frameText = text; }
    const std::string& PageName() const { return m_pageName; }
    int FontSizeCode() const { return m_fontSizeCode; }
    void SetFontSizeCode(int code) { m_fontSizeCode = code; }
    uint32_t Gid() const { return m_gid; }
    void SetGid(uint32_t gid) { m_gid = gid; }

protected:
    ~CKRFFrame() override;
    // Copies this frame's own fields (not the children) into `to`.
    void CopyFrameInto(CKRFFrame& to) const;
    // Places clones of all children in `to` at the same places.
    void CloneChildrenInto(CKRFFrame& to, const CKRFDoc* doc) const;
    int PlaceChild(CKRFWidget* child, int32_t x, int32_t y);

private:
    struct Slot {
        CKRFWidget* child = nullptr; // a use held
        int32_t x = 0, y = 0;
    };
    CKRFBitmap* m_bitmap = nullptr; // a use held
    std::vector<Slot> m_slots;      // as many as the children, in the order added
    std::vector<uint8_t> m_order;   // slot numbers in drawing order
    std::string m_frameText;
    std::string m_pageName;
    KRFColours m_colours;
    int m_fontSizeCode = 0;
    uint32_t m_gid = 0;
};

// A page: a frame of the full screen width that belongs to a module.
class CKRFPanel : public CKRFFrame {
public:
    CKRFPanel();
    CKRFWidget* Clone(const CKRFDoc* doc) const override;
    bool IsPage() const override { return true; }
    // As the frame's; a file of a lower screen than the current model's has
    // its children moved down by half the difference.
    int AddChild(CKRFWidget* child, int32_t x, int32_t y) override;

    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    CKRFModule* Module() const { return m_module; }
    void SetModule(CKRFModule* module) { m_module = module; }

private:
    bool m_hidden = false;
    CKRFModule* m_module = nullptr; // not owned
};

// Holders of a shared widget: `slot` takes `widget` and lets go of the old.
template <class W> void KRFHoldWidget(W*& slot, W* widget) {
    if (widget)
        widget->AddUse();
    if (slot)
        slot->Release();
    slot = widget;
}
