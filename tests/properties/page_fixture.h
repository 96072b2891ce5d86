// A Properties sheet over a real network document, the real selection and
// layout view, for the tests of single pages: one device with one page that
// holds a button and a panel, the page open in the layout view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/documents/undo_element.h"
#include "editor/model/widget_panel.h"
#include "editor/properties/prop_sheet.h"
#include "support/gui/gui_environment.h"
#include "support/views/layout_fixture.h"

namespace izav::test {

// Gives out the sheet and records the codes it sends.
class PageSheetFrame : public FakeMainFrame {
public:
    // The log goes straight to FakeMainFrame; this class keeps its own record, of the sheet's
    // codes alone, in codes.
    explicit PageSheetFrame(CallLog& log) : FakeMainFrame(log) {}
    IPropertiesSheet* GetPropertiesSheet() override { return sheet; }
    int OnModelessProperties(int code) override {
        codes.push_back(code);
        // Code 1 is the one the sheet sends when it closes. Dropping the pointer here keeps
        // GetPropertiesSheet from giving out a dead window.
        if (code == 1)
            sheet = nullptr;
        return 1;
    }
    CPropShtProperties* sheet = nullptr;
    std::vector<int> codes;
};

class PageSheetApp : public FakeApplication {
public:
    explicit PageSheetApp(ISelection& s) : frame(log), m_selection(s) {}
    IMainFrame* GetMainFrame() override { return &frame; }
    ISelection* GetSelection() override { return &m_selection; }
    PageSheetFrame frame;

private:
    ISelection& m_selection;
};

struct PageFixture : LayoutFixture {
    PageSheetApp sheetApp{app.views};
    CPropShtProperties* sheet = nullptr;
    CFolder* device = nullptr;
    CFolderPage* page = nullptr;
    CWidgetButton* button = nullptr;
    CWidgetPanel* panel = nullptr;

    PageFixture() {
        device = AddDevice(1, doc->GetPageWidth(), 468);
        page = dynamic_cast<CFolderPage*>(device->GetFolder(0));
        button = AddItem(page, 10, 20, 60, 40);
        panel = AddItem<CWidgetPanel>(page, 10, 100, 200, 50);
        view->OpenPage(page, true);
        // The sheet is a wx window, so it is ended with Destroy and not with delete. The frame
        // gets the pointer before Show, so that code asking for the sheet finds it.
        sheet = new CPropShtProperties(nullptr, &sheetApp.frame);
        sheetApp.frame.sheet = sheet;
        sheet->Show();
        PumpUntilIdle();
    }
    ~PageFixture() {
        // The frame's pointer is tested because the fixture's own sheet is not cleared when a test
        // closes the window.
        if (sheetApp.frame.sheet)
            sheet->Destroy();
        PumpUntilIdle();
    }
    void Select(int kind) { Selection().SetSelection(kind, doc.get()); }
    // The button and its page are stored before SetSelection announces the kind, so whoever reacts
    // to it finds both.
    void SelectButton() {
        Selection().GetCtrlButton().SetWidgetButton(button);
        Selection().GetCtrlPage().SetFolderPage(page);
        Select(SEL_BUTTON);
    }
    void SelectPanel() {
        Selection().GetCtrlPanel().SetWidgetPanel(panel);
        Selection().GetCtrlPage().SetFolderPage(page);
        Select(SEL_PANEL);
    }
    int Entries() const { return doc->GetUndoRedo().GetNrOfElements(false); }
    // Takes the newest undo entry out, reads its type before the move, and puts it back on the
    // same side; -1 means the history is empty.
    int TopType() {
        auto e = doc->GetUndoRedo().GetElement(false);
        if (!e)
            return -1;
        const int type = e->GetElementType();
        doc->GetUndoRedo().AddElement(std::move(e), false, true);
        return type;
    }
    // P must be the real class of that page, since the cast result is dereferenced unchecked.
    template <typename P> P& Page(CPropShtProperties::Page which) {
        return *dynamic_cast<P*>(sheet->GetPage(which));
    }
};

} // namespace izav::test
