// The scoped installers put back what they replaced, in the order scopes
// end; a view registration leaves its document's view list when it goes and
// does nothing once the document is gone.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "editor/documents/doc_riv4100.h"
#include "editor/documents/shell_services.h"
#include "platform/notifier.h"
#include "support/scripted_notifier.h"

namespace {

// Counts the updates it receives, so a test can tell whether a document still has the view in its
// list.
class QuietView : public IDocView {
public:
    void OnUpdate(IDocView*, const CUpdateHint&) override { ++updates; }
    bool PostCloseFrame() override { return false; }
    int updates = 0;
};

TEST(ScopedInstall, NestedInstallersRestoreInTurn) {
    izav::INotifier* const before = &izav::Notifier();
    izav::test::ScriptedNotifier outer; // installs itself
    EXPECT_EQ(&izav::Notifier(), &outer);
    {
        izav::test::ScriptedNotifier inner;
        EXPECT_EQ(&izav::Notifier(), &inner);
        {
            // Notifier() returns a reference, so even a null installer must leave some notifier to
            // answer; the test asks just that it is not inner. Previous() holds inner, which is
            // back in place once this scope ends.
            izav::CScopedNotifier fallback(nullptr);
            EXPECT_NE(&izav::Notifier(), &inner);
            EXPECT_EQ(fallback.Previous(), &inner);
        }
        EXPECT_EQ(&izav::Notifier(), &inner);
    }
    EXPECT_EQ(&izav::Notifier(), &outer);
    (void)before;
}

TEST(ScopedInstall, TheApplicationGoesWithItsScope) {
    ASSERT_EQ(izav::App(), nullptr);
    {
        izav::CScopedApp none(nullptr);
        EXPECT_EQ(izav::App(), nullptr);
    }
    EXPECT_EQ(izav::App(), nullptr);
}

TEST(ViewRegistration, TheViewLeavesTheListWithItsRegistration) {
    CDocRIV4100 doc;
    QuietView a, b;
    // The optional lets ra.reset() end this registration early, while the document and the other
    // view carry on.
    std::optional<CViewRegistration> ra(doc.RegisterView(&a));
    CViewRegistration rb = doc.RegisterView(&b);
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_EQ(rb.GetDocument(), &doc);

    CViewRegistration moved = std::move(rb);
    EXPECT_EQ(rb.GetDocument(), nullptr);
    // Ownership went to moved, so both views must still be listed after this call.
    rb.Reset(); // a moved-from registration removes nothing
    EXPECT_EQ(doc.GetViews().size(), 2u);

    ra.reset();
    ASSERT_EQ(doc.GetViews().size(), 1u);
    EXPECT_EQ(doc.GetViews()[0], &b);
    doc.UpdateAllViews(nullptr, {HINT_ZORDER});
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(b.updates, 1);
    // Assigning an empty registration gives up the one held before, which takes b, the last view,
    // off the list.
    moved = CViewRegistration();
    EXPECT_TRUE(doc.GetViews().empty());
}

TEST(ViewRegistration, ARegistrationThatOutlivesItsDocumentDoesNothing) {
    QuietView view;
    // Declared outside the block so that it outlives the document. GetDocument() must turn null
    // when the document goes, and Reset() must then not reach into freed memory.
    CViewRegistration kept;
    {
        auto doc = std::make_unique<CDocRIV4100>();
        kept = doc->RegisterView(&view);
        EXPECT_EQ(kept.GetDocument(), doc.get());
    }
    EXPECT_EQ(kept.GetDocument(), nullptr);
    kept.Reset();
}

} // namespace
