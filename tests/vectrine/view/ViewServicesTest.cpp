// What the view's tools use of the shared controls: the on-canvas slider,
// the drag-start test and the view snapper's constraints.
#include "ViewTestSupport.h"

#include "dialogs/DragStart.h"
#include "dialogs/MtSlider.h"
#include "dialogs/ViewSnapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MtSlider, ValueFollowsTheDragAlongXAndPlacesTheKnob)
{
    CMtSlider slider;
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
        EXPECT_DOUBLE_EQ(slider.GetValue(), c.value) << c.drag.x;
        EXPECT_EQ(slider.GetKnobPoint(), c.knob) << c.drag.x;
    }
    slider.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(slider.GetValue(), 0.0);
    slider.SetTrack(CPoint(5, 5), CPoint(5, 90));  // no width: a drag keeps the value
    slider.SetValue(0.25);
    slider.DragTo(CPoint(60, 5));
    EXPECT_EQ(slider.GetValue(), 0.25);
}

TEST(ViewSnapper, ShiftKeepsTheLargerMoveAndAspectKeepsTheSmaller)
{
    CViewSnapper snapper(nullptr, nullptr);
    snapper.SetAnchor(CPoint(100, 100));
    struct AxisCase { CPoint point; UINT keys; CPoint kept; int axis; };
    for (const AxisCase& c : { AxisCase { CPoint(150, 120), MK_SHIFT, CPoint(150, 100), CViewSnapper::AxisHorizontal },
                               AxisCase { CPoint(90, 300), MK_SHIFT, CPoint(100, 300), CViewSnapper::AxisVertical },
                               AxisCase { CPoint(150, 120), 0, CPoint(150, 120), CViewSnapper::AxisNone } }) {
        CPoint point = c.point;
        snapper.ConstrainToAxis(point, c.keys);
        EXPECT_EQ(point, c.kept);
        EXPECT_EQ(snapper.GetAxis(), c.axis);
    }
    snapper.SetAnchorAndRatio(CPoint(0, 0), 200, 100);
    struct AspectCase { CPoint corner; UINT keys; CPoint kept; };
    for (const AspectCase& c : { AspectCase { CPoint(400, 100), 0, CPoint(200, 100) },
                                 AspectCase { CPoint(-100, -400), 0, CPoint(-100, -50) },
                                 AspectCase { CPoint(400, 100), MK_CONTROL, CPoint(100, 100) },
                                 AspectCase { CPoint(400, 100), MK_SHIFT, CPoint(400, 100) } }) {
        CPoint corner = c.corner;
        snapper.ConstrainAspect(corner, c.keys);
        EXPECT_EQ(corner, c.kept) << c.corner.x << "," << c.corner.y << " keys " << c.keys;
    }
}

class DragStartTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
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
    EXPECT_EQ(WaitForDragStart(&m_window, 1000), UINT(WM_LBUTTONUP));
    MSG msg;
    while (::PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE)) {
    }
    ::PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20000, 20000));
    EXPECT_EQ(WaitForDragStart(&m_window, 1000), UINT(WM_MOUSEMOVE));
    EXPECT_TRUE(::PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));  // left for the window
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(WaitForDragStart(&m_window, 50), 0u);
    EXPECT_GE(::GetTickCount() - start, 50u);
}
