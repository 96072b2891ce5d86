// A layout view over a real network document, with a canvas that records
// every invalidation: the layout view's tests and its benchmark stand on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/model/folder_page.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/views/layout/scroll_view_riv4100.h"
#include "support/views/views_fixture.h"

namespace izav::test {

// Builds a real document with a layout view on it and records what the view asks of its window.
// LayoutFixture gives the view this canvas and the document, registers a fake tree with the
// document and runs the initial update; its helpers then put devices, pages, items and frames into
// the document. The canvas keeps the scroll position and virtual size it is given and appends each
// repaint request to `log`. Setup clears the application's log but not this one, so a test that
// counts its own repaints clears it first.
class RecordingLayoutCanvas : public ILayoutCanvas {
public:
    struct Invalidation {
        CRect rect; // client coordinates; empty for the whole window
        bool erase = false;
        bool whole = false;
    };
    CPoint ClientSize() const override { return client; }
    CPoint GetScrollPosition() const override { return scroll; }
    // Counts calls, not moves: scrolling to the current place still adds one, and the position is
    // not limited to the virtual size.
    void ScrollToPosition(int x, int y) override {
        scroll = CPoint{x, y};
        ++scrolls;
    }
    void SetVirtualSize(int width, int height) override { virtualSize = CPoint{width, height}; }
    void InvalidateRect(const CRect& r, bool erase) override { log.push_back({r, erase, false}); }
    void InvalidateAll(bool erase) override { log.push_back({CRect{}, erase, true}); }
    void TakeFocus() override { ++focus; }

    bool AnyErase() const {
        for (const Invalidation& i : log)
            if (i.erase)
                return true;
        return false;
    }
    // Looks for an exact match: a larger rectangle that covers `r` does not count, nor does a
    // whole-window request, whose own rectangle is empty.
    bool Invalidated(const CRect& r) const {
        for (const Invalidation& i : log)
            if (!i.whole && i.rect == r)
                return true;
        return false;
    }

    CPoint client{600, 800};
    CPoint scroll;
    CPoint virtualSize;
    std::vector<Invalidation> log;
    int scrolls = 0;
    int focus = 0;
};

struct LayoutFixture {
    // Members are destroyed in reverse order, so the tree goes before the log it was given and the
    // view before its canvas.
    TempHome home;
    ViewsApplication app;
    FakeTreeView tree{app.log};
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
    RecordingLayoutCanvas canvas;
    std::unique_ptr<CScrollViewRIV4100> view = std::make_unique<CScrollViewRIV4100>();

    explicit LayoutFixture(float zoom = 1.0f, int clientWidth = 600) {
        canvas.client.x = clientWidth;
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        view->SetCanvas(&canvas);
        view->SetDocument(doc.get());
        doc->AddView(&tree);
        doc->OnNewDocument();
        doc->SetZoomFactor(zoom);
        for (const char* name : {"Show Grid", "Grid on top", "Show Border"})
            SetSetting(name, 0);
        view->OnInitialUpdate();
        app.log.Clear();
    }
    ~LayoutFixture() {
        // The view goes while its document and canvas still exist, and the tree is unregistered
        // before the document ends. A test may already have reset `doc`, hence the check.
        view.reset();
        if (doc)
            doc->RemoveView(&tree);
        doc.reset();
    }
    LayoutFixture(const LayoutFixture&) = delete;
    LayoutFixture& operator=(const LayoutFixture&) = delete;

    CCeSelection& Selection() { return app.views; }
    CFolder* Home() const { return doc->GetFolder(1); }
    CFolderPage* HomePage() const { return dynamic_cast<CFolderPage*>(Home()->GetFolder(0)); }

    // A new device (top folder) with `pages` pages of that real size.
    CFolder* AddDevice(int pages, int width, int height) {
        auto device = std::make_unique<CFolderDevice>();
        device->SetFolderType(FOLDER_DEVICE);
        device->SetFolderName("Device");
        device->SetDocument(doc.get());
        CFolder* raw = device.get();
        doc->AddFolder(std::move(device), true);
        for (int i = 0; i < pages; ++i)
            AddPage(raw, width, height);
        return raw;
    }
    CFolderPage* AddPage(CFolder* device, int width, int height, int type = FOLDER_PAGE) {
        auto page = std::make_unique<CFolderPage>();
        page->SetFolderType(type);
        // Counted before the page joins the device, so the first page of an empty device is "Page
        // 0".
        page->SetFolderName("Page " + std::to_string(device->GetNrOfFolders()));
        page->SetDocument(doc.get());
        CFolderPage* raw = page.get();
        device->AddFolder(std::move(page));
        raw->SetDimension(width, height, false);
        return raw;
    }
    template <typename W = CWidgetButton>
    W* AddItem(CFolderPage* page, int x, int y, int w, int h) {
        auto item = std::make_unique<W>();
        // Other widget types keep whatever type their constructor gave them.
        if constexpr (std::is_same_v<W, CWidgetButton>) {
            item->SetWidgetType(WIDGET_BUTTON);
            item->SetButtonType(BUTTON_TYPE_ORDINARY);
        } else if constexpr (std::is_same_v<W, CWidgetPanel>) {
            item->SetWidgetType(WIDGET_PANEL);
        }
        W* raw = item.get();
        page->AddWidget(std::move(item));
        raw->SetDimension(w, h, false);
        raw->SetPosition(x, y, false);
        raw->RecalculateZoomedCoord();
        return raw;
    }
    // Groups the items into one frame of their page.
    CWidgetFrame* Group(CFolderPage* page, std::vector<CWidget*> members) {
        auto frame = std::make_unique<CWidgetFrame>();
        CWidgetFrame* raw = frame.get();
        for (CWidget* m : members) {
            m->SetGrouped(GROUP_FRAME_MEMBER);
            // Items made by AddItem belong to the page; the frame gets bare pointers to them.
            raw->AddWidget(m);
        }
        page->AddWidgetFrame(std::move(frame));
        return raw;
    }
    CViewPage* PageView(const CFolderPage* page) const { return view->FindPageView(page); }
    // The page selected as a click on its background selects it.
    void SelectPage(CFolderPage* page) {
        // Both halves of the page selection are filled before the selection kind changes.
        Selection().GetCtrlPage().SetFolderPage(page);
        Selection().GetCtrlPage().SetViewPage(PageView(page));
        Selection().SetSelection(SEL_PAGE, doc.get());
    }
};

} // namespace izav::test
