/*
 * Shows the bitmaps of the selected button or panel and lets the user select, import or remove
 * them. The base page holds the whole flow, and the two pages at the end only say which item is
 * meant, where its bitmap index lives and what the history entry must hold. A new picture goes
 * through Apply, which fills the entry, lets TrySetBitmap load, judge and install the file, and
 * pushes the entry on success. The item is fetched from the sheet anew each time, so handlers
 * check Item() before they touch it. The previews likewise ask for their bitmap on every paint, so
 * a repaint is enough to bring them up to date.
 */
#include "editor/properties/bitmap_pages.h"

#include <algorithm>
#include <system_error>

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "editor/dialogs/dlg_import_bitmap.h"
#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/undo_element.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/folder_page.h"
#include "editor/model/image_services.h"
#include "editor/model/page_geometry.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_panel.h"
#include "editor/views/drawing/view_bitmap.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace izav::properties {

namespace {

// Takes and builds sizes height first, and cuts fractions off: a side of 25 at zoom 1.5 gives 37,
// not 38.
CDimension Zoomed(int height, int width, float zoom) {
    return CDimension(static_cast<int>(static_cast<float>(height) * zoom),
                      static_cast<int>(static_cast<float>(width) * zoom));
}

} // namespace

// State 1 is compared with the released picture, state 0 with the page, and any other value goes
// straight to the last test. `overlaps` must return true for a size that is acceptable; it is
// called last, and only when the size tests have passed.
int DecideSetBitmap(int state, const CDimension& zoomed, const CDimension* released, int pageWidth,
                    float zoom, const std::function<bool()>& overlaps) {
    if (state == 1) {
        // Without a released picture the new one is compared with itself and so passes.
        const CDimension r = released ? *released : zoomed;
        // One side too large is enough here: 80 wide by 40 high against a released 60 by 50 is
        // refused for its width.
        if (zoomed.GetWidth() > r.GetWidth() || zoomed.GetHeight() > r.GetHeight())
            return SETBITMAP_LARGER_THAN_RELEASED;
    } else if (state == 0) {
        // Only a picture too large both ways is refused here; one that is
        // merely wider or taller is left to the overlap test.
        const float w = static_cast<float>(pageWidth) * zoom;
        const float h = static_cast<float>(izav::geometry::kPageHeight) * zoom;
        if (static_cast<float>(zoomed.GetWidth()) > w && static_cast<float>(zoomed.GetHeight()) > h)
            return SETBITMAP_LARGER_THAN_PAGE;
    }
    // An empty function skips this test.
    if (overlaps && !overlaps())
        return SETBITMAP_OUTSIDE_PAGE;
    return SETBITMAP_DONE;
}

// Judges by the extension alone; the file is not opened, so a wrongly named file gets past this
// and is left for the loader to refuse.
ImportKind ImportKindOf(const std::filesystem::path& path) {
    std::string ext = CCeBitmap::GetFileExtension(path);
    // Lowers only A to Z, independent of the locale: 'P' (80) becomes 'p' (112), while bytes
    // outside that range stay as they are.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (ext == "jpg" || ext == "jpeg")
        return ImportKind::Jpeg;
    if (ext == "bmp")
        return ImportKind::Bmp;
    if (ext == "png")
        return ImportKind::Png;
    return ImportKind::None;
}

// Descriptions and patterns alternate between the bars, as wxWidgets expects. The patterns are
// repeated in upper case for file systems that tell case apart, and jp*g covers both jpg and jpeg
// because the star also matches nothing.
wxString ImportBitmapFilter() {
    return "bmp Files (*.bmp)|*.bmp;*.BMP|PNG Files (*.png)|*.png;*.PNG|"
           "JPEG Files(*.jpg/*.jpeg)|*.jp*g;*.JP*G;*.Jp*g";
}

// Centres the picture in the area, shrinking it to fit with its proportions kept but never
// enlarging it. A picture 600 wide and 200 high in a 300 by 110 area at the origin becomes 300 by
// 100 at (0, 5). An empty picture or area gives an empty rectangle.
wxRect PreviewRect(int width, int height, const wxRect& area) {
    const int W = area.GetWidth(), H = area.GetHeight();
    if (width <= 0 || height <= 0 || W <= 0 || H <= 0)
        return wxRect();
    const int cx = area.GetX() + W / 2, cy = area.GetY() + H / 2;
    int w = width, h = height;
    if (w > W || h > H) {
        // Compared as h/H > w/W without a division.
        if (static_cast<long long>(h) * W > static_cast<long long>(w) * H) {
            // Height is the tighter limit here, so it fills the area and the width follows. The
            // product is formed in 64 bits because two large int sides could overflow.
            w = static_cast<int>(static_cast<long long>(width) * H / height);
            h = H;
        } else {
            h = static_cast<int>(static_cast<long long>(height) * W / width);
            w = W;
        }
        // A very flat or narrow picture can round down to nothing: 1000 by 1 in an area 150 wide
        // gives a height of 0, which is raised to 1 so that a line stays visible.
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    return wxRect(cx - w / 2, cy - h / 2, w, h);
}

// The picture's place and scale depend on the window's size, so a resize must repaint the whole
// window and not just the newly exposed strip.
CBitmapPreview::CBitmapPreview(wxWindow* parent, int textId, const wxSize& size, Source source)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_source(std::move(source)) {
    SetMinSize(size);
    // Tells wxWidgets not to erase the background itself; Draw therefore has to clear the whole
    // area before anything else.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_text = new wxStaticText(this, textId, "No bitmap");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    sizer->Add(m_text, 0, wxALIGN_CENTER);
    sizer->AddStretchSpacer();
    SetSizer(sizer);
    Bind(wxEVT_PAINT, &CBitmapPreview::OnPaint, this);
}

// Call this after the bitmap may have changed. The layout is redone only when the label appears or
// vanishes, since a hidden label takes no space in the sizer.
void CBitmapPreview::ShowCurrent() {
    const bool none = !m_source || !m_source();
    if (m_text->IsShown() != none) {
        m_text->Show(none);
        Layout();
    }
    Refresh();
}

// Paints from a cached, already scaled copy and rebuilds it only when the bitmap, its content or
// the target size has changed.
void CBitmapPreview::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const CCeBitmap* bitmap = m_source ? m_source() : nullptr;
    if (!bitmap) {
        // Forgetting the pointer along with the copy keeps a later bitmap at the same address from
        // being taken for the old one.
        m_cached = wxBitmap();
        m_cachedBitmap = nullptr;
        return;
    }
    const BitmapDimension d = bitmap->GetDimension();
    const wxRect r = PreviewRect(d.GetWidth(), d.GetHeight(), wxRect(GetClientSize()));
    if (r.IsEmpty())
        return;
    // The pointer alone is not enough: the hash catches other content behind the same address, and
    // the size catches a resized preview.
    if (!m_cached.IsOk() || m_cachedBitmap != bitmap || m_cachedHash != bitmap->GetContentHash() ||
        m_cachedFor != r.GetSize()) {
        // Dropped before the conversion, so that a failure below leaves no outdated picture and
        // the next paint tries again.
        m_cached = wxBitmap();
        // A PNG keeps its alpha values; a DIB is drawn opaque.
        const izav::Image* image =
            bitmap->GetKind() == BITMAP_KIND_PNG ? bitmap->GetImage() : bitmap->GetDib();
        if (!image)
            return;
        wxImage picture = izav::views::WxImageFromImage(*image, true);
        if (!picture.IsOk())
            return;
        // Scaling starts from the full picture on each rebuild, so repeated resizing does not add
        // up losses.
        if (picture.GetWidth() != r.width || picture.GetHeight() != r.height)
            picture.Rescale(r.width, r.height, wxIMAGE_QUALITY_BILINEAR);
        m_cached = wxBitmap(picture);
        m_cachedBitmap = bitmap;
        m_cachedHash = bitmap->GetContentHash();
        m_cachedFor = r.GetSize();
    }
    dc.DrawBitmap(m_cached, r.GetPosition(), true);
}

void CBitmapPreview::OnPaint(wxPaintEvent&) {
    // wxWidgets requires this object in every paint handler, even when there turns out to be
    // nothing to draw.
    wxPaintDC dc(this);
    Draw(dc);
}

} // namespace izav::properties

using namespace izav::properties;

namespace {

// Ids of the templates' controls, [state] for the button page.
constexpr int kButtonText[2] = {1075, 1076};
constexpr int kButtonSelect[2] = {1024, 1020};
constexpr int kButtonImport[2] = {1101, 1102};
constexpr int kButtonRemove[2] = {1022, 1023};

// The modeless Gallery window, when one is open.
CPropShtGallery* OpenGallery() {
    // The picker of OnSelect is of the same class, so sheets shown modally are passed over, as are
    // those already being destroyed.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* gallery = dynamic_cast<CPropShtGallery*>(window))
            if (!gallery->IsModalSheet() && !gallery->IsBeingDeleted())
                return gallery;
    return nullptr;
}

} // namespace

// With two states the page gets two frames side by side, otherwise a single wide one. Only the
// array slots below m_states are filled, so loops over previews must stop there.
CPropPgeBitmap::CPropPgeBitmap(CPropShtProperties& sheet, int states)
    : CPropPage(sheet, "Appearance"), m_states(states) {
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (states == 2) {
        const wxSize area = FromDIP(wxSize(150, 110));
        row->Add(MakeState(0, "Released state", kButtonText[0], kButtonSelect[0], kButtonImport[0],
                           kButtonRemove[0], area),
                 1, wxEXPAND | wxALL, 6);
        row->Add(MakeState(1, "Pressed state", kButtonText[1], kButtonSelect[1], kButtonImport[1],
                           kButtonRemove[1], area),
                 1, wxEXPAND | wxALL, 6);
    } else {
        row->Add(MakeState(0, "Bitmap", 1035, 1033, 1104, 1034, FromDIP(wxSize(300, 110))), 1,
                 wxEXPAND | wxALL, 6);
    }
    all->Add(row, 1, wxEXPAND);
    // The transparency of an item is not changed here; its controls only
    // keep the item's choice.
    m_transparencyBox = new wxStaticBox(this, 1089, "Transparency ");
    // wxRB_GROUP opens a group that the next two radio buttons join, so setting one of the three
    // clears the others. Their order of creation matters for this.
    m_radios[0] = new wxRadioButton(this, 1090, "No Transparency ", wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    m_radios[1] = new wxRadioButton(this, 1094,
                                    "Use the color in the upper left corner as transparency color");
    m_radios[2] = new wxRadioButton(this, 1092, "Select the transparency color");
    m_colour = new wxColourPickerCtrl(this, 1093);
    m_colour->SetToolTip("Select Color");
    m_transparencyBox->Hide();
    for (wxRadioButton* radio : m_radios)
        radio->Hide();
    m_colour->Hide();
    m_radios[0]->SetValue(true);
    SetSizer(all);
}

wxBoxSizer* CPropPgeBitmap::MakeState(int state, const wxString& frame, int textId, int selectId,
                                      int importId, int removeId, const wxSize& area) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, frame);
    wxWindow* parent = box->GetStaticBox();
    // The source looks the bitmap up on each call instead of keeping a pointer, so it follows a
    // change of selection or of the item's index. No document, no item or a negative index counts
    // as no bitmap.
    m_previews[state] = new CBitmapPreview(parent, textId, area, [this, state]() {
        CDocBase* document = m_sheet.GetDocument();
        const int index = document && Item() ? BitmapOf(state) : -1;
        return index >= 0 ? static_cast<const CCeBitmap*>(document->GetBitmap(index)) : nullptr;
    });
    box->Add(m_previews[state], 1, wxEXPAND | wxALL, 4);
    m_select[state] = new wxButton(parent, selectId, "Select Bitmap...");
    m_import[state] = new wxButton(parent, importId, "Import Bitmap");
    m_remove[state] = new wxButton(parent, removeId, "Remove Bitmap");
    for (wxButton* b : {m_select[state], m_import[state], m_remove[state]})
        box->Add(b, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    m_select[state]->Bind(wxEVT_BUTTON, [this, state](wxCommandEvent&) { OnSelect(state); });
    m_import[state]->Bind(wxEVT_BUTTON, [this, state](wxCommandEvent&) { OnImportSystem(state); });
    m_remove[state]->Bind(wxEVT_BUTTON, [this, state](wxCommandEvent&) { Remove(state); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND);
    return sizer;
}

void CPropPgeBitmap::Load() {
    for (int state = 0; state < m_states; ++state)
        m_previews[state]->ShowCurrent();
    if (CWidget* item = Item())
        UpdateTransparency(item->GetTransparency());
}

// The mode indexes m_radios, so anything outside 0 to 2 falls back to 0: a mode of 5 selects "No
// Transparency".
void CPropPgeBitmap::UpdateTransparency(int mode) {
    m_transparency = mode >= 0 && mode <= 2 ? mode : 0;
    m_radios[m_transparency]->SetValue(true);
    Refresh();
}

// Despite the name, true means the size may be used. With no page, no item or a page that is not
// open there is nothing to test against, and the size is accepted.
bool CPropPgeBitmap::Overlaps(const CDimension& zoomed) const {
    const CFolderPage* page = m_sheet.GetPage();
    return !page || !Item() || !m_sheet.IsPageOpen() ||
           izav::geometry::MayResize(*page, *Item(), zoomed);
}

// Results other than the three refusals give an empty id and stay silent, so SETBITMAP_DONE may be
// passed too.
void CPropPgeBitmap::ShowResult(int result) {
    const izav::StringId text = result == SETBITMAP_LARGER_THAN_RELEASED
                                    ? izav::IDS_LARGER_THAN_RELEASED
                                : result == SETBITMAP_LARGER_THAN_PAGE ? izav::IDS_LARGER_THAN_PAGE
                                : result == SETBITMAP_OUTSIDE_PAGE     ? izav::IDS_OUTSIDE_PAGE
                                                                       : izav::StringId{};
    if (text)
        izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Warning);
}

// Returns -1 without a document or item, or when the file gives no bitmap; otherwise a SETBITMAP_
// value. Both import paths end here.
int CPropPgeBitmap::Apply(int state, const std::filesystem::path& path) {
    CDocBase* document = m_sheet.GetDocument();
    if (!document || !Item())
        return -1;
    // The entry holds what the state shows now; it is recorded only when the
    // new bitmap was set, so a refused or unreadable file leaves no step.
    CCommit commit(*document);
    // Must come before TrySetBitmap, which overwrites the index and size that the entry has to
    // remember.
    FillUndoElement(commit, state);
    const int result = TrySetBitmap(path, state);
    if (result == SETBITMAP_DONE) {
        commit.Push();
        m_sheet.Notify(2);
        m_sheet.Refresh(REFRESH_DIMENSION_PAGES);
    } else if (result < 0) {
        izav::Notifier().MessageBox(
            izav::CMessageText::Formatted(izav::IDS_NOT_A_BITMAP, path.filename().string()),
            izav::MsgButtons::OK, izav::MsgIcon::Warning);
    } else {
        ShowResult(result);
    }
    // Runs after a refusal as well, so the preview matches the item whatever the result.
    Load();
    return result;
}

// Adds to Apply what a file from disk needs: the extension check and the load values, which are
// shared with the loader and must be set before Apply runs.
int CPropPgeBitmap::ImportFile(int state, const std::filesystem::path& path) {
    IZAV_TRACE_FN("CPropPgeBitmap::ImportFile");
    if (!m_sheet.GetDocument())
        return -1;
    const ImportKind kind = ImportKindOf(path);
    if (kind == ImportKind::None) {
        izav::Notifier().MessageBox(
            izav::CMessageText::Formatted(izav::IDS_NOT_AN_IMAGE_FILE, path.filename().string()),
            izav::MsgButtons::OK, izav::MsgIcon::Warning);
        return -1;
    }
    IBitmapLoadValues& values = BitmapLoadValues();
    // A PNG matches neither branch and leaves the flag as it was.
    if (kind == ImportKind::Jpeg)
        values.SetLastJpegFlag(1);
    else if (kind == ImportKind::Bmp)
        values.SetLastJpegFlag(0);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        izav::Notifier().MessageBox(izav::IDS_FILE_OPEN_FAILED, izav::MsgButtons::OK,
                                    izav::MsgIcon::Warning);
    else
        values.SetSizeHint(size);
    const int result = Apply(state, path);
    // The hint served this one load; the store measures files itself again.
    values.TakeSizeHint();
    return result;
}

int CPropPgeBitmap::ImportFromGallery(int state, const std::filesystem::path& path) {
    IZAV_TRACE_FN("CPropPgeBitmap::ImportFromGallery");
    return Apply(state, path);
}

void CPropPgeBitmap::OnSelect(int state) {
    if (!m_sheet.GetDocument() || !Item())
        return;
    // The picker and the modeless Gallery do not share a window.
    if (CPropShtGallery* gallery = OpenGallery())
        gallery->OwnMessageHandler(1);
    CPropShtGallery picker("Gallery", this);
    picker.ShowTab(0, true);
    if (picker.DoModal() == wxID_OK)
        ImportFromGallery(state, std::filesystem::path(picker.GetFullPathBitmap()));
    m_previews[state]->Refresh();
}

void CPropPgeBitmap::OnImportSystem(int state) {
    if (!m_sheet.GetDocument() || !Item())
        return;
    izav::dialogs::CDlgImportBitmap dialog(this, wxString(), ImportBitmapFilter(), false);
    // Only the first chosen name is used, and its bytes are read as UTF-8 whatever the platform's
    // own encoding.
    if (dialog.ShowModal() == wxID_OK && !dialog.GetFileNames().empty())
        ImportFile(state, std::filesystem::u8path(dialog.GetFileNames().front()));
    Refresh();
}

// The recorded removal behind the button; RemoveBitmap does the bare change. A state without a
// bitmap returns false early, so no history entry arises that would undo nothing.
bool CPropPgeBitmap::Remove(int state) {
    CDocBase* document = m_sheet.GetDocument();
    if (!document || !Item() || BitmapOf(state) < 0)
        return false;
    CCommit commit(*document);
    FillUndoElement(commit, state);
    RemoveBitmap(state);
    commit.Push();
    m_sheet.Notify(2);
    m_sheet.Refresh(REFRESH_DIMENSION_PAGES);
    Load();
    // The transparency choice is reset only when the last bitmap is gone: a button that loses its
    // pressed picture but keeps the released one retains it.
    bool any = false;
    for (int s = 0; s < m_states; ++s)
        any = any || BitmapOf(s) >= 0;
    if (!any)
        UpdateTransparency(0);
    return true;
}

// Changes the document and the item without recording anything; Apply wraps it in a history entry.
int CPropPgeBitmap::TrySetBitmap(const std::filesystem::path& path, int state) {
    CDocRIV4100* document = m_sheet.GetNetworkDocument();
    if (!Item() || !m_sheet.GetPage() || !document || state < 0 || state >= m_states)
        return SETBITMAP_DONE;
    const float z = document->GetZoomFactor();
    // The picture has to be in the document before its size can be read, so it is added first and
    // taken out again below if it is refused.
    const int n = document->SetBitmap(path);
    const CCeBitmap* bitmap = document->GetBitmap(n);
    if (n < 0 || !bitmap)
        return -1;
    const BitmapDimension d = bitmap->GetDimension();
    const CDimension zoomed = Zoomed(d.GetHeight(), d.GetWidth(), z);
    // Only a button's pressed bitmap is held against the released one.
    const int releasedIndex = m_states == 2 ? BitmapOf(0) : -1;
    CDimension released;
    if (releasedIndex >= 0) {
        const CDimension r = document->GetBitmapDimension(releasedIndex);
        released = Zoomed(r.GetHeight(), r.GetWidth(), z);
    }
    // A panel passes -1 as state, which skips both size comparisons and leaves only the overlap
    // test.
    const int result = DecideSetBitmap(
        m_states == 2 ? state : -1, zoomed, releasedIndex >= 0 ? &released : nullptr,
        document->GetPageWidth(), z, [&] { return Overlaps(zoomed); });
    if (result != SETBITMAP_DONE) {
        document->RemoveBitmap(n);
        return result;
    }
    // The old bitmap goes only after the new one has passed every test, so a refusal leaves the
    // state as it was.
    const int old = BitmapOf(state);
    if (old >= 0)
        document->RemoveBitmap(old);
    // The size stored is the picture's own, not the zoomed one used for the tests: 100 by 40 at
    // zoom 2 is tested as 200 by 80 but installed as 100 by 40.
    Install(state, n, CDimension(d.GetHeight(), d.GetWidth()));
    return SETBITMAP_DONE;
}

bool CPropPgeBitmap::RemoveBitmap(int state) {
    CDocBase* document = m_sheet.GetDocument();
    if (!Item() || !document || state < 0 || state >= m_states)
        return true;
    // The item keeps its size: with a released bitmap it is the bitmap's anyway.
    const CDimension size = Item()->GetDimension(false);
    const int index = BitmapOf(state);
    if (index >= 0)
        document->RemoveBitmap(index);
    // An index of -1 marks the state as having no bitmap, which BitmapOf then reports.
    Install(state, -1, size);
    return true;
}

// --- Button page ---

CPropPgeButtonBitmap::CPropPgeButtonBitmap(CPropShtProperties& sheet) : CPropPgeBitmap(sheet, 2) {}

CWidget* CPropPgeButtonBitmap::Item() const {
    return m_sheet.GetButton();
}

// A negative index stands for both no button and no bitmap in that state, so callers need just one
// test.
int CPropPgeButtonBitmap::BitmapOf(int state) const {
    const CWidgetButton* button = m_sheet.GetButton();
    return button ? button->GetBitmap(state) : -1;
}

// Does not check for a button; callers must have seen Item() succeed.
void CPropPgeButtonBitmap::Install(int state, int index, const CDimension& size) {
    m_sheet.GetButton()->SetBitmap(state, index, size);
}

// Needs a selected button and must run before the change, because it copies the button's present
// values.
void CPropPgeButtonBitmap::FillUndoElement(CCommit& commit, int state) const {
    CWidgetButton* button = m_sheet.GetButton();
    CUndoRedoElement& entry =
        commit.Modify(state == 1 ? UNDO_BUTTON_BITMAP_PRESSED : UNDO_BUTTON_BITMAP_RELEASED);
    // The entry is given the bitmap itself, since the caller goes on to remove this index from the
    // document.
    entry.SetButtonBitmap(state, m_sheet.GetDocument()->GetBitmap(button->GetBitmap(state)));
    entry.SetTransparentIndex(button->GetTransparency(), button->GetTransparentColorIndex());
    // Saved along with the bitmap because installing a picture also sets the button's size.
    entry.SetButtonDimension(button->GetDimension(false));
    entry.SetWidgetButton(button);
}

// --- Panel page ---

CPropPgePanelBitmap::CPropPgePanelBitmap(CPropShtProperties& sheet) : CPropPgeBitmap(sheet, 1) {}

CWidget* CPropPgePanelBitmap::Item() const {
    return m_sheet.GetPanel();
}

// A panel has one bitmap, so the state is ignored here and in the two methods below.
int CPropPgePanelBitmap::BitmapOf(int) const {
    const CWidgetPanel* panel = m_sheet.GetPanel();
    return panel ? panel->GetPanelBitmap() : -1;
}

void CPropPgePanelBitmap::Install(int, int index, const CDimension& size) {
    m_sheet.GetPanel()->SetBitmap(index, size);
}

// Like the button's version, this must run while the panel still has its old bitmap and size.
void CPropPgePanelBitmap::FillUndoElement(CCommit& commit, int) const {
    CWidgetPanel* panel = m_sheet.GetPanel();
    CUndoRedoElement& entry = commit.Modify(UNDO_PANEL_BITMAP);
    entry.SetPanelBitmap(m_sheet.GetDocument()->GetBitmap(panel->GetPanelBitmap()));
    entry.SetTransparentIndex(panel->GetTransparency(), panel->GetTransparentColorIndex());
    entry.SetPanelDimension(panel->GetDimension(false));
    entry.SetWidgetPanel(panel);
}
