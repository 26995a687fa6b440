// The connection points the connector tools show: red crosses on every
// point, black squares or the box for the one under the cursor, all in
// exclusive-or so that drawing again restores the view.
#include "ConnectorsTestSupport.h"

#include <QuarnGDI/contexts/DeviceContextRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <vngdi.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ConnectorsTest;

namespace {

// The marks go to the device the view draws on: a DC (here a memory DC
// over a bitmap) mapped at 100 document units to the pixel.
class ConnectionPointDrawTest : public ConnectorDocTest
{
protected:
    void SetUp() override
    {
        ConnectorDocTest::SetUp();
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hBitmap = ::CreateCompatibleBitmap(m_hDC, 200, 200);
        ASSERT_NE(m_hBitmap, nullptr);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        ::PatBlt(m_hDC, 0, 0, 200, 200, WHITENESS);
        ASSERT_TRUE(m_context.InitOnDC(m_hDC, CRect(0, 0, 200, 200), 96, kSheet));
    }
    void TearDown() override
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
        ConnectorDocTest::TearDown();
    }

    COLORREF Pixel(const CPoint& p) const { return ::GetPixel(m_hDC, p.x, p.y) & 0xFFFFFF; }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                pixels.push_back(Pixel(CPoint(x, y)));
        return pixels;
    }

    const CRect kSheet { 0, 0, 20000, 20000 };
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOld { nullptr };
    QuarnGDI::CDeviceContextRC m_context;
};

TEST_F(ConnectionPointDrawTest, MarksAndHighlightsAppearWhereThePointsAreAndGoAwayWhenDrawnAgain)
{
    auto box = AddBox(CRect(5000, 5000, 15000, 15000));
    CConnectorMan& man = m_doc->GetConnectorMan();
    struct Case {
        const char* what;
        std::function<void(QuarnGDI::CRenderContextStack*)> draw;
        CPoint inked;  // a pixel the drawing changes
        CPoint clear;  // one it leaves alone
    };
    Q2DArrayPoint points;
    box->GetSnapPoints(points, false);
    ASSERT_GT(points.GetSize(), 3);
    const CPoint side(points[3].x / 100, points[3].y / 100);
    const Case cases[] = {
        // One diagonal of the centre's cross (the centre pixel itself is
        // crossed twice).
        { "crosses", [&](QuarnGDI::CRenderContextStack* p) { man.DrawConnectionPoints(p, box, false); }, { 101, 101 },
          { 75, 75 } },
        // The inner square's left edge; the point itself stays clear.
        { "squares", [&](QuarnGDI::CRenderContextStack* p) { man.DrawConPointHighlight(p, box, 3, false); },
          { side.x - 4, side.y }, side },
        { "the object's box", [&](QuarnGDI::CRenderContextStack* p) { man.DrawConPointHighlight(p, box, 0, false); },
          { 50, 100 }, { 100, 100 } },
    };
    const std::vector<COLORREF> blank = Pixels();
    for (const Case& c : cases) {
        {
            QuarnGDI::CRenderContextStack stack(&m_context);
            c.draw(&stack);
        }
        EXPECT_NE(Pixel(c.inked), 0xFFFFFFu) << c.what;
        EXPECT_EQ(Pixel(c.clear), 0xFFFFFFu) << c.what;
        {
            QuarnGDI::CRenderContextStack stack(&m_context);
            c.draw(&stack);
        }
        EXPECT_EQ(Pixels(), blank) << c.what;
    }
}

} // namespace
