/*
 * Holds the drag and drop state to its job: it refers to page views, an anchor item and listed
 * widgets that live elsewhere, and gives those references up when a view closes or a document
 * goes. The clipboard inside it is filled by hand in the tests, and its content has to stay usable
 * for a paste into another document after the source document is destroyed. The drawing surface is
 * the exception, since it is handed over and destroyed on release. The last test wires this state
 * and a separate editor clipboard to an application that passes the document's end on to both.
 */
#include "editor/documents/drag_drop_data.h"

#include <gtest/gtest.h>

#include "support/documents/clipboard_fixture.h"

using izav::test::AddButton;
using izav::test::ClipboardDocs;

namespace {

TEST(DragDropData, StartsWithNothingAndAnEmptySelectionPage) {
    CDragDropData data;
    EXPECT_TRUE(data.GetDrawnRect().IsRectEmpty());
    EXPECT_EQ(data.GetTargetPageView(), nullptr);
    EXPECT_EQ(data.GetSourcePageView(), nullptr);
    EXPECT_EQ(data.GetDragOffset(), (CPoint{0, 0}));
    EXPECT_EQ(data.GetClipboard().GetClipboardType(), CB_EMPTY);
    EXPECT_FALSE(data.IsCopy());
    EXPECT_FALSE(data.IsDropped());
    EXPECT_FALSE(data.IsSourceHidden());
    EXPECT_FALSE(data.IsHighlight());
    EXPECT_EQ(data.GetAnchorItem(), nullptr);
    EXPECT_EQ(data.GetSelectionPage().GetNrOfWidgets(), 0);
    EXPECT_EQ(data.GetDrawingSurface(), nullptr);
}

TEST(DragDropData, DestroyingItLeavesTheListedItemsAliveOnTheirPage) {
    ClipboardDocs d;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* one = AddButton(*main);
    // Main owns both buttons. The frame and the selection page below list them by raw pointer, so
    // a delete from either place would be a second one.
    CWidgetButton* two = AddButton(*main, 50, 0);
    auto frame = std::make_unique<CWidgetFrame>();
    frame->AddWidget(one);
    frame->AddWidget(two);
    CWidgetFrame* group = frame.get();
    main->AddWidgetFrame(std::move(frame));
    {
        // The inner block ends the life of the drag data before the checks, so its destructor has
        // run when the page is looked at.
        CDragDropData data;
        data.GetSelectionPage().AddWidget(one);
        data.GetSelectionPage().AddWidget(two);
        data.GetSelectionPage().AddWidgetFrame(group);
        data.SetAnchorItem(two);
        one->SetSelection(true);
        data.GetClipboard().SetClipboardType(CB_SELECTION);
        data.GetClipboard().SetSelectedWidgets(d.a.get(), main);
        EXPECT_EQ(data.GetSelectionPage().GetDocument(), d.a.get());
    }
    ASSERT_EQ(main->GetNrOfWidgets(), 2);
    EXPECT_EQ(one->GetHoldingPage(), main);
    EXPECT_EQ(two->GetHoldingPage(), main);
    ASSERT_EQ(main->GetNrOfWidgetFrames(), 1);
    EXPECT_EQ(main->GetWidgetFrame(0)->GetNrOfMembers(), 2);
}

TEST(DragDropData, AGalleryDragHasNoSourcePageViewAndNoHighlight) {
    ClipboardDocs d;
    izav::test::FakePageView view(d.app.log, ClipboardDocs::Page(*d.a, 0), "Main");
    CDragDropData data;
    // A drag from a page came first.
    data.SetSourcePageView(&view);
    // Leaves a set highlight behind on purpose, so that the gallery's start has something to
    // reset.
    data.SetHighlight(true);
    data.SetSourcePageView(nullptr);

    // The gallery's drag start.
    CBitmapSet gallery;
    CWidgetButton button;
    button.SetDimension(40, 30, false);
    // No SetClipboardType call comes first: SetWidgetButton has to set CB_BUTTON itself. The
    // widget rect comes from the button's size, 40 by 30 at the origin.
    data.GetClipboard().SetWidgetButton(&gallery, &button);
    // Half of 40 by 30, negated: the offset that centres the button on the pointer.
    data.SetDragOffset(-20, -15);
    data.SetCopy(true);
    data.SetHighlight(false);
    EXPECT_EQ(data.GetSourcePageView(), nullptr);
    EXPECT_FALSE(data.IsHighlight());
    EXPECT_EQ(data.GetClipboard().GetClipboardType(), CB_BUTTON);
    EXPECT_EQ(data.GetClipboard().GetWidgetRect(), (CRect{0, 0, 40, 30}));
}

TEST(DragDropData, AClosingPageViewIsForgotten) {
    ClipboardDocs d;
    izav::test::FakePageView main(d.app.log, ClipboardDocs::Page(*d.a, 0), "Main");
    izav::test::FakePageView extra(d.app.log, ClipboardDocs::Page(*d.a, 1), "Extra");
    CDragDropData data;
    data.SetSourcePageView(&main);
    data.SetTargetPageView(&extra);
    // Just the reference equal to the closing view is cleared; the target names another view and
    // stays.
    data.OnPageViewClosing(&main);
    EXPECT_EQ(data.GetSourcePageView(), nullptr);
    EXPECT_EQ(data.GetTargetPageView(), &extra);
    data.OnPageViewClosing(&extra);
    EXPECT_EQ(data.GetTargetPageView(), nullptr);
}

TEST(DragDropData, AGoingDocumentTakesItsReferencesAlong) {
    ClipboardDocs d;
    CFolderPage* pageA = ClipboardDocs::Page(*d.a, 0);
    CFolderPage* pageB = ClipboardDocs::Page(*d.b, 0);
    CWidgetButton* buttonA = AddButton(*pageA);
    // Held by a pointer so that it can be destroyed ahead of the document.
    auto viewA = std::make_unique<izav::test::FakePageView>(d.app.log, pageA, "A");
    izav::test::FakePageView viewB(d.app.log, pageB, "B");
    CDragDropData data;
    data.SetSourcePageView(viewA.get());
    data.SetTargetPageView(&viewB);
    data.SetAnchorItem(buttonA);
    data.GetSelectionPage().AddWidget(buttonA);
    data.GetClipboard().SetWidgetButton(d.a.get(), buttonA);

    // The views go first, then the document.
    viewA.reset();
    // The source view is already destroyed here, so the kept pointer to it may be cleared but not
    // followed. The document itself still exists during the call.
    data.OnDocumentDestroyed(d.a.get());
    d.a.reset();
    EXPECT_EQ(data.GetSourcePageView(), nullptr);
    EXPECT_EQ(data.GetTargetPageView(), &viewB);
    EXPECT_EQ(data.GetAnchorItem(), nullptr);
    EXPECT_EQ(data.GetSelectionPage().GetNrOfWidgets(), 0);
    EXPECT_EQ(data.GetClipboard().GetDocBase(), nullptr);
    // buttonA died with its document, so a button for d.b has to come from what the clipboard
    // holds itself.
    auto pasted = data.GetClipboard().GetWidgetButton(d.b.get());
    EXPECT_NE(pasted, nullptr);
}

// Reports its own destruction through a flag owned by the test. The flag is held by reference and
// must outlive the surface, which is why the test declares it before the drag data.
struct Surface : IDragSurface {
    explicit Surface(bool& gone) : m_gone(gone) {}
    ~Surface() override { m_gone = true; }
    bool& m_gone;
};

TEST(DragDropData, KeepsTheDrawingSurfaceUntilReleased) {
    bool gone = false;
    CDragDropData data;
    data.SetDrawingSurface(std::make_unique<Surface>(gone));
    EXPECT_NE(data.GetDrawingSurface(), nullptr);
    data.ReleaseDrawingSurface();
    EXPECT_TRUE(gone);
    EXPECT_EQ(data.GetDrawingSurface(), nullptr);
}

} // namespace

namespace {

// The application's part: a document that goes tells both clipboards.
struct ForwardingApp : izav::test::FakeApplication {
    CClipboard editorClipboard;
    CDragDropData transfer;
    void OnDocumentDestroyed(CDocBase* document) override {
        // The base call keeps the fake's own record going, which the test reads as app.destroyed.
        FakeApplication::OnDocumentDestroyed(document);
        editorClipboard.ForgetDocument(document);
        transfer.OnDocumentDestroyed(document);
    }
};

TEST(DragDropData, ADocumentClosedAfterACopyLeavesBothClipboardsUsable) {
    ClipboardDocs d;
    ForwardingApp app;
    CFolderPage* main = ClipboardDocs::Page(*d.a, 0);
    CWidgetButton* button = ClipboardDocs::AddBitmapButton(*d.a, *main, 320, "Play");
    // The jump names a device and a page of the document that is about to go, so it cannot be
    // carried into d.b.
    izav::test::AddCountedAlias(*button, ALIAS_JUMP, ClipboardDocs::Device(*d.a),
                                ClipboardDocs::Page(*d.a, 1));
    button->SetSelection(true);
    app.editorClipboard.SetClipboardType(CB_SELECTION);
    app.editorClipboard.SetSelectedWidgets(d.a.get(), main);
    app.transfer.GetClipboard().SetClipboardType(CB_BUTTON);
    app.transfer.GetClipboard().SetWidgetButton(d.a.get(), button);
    app.transfer.GetSelectionPage().AddWidget(button);

    // No notice is sent by hand here: destroying the document has to reach the application by
    // itself, once.
    d.a.reset();
    EXPECT_EQ(app.destroyed.size(), 1u);
    EXPECT_EQ(app.editorClipboard.GetDocBase(), nullptr);
    EXPECT_EQ(app.transfer.GetClipboard().GetDocBase(), nullptr);
    EXPECT_EQ(app.transfer.GetSelectionPage().GetNrOfWidgets(), 0);

    // The answer is supplied before the paste steps, where a question may come up.
    d.notifier.Answer(izav::MsgAnswer::Yes);
    CFolderPage* held = app.editorClipboard.GetPageForPaste(d.b.get());
    ASSERT_NE(held, nullptr);
    auto copy = std::make_unique<CWidgetButton>();
    app.editorClipboard.CopyWidgetButton(static_cast<CWidgetButton*>(held->GetWidget(0)),
                                         copy.get(), d.b.get(), CClipboard::Direction::Out);
    EXPECT_EQ(copy->GetNrOfActions(), 1); // the delay only
    ClipboardDocs::Page(*d.b, 0)->AddWidget(std::move(copy));
    auto dropped = app.transfer.GetClipboard().GetWidgetButton(d.b.get());
    ASSERT_NE(dropped, nullptr);
    ClipboardDocs::Page(*d.b, 0)->AddWidget(std::move(dropped));
    // Both pasted buttons are on a page of d.b by now, so their links and bitmaps take part in the
    // counts that are compared.
    EXPECT_EQ(izav::test::LinkCountCheck::Run(*d.b), "");
    EXPECT_EQ(izav::test::BitmapCountCheck(*d.b), "");
}

} // namespace
