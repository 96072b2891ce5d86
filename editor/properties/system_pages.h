// The pages of the Properties sheet that edit the remote as a whole:
// "Settings" (how long the display and its backlight stay on) and
// "System Page" (which system items the remote draws on every page). Each
// change is one history entry.
#pragma once

#include <array>
#include <vector>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "editor/properties/prop_sheet.h"

// The LCD and backlight time-outs of the configuration's settings record.
class CPropPgeZOR120Settings : public CPropPage {
public:
    enum Field { LCD, BACKLIGHT };
    static constexpr int kMinLCD = 3, kMinBacklight = 1, kMaxTimeOut = 120;

    explicit CPropPgeZOR120Settings(CPropShtProperties& sheet);
    wxTextCtrl* FieldCtrl(Field f) const { return m_fields[f]; }
    // Validates and commits one field (focus loss or Enter); false when the
    // value was refused (the model's value is shown again).
    bool Commit(Field f);

protected:
    void Load() override;

private:
    std::array<wxTextCtrl*, 2> m_fields{};
    bool m_loading = false;
};

// The system items of the system page, switched on and off.
class CPropPgeSystemPage : public CPropPage {
public:
    // One check box of the page and the item codes it switches.
    struct Item {
        const char* label;
        std::vector<int> codes;
    };
    static const std::vector<Item>& Items();

    explicit CPropPgeSystemPage(CPropShtProperties& sheet);
    wxCheckBox* Box(size_t item) const { return m_boxes[item]; }
    // The user switched an item: its codes go in or out, one history entry.
    void OnItem(size_t item);

protected:
    void Load() override;

private:
    std::vector<wxCheckBox*> m_boxes;
};
