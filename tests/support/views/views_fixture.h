// What the views tests (and the render benchmark) stand on: an application
// whose selection is the views' own CCeSelection, a network document with its root, home device
// and home page, one page view of a page laid out as the layout view lays
// it out, and rendering into an off-screen bitmap read back as pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>

#include "editor/documents/clipboard.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/drag_drop_data.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/widget_button.h"
#include "editor/views/items/view_context.h"
#include "editor/views/items/view_page.h"
#include "editor/views/selection/ce_selection.h"
#include "platform/registry.h"
#include "support/documents/fake_services.h"
#include "support/image_fixtures.h"
#include "support/temp_home.h"

namespace izav::test {

class ViewsBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Shuts wx down as the end of its main loop would: the application's
// OnExit, then wx's own cleanup (its modules and image handlers freed, not
// left behind as leaks). Once; nothing when wx did not start.
inline void StopWx() {
    static bool stopped = false;
    if (stopped || !wxTheApp)
        return;
    stopped = true;
    wxTheApp->OnExit();
    wxEntryCleanup();
}

// For a program without the GUI test harness (the benchmark): starts wx
// once for the process without a main loop, with the application `make`
// makes (a bare one unless given); later calls do nothing. False when no
// display could be opened or the application did not start. wx is stopped
// at exit, after the fixtures made since (their destructors run first); a
// fixture whose application needs what the fixture holds stops it itself.
inline bool StartWx(wxApp* (*make)() = nullptr) {
    static const bool started = [make] {
        wxApp::SetInstance(make ? make() : new ViewsBenchApp);
        static int argc = 1;
        static char arg0[] = "bench_views";
        static char* argv[] = {arg0, nullptr};
        if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
            return false;
        std::atexit(StopWx);
        return true;
    }();
    return started;
}

// The fake application with the views' selection in place of the fake one.
class ViewsApplication : public FakeApplication {
public:
    ISelection* GetSelection() override { return &views; }
    int GetClipboardType() const override { return clipboard.GetClipboardType(); }
    CClipboard* GetEditorClipboard() override { return &clipboard; }
    CDragDropData* GetTransferObject() override { return &dragData; }
    CCeSelection views;
    CClipboard clipboard;
    CDragDropData dragData;
};

// A canvas that records what it was asked to repaint; client coordinates
// are layout coordinates minus `scroll`.
class RecordingCanvas : public IViewCanvas {
public:
    CRect RecalculateRect(const CRect& r) const override {
        return CRect{r.left - scroll.x, r.top - scroll.y, r.right - scroll.x, r.bottom - scroll.y};
    }
    void InvalidateRect(const CRect& r, bool erase) override { rects.push_back(r); }
    CPoint scroll;
    std::vector<CRect> rects;
};

inline void SetSetting(const std::string& name, uint32_t value) {
    izav::CRegistryStore::Instance().WriteDword(CRegistry::GetSettingsKey(), name, value, true);
}

struct ViewsFixture {
    TempHome home;
    ViewsApplication app;
    FakeLayoutView layout{app.log, [](const CFolderPage* p) {
                              return p ? p->GetFolderName() : std::string("(none)");
                          }};
    FakeTreeView tree{app.log};
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
    CFolderPage* page = nullptr;
    std::unique_ptr<CViewPage> view;

    // The page body's top-left corner in layout coordinates.
    static constexpr int kLeft = 20;
    static constexpr int kTop = 50;

    explicit ViewsFixture(float zoom = 1.0f) {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        doc->AddView(&layout);
        doc->AddView(&tree);
        doc->OnNewDocument();
        doc->SetZoomFactor(zoom);
        page = dynamic_cast<CFolderPage*>(doc->GetFolder(1)->GetFolder(0));
        page->SetDimension(doc->GetPageWidth(), 468, false);
        for (const char* name : {"Show Grid", "Grid on top", "Show Border"})
            SetSetting(name, 0);
        SetSetting("Border Margin", 10);
        SetSetting("Grid Columns", 4);
        SetSetting("Grid Rows", 3);
        app.log.Clear();
        OpenView();
    }
    ~ViewsFixture() {
        view.reset();
        doc.reset();
    }
    ViewsFixture(const ViewsFixture&) = delete;
    ViewsFixture& operator=(const ViewsFixture&) = delete;

    float Zoom() const { return doc->GetZoomFactor(); }

    // A fresh page view of `page`, laid out at (kLeft, kTop) at the zoom.
    void OpenView() {
        view.reset();
        view = std::make_unique<CViewPage>();
        view->SetFolderPage(page);
        view->SetFolderType(PAGEVIEW_HOME_PAGE);
        view->SetDocument(doc.get());
        const CDimension size = page->GetDimension(true);
        view->SetScrnCoordinates(kLeft, kTop, kLeft + size.GetWidth(), kTop + size.GetHeight());
        view->SetCaptionHeight(TruncToInt(16.0f * Zoom()));
        view->AddAllWidgets();
        view->RepositionWidgets();
    }

    CWidgetButton* AddButton(int x, int y, int w, int h, COLORREF back = 0x0000ff) {
        auto b = std::make_unique<CWidgetButton>();
        b->SetWidgetType(WIDGET_BUTTON);
        b->SetButtonType(BUTTON_TYPE_ORDINARY);
        CWidgetButton* raw = b.get();
        page->AddWidget(std::move(b));
        raw->SetDimension(w, h, false);
        raw->SetPosition(x, y, false);
        raw->SetColor(BUTTON_ACTIVE_RELEASED, back);
        raw->SetFontSize(0);
        return raw;
    }

    // Puts an image file into the document's bitmap store; its index.
    int AddBitmapFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = home.Root() / name;
        WriteBytes(path, bytes);
        return doc->SetBitmap(path);
    }

    // Renders the page view into a white surface as large as the layout
    // area it covers and answers the pixels.
    wxImage Render() {
        const CRect r = view->GetScrnCoordinates();
        wxBitmap target(r.right + 40, r.bottom + 40, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            view->Draw(dc);
        }
        return target.ConvertToImage();
    }
    // A layout coordinate in layout coordinates (the surface starts at 0, 0).
    static std::uint32_t Pixel(const wxImage& image, int x, int y) {
        if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
            return 0xffffffffu;
        return (std::uint32_t(image.GetRed(x, y)) << 16) |
               (std::uint32_t(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y);
    }
};

} // namespace izav::test
