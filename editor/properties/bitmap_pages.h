// The "Appearance" pages of the Properties sheet: the released and pressed
// bitmaps of a button, the one bitmap of a panel. A picture comes from the
// gallery's picker or from a file; it is accepted only when it fits the
// rules, and only an accepted change is recorded and marks the document.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "editor/documents/property_services.h"
#include "editor/model/values.h"
#include "editor/properties/prop_sheet.h"

class CCeBitmap;
class CDocBase;
class CCommit;
class CWidget;

namespace izav::properties {

// What SetBitmap answers.
enum SetBitmapResult : int {
    SETBITMAP_DONE = 0,
    SETBITMAP_LARGER_THAN_RELEASED = 1, // a pressed bitmap wider or taller than the released one
    SETBITMAP_LARGER_THAN_PAGE = 2,     // a released bitmap wider and taller than the page
    SETBITMAP_OUTSIDE_PAGE = 3,         // the item would no longer overlap its page
};

// The rule for a new bitmap of zoomed size `zoomed` in `state` (0 released,
// 1 pressed; a panel asks as state -1: the overlap alone). `released` is the
// zoomed size of the button's released bitmap, null when it has none.
// `overlaps` is asked last, and only when the sizes pass.
int DecideSetBitmap(int state, const CDimension& zoomed, const CDimension* released, int pageWidth,
                    float zoom, const std::function<bool()>& overlaps);

// The kinds of file the import takes, by extension without regard to case.
enum class ImportKind { None, Bmp, Png, Jpeg };
ImportKind ImportKindOf(const std::filesystem::path& path);

// The file dialog's filter: the three kinds, each also in upper case (the
// file system tells cases apart).
wxString ImportBitmapFilter();

// Where a w x h picture is drawn in `area`: shrunk keeping its proportions
// when it does not fit, else at its own size; centred either way. Empty for
// a picture or area without pixels.
wxRect PreviewRect(int width, int height, const wxRect& area);

// A preview area: "No bitmap" while there is none, else the picture drawn
// by PreviewRect. The picture is asked for at each paint, so the area never
// draws a bitmap the model no longer holds; the scaled copy is kept until the
// picture or the size changes, so a repaint draws one bitmap.
class CBitmapPreview : public wxWindow {
public:
    using Source = std::function<const CCeBitmap*()>;
    CBitmapPreview(wxWindow* parent, int textId, const wxSize& size, Source source);
    // Shows the text or the picture as the source now answers, and repaints.
    void ShowCurrent();
    wxStaticText* NoBitmapText() const { return m_text; }
    // Draws what the window shows into `dc` (the paint handler's work).
    void Draw(wxDC& dc);
    // The scaled picture drawn last; invalid while there is none.
    const wxBitmap& Cached() const { return m_cached; }

private:
    void OnPaint(wxPaintEvent& event);
    wxStaticText* m_text;
    Source m_source;
    // What the cached copy was made of: the bitmap, its content and the size.
    const CCeBitmap* m_cachedBitmap = nullptr;
    std::uint64_t m_cachedHash = 0;
    wxSize m_cachedFor;
    wxBitmap m_cached;
};

} // namespace izav::properties

// What the two pages share: the previews, the hidden transparency controls,
// the import dialogs and the commit.
class CPropPgeBitmap : public CPropPage, public IBitmapPage {
public:
    CPropPgeBitmap(CPropShtProperties& sheet, int states);

    // --- IBitmapPage ---
    void UpdateTransparency(int mode) override;
    // The hidden transparency choice (0 none, 1 upper-left pixel, 2 chosen colour).
    int GetTransparencyChoice() const { return m_transparency; }

    izav::properties::CBitmapPreview* Preview(int state) const { return m_previews[state]; }
    wxButton* SelectButton(int state) const { return m_select[state]; }
    wxButton* ImportButton(int state) const { return m_import[state]; }
    wxButton* RemoveButton(int state) const { return m_remove[state]; }
    wxRadioButton* TransparencyRadio(int mode) const { return m_radios[mode]; }
    wxColourPickerCtrl* ColorPicker() const { return m_colour; }

    // The file import after its dialog: the JPEG mark and the file's size go
    // to the store for this one load, then the bitmap of the state is set.
    // Answers the SetBitmap result; -1 when the file could not be loaded.
    int ImportFile(int state, const std::filesystem::path& path);
    // The gallery import after the picker: `path` is the chosen picture.
    int ImportFromGallery(int state, const std::filesystem::path& path);
    // Takes the bitmap of the state away, keeping the item's size; false when
    // it has none (then nothing is recorded).
    bool Remove(int state);

protected:
    // The model steps of Apply and Remove, recorded by their commit.
    // Adds the file and sets it when the rules allow: a SetBitmapResult, or
    // -1 when the file cannot be loaded.
    int TrySetBitmap(const std::filesystem::path& path, int state);
    // Releases the state's bitmap; the item keeps its size.
    bool RemoveBitmap(int state);
    void Load() override;
    // The item's bitmap of the state, -1 for none.
    virtual int BitmapOf(int state) const = 0;
    virtual CWidget* Item() const = 0;
    // Gives the item the bitmap `index` (-1 none) of the state with its size.
    virtual void Install(int state, int index, const CDimension& size) = 0;
    // Stages in `commit` the entry that gives the state its present bitmap back.
    virtual void FillUndoElement(CCommit& commit, int state) const = 0;
    // Whether the selected item's view, at zoomed size `zoomed`, still
    // overlaps its page view (true when the page is not open).
    bool Overlaps(const CDimension& zoomed) const;

private:
    wxBoxSizer* MakeState(int state, const wxString& frame, int textId, int selectId, int importId,
                          int removeId, const wxSize& area);
    void OnSelect(int state);
    void OnImportSystem(int state);
    int Apply(int state, const std::filesystem::path& path);
    void ShowResult(int result);

    int m_states;
    izav::properties::CBitmapPreview* m_previews[2]{};
    wxButton* m_select[2]{};
    wxButton* m_import[2]{};
    wxButton* m_remove[2]{};
    wxStaticBox* m_transparencyBox = nullptr;
    wxRadioButton* m_radios[3]{};
    wxColourPickerCtrl* m_colour = nullptr;
    int m_transparency = 0;
};

// The released (0) and pressed (1) bitmaps of the selected button.
class CPropPgeButtonBitmap : public CPropPgeBitmap {
public:
    explicit CPropPgeButtonBitmap(CPropShtProperties& sheet);

protected:
    int BitmapOf(int state) const override;
    CWidget* Item() const override;
    void Install(int state, int index, const CDimension& size) override;
    void FillUndoElement(CCommit& commit, int state) const override;
};

// The one bitmap of the selected panel.
class CPropPgePanelBitmap : public CPropPgeBitmap {
public:
    explicit CPropPgePanelBitmap(CPropShtProperties& sheet);

protected:
    int BitmapOf(int state) const override;
    CWidget* Item() const override;
    void Install(int state, int index, const CDimension& size) override;
    void FillUndoElement(CCommit& commit, int state) const override;
};
