// The gradient painters and bars, read pixel by pixel from a memory context.
#include "studio/editors/GradientBar.h"
#include "studio/editors/GradientPainters.h"

#include <QuarnGDI/fills/GradientColPos.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/GradientFill.h>
#include <QuarnUiGdi/FillPainting.h>

#include <afxgdi.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kUntouched = 0x123456;

class Surface
{
public:
    Surface(int w, int h) : m_w(w)
    {
        BITMAPINFO bmi {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        m_bitmap = ::CreateDIBSection(m_dc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap);
        std::fill(m_bits, m_bits + size_t(w) * h, kUntouched);
    }
    ~Surface()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_old);
        ::DeleteObject(m_bitmap);
        m_dc.DeleteDC();
    }
    CDC& dc() { return m_dc; }
    // As 0x00RRGGBB.
    uint32_t at(int x, int y) const { return m_bits[size_t(y) * m_w + x] & 0xFFFFFF; }

private:
    int m_w;
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// Red to blue (as colour values, red in the low byte).
Kernel::CPtr<QuarnGDI::CGradientFill> RedToBlue()
{
    Kernel::CPtr<QuarnGDI::CGradientFill> gradient(new QuarnGDI::CGradientFill());
    gradient->Add(QuarnGDI::CGradientColPos(RGB(255, 0, 0), 0));
    gradient->Add(QuarnGDI::CGradientColPos(RGB(0, 0, 255), 1));
    return gradient;
}

// Black (clear) to white (opaque): the level is the grey.
Kernel::CPtr<QuarnGDI::CGradientFill> ClearToOpaque()
{
    Kernel::CPtr<QuarnGDI::CGradientFill> gradient(new QuarnGDI::CGradientFill());
    gradient->Add(QuarnGDI::CGradientColPos(RGB(0, 0, 0), 0));
    gradient->Add(QuarnGDI::CGradientColPos(RGB(255, 255, 255), 1));
    return gradient;
}

} // namespace

TEST(GradientPainters, HorizontalColourSamplesEachColumnOfTheRangeOnlyWhereUpdated)
{
    Surface surface(110, 10);
    const auto gradient = RedToBlue();
    // The bar shows the second half of the gradient; only columns 50.. are updated.
    PaintGradientHorizontal(surface.dc(), { *gradient, CRect(0, 2, 100, 8), CRect(50, 0, 110, 10), 0.5, 1.0 });
    EXPECT_EQ(surface.at(49, 5), kUntouched);
    EXPECT_EQ(surface.at(50, 1), kUntouched);
    EXPECT_EQ(surface.at(100, 5), kUntouched);
    // Column c shows 0.5 + c / 200: red falls as blue rises, stored as 0x00RRGGBB.
    const uint32_t at50 = surface.at(50, 2);
    EXPECT_EQ(at50, surface.at(50, 7));
    EXPECT_NEAR(int(at50 >> 16), 64, 1);
    EXPECT_NEAR(int(at50 & 0xFF), 191, 1);
    EXPECT_EQ(surface.at(99, 5) >> 16, 1u);
}

TEST(GradientPainters, HorizontalTransparencyIsBlackOverACheckerboard)
{
    Surface surface(16, 8);
    const auto gradient = ClearToOpaque();
    PaintTransparencyHorizontal(surface.dc(), { *gradient, CRect(0, 0, 16, 8), CRect(0, 0, 16, 8), 0, 0 }, 2);
    // Clear everywhere: the checkerboard itself, 2-pixel squares starting white.
    const uint32_t white = 0xFFFFFF, grey = 0xC0C0C0;
    const uint32_t expected[4][4] = { { white, white, grey, grey },
                                      { white, white, grey, grey },
                                      { grey, grey, white, white },
                                      { grey, grey, white, white } };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(surface.at(x, y), expected[y][x]) << x << ", " << y;

    // Fully opaque: black; half way the squares are darkened by the level.
    PaintTransparencyHorizontal(surface.dc(), { *gradient, CRect(0, 0, 16, 8), CRect(0, 0, 16, 8), 1, 1 }, 2);
    EXPECT_EQ(surface.at(0, 0), 0u);
    EXPECT_EQ(surface.at(3, 0), 0u);
    PaintTransparencyHorizontal(surface.dc(), { *gradient, CRect(0, 0, 16, 8), CRect(0, 0, 16, 8), 0.5, 0.5 }, 2);
    const int m = gradient->GetAlphaValue(0.5);
    const int v = (255 * (255 - m) + 127) / 255;
    EXPECT_EQ(surface.at(0, 0), uint32_t(v * 0x010101));
}

TEST(GradientPainters, VerticalBarsShowTheEndAtTheTopStripedThreeOnTwoOff)
{
    Surface surface(4, 20);
    const auto gradient = RedToBlue();
    PaintGradientVertical(surface.dc(), { *gradient, CRect(0, 0, 4, 20), CRect(0, 0, 4, 20), 0, 1 }, true);
    const uint32_t face = ::GetSysColor(COLOR_BTNFACE);
    const uint32_t facePixel = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    for (int y = 0; y < 20; ++y) {
        if (y % 5 < 2)
            EXPECT_EQ(surface.at(3, y), facePixel) << y;
        else
            EXPECT_NE(surface.at(3, y), facePixel) << y;
    }
    // Row 2 samples 0.9 (mostly blue), row 19 samples 0.05 (mostly red).
    EXPECT_GT(surface.at(0, 2) & 0xFF, 200u);
    EXPECT_GT(surface.at(0, 19) >> 16, 230u);

    PaintTransparencyVertical(surface.dc(), { *ClearToOpaque(), CRect(0, 0, 4, 20), CRect(0, 0, 4, 20), 0, 1 }, false);
    // Opaque at the top is dark, clear at the bottom light.
    EXPECT_LT(surface.at(0, 0) & 0xFF, 20u);
    EXPECT_GT(surface.at(0, 19) & 0xFF, 230u);
    EXPECT_EQ(surface.at(0, 10) & 0xFF, (surface.at(0, 10) >> 8) & 0xFF);
}

TEST(GradientPainters, ABarWithoutAGradientDrawsNothing)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
    CGradientBar bar;
    ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 10), &parent, 4381));
    Surface surface(40, 10);
    bar.Draw(surface.dc(), CRect(0, 0, 40, 10));
    EXPECT_EQ(surface.at(20, 5), kUntouched);

    bar.SetGradient(RedToBlue(), 0, 1);
    bar.SetVertical(true);
    bar.Draw(surface.dc(), CRect(0, 0, 40, 10));
    EXPECT_NE(surface.at(20, 3), kUntouched);
    parent.DestroyWindow();
}

// A fill painted into a cell or preview spans the cell: its default control
// rectangle is stretched over it, so a linear gradient runs from one side to
// the other (black to white by default).
TEST(GradientPainters, APaintedFillSpansItsRectangle)
{
    struct Case
    {
        CRect rect;
        int surfaceWidth;
    };
    for (const Case& c : { Case { CRect(0, 0, 100, 20), 100 }, Case { CRect(30, 5, 230, 25), 240 } }) {
        Surface surface(c.surfaceWidth, 30);
        const QuarnGDI::CFillLinear fill;
        QuarnUiGdi::PaintFill(surface.dc().GetSafeHdc(), c.rect, &fill);
        const int y = c.rect.CenterPoint().y;
        const auto grey = [&](int x) { return int(surface.at(x, y) & 0xFF); };
        EXPECT_LE(grey(c.rect.left), 8) << c.rect.left;
        EXPECT_NEAR(grey(c.rect.CenterPoint().x), 128, 8);
        EXPECT_GE(grey(c.rect.right - 1), 247);
        if (c.rect.left > 0) {
            EXPECT_EQ(surface.at(c.rect.left - 1, y), kUntouched) << "nothing outside the rectangle";
        }
    }
}
