// The general, empty, label, colour and dimension pages of the Properties
// sheet, and the stand-in of a page that comes with another part.
#pragma once

#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/model/widget.h"
#include "editor/properties/prop_sheet.h"

class CWidget;

namespace izav::properties {
// A field that commits what was typed on Enter and when it loses the focus.
void CommitOnEnterAndFocusLoss(wxTextCtrl* field, std::function<void()> commit);
} // namespace izav::properties

// "No properties available".
class CPropPgeNoProps : public CPropPage {
public:
    explicit CPropPgeNoProps(CPropShtProperties& sheet);
};

// A page that another part of the editor fills; empty here.
class CPropPgeStandIn : public CPropPage {
public:
    CPropPgeStandIn(CPropShtProperties& sheet, const wxString& title);
};

// The segment header of the configuration: comment, tools bar, optimisation.
class CPropPgeZOR120General : public CPropPage {
public:
    explicit CPropPgeZOR120General(CPropShtProperties& sheet);
    wxTextCtrl* VersionEdit() const { return m_version; }
    wxSlider* Slider() const { return m_slider; }
    wxRadioButton* ToolsEnabled() const { return m_toolsOn; }
    wxRadioButton* ToolsDisabled() const { return m_toolsOff; }
    wxRadioButton* DontOptimize() const { return m_dontOptimize; }
    wxRadioButton* Optimize() const { return m_optimize; }
    wxCheckBox* Protected() const { return m_protected; }

    void OnChangeVersionstring();
    void OnDontOptimize();
    void OnOptimize();
    void OnThreshold();
    void OnToolsEnabled();
    void OnToolsDisabled();

protected:
    void Load() override;

private:
    void SetSegHeader();
    wxTextCtrl* m_version;
    wxCheckBox* m_protected;
    wxRadioButton *m_toolsOn, *m_toolsOff, *m_dontOptimize, *m_optimize;
    wxSlider* m_slider;
    int m_threshold = 4, m_optimisation = 0, m_tools = 1;
};

// Label text and font size of a button or panel, the name of a page or device.
class CPropPgeLabel : public CPropPage {
public:
    static constexpr int kNrOfKeys = 48;
    static constexpr int kMaxLabel = 100;
    // The bytes the keys insert, per mode (0 lower, 1 upper, 2 and 3 symbols).

    explicit CPropPgeLabel(CPropShtProperties& sheet);
    wxTextCtrl* LabelEdit() const { return m_edit; }
    wxChoice* FontSizes() const { return m_sizes; }
    wxButton* Key(int index) const { return m_keys[index]; }
    int GetMode() const { return m_mode; }

    void OnChangeLabel();
    void OnSelchangeFontsize();
    // The sizes offered again for the label as it is now (a symbol in it
    // takes size 8 away), the item's size selected: whenever the label
    // changes, so that the list opens with them.
    void OnDropDownFontsize();
    // The list without a choice: the item's size is selected again.
    void OnCloseUpFontsize();
    // The focus goes into the list: the label's caret moves to its end.
    void OnSetFocusFontsize();
    void SetMode(int mode);
    void OnSymbol(int index);
    // The sizes the list offers now (its item data, in order).
    std::vector<int> OfferedSizes() const;

protected:
    void Load() override;

private:
    void RebuildSizes();
    void SelectSize(int size);
    bool LabelHasSymbol() const;
    wxTextCtrl* m_edit;
    // A list to choose from, with no field to type a size into.
    wxChoice* m_sizes;
    wxButton* m_modes[4];
    wxButton* m_keys[kNrOfKeys];
    int m_mode = 0;
};

// Colours of the released and pressed states of a button, or of a panel.
class CPropPgeColor : public CPropPage {
public:
    CPropPgeColor(CPropShtProperties& sheet, bool panel);
    // [state][0 background, 1 label]; a panel has state 0 only.
    wxColourPickerCtrl* Picker(int state, bool text) const {
        return m_pickers[state][text ? 1 : 0];
    }
    // What the user picked: records all colours, sets one, code 6.
    void OnPicked(int state, bool text);
    // The word under a state whose bitmap covers the background colour.
    wxStaticText* BitmapNote(int state) const { return m_bitmapNotes[state]; }

protected:
    void Load() override;

private:
    CWidget* Item() const;
    // The colour the item is drawn and saved with (a panel: state 0 only).
    COLORREF ItemColour(int state, bool text) const;
    void SetItemColour(int state, bool text, COLORREF colour);
    bool m_panel;
    int m_states;
    wxStaticText* m_previews[2]{};
    wxColourPickerCtrl* m_pickers[2][2]{};
    // Says so while the state has a bitmap, which covers its background colour.
    wxStaticText* m_bitmapNotes[2]{};
};

class CPropPgeButtonColor : public CPropPgeColor {
public:
    explicit CPropPgeButtonColor(CPropShtProperties& sheet) : CPropPgeColor(sheet, false) {}
};
class CPropPgePanelColor : public CPropPgeColor {
public:
    explicit CPropPgePanelColor(CPropShtProperties& sheet) : CPropPgeColor(sheet, true) {}
};

// Position and size of a button or panel, in real page pixels.
class CPropPgeDimension : public CPropPage {
public:
    enum Field { X, Y, W, H };
    CPropPgeDimension(CPropShtProperties& sheet, bool panel);
    wxTextCtrl* FieldCtrl(Field f) const { return m_fields[f]; }
    // Validates and commits one field (focus loss or Enter); false when refused.
    bool Commit(Field f);

protected:
    void Load() override;

private:
    CWidget* Item() const;
    bool Allowed(Field f, int x, int y, int w, int h) const;
    bool m_panel;
    wxTextCtrl* m_fields[4]{};
    bool m_edited[4]{};
    bool m_loading = false;
};

class CPropPgeButtonDimension : public CPropPgeDimension {
public:
    explicit CPropPgeButtonDimension(CPropShtProperties& sheet) : CPropPgeDimension(sheet, false) {}
};
class CPropPgePanelDimension : public CPropPgeDimension {
public:
    explicit CPropPgePanelDimension(CPropShtProperties& sheet) : CPropPgeDimension(sheet, true) {}
};
