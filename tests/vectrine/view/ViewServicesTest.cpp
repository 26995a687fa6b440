// What the view's tools use of the shared controls: the on-canvas slider,
// the drag-start test and the view snapper's constraints.
#include "ViewTestSupport.h"

#include "dialogs/TipMan.h"
#include "studio/GalleryDropFlag.h"
#include "tools/BaseMt.h"
#include "tools/DragStart.h"
#include "dialogs/controls/canvas/MtSlider.h"
#include "Vectrine/ViewRes.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Common/AppRegistry.h>
#include <afxole.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Exercises each shared control through its public calls and compares plain numbers with tables of
// cases. The slider and the snapper's constraints need no window: the snapper is built with null
// pointers and works from the anchor, ratio or centre it is given first. The drag-start test needs
// a real window, because the wait is fed by messages posted to that window's queue. The tip tests
// stand in for the user: an answer registered for the tip dialog runs when ShowTip opens it, so it
// has to be set before the call. The global tip manager and the gallery mark outlive a test, so
// the tests that use them reset them first.
TEST(MtSlider, ValueFollowsTheDragAlongXAndPlacesTheKnob)
{
    CMtSlider slider;
    // The track is 200 wide, so a drag to x gives (x - 100) / 200, held between 0 and 1. The end's
    // y of 80 differs from the start's 50 so that a knob following the slope would be noticed.
    slider.SetTrack(CPoint(100, 50), CPoint(300, 80));
    struct Case { CPoint drag; double value; CPoint knob; };
    const Case cases[] = {
        { CPoint(200, 999), 0.5, CPoint(200, 50) },   // only x counts; the knob on the start's y
        { CPoint(0, 50), 0.0, CPoint(100, 50) },       // clamped
        { CPoint(900, 50), 1.0, CPoint(300, 50) },
        { CPoint(101, 50), 0.005, CPoint(101, 50) },   // 100 + 200 x 0.005 = 101
        { CPoint(133, 50), 0.165, CPoint(133, 50) },   // 33 / 200
    };
    for (const Case& c : cases) {
        slider.DragTo(c.drag);
        // The fractions have no exact binary form, so the value is compared within a few units of
        // the last place; the knob is in whole pixels and must match exactly.
        EXPECT_DOUBLE_EQ(slider.GetValue(), c.value) << c.drag.x;
        EXPECT_EQ(slider.GetKnobPoint(), c.knob) << c.drag.x;
    }
    // NaN compares false with both limits, so a clamp made of plain comparisons would let it
    // through; the slider has to end at 0 instead.
    slider.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(slider.GetValue(), 0.0);
    slider.SetTrack(CPoint(5, 5), CPoint(5, 90));  // no width: a drag keeps the value
    slider.SetValue(0.25);
    // With start and end both at x 5 the fraction would be 55 / 0, so the earlier 0.25 has to
    // survive the drag.
    slider.DragTo(CPoint(60, 5));
    EXPECT_EQ(slider.GetValue(), 0.25);
}

TEST(ViewSnapper, ShiftKeepsTheLargerMoveAndAspectKeepsTheSmaller)
{
    CViewSnapper snapper(nullptr, nullptr);
    snapper.SetAnchor(CPoint(100, 100));
    struct AxisCase { CPoint point; UINT keys; CPoint kept; int axis; };
    // The axis is named after the coordinate that goes back to the anchor. From 100, 100 the point
    // 150, 120 moved 50 across and 20 down, so y returns to 100; 90, 300 moved 10 and 200, so x
    // returns. At 130, 70 both moves are 30, and the tie keeps y.
    for (const AxisCase& c : { AxisCase { CPoint(150, 120), MK_SHIFT, CPoint(150, 100), CViewSnapper::AxisKeptY },
                               AxisCase { CPoint(90, 300), MK_SHIFT, CPoint(100, 300), CViewSnapper::AxisKeptX },
                               AxisCase { CPoint(130, 70), MK_SHIFT, CPoint(130, 100), CViewSnapper::AxisKeptY },
                               AxisCase { CPoint(150, 120), 0, CPoint(150, 120), CViewSnapper::AxisNone } }) {
        CPoint point = c.point;
        snapper.ConstrainToAxis(point, c.keys);
        EXPECT_EQ(point, c.kept);
        EXPECT_EQ(snapper.GetAxis(), c.axis);
    }
    // The anchor at the origin makes each corner equal to its own offset, and 200 by 100 stands
    // for the ratio 2:1.
    snapper.SetAnchorAndRatio(CPoint(0, 0), 200, 100);
    struct AspectCase { CPoint corner; UINT keys; CPoint kept; };
    // The side that reaches less far sets the size. At 400, 100 the height allows a width of 200,
    // so x shrinks; at -100, -400 the width allows a height of 50, and both signs stay. Control
    // replaces the ratio with a square, giving 100, 100, and Shift turns the constraint off.
    for (const AspectCase& c : { AspectCase { CPoint(400, 100), 0, CPoint(200, 100) },
                                 AspectCase { CPoint(-100, -400), 0, CPoint(-100, -50) },
                                 AspectCase { CPoint(400, 100), MK_CONTROL, CPoint(100, 100) },
                                 AspectCase { CPoint(400, 100), MK_SHIFT, CPoint(400, 100) } }) {
        CPoint corner = c.corner;
        snapper.ConstrainAspect(corner, c.keys);
        EXPECT_EQ(corner, c.kept) << c.corner.x << "," << c.corner.y << " keys " << c.keys;
    }
    struct RatioCase { CSize ratio; CPoint corner; UINT keys; CPoint kept; };
    // A ratio with a zero side cannot be scaled, so the last corner passes through unchanged. The
    // square case shows that the sign of x survives when the height decides: -1000, 300 becomes
    // -300, 300.
    for (const RatioCase& c : { RatioCase { CSize(2, 1), CPoint(1000, 1000), 0, CPoint(1000, 500) },
                                RatioCase { CSize(2, 1), CPoint(1000, 1000), MK_CONTROL, CPoint(1000, 1000) },
                                RatioCase { CSize(1, 1), CPoint(-1000, 300), 0, CPoint(-300, 300) },
                                RatioCase { CSize(0, 1), CPoint(1000, 300), 0, CPoint(1000, 300) } }) {
        snapper.SetAnchorAndRatio(CPoint(0, 0), c.ratio.cx, c.ratio.cy);
        CPoint corner = c.corner;
        snapper.ConstrainAspect(corner, c.keys);
        EXPECT_EQ(corner, c.kept) << c.ratio.cx << ":" << c.ratio.cy << " at " << c.corner.x << "," << c.corner.y;
    }
    // A new snapper keeps an unset ratio square.
    CViewSnapper fresh(nullptr, nullptr);
    CPoint corner(1000, 300);
    fresh.ConstrainAspect(corner, 0);
    EXPECT_EQ(corner, CPoint(300, 300));
}

TEST(ViewSnapper, ShiftTurnsToTheNearestStepAtTheSameDistance)
{
    CViewSnapper snapper(nullptr, nullptr);
    const CPoint centre(5000, 5000);
    // Angles are in hundredths of a degree, so 1500 is a step of 15 degrees, counted from the
    // direction pointing right of the centre.
    snapper.SetAngleSnap(centre, centre + CSize(1000, 0), 0, 1500);
    constexpr double kPi = 3.14159265358979323846;
    struct Case { int angle; UINT keys; unsigned short expected; };
    // Halfway between two steps goes up: 2250 lies midway from 1500 to 3000 and gives 3000, while
    // 2249 gives 1500. 35800 is nearest to 36000, a full turn, which has to come back as 0.
    // Without Shift the angle is measured but not rounded.
    for (const Case& c : { Case { 2249, MK_SHIFT, 1500 }, Case { 2250, MK_SHIFT, 3000 }, Case { 2249, 0, 2249 },
                           Case { 34600, MK_SHIFT, 34500 }, Case { 35800, MK_SHIFT, 0 }, Case { 27000, 0, 27000 } }) {
        const double radians = c.angle * kPi / 18000.0;
        // The sine is subtracted because y grows downwards, which makes angles grow anticlockwise.
        // The long radius keeps the rounding to whole units far below a hundredth of a degree, so
        // 2249 and 2250 stay apart.
        CPoint point(centre.x + static_cast<LONG>(std::lround(100000 * std::cos(radians))),
                     centre.y - static_cast<LONG>(std::lround(100000 * std::sin(radians))));
        const CPoint before = point;
        EXPECT_EQ(snapper.SnapAngle(point, c.keys), c.expected) << c.angle;
        // Rounding both coordinates can shift the distance by up to about 0.71, hence the
        // tolerance of 1.
        EXPECT_NEAR(std::hypot(point.x - centre.x, point.y - centre.y), 100000, 1) << c.angle;
        if (c.keys == 0) {
            EXPECT_EQ(point, before);
        }
    }
    // A point on the centre has angle 0 and stays.
    CPoint point = centre;
    EXPECT_EQ(snapper.SnapAngle(point, MK_SHIFT), 0);
    EXPECT_EQ(point, centre);
}

// Holds a real but unshown window, whose queue receives the messages the tests post.
class DragStartTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // A fatal check, since every later step would otherwise run on a null handle.
        ASSERT_TRUE(m_window.CreateEx(0, AfxRegisterWndClass(0), L"Drag", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200),
                                      nullptr, 0));
    }
    void TearDown() override
    {
        m_window.DestroyWindow();
        CoreTest::TearDown();
    }
    CWnd m_window;
};

TEST_F(DragStartTest, ReleaseFarMoveOrTimeOut)
{
    const HWND hwnd = m_window.GetSafeHwnd();
    ::PostMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The result is the message that ended the wait, or 0 when the time runs out. The release is
    // already queued, so the 1000 ms are a limit and not a delay.
    EXPECT_EQ(WaitForDragStart(&m_window, 1000), UINT(WM_LBUTTONUP));
    MSG msg;
    // Empties the queue for this window, so that a release still waiting there cannot end the next
    // wait.
    while (::PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE)) {
    }
    ::PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20000, 20000));
    // A move of 20000 pixels is far beyond the system's drag distance, so it counts as the start
    // of a drag.
    EXPECT_EQ(WaitForDragStart(&m_window, 1000), UINT(WM_MOUSEMOVE));
    EXPECT_TRUE(::PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));  // left for the window
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(WaitForDragStart(&m_window, 50), 0u);
    // Unsigned subtraction gives the right elapsed time even if the tick count wraps past zero
    // between the two readings.
    EXPECT_GE(::GetTickCount() - start, 50u);
}

// The hints-and-tips manager: when a tip shows, what its two boxes change,
// and its stored switches.
class TipManTest : public CoreTest
{
protected:
    void TearDown() override
    {
        // Some answers capture locals of their test by reference; one left registered could write
        // to variables that no longer exist.
        CAnsweredDialog::SetAnswer(IDD_TIP, nullptr);
        CoreTest::TearDown();
    }
};

TEST_F(TipManTest, TipsShowByTheirSwitchesAndTheBoxesSwitchThemOff)
{
    // The master switch beats everything, even an explanation. The event switch holds back event
    // tips but not explanations. A tip that was switched off stays hidden as long as respect is
    // true, and shows again when it is false.
    struct Case {
        const char* what;
        BOOL all, events;
        bool fired, bExplicit, respect;
        bool shown;
        bool hiddenAnyMore;  // the explanation form has no any-more-tips box
    } cases[] = {
        { "an event tip", TRUE, TRUE, false, false, true, true, false },
        { "an explanation", TRUE, TRUE, false, true, true, true, true },
        { "event tips off", TRUE, FALSE, false, false, true, false, false },
        { "event tips off, explained", TRUE, FALSE, false, true, true, true, true },
        { "all tips off", FALSE, TRUE, false, true, true, false, false },
        { "switched off", TRUE, TRUE, true, true, true, false, false },
        { "switched off, shown anyway", TRUE, TRUE, true, false, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A manager of its own for each case, so a tip switched off in one does not carry over to
        // the next.
        CTipMan tips;
        tips.SetAllEventTipsEnabled(c.all);
        tips.SetEventTipsEnabled(c.events);
        if (c.fired) {
            CAnsweredDialog::SetAnswer(IDD_TIP, [](CDialog& dialog) { dialog.CheckDlgButton(IDC_TIP_THIS_TIP, BST_CHECKED); return IDOK; });
            // The switched-off state is reached as a user would reach it, by closing the tip with
            // its box ticked. This needs the master switch on, which both of these cases have.
            ASSERT_TRUE(tips.ShowTip(IDS_TIP_TEXT_OBJECTS, true, false, nullptr));
            ASSERT_TRUE(tips.IsFired(IDS_TIP_TEXT_OBJECTS));
        }
        bool seen = false, anyMoreVisible = false;
        CString title;
        CAnsweredDialog::SetAnswer(IDD_TIP, [&](CDialog& dialog) {
            seen = true;
            dialog.GetDlgItemTextW(IDC_TIP_TITLE, title);
            // Reads the control's own style bit; IsWindowVisible would also depend on whether the
            // dialog itself is on screen.
            anyMoreVisible = (dialog.GetDlgItem(IDC_TIP_ANY_MORE)->GetStyle() & WS_VISIBLE) != 0;
            return IDOK;
        });
        EXPECT_EQ(tips.ShowTip(IDS_TIP_TEXT_OBJECTS, c.bExplicit, c.respect, nullptr), c.shown);
        EXPECT_EQ(seen, c.shown);
        if (seen) {
            EXPECT_EQ(title, L"Text Objects");
            // The any-more-tips box needs both an event tip and respect set, so the last case
            // expects it hidden although its hiddenAnyMore is false.
            EXPECT_EQ(anyMoreVisible, !c.hiddenAnyMore && c.respect);
        }
    }

    // An event tip closed with both boxes ticked is switched off, and so are
    // event tips; closing an explanation with its box clear brings it back.
    CTipMan tips;
    CAnsweredDialog::SetAnswer(IDD_TIP, [](CDialog& dialog) {
        dialog.CheckDlgButton(IDC_TIP_ANY_MORE, BST_CHECKED);
        return IDOK;
    });
    ASSERT_TRUE(tips.ShowTip(IDS_TIP_LAYER_LOCKED, false, true, nullptr));
    EXPECT_TRUE(tips.IsFired(IDS_TIP_LAYER_LOCKED)) << "the this-tip box starts ticked for an event tip";
    EXPECT_FALSE(tips.IsEventTipsEnabled());
    CAnsweredDialog::SetAnswer(IDD_TIP, [](CDialog&) { return IDOK; });
    // respect is false because the tip has just been switched off and would otherwise not open.
    // This time the this-tip box starts clear, and closing the dialog that way makes the tip
    // available again.
    ASSERT_TRUE(tips.ShowTip(IDS_TIP_LAYER_LOCKED, true, false, nullptr));
    EXPECT_FALSE(tips.IsFired(IDS_TIP_LAYER_LOCKED));
    EXPECT_FALSE(tips.IsEventTipsEnabled()) << "an explanation leaves the switch alone";
}

// A drag out of the view that ended in a copy shows "Copying Objects",
// unless the copy went into the gallery, whose mark is read once.
TEST_F(TipManTest, ACopyDraggedOutShowsItsTipUnlessTheGalleryTookIt)
{
    ASSERT_NE(GetTipMan(), nullptr);
    // ShowDragOutTip works with the global manager, whose switches and fired tips may come from
    // earlier tests.
    GetTipMan()->ResetFiredTips();
    GetTipMan()->SetAllEventTipsEnabled(TRUE);
    GetTipMan()->SetEventTipsEnabled(TRUE);
    std::vector<CString> shown;
    CAnsweredDialog::SetAnswer(IDD_TIP, [&](CDialog& dialog) {
        CString title;
        dialog.GetDlgItemTextW(IDC_TIP_TITLE, title);
        shown.push_back(title);
        // Left on, so that every case can show it.
        dialog.CheckDlgButton(IDC_TIP_THIS_TIP, BST_UNCHECKED);
        return IDOK;
    });
    struct Case {
        const char* what;
        DWORD effect;
        bool intoGallery;
        bool tip;
        bool markLeft;  // the mark is still there afterwards
    } cases[] = {
        { "copied", DROPEFFECT_COPY, false, true, false },
        { "copied into the gallery", DROPEFFECT_COPY, true, false, false },
        { "moved", DROPEFFECT_MOVE, false, false, false },
        { "moved, the mark waits for a copy", DROPEFFECT_MOVE, true, false, true },
        { "cancelled", DROPEFFECT_NONE, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        // Taking the mark also clears it, so each case starts without one.
        TakeGalleryDropFlag();
        if (c.intoGallery)
            SetGalleryDropFlag();
        CBaseMt::ShowDragOutTip(c.effect);
        // Fatal, because the next check reads the first title and there may be none.
        ASSERT_EQ(shown.size(), c.tip ? 1u : 0u);
        if (c.tip) {
            EXPECT_EQ(shown[0], L"Copying Objects");
        }
        // Tells a mark that was used up from one still waiting: a copy consumes it, a move leaves
        // it for the next copy.
        EXPECT_EQ(TakeGalleryDropFlag(), c.markLeft);
    }
    // The mark of one drop does not hold back the tip of the next copy.
    SetGalleryDropFlag();
    // The first copy uses up the mark and shows nothing, the second shows the tip. The count
    // starts at zero because the last case cleared the list and showed none.
    CBaseMt::ShowDragOutTip(DROPEFFECT_COPY);
    CBaseMt::ShowDragOutTip(DROPEFFECT_COPY);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(TipManTest, SwitchesAndSwitchedOffTipsAreStoredAndADamagedListIsEmpty)
{
    CTipMan tips;
    CAnsweredDialog::SetAnswer(IDD_TIP, [](CDialog& dialog) {
        dialog.CheckDlgButton(IDC_TIP_ANY_MORE, BST_CHECKED);
        return IDOK;
    });
    ASSERT_TRUE(tips.ShowTip(IDS_TIP_COPYING_OBJECTS, false, true, nullptr));
    tips.SaveTo(tips.GetKeyName());
    // A second manager, so the values checked come from the store and not from the memory of the
    // one that saved them.
    CTipMan loaded;
    loaded.LoadFrom(loaded.GetKeyName());
    EXPECT_FALSE(loaded.IsEventTipsEnabled());
    EXPECT_TRUE(loaded.IsAllEventTipsEnabled());
    EXPECT_TRUE(loaded.IsFired(IDS_TIP_COPYING_OBJECTS));

    auto& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    for (const char* damaged : { "\x01", "\xFF\xFF\xFF\xFF\x02\x00", "" }) {
        const CString bytes(damaged);
        // Overwrites the stored list, which until now names the copying tip as switched off; after
        // loading the damaged value that tip has to count as not fired.
        ASSERT_TRUE(registry.Set(L"HintsAndTips", L"EventTips Fired", bytes));
        CTipMan again;
        again.LoadFrom(again.GetKeyName());
        EXPECT_FALSE(again.IsFired(IDS_TIP_COPYING_OBJECTS));
    }
}
