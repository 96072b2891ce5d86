/*
 * Implements the gallery's picture list and button list, its category tree and the tree's drop
 * target. A drag starts in a list, whose FillDragData puts the entry into the shared
 * CDragDropData; the drop target reads the same object, chooses the effect in Decide and hands the
 * work to the page in Drop. Rows are drawn on demand, with pictures from caches and button faces
 * read in blocks. Deletions and renames are asked of the page first, and a row changes only when
 * the page agrees.
 */
#include "editor/gallery/ui/gallery_controls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/settings.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/commands.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/ce_bitmap.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/views/drawing/view_bitmap.h"
#include "editor/views/drawing/view_drawing.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace izav::gallery::ui {

namespace {
// Takes precedence over the application's transfer object while set. It is not owned, so it must
// be set back to null before the object it points to goes.
CDragDropData* g_dragData = nullptr;
} // namespace

// Tries the object given to SetDragData, then the application's, then a static one of its own, so
// there is something to fill even without an application. The choice is made anew at each call, so
// a reference should not be kept across SetDragData.
CDragDropData& DragData() {
    static CDragDropData own;
    if (g_dragData)
        return *g_dragData;
    IApplication* app = izav::App();
    CDragDropData* application = app ? app->GetTransferObject() : nullptr;
    return application ? *application : own;
}
void SetDragData(CDragDropData* data) {
    g_dragData = data;
}

// Places a picture in a row area: at its own size when it fits with a margin, otherwise scaled to
// fit. `left` counts only for the unscaled case; the others start from area.x. An empty rectangle
// tells the caller to draw nothing, and comes back for an empty picture, an area of 4 pixels or
// less either way, or a scaled side below one pixel.
wxRect OutputBitmap(const wxRect& area, const wxSize& picture, int left) {
    const double w = area.width, h = area.height;
    const double bw = picture.x, bh = picture.y;
    if (bw <= 0 || bh <= 0 || w <= 4 || h <= 4)
        return {};
    // In a 100 x 60 area at 0,0 with `left` 0, a 40 x 20 picture keeps its size and lands at 2,20.
    if (bw <= w - 2 && bh <= h - 2)
        return {left + 2, area.y + static_cast<int>((h - bh) / 2), picture.x, picture.y};
    double width, height, top;
    // Too wide only: 200 x 40 in the same area gives width 96, height 40 * 100 / 200 = 20 and top
    // 2 + 30 - 10 = 22.
    if (bh <= h - 4) {
        width = w - 4;
        height = bh * w / bw;
        top = area.y + 2 + h / 2 - height / 2;
    } else if (bw > w - 4) {
        // Too large both ways: 200 x 100 takes the smaller ratio, min(0.6, 0.5) = 0.5, which gives
        // 96 x 46 at top 2 + 30 - 25 = 7.
        const double scale = std::min(h / bh, w / bw);
        width = bw * scale - 4;
        height = bh * scale - 4;
        top = area.y + 2 + h / 2 - bh * scale / 2;
    } else {
        // Too tall only: 50 x 120 gives the scale 0.5 and so 21 x 56 at top 2.
        const double scale = h / bh;
        width = bw * scale - 4;
        height = h - 4;
        top = area.y + 2;
    }
    if (width < 1 || height < 1)
        return {};
    return {area.x + 2, static_cast<int>(top), static_cast<int>(width), static_cast<int>(height)};
}

// Draws a picture into its place, scaled when the place is not its size.
void DrawPicture(wxDC& dc, const wxBitmap& picture, const wxRect& to) {
    if (!picture.IsOk() || to.IsEmpty())
        return;
    if (to.GetSize() == picture.GetSize()) {
        dc.DrawBitmap(picture, to.GetTopLeft(), true);
        return;
    }
    const wxImage scaled =
        picture.ConvertToImage().Scale(to.width, to.height, wxIMAGE_QUALITY_BILINEAR);
    dc.DrawBitmap(wxBitmap(scaled), to.GetTopLeft(), true);
}

// A null, empty or unconvertible picture gives an invalid bitmap, so callers test IsOk before they
// draw.
wxBitmap BitmapOf(const CCeBitmap* picture) {
    if (!picture || picture->GetDimension().GetWidth() <= 0)
        return {};
    const wxImage image = izav::views::WxImageFromImage(picture->MakeDeviceImage(), false);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace izav::gallery::ui

namespace ui = izav::gallery::ui;

// --- Both lists ----------------------------------------------------------

CGalleryListBox::CGalleryListBox(wxWindow* parent, wxWindowID id, const wxSize& size,
                                 const char* name)
    : wxVListBox(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN), m_name(name) {
    Bind(wxEVT_KEY_DOWN, &CGalleryListBox::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CGalleryListBox::OnLeftDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CGalleryListBox::OnMouseWheel, this);
}

wxCoord CGalleryListBox::OnMeasureItem(size_t) const {
    return kEntryHeight;
}

void CGalleryListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    const wxColour back =
        wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
    dc.SetBrush(wxBrush(back));
    // The pen has the brush's colour, or the rectangle would show an outline around each row.
    dc.SetPen(wxPen(back, 1));
    dc.DrawRectangle(rect);
}

// Delete is not skipped, so the base list does not see it; other keys go on to the list's own
// handling. What deleting means is left to DeleteSelected of the concrete list.
void CGalleryListBox::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_DELETE) {
        event.Skip();
        return;
    }
    DeleteSelected();
}

void CGalleryListBox::OnLeftDown(wxMouseEvent& event) {
    IZAV_TRACE(TRACE_FREQUENT, std::string(m_name) + "::OnLButtonDown");
    event.Skip(); // the list selects the entry under the cursor
    izav::CDragManager::Get().Arm(this, event.GetPosition(), this);
}

void CGalleryListBox::OnMouseWheel(wxMouseEvent&) {
    IZAV_TRACE(TRACE_FREQUENT, std::string(m_name) + "::OnMouseWheel");
    // Swallowed: the list does not scroll by the wheel.
}

// --- Bitmap list ---------------------------------------------------------

CListBoxODBitmaps::CListBoxODBitmaps(wxWindow* parent, wxWindowID id)
    : CGalleryListBox(parent, id, wxSize(260, 300), "CListBoxODBitmaps") {}

// Returns the index of the new row, which is what SetItemBitmap takes to give it a file.
int CListBoxODBitmaps::AddEntry(const std::string& text) {
    m_entries.push_back({text, {}});
    SetItemCount(m_entries.size());
    return Count() - 1;
}

void CListBoxODBitmaps::AddEntries(std::vector<std::string> names,
                                   const std::filesystem::path& folder) {
    // Joining an empty name adds the closing separator, so PathOf can put folder and file name
    // together by plain appending.
    const std::string prefix = (folder / "").string();
    // Rows added here hold only their file name and share m_folder. Before m_folder changes, the
    // rows that rely on it get their full path: "a.png" from "x/" keeps "x/a.png" when the folder
    // becomes "y/". Without this step they would point into the new folder.
    if (prefix != m_folder) {
        for (Entry& e : m_entries)
            if (e.inFolder)
                e = {e.text, PathOf(e), false};
        m_folder = prefix;
    }
    m_entries.reserve(m_entries.size() + names.size());
    for (std::string& name : names)
        m_entries.push_back({std::move(name), {}, true});
    // The count once: the list measures its rows again at every change of it.
    SetItemCount(m_entries.size());
    Refresh();
}

std::string CListBoxODBitmaps::PathOf(const Entry& entry) const {
    return entry.inFolder ? m_folder + entry.text : entry.path;
}

void CListBoxODBitmaps::SetItemBitmap(int entry, const std::string& path) {
    if (entry < 0 || entry >= Count())
        return;
    m_entries[entry].path = path;
    // Cleared so that PathOf returns the path just set and not the shared folder with the entry's
    // text.
    m_entries[entry].inFolder = false;
    RefreshRow(entry);
}

void CListBoxODBitmaps::DeleteEntry(int entry) {
    if (entry < 0 || entry >= Count())
        return;
    m_entries.erase(m_entries.begin() + entry);
    SetItemCount(m_entries.size());
    Refresh();
}

void CListBoxODBitmaps::ResetContent() {
    m_entries.clear();
    SetItemCount(0);
    Refresh();
}

std::string CListBoxODBitmaps::GetText(int entry) const {
    return entry >= 0 && entry < Count() ? m_entries[entry].text : std::string();
}

wxBitmap CListBoxODBitmaps::GetPicture(int entry) const {
    if (entry < 0 || entry >= Count())
        return {};
    const std::string path = PathOf(m_entries[entry]);
    return path.empty() ? wxBitmap() : m_pictures.Picture(path);
}

void CListBoxODBitmaps::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= m_entries.size())
        return;
    const std::string path = PathOf(m_entries[n]);
    const wxBitmap picture = path.empty() ? wxBitmap() : m_pictures.Picture(path);
    // Without a picture that loads, the row stays blank, its size text included.
    if (!picture.IsOk())
        return;
    // The left half takes the picture and the right half the size text. The right half also gets
    // the odd pixel: a width of 261 splits into 130 and 131.
    const wxRect left(rect.x, rect.y, rect.width / 2, rect.height);
    const wxRect to = ui::OutputBitmap(left, picture.GetSize(), rect.x);
    if (!to.IsEmpty())
        dc.DrawBitmap(m_pictures.Scaled(path, to.GetSize()), to.GetTopLeft(), true);
    const wxRect right(rect.x + rect.width / 2, rect.y, rect.width - rect.width / 2, rect.height);
    dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                   : wxSYS_COLOUR_WINDOWTEXT));
    dc.DrawLabel(wxString::Format("(%d x %d)", picture.GetWidth(), picture.GetHeight()), right,
                 wxALIGN_CENTER);
}

// The row goes only after the page has deleted the bitmap. The selection then stays at the same
// index, or moves to the new last row: with row 4 of 5 deleted, min(4, 3) gives 3. The page is
// told last, when the selection is settled.
void CListBoxODBitmaps::DeleteSelected() {
    IZAV_TRACE(TRACE_FREQUENT, "CListBoxODBitmaps::OnKeyDown");
    const int selected = GetSelection();
    if (selected == wxNOT_FOUND || !m_page)
        return;
    if (!m_page->DeleteBitmap(GetText(selected)))
        return;
    DeleteEntry(selected);
    if (Count() > 0)
        SetSelection(std::min(selected, Count() - 1));
    m_page->OnSelchangeListBitmaps();
}

bool CListBoxODBitmaps::FillDragData() {
    const int selected = GetSelection();
    if (selected == wxNOT_FOUND)
        return false;
    CDragDropData& data = ui::DragData();
    data.GetClipboard().SetClipboardType(CB_GALLERY_BITMAP);
    data.GetClipboard().SetText(GetText(selected));
    data.SetSourcePageView(nullptr);
    data.SetHighlight(false); // a page's Ctrl+Shift drag may have left it set
    // The tree's drop target reads this rectangle back through the page, to know whether the
    // cursor is still over the list the drag came from.
    if (m_page)
        m_page->SetDragSourceRect(GetScreenRect());
    return true;
}

// The index is kept apart from the selection, because OnDragEnd must remove the row that was
// dragged, whatever is selected by then.
bool CListBoxODBitmaps::OnDragBegin() {
    // The press has selected the entry under it by now.
    m_dragged = GetSelection();
    return FillDragData();
}

// From the category tree, Move means that the bitmap has left the category shown, so its row goes;
// after any other effect the row stays. The row above is selected next: dragging away row 3
// selects 2, and row 0 selects 0.
void CListBoxODBitmaps::OnDragEnd(const izav::DragEnd& end) {
    const int dragged = m_dragged;
    m_dragged = -1;
    if (end.effect != izav::DragEffect::Move || dragged < 0 || dragged >= Count())
        return;
    DeleteEntry(dragged);
    if (Count() > 0)
        SetSelection(std::max(0, dragged - 1));
}

// --- Button list ---------------------------------------------------------

namespace {

// A face's picture as the model shows it: the file as the bitmap store loads
// it (a PNG picture drawn over white).
wxBitmap DecodeFace(const std::string& path) {
    // The set lives only for this call; the picture is converted to a wxBitmap before the set
    // goes. A file that does not load gives an invalid bitmap, and OnDrawItem then draws the
    // state's colours.
    CBitmapSet scratch;
    const int index = scratch.AddBitmap(std::filesystem::path(path));
    return index < 0 ? wxBitmap() : ui::BitmapOf(scratch.GetBitmap(index));
}

} // namespace

CListBoxODButtons::CListBoxODButtons(wxWindow* parent, wxWindowID id)
    : CGalleryListBox(parent, id, wxSize(300, 300), "CListBoxODButtons"),
      m_store(std::make_unique<CBitmapSet>()),
      m_faces(ui::CPictureCache::kDefaultBound, &DecodeFace) {}

CListBoxODButtons::~CListBoxODButtons() = default;

// Rows point at the entries and do not copy them, so m_shown must hold the block for as long as
// its rows exist. The block is moved there only after the loop has taken the addresses; moving its
// pointer leaves the entries where they are.
void CListBoxODButtons::AddButtons(Entries entries) {
    if (!entries)
        return;
    m_buttons.reserve(m_buttons.size() + entries->size());
    for (const izav::gallery::GalleryButtonEntry& entry : *entries)
        m_buttons.push_back({&entry, nullptr});
    m_shown.push_back(std::move(entries));
    // The count once: the list measures its rows again at every change of it.
    SetItemCount(m_buttons.size());
    Refresh();
}

// Gives the face of a row and reads it on first need, so a long list costs only the blocks that
// are drawn or used. The face is stored in the entry itself, and the pointer returned belongs to
// that entry. Null means only that the row does not exist.
const izav::gallery::GalleryButtonFace* CListBoxODButtons::Face(int entry) const {
    if (entry < 0 || entry >= Count())
        return nullptr;
    const izav::gallery::GalleryButtonEntry& wanted =
        *m_buttons[static_cast<std::size_t>(entry)].entry;
    if (wanted.face)
        return wanted.face.get();
    // The unread rows of its block, in one read: the rows drawn together
    // are neighbours.
    constexpr int kBlock = static_cast<int>(izav::gallery::kButtonsAtOnce);
    // Rounds down to the start of the block: with blocks of 8 rows, entry 21 gives 21 - 5 = 16,
    // and rows 16 to 23 are read, or fewer at the end of the list.
    const int first = entry - entry % kBlock;
    std::vector<const izav::gallery::GalleryButtonEntry*> unread;
    std::vector<int> ids;
    for (int n = first; n < std::min(first + kBlock, Count()); ++n) {
        const izav::gallery::GalleryButtonEntry* e = m_buttons[static_cast<std::size_t>(n)].entry;
        if (e->face)
            continue;
        unread.push_back(e);
        // The same button can stand in several rows; its id is asked for once, and those rows then
        // share one face.
        if (std::find(ids.begin(), ids.end(), e->id) == ids.end())
            ids.push_back(e->id);
    }
    std::map<int, std::shared_ptr<const izav::gallery::GalleryButtonFace>> read;
    // Without a reader nothing is found, and the unread rows of the block are filled with empty
    // faces below.
    if (m_read)
        for (izav::gallery::GalleryButtonFace& face : m_read(ids))
            read.emplace(face.id,
                         std::make_shared<const izav::gallery::GalleryButtonFace>(std::move(face)));
    for (const izav::gallery::GalleryButtonEntry* e : unread) {
        // A button gone from the gallery shows as an empty one, read once.
        auto found = read.find(e->id);
        if (found == read.end()) {
            izav::gallery::GalleryButtonFace gone;
            gone.id = e->id;
            found = read.emplace(e->id, std::make_shared<const izav::gallery::GalleryButtonFace>(
                                            std::move(gone)))
                        .first;
        }
        e->face = found->second;
    }
    return wanted.face.get();
}

// Builds the full button on first use and keeps it in the row; drawing needs only the face. The
// button's pictures belong to m_store. The row owns the button, so the pointer ends with
// RemoveAllButtons or when the row is deleted. Null also comes back when there is no m_make or it
// makes nothing.
CWidgetButton* CListBoxODButtons::GetButton(int entry) const {
    // A button gone from the gallery is no button to choose or drag.
    const izav::gallery::GalleryButtonFace* face = Face(entry);
    if (!face || face->row.BUT_ID < 0)
        return nullptr;
    const Entry& e = m_buttons[static_cast<std::size_t>(entry)];
    if (!e.button && m_make) {
        e.button = m_make(*face, *m_store);
        if (e.button)
            e.button->SetBitmapStore(m_store.get());
    }
    return e.button.get();
}

int CListBoxODButtons::GetButtonId(int entry) const {
    return entry >= 0 && entry < Count() ? m_buttons[static_cast<std::size_t>(entry)].entry->id
                                         : -1;
}

void CListBoxODButtons::RemoveAllButtons() {
    // Rows go first, since they point into the blocks of m_shown and their buttons use m_store.
    // m_pictures is keyed by index in the store, so it must be emptied along with it, or an index
    // used again would show the old picture.
    m_buttons.clear();
    m_shown.clear();
    m_pictures.clear();
    m_store->RemoveAllBitmaps();
    SetItemCount(0);
    Refresh();
}

// Each store index is converted once. A picture that does not convert is kept as an invalid bitmap
// and is not tried again.
const wxBitmap& CListBoxODButtons::Picture(int index) const {
    auto found = m_pictures.find(index);
    if (found == m_pictures.end())
        found = m_pictures.emplace(index, ui::BitmapOf(m_store->GetBitmap(index))).first;
    return found->second;
}

// A state without a picture as the layout draws it: the state's background
// with its label centred in the state's text colour, shrunk with the button
// when it does not fit the area.
void CListBoxODButtons::DrawColourFace(wxDC& dc, const CWidgetButton& button, int state,
                                       const wxRect& area) {
    const CDimension size = button.GetDimension(false);
    const wxRect to = ui::OutputBitmap(area, wxSize(size.GetWidth(), size.GetHeight()), area.x);
    if (to.IsEmpty())
        return;
    // GetRight and GetBottom are the last pixels inside, so + 1 gives the edge after them: x 2 and
    // width 20 give 21 + 1 = 22.
    izav::views::FillPixels(dc, CRect(to.x, to.y, to.GetRight() + 1, to.GetBottom() + 1),
                            izav::views::ColourFromRef(button.GetColor(state)));
    if (button.GetFontSize() == 0 || button.GetLabel().empty())
        return;
    // A button 100 wide drawn 50 wide gives 0.5, so the label shrinks with it. The division is by
    // a width above zero, because OutputBitmap returns an empty rectangle for any other.
    const float scale = static_cast<float>(to.width) / static_cast<float>(size.GetWidth());
    const wxFont entryFont = dc.GetFont();
    const wxColour entryText = dc.GetTextForeground();
    {
        // Keeps a long label from running into the next column; the block ends the clipping before
        // the font and colour are put back.
        wxDCClipper clip(dc, to);
        dc.SetFont(izav::views::FaceFont(izav::views::LabelPointSize(button.GetFontSize(), scale)));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(izav::views::ColourFromRef(button.GetColorText(state)));
        dc.DrawLabel(wxString::FromUTF8(button.GetLabel()), to, wxALIGN_CENTER);
    }
    // The caller goes on drawing with the same DC, so the font and text colour it had are
    // restored. Setting an invalid font is avoided by falling back to the normal one.
    dc.SetFont(entryFont.IsOk() ? entryFont : *wxNORMAL_FONT);
    dc.SetTextForeground(entryText);
}

void CListBoxODButtons::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    const izav::gallery::GalleryButtonFace* read = Face(static_cast<int>(n));
    if (!read)
        return;
    const izav::gallery::GalleryButtonFace& face = *read;
    // The look alone (no actions, no pictures): what the row shows.
    CWidgetButton look;
    izav::gallery::ApplyButtonRow(face.row, look);
    const CWidgetButton* button = &look;
    // Two columns show the states 0 and 1, and the third shows label and size. The third takes
    // what the division leaves: a width of 301 gives 100, 100 and 101.
    const int third = rect.width / 3;
    for (int state = 0; state < 2; ++state) {
        const wxRect area(rect.x + state * third, rect.y, third, rect.height);
        const std::string& file = face.pictures[static_cast<std::size_t>(state)];
        const wxBitmap picture = file.empty() ? wxBitmap() : m_faces.Picture(file);
        // A state without a picture, or whose file does not load, shows its colours.
        if (!picture.IsOk()) {
            DrawColourFace(dc, *button, state, area);
            continue;
        }
        const wxRect to = ui::OutputBitmap(area, picture.GetSize(), state == 0 ? rect.x : area.x);
        if (!to.IsEmpty())
            dc.DrawBitmap(m_faces.Scaled(file, to.GetSize()), to.GetTopLeft(), true);
    }
    const wxRect text(rect.x + 2 * third, rect.y + 10, rect.width - 2 * third, rect.height - 20);
    dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                   : wxSYS_COLOUR_WINDOWTEXT));
    const wxFont entryFont = dc.GetFont();
    // The label is drawn here at scale 1.0, unlike in the state columns, where it shrinks with the
    // button.
    dc.SetFont(izav::views::FaceFont(izav::views::LabelPointSize(button->GetFontSize(), 1.0f)));
    dc.DrawLabel(wxString::FromUTF8(button->GetLabel()), text,
                 wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    dc.SetFont(entryFont.IsOk() ? entryFont : *wxNORMAL_FONT);
    const CDimension size = button->GetDimension(false);
    dc.DrawLabel(wxString::Format("(%d x %d)", size.GetWidth(), size.GetHeight()), text,
                 wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
}

// Asks the user, then the page, and drops the row only after both agree. The action list is
// refreshed last, when the selection already stands on the row that took the old one's place.
void CListBoxODButtons::DeleteSelected() {
    IZAV_TRACE(TRACE_FREQUENT, "CListBoxODButtons::OnKeyDown");
    const int selected = GetSelection();
    if (selected == wxNOT_FOUND || !m_page)
        return;
    if (izav::Notifier().MessageBox(izav::IDS_DELETE_GALLERY_BUTTON, izav::MsgButtons::YesNo,
                                    izav::MsgIcon::Question) != izav::MsgAnswer::Yes)
        return;
    if (!m_page->DeleteButton(GetButtonId(selected)))
        return;
    // Only the row goes. The entry stays in its block in m_shown, since other rows point into the
    // same block.
    m_buttons.erase(m_buttons.begin() + selected);
    SetItemCount(m_buttons.size());
    if (Count() > 0)
        SetSelection(std::min(selected, Count() - 1));
    Refresh();
    m_page->RefreshActionList();
}

// Fails when nothing is selected or the button is gone from the gallery, because GetButton is null
// for both; OnDragBegin passes this on.
bool CListBoxODButtons::FillDragData() {
    CWidgetButton* button = GetButton(GetSelection());
    if (!button)
        return false;
    CDragDropData& data = ui::DragData();
    CClipboard& clip = data.GetClipboard();
    // Without a page the actions are left out, just as when the page does not include them.
    if (m_page && m_page->GetIncludeActions() == 1) {
        clip.SetWidgetButton(m_store.get(), button);
    } else {
        // The copy goes without its actions: strip them from a scratch copy.
        CClipboard scratch;
        // The scratch clipboard serves to copy the button: removing the actions from the list's
        // own button would lose them for later drags.
        scratch.SetWidgetButton(m_store.get(), button);
        std::unique_ptr<CWidgetButton> bare = scratch.GetWidgetButton(m_store.get());
        if (!bare)
            return false;
        bare->RemoveAllActions();
        clip.SetWidgetButton(m_store.get(), bare.get());
    }
    // The gallery id together with the missing source view is how the drop target tells this drag
    // from one that starts on a layout page.
    clip.SetOriginalID(GetButtonId(GetSelection()));
    data.SetSourcePageView(nullptr);
    // Left set by a page's Ctrl+Shift drag, the drop would hand this button's
    // actions to the button under it instead of adding the button.
    data.SetHighlight(false);
    // A 100 x 41 button gives the offset -50, -20: the halves are rounded down before the sign is
    // applied.
    const CDimension size = button->GetDimension(false);
    // The cursor holds the button at its centre.
    data.SetDragOffset(-(size.GetWidth() / 2), -(size.GetHeight() / 2));
    data.SetCopy(true);
    data.SetSourceHidden(false);
    return true;
}

bool CListBoxODButtons::OnDragBegin() {
    return FillDragData();
}

void CListBoxODButtons::OnDragEnd(const izav::DragEnd&) {
    // A drop on a category has redone the list already (DragButton); a drop
    // on a layout page takes a copy.
}

// --- Category tree -------------------------------------------------------

namespace {

// The tree's two pictures: a folder, and the marked folder of a drop.
wxBitmap FolderPicture(bool marked) {
    wxBitmap picture(16, 16);
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour fill = marked ? wxColour(0, 120, 215) : wxColour(230, 190, 80);
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(wxPen(wxColour(120, 90, 20)));
    dc.DrawRectangle(1, 4, 14, 10);
    dc.DrawRectangle(1, 2, 6, 3);
    // The bitmap must be released from the DC before it is returned, since a bitmap still selected
    // into one should not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

} // namespace

CTreeCtrlCategories::CTreeCtrlCategories(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(180, 300),
                 wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_EDIT_LABELS | wxTR_SINGLE |
                     wxBORDER_SUNKEN) {
    m_root = AddRoot("");
    Bind(wxEVT_KEY_DOWN, &CTreeCtrlCategories::OnKeyDown, this);
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CTreeCtrlCategories::OnBeginLabelEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CTreeCtrlCategories::OnEndLabelEdit, this);
}

void CTreeCtrlCategories::Initialize() {
    IZAV_TRACE(TRACE_FUNCTION, "CTreeCtrlCategories::Initialize");
    // The order of adding matters: image 0 is the plain folder that AddItem uses and image 1 the
    // marked one that MarkItem sets. AssignImageList gives the list to the tree, which deletes it.
    auto* images = new wxImageList(16, 16, true, 2);
    images->Add(FolderPicture(false));
    images->Add(FolderPicture(true));
    AssignImageList(images);
    // The registration gets a bare pointer, so the tree keeps the target alive through
    // m_dropTarget.
    m_dropTarget = std::make_unique<COleTreeCtrlDropTarget>(this);
    m_dropRegistration.Set(this, m_dropTarget.get());
}

wxRect CTreeCtrlCategories::GetDragSourceRect() const {
    return m_page ? m_page->GetDragSourceRect() : wxRect();
}

namespace {
// Carries the category id of a tree item. The tree control owns item data and deletes it with the
// item.
class CategoryData : public wxTreeItemData {
public:
    explicit CategoryData(int id) : category(id) {}
    int category;
};
} // namespace

// Finds the last item that does not sort after the new label, ignoring case, and inserts behind
// it. With "Audio" and "TV" present, "light" stops at "TV" and goes behind "Audio"; an equal label
// goes behind the existing one.
wxTreeItemId CTreeCtrlCategories::AddItem(const std::string& text, int category) {
    // Sorted among the root items; " All" sorts first by its space.
    const wxString label = wxString::FromUTF8(text);
    wxTreeItemId previous;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId it = GetFirstChild(m_root, cookie); it.IsOk();
         it = GetNextChild(m_root, cookie)) {
        if (GetItemText(it).CmpNoCase(label) > 0)
            break;
        previous = it;
    }
    auto* data = new CategoryData(category);
    // No item sorts before the new one, so it goes to index 0; there is no valid item to insert
    // behind.
    if (!previous.IsOk())
        return InsertItem(m_root, 0, label, 0, -1, data);
    return InsertItem(m_root, previous, label, 0, -1, data);
}

// Gives -1 for an invalid item and for one without category data, so the result of a hit test can
// be passed in unchecked.
int CTreeCtrlCategories::GetCategory(const wxTreeItemId& item) const {
    if (!item.IsOk())
        return -1;
    auto* data = dynamic_cast<CategoryData*>(GetItemData(item));
    return data ? data->category : -1;
}

std::string CTreeCtrlCategories::GetText(const wxTreeItemId& item) const {
    return item.IsOk() ? GetItemText(item).ToStdString(wxConvUTF8) : std::string();
}

std::vector<wxTreeItemId> CTreeCtrlCategories::Items() const {
    std::vector<wxTreeItemId> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId it = GetFirstChild(m_root, cookie); it.IsOk();
         it = GetNextChild(m_root, cookie))
        items.push_back(it);
    return items;
}

// Compares exactly, case included, unlike the sorting in AddItem; the first match wins.
wxTreeItemId CTreeCtrlCategories::FindItem(const std::string& text) const {
    for (const auto& it : Items())
        if (GetText(it) == text)
            return it;
    return {};
}

// Marks one item and unmarks the others. An invalid id equals no item, so passing an empty one
// clears the mark everywhere.
void CTreeCtrlCategories::MarkItem(const wxTreeItemId& marked) {
    for (const auto& it : Items()) {
        const int image = it == marked ? 1 : 0;
        if (GetItemImage(it) != image)
            SetItemImage(it, image);
    }
}

void CTreeCtrlCategories::DeleteSelected() {
    IZAV_TRACE(TRACE_FREQUENT, "CTreeCtrlCategories::OnKeyDown");
    const wxTreeItemId selected = GetSelection();
    if (!m_page || !selected.IsOk() || izav::gallery::IsAllItem(GetText(selected)))
        return;
    // Fetched before the deletion, since the selected item's id is no longer valid afterwards.
    // When the last item goes there is no next one, and the selection is left to the tree.
    const wxTreeItemId next = GetNextSibling(selected);
    if (!m_page->DeleteCategory(GetCategory(selected)))
        return;
    Delete(selected);
    if (next.IsOk())
        SelectItem(next);
}

void CTreeCtrlCategories::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_DELETE) {
        DeleteSelected();
        return;
    }
    if (event.GetKeyCode() == WXK_F2 && GetSelection().IsOk()) {
        EditLabel(GetSelection());
        return;
    }
    event.Skip();
}

// The item that stands for all entries cannot be renamed. For any other, the dialog is told which
// tree is being edited, and is told null again when the edit ends.
void CTreeCtrlCategories::OnBeginLabelEdit(wxTreeEvent& event) {
    IZAV_TRACE(TRACE_FREQUENT, "CTreeCtrlCategories::OnBeginlabeledit");
    if (izav::gallery::IsAllItem(GetText(event.GetItem()))) {
        event.Veto();
        return;
    }
    if (m_page && m_page->GetDlgOwner())
        m_page->GetDlgOwner()->SetTreeCtrlWhileEditing(this);
}

// Takes the typed text and returns true only when the page has accepted the filtered name. The
// item's text changes last, so a refusal leaves the old name showing. A name that is empty after
// filtering, or that is the one of the item for all entries, is refused before the page is asked.
bool CTreeCtrlCategories::EndLabelEdit(const wxTreeItemId& item, const std::string& text) {
    if (m_page && m_page->GetDlgOwner())
        m_page->GetDlgOwner()->SetTreeCtrlWhileEditing(nullptr);
    const std::string name = izav::gallery::FilterCategoryLabel(text);
    if (name.empty() || izav::gallery::IsAllItem(name) || !m_page || !item.IsOk())
        return false;
    if (!m_page->RenameCategory(GetCategory(item), name))
        return false;
    SetItemText(item, wxString::FromUTF8(name));
    return true;
}

void CTreeCtrlCategories::OnEndLabelEdit(wxTreeEvent& event) {
    IZAV_TRACE(TRACE_FREQUENT, "CTreeCtrlCategories::OnEndlabeledit");
    const bool taken = !event.IsEditCancelled() &&
                       EndLabelEdit(event.GetItem(), event.GetLabel().ToStdString(wxConvUTF8));
    // Needed for a cancelled edit, where the && above skips EndLabelEdit and the reset it makes.
    if (m_page && m_page->GetDlgOwner())
        m_page->GetDlgOwner()->SetTreeCtrlWhileEditing(nullptr);
    // The tree must not put the typed text in: the item already shows the
    // filtered name, or keeps its old one.
    event.Veto();
    (void)taken;
}

// --- Drop target ----------------------------------------------------------

COleTreeCtrlDropTarget::COleTreeCtrlDropTarget(CTreeCtrlCategories* tree) : m_tree(tree) {}

namespace {

izav::gallery::DragContent ContentOf(int type) {
    switch (type) {
    case CB_BUTTON:
        return izav::gallery::DragContent::Button;
    case CB_GALLERY_BUTTON:
        return izav::gallery::DragContent::GalleryButton;
    case CB_GALLERY_BITMAP:
        return izav::gallery::DragContent::GalleryBitmap;
    default:
        return izav::gallery::DragContent::Other;
    }
}

wxDragResult ToWx(izav::gallery::DropEffect e) {
    switch (e) {
    case izav::gallery::DropEffect::Copy:
        return wxDragCopy;
    case izav::gallery::DropEffect::Move:
        return wxDragMove;
    default:
        return wxDragNone;
    }
}

} // namespace

// Collects the state of the drag into one query for DecideDrop. The mark is cleared first, so a
// refused drop or a missing page leaves no item marked; only an item that would take the drop is
// marked again.
wxDragResult COleTreeCtrlDropTarget::Decide(const wxPoint& at, bool ctrl) {
    m_tree->MarkItem({});
    CPropPgeGal* page = m_tree->GetParentView();
    if (!page)
        return wxDragNone;
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(at, flags);
    izav::gallery::DropQuery q;
    q.bitmapPage = page->IsBitmapPage();
    q.content = ContentOf(ui::DragData().GetClipboard().GetClipboardType());
    q.ctrl = ctrl;
    // The source rectangle was stored in screen coordinates, so the point inside the tree is
    // converted before the test.
    q.inSourceRect = m_tree->GetDragSourceRect().Contains(m_tree->ClientToScreen(at));
    q.overItem = item.IsOk();
    q.itemText = m_tree->GetText(item);
    // A button dragged from the gallery's own list: no source view, a gallery id.
    q.fromGallery =
        !ui::DragData().GetSourcePageView() && ui::DragData().GetClipboard().GetOriginalID() >= 0;
    const wxDragResult result = ToWx(izav::gallery::DecideDrop(q));
    if (result != wxDragNone)
        m_tree->MarkItem(item);
    return result;
}

izav::DragEffect COleTreeCtrlDropTarget::OnDragOver(const wxPoint& at, int modifiers) {
    IZAV_TRACE(TRACE_FREQUENT, "COleTreeCtrlDropTarget::OnDragOver");
    switch (Decide(at, (modifiers & wxMOD_CONTROL) != 0)) {
    case wxDragCopy:
        return izav::DragEffect::Copy;
    case wxDragMove:
        return izav::DragEffect::Move;
    default:
        return izav::DragEffect::None;
    }
}

void COleTreeCtrlDropTarget::OnDragLeave() {
    IZAV_TRACE(TRACE_FREQUENT, "COleTreeCtrlDropTarget::OnDragLeave");
    m_tree->MarkItem({});
}

// The answer tells the source list what to do with its row: Move to remove it, Copy to keep it. A
// moved button is therefore answered with Copy too.
izav::DragEffect COleTreeCtrlDropTarget::OnDrop(const wxPoint& at, izav::DragEffect effect, int) {
    IZAV_TRACE(TRACE_FREQUENT, "COleTreeCtrlDropTarget::OnDrop");
    const wxDragResult how = effect == izav::DragEffect::Move ? wxDragMove : wxDragCopy;
    return Drop(at, how) ? izav::DragEffect::Move : izav::DragEffect::Copy;
}

// Carries out the drop on the item under the cursor, which is looked up afresh. A drop beside the
// items or on the one for all entries changes nothing. The true result is kept for a moved bitmap
// whose row must leave the source list.
bool COleTreeCtrlDropTarget::Drop(const wxPoint& at, wxDragResult effect) {
    CDragDropData& data = ui::DragData();
    CClipboard& clip = data.GetClipboard();
    bool removeSource = false;
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(at, flags);
    const bool onCategory = item.IsOk() && !izav::gallery::IsAllItem(m_tree->GetText(item));
    const int category = m_tree->GetCategory(item);
    const int type = clip.GetClipboardType();
    auto* bitmapPage = dynamic_cast<CPropPgeGalBitmap*>(m_tree->GetParentView());
    auto* buttonPage = dynamic_cast<CPropPgeGalButton*>(m_tree->GetParentView());
    if (bitmapPage && onCategory && type == CB_GALLERY_BITMAP) {
        // The third argument tells a copy from a move. While the page shows all bitmaps, the moved
        // one still belongs in the list, so its row is not removed.
        if (effect == wxDragMove)
            removeSource =
                bitmapPage->DragBitmap(category, clip.GetText(), false) && !bitmapPage->ShowsAll();
        else if (effect == wxDragCopy)
            bitmapPage->DragBitmap(category, clip.GetText(), true);
    } else if (buttonPage && onCategory && (effect == wxDragCopy || effect == wxDragMove)) {
        // A button from a layout page and one from the gallery can both have the type CB_BUTTON;
        // the source view and the gallery id tell them apart.
        const bool fromLayout = type == CB_BUTTON && data.GetSourcePageView();
        const bool fromGallery =
            (type == CB_BUTTON && !data.GetSourcePageView() && clip.GetOriginalID() >= 0) ||
            type == CB_GALLERY_BUTTON;
        if (fromLayout) {
            // Built for the source view's document, whose store holds its pictures.
            if (std::unique_ptr<CWidgetButton> b = clip.GetWidgetButton(clip.GetDocBase()))
                buttonPage->DragButton(category, b.get(), -1);
        } else if (fromGallery && effect == wxDragCopy) {
            // A gallery drag has no source document, so the copy is built in the list's own store;
            // the id -1 passes it on as a new button, like one from a layout page.
            CBitmapSet& store = buttonPage->List()->Store();
            if (std::unique_ptr<CWidgetButton> b = clip.GetWidgetButton(&store))
                buttonPage->DragButton(category, b.get(), -1);
        } else if (fromGallery) {
            // A move needs no button built: the gallery id alone names the one that changes its
            // category.
            buttonPage->DragButton(category, nullptr, clip.GetOriginalID());
        }
    }
    m_tree->MarkItem({});
    // Emptied whether or not something was dropped, so the same drag data cannot be dropped a
    // second time.
    clip.SetClipboardType(CB_EMPTY);
    return removeSource;
}
