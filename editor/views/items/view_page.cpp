#include "editor/views/items/view_page.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <utility>

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/documents/settings_names.h"
#include "editor/docview/wx_text.h"
#include "editor/model/folder_page.h"
#include "editor/model/page_geometry.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "editor/views/drawing/view_drawing.h"
#include "editor/views/items/view_context.h"
#include "editor/views/selection/ce_selection.h"
#include "platform/registry.h"

namespace {

using izav::TruncToInt;

// Sums of layout coordinates and model values from files, kept inside int.
int AddClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

CRect Inflated(const CRect& r, int by) {
    return CRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool Meets(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether `r` meets one of `parts`, whose union is `bounds`.
bool MeetsAny(const CRect& r, const std::vector<CRect>& parts, const CRect& bounds) {
    if (!Meets(r, bounds))
        return false;
    return std::any_of(parts.begin(), parts.end(),
                       [&](const CRect& part) { return Meets(r, part); });
}

CRect Bounds(const std::vector<CRect>& parts) {
    CRect all;
    for (const CRect& part : parts)
        all = CRect::Union(all, part);
    return all;
}

CRect Common(const CRect& a, const CRect& b) {
    return CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool Inside(const CRect& inner, const CRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

wxRegion RegionOf(const CRect& r) {
    return r.IsRectEmpty() ? wxRegion() : wxRegion(r.left, r.top, r.Width(), r.Height());
}

// The part of the layout rectangle `area` that a drawing on `dc` shows: its
// clipping box (a paint's damaged part of the window, or the whole of a
// picture), in the device context's logical coordinates, which are the
// layout's. A device context that tells no extent shows all of it.
CRect ShownPart(const wxDC& dc, const CRect& area) {
    wxRect box;
    dc.GetClippingBox(box);
    if (box.IsEmpty())
        return area;
    const CRect shown = Common(area, CRect{box.x, box.y, box.x + box.width, box.y + box.height});
    return shown.IsRectEmpty() ? CRect{} : shown;
}

// The parts a render is asked for, found by place: a grid over their union
// lists in each cell the parts that meet it, so that an item is compared
// with the few parts near it, not with all of them (an edit of 30 items
// damages 60 places, and a large page has thousands of items to ask).
class CPartGrid {
public:
    explicit CPartGrid(const std::vector<CRect>& parts) : m_parts(parts), m_bounds(Bounds(parts)) {
        if (parts.size() <= kDirect || m_bounds.IsRectEmpty())
            return;
        const long long w = static_cast<long long>(m_bounds.right) - m_bounds.left;
        const long long h = static_cast<long long>(m_bounds.bottom) - m_bounds.top;
        // Cells of 64 pixels or more, at most a few per part.
        const long long cells = std::max<long long>(64, 4 * static_cast<long long>(parts.size()));
        m_cell = 64;
        while ((w / m_cell + 1) * (h / m_cell + 1) > cells)
            m_cell *= 2;
        m_columns = static_cast<int>(w / m_cell + 1);
        const int rows = static_cast<int>(h / m_cell + 1);
        // Each cell's parts, stored one cell after another.
        m_start.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(rows) + 1, 0);
        for (const CRect& part : parts)
            ForCells(part, [&](size_t cell) { ++m_start[cell + 1]; });
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_inCell.resize(m_start.back());
        std::vector<size_t> filled(m_start.begin(), m_start.end() - 1);
        for (size_t p = 0; p < parts.size(); ++p)
            ForCells(parts[p], [&](size_t cell) { m_inCell[filled[cell]++] = p; });
    }

    // Whether `r` meets one of the parts.
    bool Reaches(const CRect& r) const {
        if (m_start.empty())
            return MeetsAny(r, m_parts, m_bounds);
        if (!Meets(r, m_bounds))
            return false;
        bool met = false;
        ForCells(r, [&](size_t cell) {
            for (size_t k = m_start[cell]; !met && k < m_start[cell + 1]; ++k)
                met = Meets(r, m_parts[m_inCell[k]]);
        });
        return met;
    }

private:
    static constexpr size_t kDirect = 8; // so few parts are compared one by one

    // Calls `visit` with each cell `r` reaches (within the union).
    template <class Visit> void ForCells(const CRect& r, Visit&& visit) const {
        const CRect c = Common(r, m_bounds);
        if (c.IsRectEmpty())
            return;
        const int left = Cell(c.left, m_bounds.left), right = Cell(c.right - 1, m_bounds.left);
        const int top = Cell(c.top, m_bounds.top), bottom = Cell(c.bottom - 1, m_bounds.top);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                visit(static_cast<size_t>(y) * static_cast<size_t>(m_columns) +
                      static_cast<size_t>(x));
    }
    int Cell(int at, int origin) const {
        return static_cast<int>((static_cast<long long>(at) - origin) / m_cell);
    }

    const std::vector<CRect>& m_parts;
    CRect m_bounds;
    long long m_cell = 64;
    int m_columns = 0;
    std::vector<size_t> m_start;
    std::vector<size_t> m_inCell;
};

// The members' rectangles together with the outline a selected group gets.
CRect GroupArea(const CViewFrame& frame) {
    CRect all;
    for (int i = 0; i < frame.GetNrOfWidgets(); ++i)
        if (const CViewWidget* member = frame.GetWidget(i))
            all = CRect::Union(all, member->GetScrnCoordinates());
    return Inflated(all, 1);
}

const wxColour kPageFrame(0, 0, 0);
const wxColour kPageBody(255, 255, 255);
const wxColour kCornerMark(57, 111, 147);
const wxColour kBorder(0, 0, 255);
const wxColour kGrid(255, 0, 0);

// The close box's own size.
constexpr int kCloseWidth = 16;
constexpr int kCloseHeight = 14;

} // namespace

// --- CViewFrame ---

CViewFrame::CViewFrame() {
    SetWidgetType(VIEW_FRAME);
}

void CViewFrame::UpdateScrnCoordinates() {
    IZAV_TRACE(TRACE_FREQUENT, "CViewFrame::UpdateScrnCoordinates");
    CRect all;
    for (int i = 0; i < m_members.GetNrOfWidgets(); ++i)
        if (const CViewWidget* member = m_members.GetWidget(i))
            all = CRect::Union(all, member->GetScrnCoordinates());
    SetScrnCoordinates(all);
}

const CRect& CViewFrame::Area() const {
    const std::uint64_t places = PlaceChangesMade();
    const std::uint64_t members = CViewWidgetRefs::ChangesMade();
    if (!m_areaKnown || m_areaPlaces != places || m_areaMembers != members) {
        m_area = GroupArea(*this);
        m_areaKnown = true;
        m_areaPlaces = places;
        m_areaMembers = members;
    }
    return m_area;
}

void CViewFrame::Draw(wxDC& dc) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewFrame::Draw");
    DrawWithin(dc, nullptr);
}

void CViewFrame::DrawWithin(wxDC& dc, const std::vector<CRect>* parts) {
    UpdateScrnCoordinates();
    const CRect bounds = parts ? Bounds(*parts) : CRect{};
    if (m_frame) {
        const CWidget* first = m_frame->GetWidget(0);
        if (first && first->IsSelected() && !izav::views::IsDragOver())
            DrawSelection(dc);
    }
    for (int i = 0; i < m_members.GetNrOfWidgets(); ++i)
        if (CViewWidget* member = m_members.GetWidget(i);
            member &&
            (!parts || MeetsAny(Inflated(member->GetScrnCoordinates(), 1), *parts, bounds)))
            member->Draw(dc);
}

void CViewFrame::DrawAllWidgets(wxDC& dc) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewFrame::DrawAllWidgets");
    for (int i = 0; i < m_members.GetNrOfWidgets(); ++i)
        if (CViewWidget* member = m_members.GetWidget(i))
            member->Draw(dc);
}

// --- CViewPage ---

CViewPage::CViewPage() = default;

CViewPage::~CViewPage() {
    if (CCeSelection* selection = izav::views::TheSelection())
        selection->OnPageViewClosing(this);
    if (CDragDropData* transfer = izav::views::TransferObject())
        transfer->OnPageViewClosing(this);
    RemoveAllWidgets();
}

float CViewPage::Zoom() const {
    const CDocBase* document = GetDocument();
    if (!document && m_page)
        document = dynamic_cast<const CDocBase*>(m_page->GetDocument());
    return izav::EffectiveZoom(ZoomOf(document));
}

int CViewPage::AddWidget(std::unique_ptr<CViewWidget> widget) {
    IZAV_TRACE_FN("CViewPage::AddWidget");
    if (!widget)
        return -1;
    m_repaint = true;
    m_placeAll = true; // placed by the next RepositionWidgets
    m_syncedSet = nullptr;
    if (!m_viewOfStale && widget->GetModelWidget())
        m_viewOf.emplace(widget->GetModelWidget(), widget.get());
    widget->SetViewPage(this);
    return m_items.AddWidget(std::move(widget));
}

CViewWidget* CViewPage::FindItemView(const CWidget* model) const {
    if (!model)
        return nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        if (m_viewOfStale) {
            m_viewOf.clear();
            m_viewOf.reserve(static_cast<size_t>(m_items.GetNrOfWidgets()));
            for (int i = 0; i < m_items.GetNrOfWidgets(); ++i)
                if (CViewWidget* item = m_items.GetWidget(i); item && item->GetModelWidget())
                    m_viewOf.emplace(item->GetModelWidget(), item);
            m_viewOfStale = false;
        }
        const auto it = m_viewOf.find(model);
        if (it == m_viewOf.end())
            return nullptr;
        if (it->second->GetModelWidget() == model)
            return it->second;
        m_viewOfStale = true; // a view was given another item: the index is made again
    }
    return nullptr;
}

void CViewPage::NoteItemPlaced(CViewWidget& item) {
    // While the table waits to be made again it needs no word; an item it
    // does not hold at that slot is not in it.
    if (m_placesFor != m_items.GetListChanges())
        return;
    const int slot = item.m_placeSlot;
    if (slot >= 0 && static_cast<size_t>(slot) < m_places.size() &&
        m_items.GetWidget(slot) == &item)
        m_places[static_cast<size_t>(slot)] = Inflated(item.GetScrnCoordinates(), 1);
}

const std::vector<CRect>& CViewPage::ItemPlaces() const {
    if (m_placesFor == m_items.GetListChanges())
        return m_places;
    const int count = m_items.GetNrOfWidgets();
    m_places.assign(static_cast<size_t>(count), CRect{});
    for (int i = 0; i < count; ++i)
        if (CViewWidget* item = m_items.GetWidget(i)) {
            item->m_placeSlot = i;
            m_places[static_cast<size_t>(i)] = Inflated(item->GetScrnCoordinates(), 1);
        }
    m_placesFor = m_items.GetListChanges();
    return m_places;
}

bool CViewPage::RemoveWidget(int index) {
    IZAV_TRACE_FN("CViewPage::RemoveWidget");
    const CViewWidget* item = m_items.GetWidget(index);
    if (index < 0 || index >= m_items.GetNrOfWidgets())
        return false;
    m_repaint = true;
    m_viewOfStale = true;
    m_syncedSet = nullptr;
    // No frame view may keep the item once it is gone.
    for (auto& frame : m_frames)
        frame->GetViewWidgetSet().Forget(item);
    return m_items.RemoveWidget(index);
}

void CViewPage::RemoveAllWidgets() {
    IZAV_TRACE_FN("CViewPage::RemoveAllWidgets");
    // The frame views go first: they refer to the items.
    RemoveAllWidgetSets();
    m_items.RemoveAllWidgets();
    m_spare.clear();
    m_viewOf.clear();
    m_viewOfStale = true;
    m_syncedSet = nullptr;
    m_placeAll = true;
    m_tabOrder.DetachAllWidgets();
    m_tabOrderStale = true;
}

CWidget* CViewPage::GetTabOrderWidget(int index) const {
    GetNrOfTabOrderWidgets();
    return m_tabOrder.GetWidget(index);
}

int CViewPage::GetNrOfTabOrderWidgets() const {
    if (m_tabOrderStale) {
        m_tabOrder =
            CWidgetRefs{m_page ? izav::geometry::TabOrder(*m_page) : std::vector<CWidget*>{}};
        m_tabOrderStale = false;
    }
    return m_tabOrder.GetNrOfWidgets();
}

void CViewPage::RemoveAllWidgetSets() {
    IZAV_TRACE_FN("CViewPage::RemoveAllWidgetSets");
    std::vector<std::unique_ptr<CViewFrame>> gone;
    gone.swap(m_frames);
    NoteFramesChanged();
    for (auto& frame : gone)
        frame->GetViewWidgetSet().Clear();
}

std::unique_ptr<CViewWidget> CViewPage::MakeItemView(CWidget* widget) {
    if (!widget)
        return nullptr;
    CDocBase* document = GetDocument();
    if (!document && m_page)
        document = dynamic_cast<CDocBase*>(m_page->GetDocument());
    std::unique_ptr<CViewWidget> view;
    switch (widget->GetWidgetType()) {
    case WIDGET_BUTTON:
        if (auto* button = dynamic_cast<CWidgetButton*>(widget)) {
            auto v = std::make_unique<CViewButton>();
            v->SetWidgetButton(button);
            view = std::move(v);
        }
        break;
    case WIDGET_PANEL:
        if (auto* panel = dynamic_cast<CWidgetPanel*>(widget)) {
            auto v = std::make_unique<CViewPanel>();
            v->SetWidgetPanel(panel);
            view = std::move(v);
        }
        break;
    case WIDGET_STATUSFIELD:
        if (auto* field = dynamic_cast<CWidgetStatusField*>(widget)) {
            auto v = std::make_unique<CViewStatusField>();
            v->SetWidgetStatus(field);
            view = std::move(v);
        }
        break;
    default:
        break;
    }
    if (view)
        view->SetDocument(document);
    return view;
}

void CViewPage::AddAllWidgets() {
    IZAV_TRACE_FN("CViewPage::AddAllWidgets");
    if (!m_page)
        return;
    RemoveAllWidgets();
    m_repaint = true;
    for (int i = 0; i < m_page->GetNrOfWidgets(); ++i)
        if (std::unique_ptr<CViewWidget> view = MakeItemView(m_page->GetWidget(i)))
            AddWidget(std::move(view));
    NoteInStep();
    AddFrameViews();
    if (CCeSelection* selection = izav::views::TheSelection())
        selection->ReattachViews(*this);
}

void CViewPage::NoteInStep() {
    const CWidgetSet& set = m_page->GetWidgetSet();
    m_syncedSet = m_items.GetNrOfWidgets() == set.GetNrOfWidgets() ? &set : nullptr;
    m_syncedChanges = set.ListChangesMade();
}

void CViewPage::AddFrameViews() {
    if (m_page->GetNrOfWidgetFrames() == 0)
        return;
    // Members are found by the item they show, so an item of no drawn kind
    // on the page cannot shift them; a member off the page adds nothing.
    std::unordered_map<const CWidget*, CViewWidget*> viewOf;
    for (int i = 0; i < m_items.GetNrOfWidgets(); ++i)
        if (CViewWidget* item = m_items.GetWidget(i))
            viewOf.emplace(item->GetModelWidget(), item);
    for (int f = 0; f < m_page->GetNrOfWidgetFrames(); ++f) {
        CWidgetFrame* model = m_page->GetWidgetFrame(f);
        if (!model)
            continue;
        auto frame = std::make_unique<CViewFrame>();
        frame->SetDocument(GetDocument());
        frame->SetWidgetFrame(model);
        for (int m = 0; m < model->GetNrOfWidgets(); ++m)
            if (auto it = viewOf.find(model->GetWidget(m)); it != viewOf.end() && it->first)
                frame->GetViewWidgetSet().AddWidget(it->second);
        frame->SetViewPage(this);
        m_frames.push_back(std::move(frame));
        NoteFramesChanged();
    }
}

namespace {

int ViewKindOf(const CWidget& item) {
    switch (item.GetWidgetType()) {
    case WIDGET_BUTTON:
        return VIEW_BUTTON;
    case WIDGET_PANEL:
        return VIEW_PANEL;
    case WIDGET_STATUSFIELD:
        return VIEW_STATUSFIELD;
    default:
        return -1;
    }
}

} // namespace

void CViewPage::SyncWidgets() {
    IZAV_TRACE_FN("CViewPage::SyncWidgets");
    if (!m_page)
        return;
    std::vector<CRect> groupsBefore;
    for (const auto& frame : m_frames)
        groupsBefore.push_back(frame->Area());
    RemoveAllWidgetSets();
    // The views of the items before and after what changed stay as they
    // are: only the views between are looked at (an edit adds, removes or
    // reorders a run of items, so the cost follows the edit, not the page).
    // When the views were in step, one per slot, the item list says which
    // slots at both ends no change has touched since; else the two lists
    // are compared from both ends. A view is kept only for the kind it
    // draws: an item made anew at a freed item's address gets its own.
    const CWidgetSet& set = m_page->GetWidgetSet();
    const int n = m_items.GetNrOfWidgets();
    int head = 0, tail = 0;
    // The models from `first` on (those before it are not needed) and the
    // count of all.
    std::vector<CWidget*> models;
    int first = 0, before = 0, after = 0, m = 0;
    if (m_syncedSet == &set && set.UnchangedEndsSince(m_syncedChanges, head, tail)) {
        const int slots = set.GetNrOfWidgets();
        before = first = std::min({head, n, slots});
        after = std::min({tail, n - before, slots - before});
        models.reserve(static_cast<size_t>(slots - before - after));
        for (int i = before; i < slots - after; ++i)
            if (CWidget* model = set.GetWidget(i))
                models.push_back(model);
        m = before + static_cast<int>(models.size()) + after;
    } else {
        models.reserve(static_cast<size_t>(set.GetNrOfWidgets()));
        for (int i = 0; i < set.GetNrOfWidgets(); ++i)
            if (CWidget* model = set.GetWidget(i))
                models.push_back(model);
        m = static_cast<int>(models.size());
        auto same = [&](int v, int k) {
            const CViewWidget* view = m_items.GetWidget(v);
            const CWidget* model = models[static_cast<size_t>(k)];
            return view && view->GetModelWidget() == model &&
                   view->GetWidgetType() == ViewKindOf(*model);
        };
        while (before < n && before < m && same(before, before))
            ++before;
        while (after < n - before && after < m - before && same(n - 1 - after, m - 1 - after))
            ++after;
    }
    // The views between, by the item they show, with their place in the old order.
    struct Kept {
        std::unique_ptr<CViewWidget> view;
        int at;
    };
    std::unordered_map<const CWidget*, Kept> kept;
    std::vector<std::unique_ptr<CViewWidget>> gone;
    for (int i = before; i < n - after; ++i) {
        std::unique_ptr<CViewWidget> view = m_items.SetWidgetToNULL(i);
        if (!view)
            continue;
        const CWidget* model = view->GetModelWidget();
        if (model && !kept.contains(model))
            kept.emplace(model, Kept{std::move(view), i});
        else
            gone.push_back(std::move(view));
    }
    std::vector<std::unique_ptr<CViewWidget>> between;
    std::vector<std::pair<const CWidget*, CViewWidget*>> made;
    int last = -1;
    for (int k = before; k < m - after; ++k) {
        CWidget* model = models[static_cast<size_t>(k - first)];
        std::unique_ptr<CViewWidget> view;
        if (auto it = kept.find(model);
            it != kept.end() && it->second.view->GetWidgetType() == ViewKindOf(*model)) {
            view = std::move(it->second.view);
            if (it->second.at < last)
                m_repaint = true; // the items that stay are drawn in another order
            last = it->second.at;
            kept.erase(it);
        } else {
            if (auto spare = m_spare.find(model);
                spare != m_spare.end() && spare->second->GetWidgetType() == ViewKindOf(*model)) {
                view = std::move(spare->second);
                m_spare.erase(spare);
                view->SetHidden(false);
            } else {
                view = MakeItemView(model);
            }
            if (view)
                made.emplace_back(model, view.get());
        }
        if (!view)
            continue;
        view->SetViewPage(this);
        between.push_back(std::move(view));
    }
    m_items.ReplaceRange(before, n - after, std::move(between));
    NoteInStep();
    // The places of the items that went are rendered again; a new item's
    // place is, once RepositionWidgets gives it one.
    for (auto& [model, k] : kept)
        gone.push_back(std::move(k.view));
    // The index forgets the views that go and learns the ones made (an
    // item has one view on its page).
    for (const auto& view : gone)
        if (const CWidget* model = view ? view->GetModelWidget() : nullptr)
            if (auto it = m_viewOf.find(model); it != m_viewOf.end() && it->second == view.get())
                m_viewOf.erase(it);
    for (const auto& [model, view] : made) {
        m_viewOf.insert_or_assign(model, view);
        // Placed here: the item may have taken its place before the page
        // held it, where no change reaches RepositionWidgets.
        PositionItem(*view);
        if (TracksPlaces())
            InvalidateArea(Inflated(view->GetScrnCoordinates(), 1));
    }
    for (const auto& view : gone)
        if (view && !view->GetScrnCoordinates().IsRectEmpty())
            InvalidateArea(Inflated(view->GetScrnCoordinates(), 1));
    // What the last sync let go and no item took back goes now; what this
    // one lets go waits for its item until the next, known to nobody else.
    m_spare.clear();
    CCeSelection* selection = izav::views::TheSelection();
    for (auto& view : gone)
        if (const CWidget* model = view ? view->GetModelWidget() : nullptr) {
            if (selection)
                selection->ForgetViewItem(view.get());
            m_spare.emplace(model, std::move(view));
        }
    gone.clear();
    m_tabOrderStale = true;
    AddFrameViews();
    // Group outlines that changed are rendered again where they were and are.
    std::vector<CRect> groupsNow;
    for (const auto& frame : m_frames)
        groupsNow.push_back(frame->Area());
    if (groupsNow != groupsBefore) {
        for (const CRect& r : groupsBefore)
            InvalidateArea(r);
        for (const CRect& r : groupsNow)
            if (!r.IsRectEmpty())
                InvalidateArea(r);
    }
    if (selection)
        selection->ReattachViews(*this);
}

int CViewPage::AddFinalWidget() {
    IZAV_TRACE_FN("CViewPage::AddFinalWidget");
    if (!m_page || m_page->GetNrOfWidgets() == 0)
        return 0;
    std::unique_ptr<CViewWidget> view =
        MakeItemView(m_page->GetWidget(m_page->GetNrOfWidgets() - 1));
    if (!view)
        return -1;
    return AddWidget(std::move(view));
}

void CViewPage::PositionItem(CViewWidget& item) const {
    PositionItem(item, GetScrnCoordinates());
}

void CViewPage::PositionItem(CViewWidget& item, const CRect& page) const {
    const CWidget* model = item.GetModelWidget();
    if (!model)
        return;
    const CPoint at = model->GetPosition(true);
    const CDimension size = model->GetDimension(true);
    const int left = AddClamped(page.left, at.x), top = AddClamped(page.top, at.y);
    item.SetScrnCoordinates(left, top, AddClamped(left, size.GetWidth()),
                            AddClamped(top, size.GetHeight()));
}

bool CViewPage::TracksPlaces() const {
    // Nothing to track while the whole picture is to be rendered, or once
    // the page itself has moved (its picture is rendered whole then).
    return !m_repaint && m_buffer.IsOk() && GetBufferRect() == m_renderedArea;
}

void CViewPage::RepositionWidgets() {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::RepositionWidgets");
    const bool track = TracksPlaces();
    std::vector<CRect> groups;
    if (track)
        for (const auto& frame : m_frames)
            groups.push_back(frame->Area());
    const CRect page = GetScrnCoordinates();
    const auto place = [&](CViewWidget& item) {
        const CRect was = item.GetScrnCoordinates();
        PositionItem(item, page);
        const CRect now = item.GetScrnCoordinates();
        if (!track || now == was)
            return;
        if (!was.IsRectEmpty())
            InvalidateArea(Inflated(was, 1));
        InvalidateArea(Inflated(now, 1));
    };
    // Only the items whose place or size changed since the last time are
    // placed again, unless the page moved or views came without a place.
    const CWidgetSet* set = m_page ? &m_page->GetWidgetSet() : nullptr;
    std::vector<const CWidget*> changed;
    const bool all = m_placeAll || !set || set != m_placedSet || page != m_placedFor ||
                     !set->ChangedSince(m_placedSeen, changed);
    if (all) {
        for (int i = 0; i < m_items.GetNrOfWidgets(); ++i)
            if (CViewWidget* item = m_items.GetWidget(i))
                place(*item);
    } else {
        for (const CWidget* model : changed)
            if (CViewWidget* item = FindItemView(model))
                place(*item);
    }
    m_placeAll = false;
    m_placedSet = set;
    m_placedFor = page;
    m_placedSeen = set ? set->ChangesMade() : 0;
    for (size_t f = 0; f < groups.size() && f < m_frames.size(); ++f)
        if (const CRect now = m_frames[f]->Area(); now != groups[f]) {
            InvalidateArea(groups[f]);
            InvalidateArea(now);
        }
}

void CViewPage::RepositionFinalWidget() {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::RepositionFinalWidget");
    if (CViewWidget* item = m_items.GetWidget(m_items.GetNrOfWidgets() - 1))
        PositionItem(*item);
}

int CViewPage::AddViewFrame(std::unique_ptr<CViewFrame> frame) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::AddViewFrame");
    if (!frame)
        return -1;
    m_repaint = true;
    frame->SetViewPage(this);
    m_frames.push_back(std::move(frame));
    NoteFramesChanged();
    return GetNrOfViewFrames() - 1;
}

CViewFrame* CViewPage::GetViewFrameSet(int index) const {
    return index >= 0 && index < GetNrOfViewFrames() ? m_frames[static_cast<size_t>(index)].get()
                                                     : nullptr;
}

CViewFrame* CViewPage::FindIndex(const CViewWidget* item) const {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::FindIndex");
    if (!item || m_frames.empty())
        return nullptr;
    const std::uint64_t members = CViewWidgetRefs::ChangesMade();
    if (!m_frameOfKnown || m_frameOfMembers != members || m_frameOfFrames != m_framesChanges) {
        // The first frame that holds an item is its frame.
        m_frameOf.clear();
        for (const auto& frame : m_frames)
            for (int m = 0; m < frame->GetNrOfWidgets(); ++m)
                if (const CViewWidget* member = frame->GetWidget(m))
                    m_frameOf.emplace(member, frame.get());
        m_frameOfKnown = true;
        m_frameOfMembers = members;
        m_frameOfFrames = m_framesChanges;
    }
    const auto it = m_frameOf.find(item);
    return it == m_frameOf.end() ? nullptr : it->second;
}

std::unique_ptr<CViewFrame> CViewPage::UnGroupFrame(CViewFrame* frame) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::UnGroupFrame");
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it)
        if (it->get() == frame) {
            // Its members stay where they are: only the group's outline
            // around them is drawn otherwise now.
            InvalidateArea(frame->Area());
            std::unique_ptr<CViewFrame> out = std::move(*it);
            m_frames.erase(it);
            NoteFramesChanged();
            return out;
        }
    return nullptr;
}

bool CViewPage::IsFrameMember(const CViewWidget* item) {
    if (!item)
        return false;
    const int type = item->GetWidgetType();
    if (type != VIEW_BUTTON && type != VIEW_PANEL && type != VIEW_STATUSFIELD)
        return false;
    const CWidget* model = item->GetModelWidget();
    return model && model->IsGrouped() == GROUP_FRAME_MEMBER;
}

void CViewPage::SetCaptionHeight(int height) {
    m_captionHeight = std::max(height, kMinCaptionHeight);
}

CRect CViewPage::CaptionRect() const {
    const CRect r = GetScrnCoordinates();
    return CRect{r.left - 1, r.top - m_captionHeight, r.right + 1, r.top};
}

CRect CViewPage::PlaceCloseBox(CRect& painted) const {
    const CRect r = GetScrnCoordinates();
    const int H = m_captionHeight;
    const float z = Zoom();
    const int hz = TruncToInt(kCloseHeight * z);
    const int d = (H - hz) / 2;
    const CRect box{r.right - TruncToInt((kCloseWidth - 2) * z), r.top - d - hz, r.right,
                    r.top - d};
    const int paintWidth = TruncToInt(kCloseWidth * z) - TruncToInt(0.5f * z);
    const int paintTop = box.top - (z == 0.5f ? 2 : 0);
    painted = CRect{box.left, paintTop, box.left + paintWidth, paintTop + H};
    return box;
}

CRect CViewPage::CaptionReach() const {
    CRect painted;
    PlaceCloseBox(painted);
    return CRect::Union(CaptionRect(), Common(painted, GetBufferRect()));
}

CRect CViewPage::GetBufferRect() const {
    const CRect r = GetScrnCoordinates();
    return CRect{r.left - 1, r.top - m_captionHeight, r.right + 1, r.bottom + 1};
}

void CViewPage::InvalidateLayout(const CRect& layoutRect) {
    if (m_canvas)
        m_canvas->InvalidateRect(m_canvas->RecalculateRect(layoutRect), true);
}

void CViewPage::InvalidateArea(const CRect& layoutRect) {
    const CRect part = Common(layoutRect, GetBufferRect());
    if (part.IsRectEmpty())
        return;
    if (m_canvas)
        m_canvas->InvalidateRect(m_canvas->RecalculateRect(part), false);
    if (m_repaint)
        return;
    // A part that meets or adjoins one of the last ones waiting is taken
    // into it when their union covers no more pixels than the two (the old
    // and the new place of an item moved by a few pixels, the outline drawn
    // around an item); only the last ones are looked at, so that an edit of
    // very many items does not cost the square of their number.
    const auto area = [](const CRect& r) {
        return static_cast<long long>(r.Width()) * static_cast<long long>(r.Height());
    };
    const size_t looked = std::min(m_dirty.size(), kMinDirtyParts);
    for (auto it = m_dirty.rbegin(); it != m_dirty.rbegin() + static_cast<std::ptrdiff_t>(looked);
         ++it) {
        const CRect both = CRect::Union(*it, part);
        if (area(both) <= area(*it) + area(part)) {
            *it = both;
            return;
        }
    }
    if (m_dirty.size() >= MaxDirtyParts()) {
        m_dirty.clear();
        m_repaint = true;
        return;
    }
    m_dirty.push_back(part);
}

size_t CViewPage::MaxDirtyParts() const {
    return std::max(kMinDirtyParts, static_cast<size_t>(m_items.GetNrOfWidgets()) / 4);
}

CRect CViewPage::ItemArea(const CViewWidget& item) const {
    if (IsFrameMember(&item))
        if (const CViewFrame* frame = FindIndex(&item))
            return frame->Area();
    return Inflated(item.GetScrnCoordinates(), 1);
}

void CViewPage::Invalidate() {
    m_repaint = true;
    InvalidateLayout(GetBufferRect());
}

void CViewPage::InvalidateTitle() {
    const CRect r = GetScrnCoordinates();
    InvalidateLayout(
        CRect{r.left - 1, r.top - m_captionHeight, r.right + 1, r.top + r.Height() / 5});
}

void CViewPage::Draw(wxDC& dc) {
    const CRect area = GetBufferRect();
    const long long w = static_cast<long long>(area.right) - area.left;
    const long long h = static_cast<long long>(area.bottom) - area.top;
    if (w <= 0 || h <= 0 || w > kMaxBufferSide || h > kMaxBufferSide || w * h > kMaxBufferPixels) {
        if (m_buffer.IsOk() || m_repaint)
            IZAV_TRACE(TRACE_ERROR, "CViewPage::Draw (the page is too large to be drawn)");
        m_buffer = wxBitmap();
        m_repaint = false;
        return;
    }
    if (!m_buffer.IsOk() || m_buffer.GetWidth() != w || m_buffer.GetHeight() != h) {
        m_buffer = wxBitmap(static_cast<int>(w), static_cast<int>(h), 24);
        if (!m_buffer.IsOk()) {
            IZAV_TRACE(TRACE_ERROR, "CViewPage::Draw (no bitmap for the page)");
            return;
        }
        m_repaint = true;
    }
    if (area != m_renderedArea)
        m_repaint = true;
    // Parts that together cover half the picture or more cost more than
    // rendering it whole (the items where they overlap are drawn twice).
    long long dirtyPixels = 0;
    for (const CRect& part : m_dirty)
        dirtyPixels += static_cast<long long>(part.Width()) * part.Height();
    if (dirtyPixels * 2 >= w * h)
        m_repaint = true;
    // Only what this drawing shows of the picture is rendered now; the rest
    // of a whole render, and a waiting part outside it, wait until a later
    // drawing shows them (a window shows a small share of a large page).
    const CRect shown = ShownPart(dc, area);
    const bool asked = m_repaint;
    bool whole = false;
    std::vector<CRect> parts;
    if (m_repaint) {
        m_repaint = false;
        m_dirty.clear();
        whole = shown == area;
        m_unshown = whole ? wxRegion() : RegionOf(area);
    }
    for (const CRect& part : m_dirty) {
        if (Inside(part, shown))
            parts.push_back(part);
        else // its shown share is taken with the rest of what waits below
            m_unshown.Union(part.left, part.top, part.Width(), part.Height());
    }
    m_dirty.clear();
    if (!whole && !m_unshown.IsEmpty()) {
        wxRegion now(m_unshown);
        now.Intersect(RegionOf(shown));
        // A page rendered anew renders its caption too, shown or not: the
        // caption's and the close box's rectangles, which clicks are tested
        // against, are laid out as it is drawn.
        if (asked)
            now.Union(RegionOf(CaptionReach()));
        if (!now.IsEmpty()) {
            for (wxRegionIterator it(now); it; ++it)
                parts.push_back(
                    CRect{it.GetX(), it.GetY(), it.GetX() + it.GetW(), it.GetY() + it.GetH()});
            m_unshown.Subtract(now);
        }
    }
    if (whole || !parts.empty()) {
        if (m_page && dynamic_cast<CDocRIV4100*>(m_page->GetDocument())) {
            const std::string captionBefore = m_captionDrawn;
            const RenderSettings settings{izav::settings::ReadShowGrid(),
                                          izav::settings::ReadGridOnTop(),
                                          izav::settings::ReadShowBorder()};
            {
                wxMemoryDC memory(m_buffer);
                memory.SetLogicalOrigin(area.left, area.top);
                if (whole) {
                    Render(memory, settings, nullptr, nullptr);
                } else {
                    // The parts are rendered as the whole would render them,
                    // with only the items that reach into one of them, in one
                    // pass clipped to all of them: the page's ground, its
                    // marks and each item are drawn once however many parts
                    // there are (an edit of 30 items damages 60 places).
                    const std::vector<int> items = ItemsMeeting(parts);
                    if (settings.grid) {
                        const CRect outer = Inflated(GetScrnCoordinates(), 1);
                        const CRect grid = settings.border ? BorderRect(outer) : outer;
                        CalculateGridPoints(grid.left, grid.top, grid.right, grid.bottom);
                    }
                    // The clip is given in device pixels: the picture's own.
                    wxRegion clip;
                    for (const CRect& part : parts)
                        clip.Union(part.left - area.left, part.top - area.top, part.Width(),
                                   part.Height());
                    memory.SetDeviceClippingRegion(clip);
                    Render(memory, settings, &parts, &items);
                    memory.DestroyClippingRegion();
                }
            }
            // Whoever asked for the new picture may have had the body redrawn
            // only (a rename, its undo, another page becoming the active
            // one): a caption that reads otherwise now is shown again too,
            // or a menu closing over it would uncover half of the new one.
            // The picture holds it already, so only the caption's own
            // rectangle is asked for, not a part that grows with the page.
            if (!captionBefore.empty() && CaptionKey() != captionBefore) {
                if (m_captionDrawn != CaptionKey()) { // the parts left the caption out
                    wxMemoryDC memory(m_buffer);
                    memory.SetLogicalOrigin(area.left, area.top);
                    DrawCaption(memory);
                }
                InvalidateLayout(CaptionRect());
            }
        }
    }
    if (asked)
        m_renderedArea = area;
    dc.DrawBitmap(m_buffer, area.left, area.top, false);
}

void CViewPage::Render(wxDC& dc, const RenderSettings& settings, const std::vector<CRect>* parts,
                       const std::vector<int>* order) {
    const CRect r = GetScrnCoordinates();
    const CRect outer = Inflated(r, 1);
    const float z = Zoom();
    izav::views::FillPixels(dc, outer, kPageFrame);
    izav::views::FillPixels(dc, r, kPageBody);

    // The corner mark where a page of the remote's screen height ends.
    const auto* document = dynamic_cast<const CDocRIV4100*>(m_page->GetDocument());
    const int width = TruncToInt(static_cast<float>(document->GetPageWidth()) * z);
    const int height = TruncToInt(static_cast<float>(izav::geometry::kPageHeight) * z);
    const int mark = TruncToInt(55.0f * z);
    const int x0 = AddClamped(r.left, width - mark), y0 = AddClamped(r.top, height);
    const int x1 = AddClamped(r.left, width), y1 = AddClamped(r.top, height - mark);
    // The end point itself is left out, as a pen line leaves it.
    if (mark > 0)
        izav::views::PatternLine(dc, x0, y0, x1 - 1, y1 + 1, kCornerMark, 1, izav::views::kDashOn,
                                 izav::views::kDashOff);

    // A part's grid points were worked out for all parts before.
    const auto grid = [&] {
        if (parts)
            DrawGridPoints(dc, parts);
        else
            DrawGrid(dc, outer);
    };
    if (settings.grid && settings.gridOnTop == 0)
        grid();
    if (order && parts)
        DrawItems(dc, *order, *parts);
    else
        DrawAllWidgets(dc, nullptr);
    if (settings.border)
        DrawBorder(dc, outer);
    if (settings.grid && settings.gridOnTop == 1)
        grid();
    // The caption only where a part reaches into what it paints.
    if (!parts || MeetsAny(CaptionReach(), *parts, Bounds(*parts)))
        DrawCaption(dc);
}

std::vector<int> CViewPage::ItemsMeeting(const std::vector<CRect>& parts) const {
    std::vector<int> result;
    if (parts.empty())
        return result;
    const CPartGrid grid(parts);
    // The members of the groups whose area meets a part, sorted: only they
    // and the items whose own outline meets a part are asked whether they
    // are members, so that a large page's items are not each looked up in
    // the model. A member's outline lies inside its group's area.
    std::vector<const CViewWidget*> reached;
    for (const auto& frame : m_frames)
        if (grid.Reaches(GroupArea(*frame)))
            for (int m = 0; m < frame->GetNrOfWidgets(); ++m)
                reached.push_back(frame->GetWidget(m));
    std::sort(reached.begin(), reached.end());
    std::vector<const CViewFrame*> painted;
    const bool groups = !m_frames.empty();
    const std::vector<CRect>& places = ItemPlaces();
    const int count = m_items.GetNrOfWidgets();
    for (int i = 0; i < count; ++i) {
        const CViewWidget* item = m_items.GetWidget(i);
        if (!item)
            continue;
        const CRect& own = places[static_cast<size_t>(i)];
        const bool inReachedGroup = std::binary_search(reached.begin(), reached.end(), item);
        if (!inReachedGroup && !grid.Reaches(own))
            continue;
        if (!groups || !IsFrameMember(item)) {
            if (inReachedGroup && !grid.Reaches(own))
                continue;
            result.push_back(i);
            continue;
        }
        // A group is drawn where its first member stands, once.
        const CViewFrame* frame = FindIndex(item);
        if (!frame || std::find(painted.begin(), painted.end(), frame) != painted.end())
            continue;
        painted.push_back(frame);
        if (grid.Reaches(GroupArea(*frame)))
            result.push_back(i);
    }
    return result;
}

void CViewPage::DrawItems(wxDC& dc, const std::vector<int>& order,
                          const std::vector<CRect>& parts) {
    for (const int i : order) {
        CViewWidget* item = m_items.GetWidget(i);
        if (!item)
            continue;
        if (!IsFrameMember(item))
            item->Draw(dc);
        else if (CViewFrame* frame = FindIndex(item))
            frame->DrawWithin(dc, &parts); // a member outside the parts paints nothing there
    }
}

void CViewPage::DrawAllWidgets(wxDC& dc, const CRect* part) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::DrawAllWidgets");
    // A group is painted where its first member stands, with exactly its
    // members; the other members' places are skipped.
    std::vector<const CViewFrame*> painted;
    const int count = m_items.GetNrOfWidgets();
    for (int i = 0; i < count; ++i) {
        CViewWidget* item = m_items.GetWidget(i);
        if (!item)
            continue;
        if (!IsFrameMember(item)) {
            if (!part || Meets(Inflated(item->GetScrnCoordinates(), 1), *part))
                item->Draw(dc);
            continue;
        }
        CViewFrame* frame = FindIndex(item);
        if (frame && std::find(painted.begin(), painted.end(), frame) == painted.end() &&
            (!part || Meets(GroupArea(*frame), *part))) {
            frame->Draw(dc);
            painted.push_back(frame);
        }
    }
}

CRect CViewPage::BorderRect(const CRect& page) const {
    const float margin = static_cast<float>(izav::settings::ReadBorderMargin());
    const int m = TruncToInt(margin * Zoom());
    return CRect{AddClamped(page.left, m), AddClamped(page.top, m), AddClamped(page.right, -m),
                 AddClamped(page.bottom, -m)};
}

void CViewPage::DrawBorder(wxDC& dc, const CRect& page) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::DrawBorder");
    m_rectBorder = BorderRect(page);
    const CRect& b = m_rectBorder;
    const int width = TruncToInt(Zoom());
    using izav::views::PatternLine;
    PatternLine(dc, b.left, b.top, b.left, b.bottom, kBorder, width, 1, 0);
    PatternLine(dc, b.left, b.bottom, b.right, b.bottom, kBorder, width, 1, 0);
    PatternLine(dc, b.right, b.bottom, b.right, b.top, kBorder, width, 1, 0);
    PatternLine(dc, b.right, b.top, b.left, b.top, kBorder, width, 1, 0);
}

void CViewPage::DrawGrid(wxDC& dc, const CRect& page) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::DrawGrid");
    const CRect area = izav::settings::ReadShowBorder() ? BorderRect(page) : page;
    CalculateGridPoints(area.left, area.top, area.right, area.bottom);
    DrawGridPoints(dc, nullptr);
}

void CViewPage::DrawGridPoints(wxDC& dc, const std::vector<CRect>* parts) {
    const int width = TruncToInt(Zoom());
    // A point's square of `width` pixels lies within that much around it.
    const int by = std::max(width, 1);
    std::vector<CRect> near;
    if (parts)
        for (const CRect& part : *parts)
            near.push_back(Inflated(part, by));
    const CPartGrid grid(near);
    for (const CPoint& p : m_gridPoints)
        if (!parts || grid.Reaches(CRect{p.x, p.y, p.x + 1, p.y + 1}))
            izav::views::PatternLine(dc, p.x, p.y, p.x, p.y, kGrid, width, 1, 0);
}

void CViewPage::CalculateGridPoints(int left, int top, int right, int bottom) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::CalculateGridPoints");
    // A damaged setting must not ask for millions of points.
    const int columns =
        static_cast<int>(std::min<uint32_t>(izav::settings::ReadGridColumns(), kMaxGridDivisions));
    const int rows =
        static_cast<int>(std::min<uint32_t>(izav::settings::ReadGridRows(), kMaxGridDivisions));
    m_gridPoints.clear();
    if (columns == 0 || rows == 0)
        return;
    const float dx = static_cast<float>(static_cast<long long>(right) - left) / (columns + 1);
    const float dy = static_cast<float>(static_cast<long long>(bottom) - top) / (rows + 1);
    m_gridPoints.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int i = 1; i <= columns; ++i)
        for (int j = 1; j <= rows; ++j)
            m_gridPoints.push_back(CPoint{TruncToInt(static_cast<float>(i) * dx + left),
                                          TruncToInt(static_cast<float>(j) * dy + top)});
}

CPoint CViewPage::GetNearestGridPoint(const CPoint& point) const {
    CPoint best{0, 0};
    long long bestX = 0, bestY = 0;
    bool first = true;
    for (const CPoint& p : m_gridPoints) {
        const long long dx = std::llabs(static_cast<long long>(p.x) - point.x);
        const long long dy = std::llabs(static_cast<long long>(p.y) - point.y);
        if (first || (dx <= bestX && dy <= bestY)) {
            best = p;
            bestX = dx;
            bestY = dy;
            first = false;
        }
    }
    return best;
}

std::string CViewPage::CaptionText() const {
    if (!m_page)
        return {};
    const CFolder* device = m_page->GetParentFolder();
    const std::string name = m_page->IsHidden()
                                 ? CFolder::RemoveHiddenFolderName(m_page->GetFolderName())
                                 : m_page->GetFolderName();
    return (device ? device->GetFolderName() : std::string()) + " - " + name;
}

std::string CViewPage::CaptionKey() const {
    const CCeSelection* selection = izav::views::TheSelection();
    const bool active = selection && selection->GetCtrlPage().GetViewPage() == this;
    return CaptionText() + (active ? "\n1" : "\n0");
}

void CViewPage::DrawCaption(wxDC& dc) {
    IZAV_TRACE(TRACE_FREQUENT, "CViewPage::DrawCaption");
    const CRect r = GetScrnCoordinates();
    const int H = m_captionHeight;
    const float z = Zoom();
    const CCeSelection* selection = izav::views::TheSelection();
    const bool active = selection && selection->GetCtrlPage().GetViewPage() == this;

    m_rectCaption = CRect{r.left - 1, r.top - H, r.right + 1, r.top};
    izav::views::FillPixels(dc, m_rectCaption, kPageFrame);
    izav::views::FillPixels(dc, Inflated(m_rectCaption, -1),
                            active ? izav::views::kActiveCaption : izav::views::kInactiveCaption);

    CRect painted;
    m_rectClose = PlaceCloseBox(painted);
    const wxBitmap& close = izav::views::CloseBoxBitmap(painted.Width(), painted.Height());
    if (close.IsOk())
        dc.DrawBitmap(close, painted.left, painted.top, false);

    const std::string text = CaptionText();
    m_captionDrawn = CaptionKey();
    const wxRect textRect(r.left + 4, r.top - H + 1, r.right - 20 - (r.left + 4), H - 2);
    if (textRect.width <= 0 || textRect.height <= 0)
        return;
    dc.SetFont(izav::views::FaceFont(izav::views::CaptionPointSize(z)));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(izav::views::kCaptionText);
    wxString line = izav::WxFromText(text);
    line.Replace("\r", " ");
    line.Replace("\n", " ");
    line = wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, textRect.width);
    wxDCClipper clip(dc, textRect);
    dc.DrawLabel(line, textRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}
