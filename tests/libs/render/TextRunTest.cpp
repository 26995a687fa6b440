// Text runs through a font session: glyphs land where measuring says,
// scale with the font, follow given advances and take the brush's fill.
#include <vngdi.h>
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <climits>
#include <cwchar>
#include <string>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

LOGFONTW Font(LONG height, const wchar_t *face = L"DejaVu Sans")
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Where ink lies (green under 128) in a bitmap context.
struct InkBox {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    explicit InkBox(const CBitmapRC &rc, const CRect &area)
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Green(rc.GetPixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
    }
    bool Any() const { return right >= 0; }
};

const CFillSolid kInk(RGB(0, 0, 0));

}  // namespace

TEST(QuarnGDIText, RunLandsWhereMeasured)
{
    for (LONG height : { -20L, -40L, -80L }) {
        CBitmapRC rc;
        ASSERT_TRUE(rc.Create(700, 200));
        CRenderContextStack stack(&rc);
        const LOGFONTW lf = Font(height);
        CFontSession font(&stack, lf);
        CBrushSession brush(&stack, &kInk, nullptr);
        const wchar_t *text = L"HIH";
        double width = 0, ascent = 0, descent = 0;
        ASSERT_TRUE(stack.GetTextExtent(text, 3, width));
        ASSERT_TRUE(stack.GetFontMetrics(ascent, descent));
        // A run of the font's size measures in proportion to it.
        EXPECT_NEAR(ascent + descent, -height * 1.16, -height * 0.1) << height;
        ASSERT_TRUE(stack.TextOutW(20, 150, text, 3));
        const InkBox ink(rc, CRect(0, 0, 700, 200));
        ASSERT_TRUE(ink.Any()) << height;
        // Capitals stand on the baseline and reach about the cap height;
        // side bearings keep the ink within the measured advance.
        EXPECT_NEAR(ink.bottom, 150, 1) << height;
        EXPECT_GE(ink.top, 150 - ascent - 1) << height;
        EXPECT_LT(ink.top, 150 + height * 0.6) << height;
        EXPECT_GE(ink.left, 20) << height;
        EXPECT_LE(ink.right, 20 + width + 1) << height;
        EXPECT_GT(ink.right - ink.left, width * 0.8) << height;
        // The size from measuring matches the integer form.
        SIZE size {};
        ASSERT_TRUE(stack.GetTextExtent(text, 3, &size));
        EXPECT_NEAR(size.cx, width, 0.5);
    }
}

TEST(QuarnGDIText, AdvancesPlaceTheCharactersAndTransformsApply)
{
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(400, 100));
    CRenderContextStack stack(&rc);
    CFontSession font(&stack, Font(-30));
    CBrushSession brush(&stack, &kInk, nullptr);
    double adv[2] = {};
    double width = 0;
    ASSERT_TRUE(stack.GetTextExtent(L"II", 2, width, adv));
    const int given[2] = { 200, 0 };
    ASSERT_TRUE(stack.TextOutW(10, 60, L"II", 2, given));
    // The second I stands 200 units after the first.
    const InkBox first(rc, CRect(0, 0, 100, 100)), second(rc, CRect(100, 0, 400, 100));
    ASSERT_TRUE(first.Any() && second.Any());
    EXPECT_NEAR(second.left - first.left, 200, 1);

    // Twice the world scale: twice the ink.
    auto inkAt = [](double scale) {
        CBitmapRC scaled;
        EXPECT_TRUE(scaled.Create(400, 200));
        CRenderContextStack st(&scaled);
        CTransformSession zoom(&st, Q2DLtGeneral(scale, 0, 0, 0, scale, 0));
        CFontSession f(&st, Font(-30));
        CBrushSession b(&st, &kInk, nullptr);
        EXPECT_TRUE(st.TextOutW(10, 60, L"HI", 2));
        return InkBox(scaled, CRect(0, 0, 400, 200));
    };
    const InkBox one = inkAt(1), two = inkAt(2);
    EXPECT_NEAR(two.bottom - two.top, 2 * (one.bottom - one.top), 2);
    EXPECT_NEAR(two.right - two.left, 2 * (one.right - one.left), 2);
}

TEST(QuarnGDIText, NoFontDrawsNothingAndGradientFillsText)
{
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(300, 80));
    CRenderContextStack stack(&rc);
    CBrushSession plain(&stack, &kInk, nullptr);
    EXPECT_FALSE(stack.TextOutW(10, 50, L"H", 1));
    double width = 0;
    EXPECT_FALSE(stack.GetTextExtent(L"H", 1, width));
    EXPECT_FALSE(InkBox(rc, CRect(0, 0, 300, 80)).Any());

    // A linear fill from red to blue across the run colours its glyphs.
    CFillLinear ramp;
    ramp.Clear();
    ramp.Add(CColourIntPair(CRGBColour(RGB(255, 0, 0)), 0));
    ramp.Add(CColourIntPair(CRGBColour(RGB(0, 0, 255)), 10000));
    CFontSession font(&stack, Font(-60));
    ASSERT_TRUE(stack.GetTextExtent(L"\x2588\x2588\x2588\x2588", 4, width));
    ramp.SetControls(CPoint(10, 0), CPoint(10 + int(width), 0));
    CBrushSession brush(&stack, &ramp, nullptr);
    ASSERT_TRUE(stack.TextOutW(10, 70, L"\x2588\x2588\x2588\x2588", 4));  // full blocks
    double left = 0, right = 0;
    int n = 0;
    for (int x = 0; x < 300; ++x) {
        const DWORD p = rc.GetPixel(x, 50);
        if (Green(p) > 40 || Red(p) + Blue(p) < 200) continue;  // not glyph interior
        (n == 0 ? left : right) = Red(p) - Blue(p);
        ++n;
    }
    ASSERT_GT(n, 10);
    EXPECT_GT(left, 100);    // red end first
    EXPECT_LT(right, -100);  // blue end last
}

TEST(QuarnGDIText, OutlandishFontsAndRunsDrawWhatShows)
{
    // Heights past any page, zero, and the most negative; a run of many
    // characters mostly off the bitmap: each draws (or not) and returns.
    CBitmapRC rc;
    ASSERT_TRUE(rc.Create(100, 100));
    CRenderContextStack stack(&rc);
    CBrushSession brush(&stack, &kInk, nullptr);
    for (const LONG height : { LONG(-100000000), LONG(0), LONG(INT_MIN), LONG(1), LONG(100000000) }) {
        CFontSession font(&stack, Font(height));
        EXPECT_TRUE(stack.TextOutW(-50, 80, L"W", 1)) << height;
    }
    std::wstring many(20000, L'M');
    CFontSession font(&stack, Font(-40));
    EXPECT_TRUE(stack.TextOutW(0, 60, many.c_str(), int(many.size())));
    EXPECT_LT(Green(rc.GetPixel(5, 50)), 255);
}
