// The stops control driven by mouse and key messages on its window: adding,
// selecting, moving, tearing off and recolouring keys.
#include "studio/editors/GradientKeyModel.h"
#include "studio/editors/GradientNotificationReceiver.h"
#include "studio/editors/GradientStopsWnd.h"

#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/RGBColour.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr UINT kStopsId = 4375;

// Only the number of notifications matters here: it shows whether a message caused any change at
// all.
struct Counter : GradientNotificationReceiver
{
    int count { 0 };
    void OnGradientNotification(int, int) override { ++count; }
};

// A mouse message carries each coordinate as a signed 16-bit word. Going through short and WORD
// keeps a negative one intact and out of the other half: -40 travels as 0xFFD8 and is read back as
// -40.
LPARAM At(CPoint point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// Drives a real child window through SendMessage, which returns only after the message has been
// handled, so each check can follow its message directly.
class StopsControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Blue rises from 0 to 200 over 10000, so the colour at a position is position / 50: 5000
        // gives 100 and 7500 gives 150.
        m_keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 0, 0)), 0));
        m_keys.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 0, 200)), 10000));
        m_model.Init(&m_keys);
        m_model.AddReceiver(&m_counter);
        m_stops = std::make_unique<CGradientStopsWnd>(m_model, true);
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100),
                                      nullptr, 0));
        // 213 wide: a position is (x - 6) * 50 pixels' worth of hundredths.
        ASSERT_TRUE(m_stops->CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 223, 60),
                                      &m_parent, kStopsId));
    }
    // The control goes first, while its parent window and the model it was built on still exist.
    void TearDown() override
    {
        m_stops.reset();
        m_parent.DestroyWindow();
    }

    int MarkerY() const { return m_stops->GetMarkerStrip().CenterPoint().y; }
    // Points are in the control's client coordinates. Down and Move carry MK_LBUTTON because the
    // button is held; Up carries 0, as the button is no longer down by then.
    void Down(CPoint p) { m_stops->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p)); }
    void Move(CPoint p) { m_stops->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(p)); }
    void Up(CPoint p) { m_stops->SendMessage(WM_LBUTTONUP, 0, At(p)); }

    std::vector<int> Positions() const
    {
        std::vector<int> positions;
        for (INT_PTR i = 0; i < m_keys.GetSize(); ++i)
            positions.push_back(m_keys[i].GetPosition());
        return positions;
    }

    QuarnGDI::ColourIntPairs m_keys;
    GradientKeyModel m_model;
    Counter m_counter;
    CWnd m_parent;
    std::unique_ptr<CGradientStopsWnd> m_stops;
};

} // namespace

TEST_F(StopsControl, TheGeometryMapsPositionsAndPixelsBothWays)
{
    EXPECT_EQ(m_stops->PositionToX(0), 6);
    EXPECT_EQ(m_stops->PositionToX(10000), 206);
    EXPECT_EQ(m_stops->XToPosition(106), 5000);
    // Pixels outside the scale stop at its ends: -40 would work out as -2300 and 400 as 19700.
    EXPECT_EQ(m_stops->XToPosition(-40), 0);
    EXPECT_EQ(m_stops->XToPosition(400), 10000);
    EXPECT_EQ(m_stops->GetGradientRect(), CRect(5, 10, 208, 34));
    // A marker is 11 pixels wide, centred on its key's x: for 206 it covers 201 to 211, the right
    // edge being exclusive.
    EXPECT_EQ(m_stops->GetMarkerRect(1), CRect(201, 34, 212, 50));
}

// One drag from press to release. While torn off, the key is gone from the model's list, so the
// control has to keep its colour itself in order to put it back.
TEST_F(StopsControl, AClickUnderTheGradientAddsAKeyThatDragsAndTearsOff)
{
    const CPoint add(106, MarkerY());
    Down(add);
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 5000, 10000 }));
    EXPECT_EQ(m_model.GetSelected(), 1);
    EXPECT_EQ(m_keys[1].GetColour()->GetRGB(), RGB(0, 0, 100));
    // With the mouse captured, the control goes on receiving moves after the pointer has left its
    // window, which tearing off depends on.
    EXPECT_EQ(CWnd::GetCapture(), m_stops.get());

    // x 146 is (146 - 6) * 50 = 7000.
    Move(CPoint(146, MarkerY()));
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 7000, 10000 }));
    // 20 pixels below the markers is still within reach; 21 tears it off.
    const int bottom = m_stops->GetMarkerStrip().bottom;
    Move(CPoint(146, bottom + 20));
    EXPECT_EQ(m_model.GetKeyCount(), 3);
    Move(CPoint(146, bottom + 21));
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 10000 }));
    // Moving about while out of reach must not bring the key back.
    Move(CPoint(126, bottom + 60));
    EXPECT_EQ(m_model.GetKeyCount(), 2);
    // Back in the band it comes back, with its colour, at the pointer.
    Move(CPoint(66, MarkerY()));
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 3000, 10000 }));
    EXPECT_EQ(m_keys[1].GetColour()->GetRGB(), RGB(0, 0, 100));
    EXPECT_EQ(m_model.GetSelected(), 1);
    // Let go of while torn off, it stays gone.
    Move(CPoint(66, -40));
    // The move before this left the band at the top, so tearing off works upwards as well as
    // downwards.
    Up(CPoint(66, -40));
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 10000 }));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The last key is the only one at its end, so the model does not let it be edited. The press
// selects it, but neither a move along the band, nor one far below it, nor the Delete key may
// alter the list.
TEST_F(StopsControl, EndKeysCanBeSelectedButNeitherMovedNorTornOff)
{
    Down(CPoint(206, MarkerY()));
    EXPECT_EQ(m_model.GetSelected(), 1);
    EXPECT_EQ(m_model.GetSelectedSegment(), 0);
    Move(CPoint(100, MarkerY()));
    Move(CPoint(100, 200));
    Up(CPoint(100, 200));
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 10000 }));
    m_stops->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(m_model.GetKeyCount(), 2);
}

TEST_F(StopsControl, OverlappingMarkersGiveTheClickToTheLaterKey)
{
    // With 50 units to a pixel, these keys sit at x 106 and 110, so their markers cover 101 to 111
    // and 105 to 115.
    m_model.AddKey(0, QuarnGDI::CRGBColour(0xFF), 5000);
    m_model.AddKey(0, QuarnGDI::CRGBColour(0xFF00), 5200);
    // AddKey left the newest key selected, which is the one the click should pick. Selecting
    // another first makes the check on the click mean something.
    m_model.SelectKey(0, 0);
    // x 110 lies in the markers of both (106 and 110).
    Down(CPoint(107, MarkerY()));
    Up(CPoint(107, MarkerY()));
    EXPECT_EQ(m_model.GetSelected(), 2);
    // The press hit a marker, so it selected a key and did not add one.
    EXPECT_EQ(m_model.GetKeyCount(), 4);
    // The Delete key removes the selected inner key.
    m_stops->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 5000, 10000 }));
    // After the key at index 2 is deleted, the key before it is selected.
    EXPECT_EQ(m_model.GetSelected(), 1);
}

// x 156 is position 7500, where blue is 150, and y 20 lies inside the gradient's rectangle. The
// selected black key takes that colour, and no key is added.
TEST_F(StopsControl, AClickOnTheGradientRecoloursTheSelectedKeyOnly)
{
    m_model.SelectKey(0, 0);
    Down(CPoint(156, 20));
    Up(CPoint(156, 20));
    EXPECT_EQ(m_model.GetKeyCount(), 2);
    EXPECT_EQ(m_keys[0].GetColour()->GetRGB(), RGB(0, 0, 150));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// y 3 is above the gradient, which starts at 10. The keys are at x 6, 106 and 206, so 150 falls in
// the second segment and 50 in the first. The later move carries the button flag, yet moves
// nothing because no drag was begun.
TEST_F(StopsControl, ABracketClickSelectsItsSegmentsFirstKeyWithoutADrag)
{
    m_model.AddKey(0, QuarnGDI::CRGBColour(0xFF), 5000);
    Down(CPoint(150, 3));
    EXPECT_EQ(m_model.GetSelected(), 1);
    Down(CPoint(50, 3));
    EXPECT_EQ(m_model.GetSelected(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Move(CPoint(80, MarkerY()));
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 5000, 10000 }));
}

// Windows may send a mouse move although the pointer has not moved. If the control acted on it,
// the key would jump from 8000 back to 6000, the position for x 126.
TEST_F(StopsControl, AMoveToThePointerPlaceAlreadyHandledChangesNothing)
{
    Down(CPoint(106, MarkerY()));
    Move(CPoint(126, MarkerY()));
    // The program moves the key elsewhere; the same pointer place again is no drag.
    m_model.MoveSelectedKey(0, 8000);
    // Taken after the program's own move, so its notifications are not counted against the
    // repeated message.
    const int heard = m_counter.count;
    Move(CPoint(126, MarkerY()));
    EXPECT_EQ(m_counter.count, heard);
    EXPECT_EQ(Positions(), (std::vector<int> { 0, 8000, 10000 }));
    Up(CPoint(126, MarkerY()));
}
