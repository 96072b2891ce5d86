// The Properties sheet over a real network document, the real selection and
// the real layout view, with a main frame that gives the sheet out, marks the
// document modified for codes 3 to 6 and forgets the sheet on code 1.
#pragma once

#include <string>
#include <vector>

#include <wx/frame.h>

#include "editor/documents/undo_element.h"
#include "editor/model/widget_panel.h"
#include "editor/properties/prop_sheet.h"
#include "editor/views/tree/tree_view.h"
#include "support/documents/history_checks.h"
#include "support/gui/gui_environment.h"
#include "support/views/layout_fixture.h"

namespace izav::test {

// The main frame as the sheet sees it: gives out the real sheet, marks the
// document modified for codes 3 to 6 and forgets the sheet on code 1.
class SheetFrame : public FakeMainFrame {
public:
    explicit SheetFrame(CallLog& log) : FakeMainFrame(log) {}
    IPropertiesSheet* GetPropertiesSheet() override { return sheet; }
    int OnModelessProperties(int code) override {
        codes.push_back(code);
        if (code == 1)
            sheet = nullptr;
        else if (code >= 3 && code <= 6 && document)
            document->SetModified(true);
        return 1;
    }
    CPropShtProperties* sheet = nullptr;
    CDocBase* document = nullptr;
    std::vector<int> codes;
};

// The views' application with the sheet's main frame: the views' selection,
// editor clipboard and drag data.
class SheetApp : public FakeApplication {
public:
    explicit SheetApp(ViewsApplication& views) : sheetFrame(log), m_views(views) {}
    IMainFrame* GetMainFrame() override { return &sheetFrame; }
    ISelection* GetSelection() override { return &m_views.views; }
    int GetClipboardType() const override { return m_views.clipboard.GetClipboardType(); }
    CClipboard* GetEditorClipboard() override { return &m_views.clipboard; }
    CDragDropData* GetTransferObject() override { return &m_views.dragData; }
    SheetFrame sheetFrame;

private:
    ViewsApplication& m_views;
};

struct SheetFixture : LayoutFixture {
    SheetApp sheetApp{app};
    CPropShtProperties* sheet = nullptr;
    CFolder* device = nullptr;
    CFolderPage* page = nullptr;
    CWidgetButton* button = nullptr;
    CWidgetButton* second = nullptr;
    CWidgetPanel* panel = nullptr;

    SheetFixture() {
        device = AddDevice(1, doc->GetPageWidth(), 468);
        page = dynamic_cast<CFolderPage*>(device->GetFolder(0));
        button = AddItem(page, 10, 20, 60, 40);
        button->SetLabel("Play");
        second = AddItem(page, 100, 20, 60, 40);
        panel = AddItem<CWidgetPanel>(page, 10, 100, 200, 50);
        view->OpenPage(page, true);
        sheet = new CPropShtProperties(nullptr, &sheetApp.sheetFrame);
        sheetApp.sheetFrame.sheet = sheet;
        sheetApp.sheetFrame.document = doc.get();
        sheet->Show();
        izav::test::PumpUntilIdle();
    }
    ~SheetFixture() {
        if (sheetApp.sheetFrame.sheet)
            sheet->Destroy();
        izav::test::PumpUntilIdle();
    }
    void Select(int kind) { Selection().SetSelection(kind, doc.get()); }
    void SelectButton(CWidgetButton* b, CFolderPage* p) {
        Selection().GetCtrlButton().SetWidgetButton(b);
        Selection().GetCtrlPage().SetFolderPage(p);
        Select(SEL_BUTTON);
    }
    std::vector<std::string> Tabs() const {
        std::vector<std::string> tabs;
        for (size_t i = 0; i < sheet->GetNotebook()->GetPageCount(); ++i)
            tabs.push_back(sheet->GetNotebook()->GetPageText(i).utf8_string());
        return tabs;
    }
    int Active() const { return sheet->GetNotebook()->GetSelection(); }
    int Entries() const { return doc->GetUndoRedo().GetNrOfElements(false); }
    int TopType() {
        auto e = doc->GetUndoRedo().GetElement(false);
        if (!e)
            return -1;
        const int type = e->GetElementType();
        doc->GetUndoRedo().AddElement(std::move(e), false, true);
        return type;
    }
    void ExpectSound() { EXPECT_TRUE(izav::test::CheckLinkInvariant(*doc).empty()); }
    template <typename P> P& Page(CPropShtProperties::Page which) {
        return *dynamic_cast<P*>(sheet->GetPage(which));
    }
};

// The configuration's real tree in a frame of its own, as the window shows
// it beside the layout: the document's tree view while it lives, the
// fixture's own after. Filled by its OnInitialUpdate.
struct SheetTree {
    SheetFixture& f;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(260, 420));
    CTreeViewRIV4100* tree = new CTreeViewRIV4100(frame); // owned by the frame

    explicit SheetTree(SheetFixture& fixture) : f(fixture) {
        f.doc->RemoveView(&f.tree);
        tree->SetDocument(f.doc.get());
        f.doc->SetViewPointers();
        frame->Show();
    }
    ~SheetTree() {
        f.doc->AddView(&f.tree);
        f.doc->SetViewPointers();
        frame->Destroy();
        izav::test::PumpUntilIdle();
    }
    SheetTree(const SheetTree&) = delete;
    SheetTree& operator=(const SheetTree&) = delete;
};

} // namespace izav::test
