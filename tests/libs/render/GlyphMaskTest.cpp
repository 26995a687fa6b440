// Text on the screen drawn from kept glyph masks against the same text drawn
// whole from its outlines (as every other context draws it): over a table of
// faces, sizes, turns and sub-pixel offsets the pictures differ by at most a
// quarter of the colours' distance where an edge moved by up to an eighth of a
// pixel, and carry the same ink; glyphs of about a pixel, drawn as boxes of
// their ink, carry the same ink too. A run split over tiles gives the pixels of the run drawn
// whole, a clip area still cuts it, and the screen's buffer keeps its pixels
// and its memory through the sizes a view passes.
#include <vngdi.h>
#include "RenderCheck.h"
#include <QuarnGDI/contexts/ScreenRC.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using namespace QuarnGDI;
using namespace rendercheck;

// Named apart: the tests of this folder are compiled together.
namespace glyphmasks {

constexpr int kWidth = 420, kHeight = 240;

LOGFONTW Font(const wchar_t *face, double emPixels, int escapement)
{
    LOGFONTW lf {};
    // The world is in hundredths of a pixel: sizes between whole pixels.
    lf.lfHeight = -LONG(std::lround(emPixels * 100));
    lf.lfWeight = FW_NORMAL;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

struct Case {
    const wchar_t *face;
    double em;       // pixels
    int escapement;  // tenths of a degree
    double dx, dy;   // the origin's offset from the whole pixel
};

// Three lines of the run (each moved on by a third of a pixel more) on a
// light canvas: through glyph masks (a context that takes tiny shapes) or
// drawn whole.
std::vector<DWORD> Draw(const Case &c, bool masks, const CRect *clip = nullptr)
{
    Kernel::CPtr<CLtBitmap> canvas = Canvas(kWidth, kHeight, 0xFFF4F0E8);
    CBitmapRC rc(canvas.Get());
    rc.SetTakesTinyShapes(masks);
    if (clip) rc.SetClipRect(*clip);
    CRenderContextStack stack(&rc);
    const CFillSolid ink(RGB(10, 40, 90));
    CBrushSession brush(&stack, &ink, nullptr);
    const LOGFONTW lf = Font(c.face, c.em, c.escapement);
    CFontSession font(&stack, lf);
    CTransformSession hundredths(&stack, Q2DLtGeneral(0.01, 0, 0, 0, 0.01, 0));
    const std::wstring text = L"Hamburgefonstiv 0123 WAVE";
    for (int line = 0; line < 3; ++line) {
        const double x = 30 + c.dx + line / 3.0, y = 60 + c.dy + line * (c.em * 1.4 + 2) + line / 3.0;
        EXPECT_TRUE(stack.TextOutW(x * 100, y * 100, text.c_str(), int(text.size())));
    }
    std::vector<DWORD> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(Pixel(*canvas, x, y));
    return pixels;
}

struct Difference {
    int most { 0 };                   // the largest difference of a channel
    double inkWhole { 0 }, inkMasks { 0 };  // the green taken from the background, summed
    double moved { 0 };               // the differences summed
};

Difference Compare(const std::vector<DWORD> &whole, const std::vector<DWORD> &masks)
{
    Difference d;
    for (size_t i = 0; i < whole.size(); ++i) {
        for (int shift : { 0, 8, 16 }) {
            const int a = int((whole[i] >> shift) & 0xFF), b = int((masks[i] >> shift) & 0xFF);
            d.most = std::max(d.most, std::abs(a - b));
            if (shift == 8) {
                d.inkWhole += 0xF0 - a;
                d.inkMasks += 0xF0 - b;
                d.moved += std::abs(a - b);
            }
        }
    }
    return d;
}

}  // namespace glyphmasks


TEST(QuarnGDIGlyphMasks, ScreenTextIsWithinAnEighthOfAPixelOfTheOutlines)
{
    const glyphmasks::Case cases[] = {
        { L"DejaVu Sans", 6, 0, 0, 0 },          { L"DejaVu Sans", 11, 0, 0.37, 0.81 },
        { L"DejaVu Sans", 17, 0, 0.5, 0.12 },    { L"DejaVu Serif", 13, 0, 0.71, 0.44 },
        { L"DejaVu Serif", 24, 0, 0.06, 0.93 },  { L"Liberation Sans", 9.5, 0, 0.25, 0.5 },
        { L"DejaVu Sans", 14, 300, 0.33, 0.66 }, { L"DejaVu Serif", 20, 900, 0.9, 0.1 },
        { L"Liberation Serif", 40, 3300, 0.45, 0.55 }, { L"DejaVu Sans Mono", 90, 0, 0.2, 0.7 },
    };
    // Each case's pictures one above the other, the outlines over the masks.
    Kernel::CPtr<CLtBitmap> sheet = Canvas(glyphmasks::kWidth * 2, glyphmasks::kHeight * 5);
    int shown = 0;
    for (const glyphmasks::Case &c : cases) {
        const std::vector<DWORD> whole = glyphmasks::Draw(c, false);
        const std::vector<DWORD> masks = glyphmasks::Draw(c, true);
        const int left = (shown % 2) * glyphmasks::kWidth, top = (shown / 2) * glyphmasks::kHeight;
        for (int y = 0; y < glyphmasks::kHeight / 2; ++y)
            for (int x = 0; x < glyphmasks::kWidth; ++x) {
                const size_t from = size_t(y + glyphmasks::kHeight / 4) * glyphmasks::kWidth + x;
                reinterpret_cast<DWORD *>(sheet->GetBits(CPoint(left + x, top + y)))[0] = whole[from];
                reinterpret_cast<DWORD *>(sheet->GetBits(CPoint(left + x, top + y + glyphmasks::kHeight / 2)))[0] = masks[from];
            }
        ++shown;
        const glyphmasks::Difference d = glyphmasks::Compare(whole, masks);
        const std::string what = std::to_string(c.em) + " px, turn " + std::to_string(c.escapement);
        ASSERT_GT(d.inkWhole, 1000) << what;
        // An edge moved by up to an eighth of a pixel across and an eighth
        // down changes its pixel by up to a quarter of the colours' distance
        // (some 58 levels here), and no pixel more.
        EXPECT_LE(d.most, 58) << what;
        EXPECT_NEAR(d.inkMasks, d.inkWhole, d.inkWhole * 0.02) << what;
        // Most pixels are the same: what moves is a fraction of the ink.
        EXPECT_LT(d.moved, d.inkWhole * 0.12) << what;
    }
    EXPECT_TRUE(sheet->Save(CString(VN_TEST_OUTPUT "/glyph_masks_against_outlines.png")));
}

TEST(QuarnGDIGlyphMasks, GlyphsOfAPixelOrTwoCarryTheirInk)
{
    const glyphmasks::Case cases[] = {
        { L"DejaVu Sans", 1.2, 0, 0.3, 0.4 },
        { L"DejaVu Sans", 1.6, 0, 0.8, 0.1 },
        { L"DejaVu Serif", 1.5, 450, 0.5, 0.5 },
        { L"Liberation Sans", 1.6, 900, 0.1, 0.9 },
    };
    for (const glyphmasks::Case &c : cases) {
        const glyphmasks::Difference d = glyphmasks::Compare(glyphmasks::Draw(c, false), glyphmasks::Draw(c, true));
        const std::string what = std::to_string(c.em) + " px, turn " + std::to_string(c.escapement);
        ASSERT_GT(d.inkWhole, 50) << what;
        EXPECT_NEAR(d.inkMasks, d.inkWhole, d.inkWhole * 0.1) << what;
        // The ink stays where the glyphs stand: no pixel is a third of the
        // colours' distance off.
        EXPECT_LE(d.most, 78) << what;
    }
}

TEST(QuarnGDIGlyphMasks, TilesAndClipsCutTheRunAsTheWholeDoes)
{
    const glyphmasks::Case c { L"DejaVu Sans", 15, 0, 0.4, 0.6 };
    const std::vector<DWORD> one = glyphmasks::Draw(c, true);
    // Two tiles that split the runs through their glyphs, drawn one by one.
    const CRect left(0, 0, 117, glyphmasks::kHeight), right(117, 0, glyphmasks::kWidth, glyphmasks::kHeight);
    const std::vector<DWORD> a = glyphmasks::Draw(c, true, &left), b = glyphmasks::Draw(c, true, &right);
    int differing = 0;
    for (int y = 0; y < glyphmasks::kHeight; ++y)
        for (int x = 0; x < glyphmasks::kWidth; ++x) {
            const size_t i = size_t(y) * glyphmasks::kWidth + x;
            differing += (x < 117 ? a[i] : b[i]) != one[i];
        }
    EXPECT_EQ(differing, 0);

    // A clip area pushed on the stack still cuts the text.
    Kernel::CPtr<CLtBitmap> canvas = Canvas(glyphmasks::kWidth, glyphmasks::kHeight, 0xFFFFFFFF);
    CBitmapRC rc(canvas.Get());
    rc.SetTakesTinyShapes(true);
    CRenderContextStack stack(&rc);
    const CFillSolid ink(RGB(0, 0, 0));
    CBrushSession brush(&stack, &ink, nullptr);
    const LOGFONTW lf = glyphmasks::Font(L"DejaVu Sans", 30, 0);
    CFontSession font(&stack, lf);
    CTransformSession hundredths(&stack, Q2DLtGeneral(0.01, 0, 0, 0, 0.01, 0));
    stack.PushClipArea(RectRing(0, 0, 100 * 100, glyphmasks::kHeight * 100));
    ASSERT_TRUE(stack.TextOutW(20 * 100, 100 * 100, L"HHHHHHHHHH", 10));
    stack.PopClip();
    bool inside = false, outside = false;
    for (int y = 0; y < glyphmasks::kHeight; ++y)
        for (int x = 0; x < glyphmasks::kWidth; ++x)
            if (Green(Pixel(*canvas, x, y)) < 128) (x < 100 ? inside : outside) = true;
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

TEST(QuarnGDIGlyphMasks, TheScreenBufferKeepsItsPixelsAndMemoryThroughSizes)
{
    CScreenRC screen;
    screen.SetEraseColour(RGB(255, 255, 255));
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 300, 200)));
    screen.Erase(RGB(200, 10, 10));
    screen.RemoveInvalidRegions();
    const BYTE *first = screen.GetBitmap()->GetBits(CPoint(0, 0));
    // Smaller, then larger in one side, then back: the same memory, the
    // shared pixels kept, the new ones erased and to be drawn.
    const CSize sizes[] = { { 120, 90 }, { 250, 60 }, { 300, 200 } };
    for (const CSize &size : sizes) {
        ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, size.cx, size.cy)));
        EXPECT_EQ(screen.GetBitmap()->GetBits(CPoint(0, 0)), first);
    }
    // Kept through every size: the corner of 120 x 60.
    EXPECT_EQ(screen.GetPixel(0, 0) & 0xFFFFFF, 0xC80A0Au);
    EXPECT_EQ(screen.GetPixel(119, 59) & 0xFFFFFF, 0xC80A0Au);
    EXPECT_EQ(screen.GetPixel(120, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(screen.GetPixel(10, 100) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(screen.GetPixel(299, 199) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(screen.IsPixelInvalid(200, 150));
    EXPECT_FALSE(screen.IsPixelInvalid(5, 5));
    // Larger than ever: grown, the shared pixels still kept.
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 640, 480)));
    EXPECT_EQ(screen.GetPixel(100, 50) & 0xFFFFFF, 0xC80A0Au);
    EXPECT_EQ(screen.GetPixel(600, 450) & 0xFFFFFF, 0xFFFFFFu);
}
