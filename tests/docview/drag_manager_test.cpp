// The in-process drag manager: threshold, target lookup by window, leave and
// drop calls, cancelling, and the source's end report. Driven through real
// mouse and key events on real windows (the event filter), with the window
// under the pointer named by the test and the pointer not grabbed, so that
// nothing here depends on the shared display's stacking or grabs.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "editor/docview/drag_manager.h"
#include "support/gui/gui_environment.h"

using izav::CDragManager;
using izav::CDropTargetRegistration;
using izav::DragEffect;
using izav::DragEnd;

namespace {

// A refused begin still counts in `begins`. Reports are kept in order, so a test can check that
// each press or drag ends exactly once.
struct RecordingSource : izav::IDragSource {
    bool refuse = false;
    int begins = 0;
    std::vector<DragEnd> ends;
    bool OnDragBegin() override {
        ++begins;
        return !refuse;
    }
    void OnDragEnd(const DragEnd& end) override { ends.push_back(end); }
};

// `answer` is returned while hovering and `carried` from the drop. They are separate so that a
// target can accept the hover and then report that the drop did nothing.
struct RecordingTarget : izav::IDropTarget {
    DragEffect answer = DragEffect::Move;
    DragEffect carried = DragEffect::Move;
    std::vector<std::string> log;
    wxPoint lastPoint;
    int lastModifiers = 0;
    DragEffect OnDragOver(const wxPoint& at, int modifiers) override {
        log.push_back("over");
        lastPoint = at;
        lastModifiers = modifiers;
        return answer;
    }
    void OnDragLeave() override { log.push_back("leave"); }
    DragEffect OnDrop(const wxPoint& at, DragEffect effect, int) override {
        log.push_back(effect == DragEffect::Copy ? "drop copy" : "drop move");
        lastPoint = at;
        return carried;
    }
};

// The panels stand side by side in the frame: source from x 0, left from 200, right from 300. A
// source point with x 230 is therefore x 30 in the left panel.
class DragManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZAV_REQUIRE_GUI();
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(0, 0), wxSize(400, 200));
        source = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
        left = new wxPanel(frame, wxID_ANY, wxPoint(200, 0), wxSize(100, 200));
        right = new wxPanel(frame, wxID_ANY, wxPoint(300, 0), wxSize(100, 200));
        inner = new wxPanel(right, wxID_ANY, wxPoint(10, 10), wxSize(50, 50));
        EXPECT_TRUE(izav::test::ShowOnScreen(frame));
        // The manager is one shared object that outlives the test, so each setting made here has
        // to be put back in TearDown.
        CDragManager& m = CDragManager::Get();
        m.SetCaptureEnabled(false);
        // The finder reads `under` at every call, so a test moves the pointer to another window by
        // assigning it. The lambda holds `this` and must not stay set after the fixture is gone.
        m.SetWindowFinder([this](const wxPoint&) { return under; });
        leftReg.Set(left, &leftTarget);
        rightReg.Set(right, &rightTarget);
    }
    void TearDown() override {
        CDragManager& m = CDragManager::Get();
        // Cancel comes first, while the source, the targets and their windows still exist to
        // receive the closing calls.
        m.Cancel();
        leftReg.Set(nullptr, nullptr);
        rightReg.Set(nullptr, nullptr);
        m.SetWindowFinder({});
        m.SetCaptureEnabled(true);
        // The frame is still null when SetUp stopped early for want of a display; TearDown runs
        // even then.
        if (frame)
            frame->Destroy();
        izav::test::PumpUntilIdle();
    }

    // A mouse event of `type` at a client point of the source window.
    void Mouse(wxEventType type, int x, int y, bool leftDown, bool ctrl = false) {
        wxMouseEvent e(type);
        e.SetEventObject(source);
        e.SetPosition(wxPoint(x, y));
        e.m_leftDown = leftDown;
        e.m_controlDown = ctrl;
        // ProcessEvent runs the event filters before the window's own handlers and returns when
        // all is done, so the manager's state can be checked right after the call. The point stays
        // relative to the source window, even when `under` names another one.
        source->GetEventHandler()->ProcessEvent(e);
    }
    void Key(int code) {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.SetEventObject(source);
        e.m_keyCode = code;
        source->GetEventHandler()->ProcessEvent(e);
    }
    // One pixel more than the threshold, along x only: the smallest sideways move that starts a
    // drag.
    wxPoint Past() const { return wxPoint(CDragManager::Threshold().x + 1, 0); }

    wxFrame* frame = nullptr;
    wxPanel* source = nullptr;
    wxPanel* left = nullptr;
    wxPanel* right = nullptr;
    wxPanel* inner = nullptr;
    wxWindow* under = nullptr;
    RecordingSource src;
    RecordingTarget leftTarget, rightTarget;
    // Declared after the targets, so destroyed before them: a registration never outlives the
    // target it points to.
    CDropTargetRegistration leftReg, rightReg;
};

TEST_F(DragManagerTest, APressReleasedWithinTheThresholdIsAClick) {
    CDragManager& m = CDragManager::Get();
    under = left;
    ASSERT_TRUE(m.Arm(source, wxPoint(50, 50), &src));
    const wxSize t = CDragManager::Threshold();
    Mouse(wxEVT_MOTION, 50 + t.x, 50 + t.y, true); // on the edge: not past it
    EXPECT_TRUE(m.IsArmed());
    Mouse(wxEVT_LEFT_UP, 50 + t.x, 50, false);
    EXPECT_FALSE(m.IsArmed());
    // A plain click is reported to the source too, as neither started nor cancelled, though
    // OnDragBegin was never called.
    ASSERT_EQ(src.ends.size(), 1u);
    EXPECT_FALSE(src.ends[0].started);
    EXPECT_FALSE(src.ends[0].cancelled);
    EXPECT_EQ(src.begins, 0);
    EXPECT_TRUE(leftTarget.log.empty());
}

TEST_F(DragManagerTest, MotionPastTheThresholdDragsOverTargetsAndDrops) {
    CDragManager& m = CDragManager::Get();
    under = source; // not a target
    ASSERT_TRUE(m.Arm(source, wxPoint(10, 10), &src));
    Mouse(wxEVT_MOTION, 10 + Past().x, 10, true);
    EXPECT_TRUE(m.IsDragging());
    EXPECT_EQ(src.begins, 1);
    EXPECT_EQ(m.GetCurrentTarget(), nullptr);
    EXPECT_EQ(m.GetCurrentEffect(), DragEffect::None);

    under = left;
    leftTarget.answer = DragEffect::Copy;
    Mouse(wxEVT_MOTION, 230, 40, true, true);
    EXPECT_EQ(m.GetCurrentTarget(), &leftTarget);
    EXPECT_EQ(m.GetCurrentEffect(), DragEffect::Copy);
    EXPECT_EQ(leftTarget.lastPoint, wxPoint(30, 40)); // the target's client point
    EXPECT_EQ(leftTarget.lastModifiers, wxMOD_CONTROL);

    under = inner; // a child of a target window counts as that target
    Mouse(wxEVT_MOTION, 320, 30, true);
    EXPECT_EQ(m.GetCurrentTarget(), &rightTarget);
    EXPECT_EQ(leftTarget.log, (std::vector<std::string>{"over", "leave"}));

    // The release asks the target once more before it drops, hence the second "over". The point is
    // relative to the registered window, not the child under the pointer: 330 - 300 gives 30,
    // where `inner` would give 20.
    Mouse(wxEVT_LEFT_UP, 330, 30, false);
    EXPECT_FALSE(m.IsDragging());
    EXPECT_EQ(rightTarget.log, (std::vector<std::string>{"over", "over", "drop move"}));
    EXPECT_EQ(rightTarget.lastPoint, wxPoint(30, 30));
    ASSERT_EQ(src.ends.size(), 1u);
    EXPECT_TRUE(src.ends[0].started);
    EXPECT_FALSE(src.ends[0].cancelled);
    EXPECT_EQ(src.ends[0].effect, DragEffect::Move);
}

struct CancelCase {
    const char* name;
    int how; // 0 Escape, 1 release over a refusing target, 2 release over nothing, 3 capture lost
};

class DragManagerCancel : public DragManagerTest,
                          public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DragManagerCancel, EndsCancelledWithTheTargetLeft) {
    CDragManager& m = CDragManager::Get();
    under = left;
    // A target that answers None is still the current one and gets its "leave"; only the drop is
    // withheld.
    leftTarget.answer = GetParam().how == 1 ? DragEffect::None : DragEffect::Move;
    ASSERT_TRUE(m.Arm(source, wxPoint(10, 10), &src));
    Mouse(wxEVT_MOTION, 10 + Past().x, 10, true);
    ASSERT_TRUE(m.IsDragging());
    switch (GetParam().how) {
    case 0:
        Key(WXK_ESCAPE);
        break;
    case 1:
        Mouse(wxEVT_LEFT_UP, 10 + Past().x, 10, false);
        break;
    case 2:
        // The window under the pointer is looked up again at the release, so the target entered by
        // the last motion is left and not dropped on.
        under = nullptr;
        Mouse(wxEVT_LEFT_UP, 10 + Past().x, 30, false);
        break;
    case 3: {
        // Capture is switched off in these tests, so the loss is sent by hand.
        wxMouseCaptureLostEvent e(source->GetId());
        e.SetEventObject(source);
        source->GetEventHandler()->ProcessEvent(e);
        break;
    }
    }
    EXPECT_FALSE(m.IsDragging());
    ASSERT_EQ(src.ends.size(), 1u);
    EXPECT_TRUE(src.ends[0].started);
    EXPECT_TRUE(src.ends[0].cancelled);
    EXPECT_EQ(src.ends[0].effect, DragEffect::None);
    ASSERT_FALSE(leftTarget.log.empty());
    EXPECT_EQ(leftTarget.log.back(), "leave");
    EXPECT_EQ(std::count(leftTarget.log.begin(), leftTarget.log.end(), "drop move"), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, DragManagerCancel,
                         ::testing::Values(CancelCase{"Escape", 0}, CancelCase{"Refused", 1},
                                           CancelCase{"OverNothing", 2},
                                           CancelCase{"CaptureLost", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragManagerTest, ARefusedBeginOrADropThatDidNothingIsReported) {
    CDragManager& m = CDragManager::Get();
    under = left;
    // A refusal ends the press at once with `started` false, before any target is asked.
    src.refuse = true;
    ASSERT_TRUE(m.Arm(source, wxPoint(0, 0), &src));
    Mouse(wxEVT_MOTION, Past().x, 0, true);
    EXPECT_FALSE(m.IsDragging());
    ASSERT_EQ(src.ends.size(), 1u);
    EXPECT_FALSE(src.ends[0].started);
    EXPECT_TRUE(leftTarget.log.empty());

    src.refuse = false;
    // The hover is accepted with Move, but the drop returns None. The source then sees a drag that
    // started and was cancelled, the same report as for a refused drop.
    leftTarget.carried = DragEffect::None;
    ASSERT_TRUE(m.Arm(source, wxPoint(0, 0), &src));
    Mouse(wxEVT_MOTION, Past().x, 0, true);
    Mouse(wxEVT_LEFT_UP, Past().x, 0, false);
    ASSERT_EQ(src.ends.size(), 2u);
    EXPECT_TRUE(src.ends[1].started);
    EXPECT_TRUE(src.ends[1].cancelled);
}

TEST_F(DragManagerTest, OneDragAtATimeAndGoneTargetsAndSourcesAreForgotten) {
    CDragManager& m = CDragManager::Get();
    under = left;
    ASSERT_TRUE(m.Arm(source, wxPoint(0, 0), &src));
    RecordingSource other;
    // A second Arm is turned down while the first press is pending, and the first one goes on
    // undisturbed.
    EXPECT_FALSE(m.Arm(source, wxPoint(0, 0), &other));
    Mouse(wxEVT_MOTION, Past().x, 0, true);
    EXPECT_EQ(m.GetCurrentTarget(), &leftTarget);
    {
        RecordingTarget gone;
        // At the end of the block the registration goes before its target. The manager must forget
        // the current target at that moment, without waiting for another motion.
        CDropTargetRegistration reg(left, &gone); // replaces the left target
        Mouse(wxEVT_MOTION, Past().x + 1, 0, true);
        EXPECT_EQ(m.GetCurrentTarget(), &gone);
    }
    EXPECT_EQ(m.GetCurrentTarget(), nullptr);
    under = right;
    Mouse(wxEVT_MOTION, Past().x + 2, 0, true);
    EXPECT_EQ(m.GetCurrentTarget(), &rightTarget);
    {
        auto temp = std::make_unique<RecordingSource>();
        // The earlier drag is still running and would block a new one. Start then begins a drag
        // directly, with no press or threshold.
        m.Cancel();
        ASSERT_TRUE(m.Start(source, temp.get()));
        EXPECT_TRUE(m.IsDragging());
        temp.reset(); // the source goes in the middle of its drag
        EXPECT_FALSE(m.IsDragging());
    }
    EXPECT_EQ(rightTarget.log.back(), "leave");
}

TEST_F(DragManagerTest, EventsOfOtherWindowsPassWhileIdle) {
    int seen = 0;
    // The counter shows whether a release gets past the event filter to the window's own handlers.
    source->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) { ++seen; });
    Mouse(wxEVT_LEFT_UP, 1, 1, false);
    EXPECT_EQ(seen, 1);
    CDragManager& m = CDragManager::Get();
    under = left;
    ASSERT_TRUE(m.Arm(source, wxPoint(0, 0), &src));
    Mouse(wxEVT_LEFT_UP, 1, 1, false); // a click's release still reaches the window
    EXPECT_EQ(seen, 2);
    ASSERT_TRUE(m.Arm(source, wxPoint(0, 0), &src));
    Mouse(wxEVT_MOTION, Past().x, 0, true);
    Mouse(wxEVT_LEFT_UP, Past().x, 0, false); // a drag's release is the drop's
    // The count stays at 2 because the manager consumed the release that ended the drag.
    EXPECT_EQ(seen, 2);
}

} // namespace

namespace {

TEST_F(DragManagerTest, APressWhileArmedOrTheSourceWindowGoingEndsTheArmedPress) {
    CDragManager& m = CDragManager::Get();
    ASSERT_TRUE(m.Arm(source, wxPoint(0, 0), &src));
    // A new press means the old one is over, so the armed source gets its end report instead of
    // staying armed for good.
    Mouse(wxEVT_LEFT_DOWN, 5, 5, true); // the last release never came
    EXPECT_FALSE(m.IsArmed());
    ASSERT_EQ(src.ends.size(), 1u);
    EXPECT_FALSE(src.ends[0].started);

    auto* doomed = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(20, 20));
    ASSERT_TRUE(m.Arm(doomed, wxPoint(0, 0), &src));
    // Destroying a child window deletes it at once, so the armed press must be gone without
    // pumping events. The second report goes to the same source, which outlives the window.
    doomed->Destroy();
    EXPECT_FALSE(m.IsArmed());
    EXPECT_EQ(src.ends.size(), 2u);
}

} // namespace
