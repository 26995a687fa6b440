// The engine's drawing context, brushes and pens: the state stacks and what
// copies share, what the bounding-box context measures, fills and outlines as
// they land in the pixels, text outlines and metrics of tall fonts, the null
// rules of brushes and pens and their archive forms.
#include "effects/draw/BBoxContext.h"
#include "effects/draw/GDIContext.h"
#include "effects/draw/Pen.h"
#include "effects/draw/ScreenContext.h"
#include "engine/bitmaps/Bitmap.h"

#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/text/FontOutlines.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <TestSupport/ArchiveBytes.h>

#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyCurve.h>

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

using namespace QuarnAV;
using namespace TestSupport;

namespace {

using Bgra = std::array<int, 4>;

// The tests compare untouched pixels with four zeros, so they depend on a new bitmap starting out
// cleared. The check inside is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
CBitmapPtr NewBitmap(LONG width, LONG height)
{
    CBitmapAllocator allocator;
    CBitmapPtr bitmap;
    EXPECT_TRUE(allocator.CreateBitmap(bitmap, width, height, Kernel::PixelFormat_32Alpha, true, OriginType_TopDown));
    return bitmap;
}

// Gives blue, green, red, alpha. The bytes are widened to int so that differences can go negative
// and a failed comparison prints numbers rather than characters.
Bgra At(const Kernel::CBaseBitmap& bitmap, LONG x, LONG y)
{
    const BYTE* p = bitmap.GetBits(CPoint(x, y));
    return { p[0], p[1], p[2], p[3] };
}

// A negative height asks for the em size, a positive one for the cell height, as is usual for
// LOGFONT; the tests here pass negative heights when they reckon in em units.
LOGFONTW Arial(LONG height, bool underline = false, bool strikeOut = false)
{
    LOGFONTW font;
    // Fields not named below must be zero, which stands for their defaults.
    std::memset(&font, 0, sizeof font);
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    // The size of the literal includes its terminator, so the face name ends properly.
    std::memcpy(font.lfFaceName, L"Arial", sizeof L"Arial");
    return font;
}

// White glyphs without an outline, drawn into the bitmap.
void DrawWhiteText(const CBitmapPtr& bitmap, const LOGFONTW& font, const CPoint& origin, const CString& text,
                   const CDWordArray& advances, const CRect* line)
{
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    const CBrush white(RGB(255, 255, 255));
    const CPen none;
    context.PushBrush(&white);
    context.PushPen(&none);
    context.PushFont(font);
    context.TextOutW(origin, text, advances, line);
    // The context holds the addresses of the brush and pen, and these locals are destroyed before
    // it. Popping takes them off the stacks while they still exist.
    context.PopFont();
    context.PopPen();
    context.PopBrush();
}

void SavePicture(const Kernel::CBaseBitmap& bitmap, const std::string& name)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    // Copied row by row, since the rows of the two images need not be spaced alike. On a
    // little-endian machine ARGB32 lies in memory as blue, green, red, alpha, the order of the
    // bitmap, so no swap is needed.
    for (LONG y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(int(y)), bitmap.GetBits(CPoint(0, y)), size_t(bitmap.Width()) * 4);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    image.save(QString::fromStdString(std::string(VN_TEST_OUTPUT) + "/" + name), "PNG");
}

// A brush that counts how often one of its kind is destroyed.
struct CCountedBrush : CBrush
{
    // Only a reference to the counter is kept, so the counter must outlive the brush.
    explicit CCountedBrush(int& deaths) : CBrush(RGB(1, 2, 3)), m_deaths(deaths) {}
    ~CCountedBrush() override { ++m_deaths; }
    int& m_deaths;
};

} // namespace

TEST(DrawContextStacks, UnbalancedPopsLeaveEmptyStacksWithoutFailing)
{
    CGDIContext context;
    // Nothing was pushed, so these pops first take away what a new context starts with and then
    // meet empty stacks.
    for (int i = 0; i < 3; ++i) {
        context.PopFont();
        context.PopDrawQuality();
        context.PopCurveAccuracy();
        context.PopFillMode();
        context.PopWorldTransform();
    }
    // The depth is unsigned; counting below zero would turn it into a huge number.
    EXPECT_EQ(context.GetFontDepth(), 0u);
    // A new context already has one brush and one pen of its own, so the first pop yields a
    // pointer and the second yields null.
    EXPECT_EQ(context.PopBrush() != nullptr, true);
    EXPECT_EQ(context.PopBrush(), nullptr);
    EXPECT_EQ(context.GetBrush(), nullptr);
    EXPECT_NE(context.PopPen(), nullptr);
    EXPECT_EQ(context.PopPen(), nullptr);
    // Drawing on emptied stacks draws nothing and does not fail.
    const CBitmapPtr bitmap = NewBitmap(8, 8);
    context.SetDevice(bitmap.Get());
    context.Rectangle(CRect(0, 0, 8, 8));
    EXPECT_EQ(At(*bitmap, 4, 4), (Bgra { 0, 0, 0, 0 }));
}

TEST(DrawContextStacks, PopRestoresThePreviousTop)
{
    CGDIContext context;
    EXPECT_DOUBLE_EQ(context.GetCurveAccuracy(), 0.25);
    EXPECT_EQ(context.GetDrawQuality(), QuarnGDI::DrawQuality_High);
    EXPECT_EQ(context.GetFillMode(), QuarnGDI::PolyFill_Alternate);
    EXPECT_EQ(context.GetFont().lfHeight, -2);
    context.PushCurveAccuracy(3.0);
    // The second value equals the starting one on purpose: a pop that went back to the default
    // instead of the entry below would give 0.25, not 3.0.
    context.PushCurveAccuracy(0.25);
    context.PopCurveAccuracy();
    EXPECT_DOUBLE_EQ(context.GetCurveAccuracy(), 3.0);
    context.PushWorldTransform(Q2DLtScale(2, 2));
    context.PushWorldTransform(Q2DLtTranslate(5, 0));
    // The new transform applies first: (1, 1) moves to (6, 1), then doubles.
    CPoint p(1, 1);
    context.GetWorldTransform().ApplyTo(p);
    EXPECT_EQ(p, CPoint(12, 2));
    context.PopWorldTransform();
    // With the shift gone only the doubling is left, so (1, 1) goes to (2, 2).
    p = CPoint(1, 1);
    context.GetWorldTransform().ApplyTo(p);
    EXPECT_EQ(p, CPoint(2, 2));
}

TEST(DrawContextStacks, CopySharesDeviceBrushAndPen)
{
    const CBitmapPtr bitmap = NewBitmap(4, 4);
    CBitmapAllocator allocator;
    CGDIContext context(&allocator);
    context.SetDevice(bitmap.Get());
    const CBrush brush(RGB(255, 0, 0));
    const CPen pen(2.0, RGB(0, 0, 255));
    context.PushBrush(&brush);
    context.PushPen(&pen);
    // Counts are compared with this value rather than with fixed numbers, as the bitmap pointer
    // and the context already hold references.
    const LONG before = bitmap->GetRefCount();
    {
        // The inner scope ends the copies' lives. Each copy adds one reference to the bitmap and
        // must give it back, while brush and pen are shared by address and not cloned.
        CGDIContext copy(context);
        EXPECT_EQ(bitmap->GetRefCount(), before + 1);
        EXPECT_EQ(copy.GetDevice(), bitmap.Get());
        EXPECT_EQ(copy.GetBrush(), &brush);
        EXPECT_EQ(copy.GetPen(), &pen);
        EXPECT_EQ(&copy.GetBitmapAllocator(), &allocator);
        // Assignment is a path of its own: the target already has its starting stacks, and these
        // must give way to those of the source.
        CGDIContext assigned;
        assigned = context;
        EXPECT_EQ(bitmap->GetRefCount(), before + 2);
        EXPECT_EQ(assigned.GetBrush(), &brush);
    }
    EXPECT_EQ(bitmap->GetRefCount(), before);
    context.PopPen();
    context.PopBrush();
}

TEST(DrawContextStacks, DestructorLeavesACallersBrushOnTheStack)
{
    // Declared before the brush, and therefore still alive when the brush's destructor counts up
    // at the end of the test.
    int deaths = 0;
    CCountedBrush brush(deaths);
    {
        CGDIContext context;
        // Left on the stack deliberately. The brush is a local variable, so a context that deleted
        // it would destroy an object that was not made with new.
        context.PushBrush(&brush);
    }
    // Read while the brush is still alive, so any count here would come from the context.
    EXPECT_EQ(deaths, 0);
}

TEST(DrawContextStacks, OwnAllocatorWhenGivenNone)
{
    CBitmapAllocator mine;
    CGDIContext given(&mine);
    EXPECT_EQ(&given.GetBitmapAllocator(), &mine);
    CGDIContext own;
    // Without an allocator the context uses another object than the caller's, yet both answer
    // GetAlloc() alike.
    EXPECT_NE(&own.GetBitmapAllocator(), &mine);
    EXPECT_EQ(own.GetBitmapAllocator().GetAlloc(), mine.GetAlloc());
}

TEST(BBoxContext, MeasuresTheUnionOfWhatWasDrawnOutsideAnyClip)
{
    CBBoxContext context;
    EXPECT_EQ(context.GetBBox(), CRect(0, 0, 0, 0));
    const CBitmapPtr bitmap = NewBitmap(10, 10);
    const CRect clip(0, 0, 5, 5);
    // Device and clip are set only to show that they do not limit the box: both rectangles lie
    // outside the 10 by 10 bitmap.
    context.SetDevice(bitmap.Get(), &clip);
    context.Rectangle(CRect(-100, -50, -90, -40));
    context.Rectangle(CRect(200, 300, 210, 320));
    // The union takes the smallest left and top and the largest right and bottom: left is
    // min(-100, 200), bottom is max(-40, 320).
    EXPECT_EQ(context.GetBBox(), CRect(-100, -50, 210, 320));
    // Visible although far outside the clip. Drawing code that skips invisible shapes would
    // otherwise leave them out of the measurement.
    EXPECT_TRUE(context.RectVisible(CRect(1000, 1000, 1001, 1001)));
    // Nothing was drawn into the device.
    EXPECT_EQ(At(*bitmap, 2, 2), (Bgra { 0, 0, 0, 0 }));
}

TEST(BBoxContext, BoxIsInDeviceCoordinates)
{
    CBBoxContext context;
    context.PushWorldTransform(Q2DLtScale(0.5, 2));
    context.Rectangle(CRect(10, 10, 20, 20));
    // Widths are halved and heights doubled: x from 10..20 to 5..10, y from 10..20 to 20..40.
    EXPECT_EQ(context.GetBBox(), CRect(5, 20, 10, 40));
    context.PopWorldTransform();
}

TEST(DrawContextFill, SolidRectangleFillsItsPixelsOnly)
{
    const CBitmapPtr bitmap = NewBitmap(20, 20);
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    const CBrush red(RGB(255, 0, 0));
    context.PushBrush(&red);
    context.Rectangle(CRect(5, 5, 15, 15));
    context.PopBrush();
    EXPECT_EQ(At(*bitmap, 10, 10), (Bgra { 0, 0, 255, 255 }));
    // The rectangle includes its left and top edge and excludes right and bottom, so columns 5 to
    // 14 are filled. No pen was pushed, and the empty pixel at 4 also shows that the starting pen
    // adds no outline.
    EXPECT_EQ(At(*bitmap, 5, 5), (Bgra { 0, 0, 255, 255 }));
    EXPECT_EQ(At(*bitmap, 4, 10), (Bgra { 0, 0, 0, 0 }));
    EXPECT_EQ(At(*bitmap, 15, 10), (Bgra { 0, 0, 0, 0 }));
}

TEST(DrawContextFill, HalfTransparentBrushAndClipRectangle)
{
    const CBitmapPtr bitmap = NewBitmap(20, 20);
    CGDIContext context;
    const CRect clip(0, 0, 10, 20);
    context.SetDevice(bitmap.Get(), &clip);
    const CBrush half(QuarnGDI::CFillSolid(RGB(0, 255, 0)), QuarnGDI::CTransparencyFlat(128));
    context.PushBrush(&half);
    context.Rectangle(CRect(0, 0, 20, 20));
    context.PopBrush();
    // The colour is stored at full strength beside an alpha of 128; it is not premultiplied, which
    // would give a green of 128.
    EXPECT_EQ(At(*bitmap, 5, 5), (Bgra { 0, 255, 0, 128 }));
    EXPECT_EQ(At(*bitmap, 15, 5), (Bgra { 0, 0, 0, 0 }));
}

TEST(DrawContextFill, NoInverseDrawsNoCurve)
{
    const CBitmapPtr bitmap = NewBitmap(10, 10);
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    const CBrush red(RGB(255, 0, 0));
    context.PushBrush(&red);
    // A horizontal scale of 0 squeezes the plane into a line, so this transform cannot be
    // inverted.
    context.PushWorldTransform(Q2DLtScale(0, 1));
    Q2DPolyCurve curve;
    curve.AddRect(CRect(0, 0, 10, 10));
    context.PolyCurve(curve);
    context.PopWorldTransform();
    context.PopBrush();
    EXPECT_EQ(At(*bitmap, 5, 5), (Bgra { 0, 0, 0, 0 }));
}

// A thick pen over a filled square: on the square's edge, inside it, the
// outline's inner half shows when drawn over the fill and is hidden when drawn
// behind it.
TEST(DrawContextPen, OutlineBehindOrOverTheFill)
{
    for (const bool behind : { false, true }) {
        const CBitmapPtr bitmap = NewBitmap(40, 40);
        CGDIContext context;
        context.SetDevice(bitmap.Get());
        const CBrush red(RGB(255, 0, 0));
        CPen blue(8.0, RGB(0, 0, 255));
        // The style carries a width of its own, so it gets the pen's 8 again to keep the outline
        // that wide.
        QuarnGDI::CLineStyle style(8.0);
        style.SetBehindFill(behind);
        blue.SetLineStyle(style);
        context.PushBrush(&red);
        context.PushPen(&blue);
        // The pen is centred on the edge at x = 10 and reaches 4 to each side, over 6 to 14.
        // Column 12 is in the inner half, which the order decides; column 7 lies outside the fill
        // and is blue either way.
        context.Rectangle(CRect(10, 10, 30, 30));
        context.PopPen();
        context.PopBrush();
        // Two pixels inside the left edge, and two outside it.
        EXPECT_EQ(At(*bitmap, 12, 20), behind ? (Bgra { 0, 0, 255, 255 }) : (Bgra { 255, 0, 0, 255 })) << behind;
        EXPECT_EQ(At(*bitmap, 7, 20), (Bgra { 255, 0, 0, 255 })) << behind;
        EXPECT_EQ(At(*bitmap, 20, 20), (Bgra { 0, 0, 255, 255 })) << behind;
    }
}

TEST(DrawContextPen, LineBetweenEqualPointsDrawsNothing)
{
    const CBitmapPtr bitmap = NewBitmap(20, 20);
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    const CPen pen(6.0, RGB(255, 255, 255));
    context.PushPen(&pen);
    // No dot appears, even though the pen is 6 wide.
    context.Line(CPoint(10, 10), CPoint(10, 10));
    EXPECT_EQ(At(*bitmap, 10, 10), (Bgra { 0, 0, 0, 0 }));
    // The same pen now passes through the same pixel, which shows that the zeros above came from
    // the equal points and not from the pen. The stroke covers about y = 7 to 13, so row 16 stays
    // empty.
    context.MoveTo(CPoint(2, 10));
    context.LineTo(CPoint(18, 10));
    context.PopPen();
    EXPECT_EQ(At(*bitmap, 10, 10), (Bgra { 255, 255, 255, 255 }));
    EXPECT_EQ(At(*bitmap, 10, 16), (Bgra { 0, 0, 0, 0 }));
}

TEST(DrawContextText, GlyphsFillAndUnderlineSpansTheLine)
{
    const CBitmapPtr bitmap = NewBitmap(120, 60);
    CDWordArray advances;
    int own[2] = {};
    // Measured with the plain font; TextOutW places the glyphs by the advances it is given.
    ASSERT_TRUE(QuarnGDI::GetTextAdvances(Arial(-40), L"HI", 2, own));
    advances.Add(DWORD(own[0]));
    advances.Add(DWORD(own[1]));
    const CRect line(0, 0, 110, 50);
    DrawWhiteText(bitmap, Arial(-40, true), CPoint(10, 40), CString(L"HI"), advances, &line);
    // The H's left stem, the space above the letters, the underline far right.
    EXPECT_EQ(At(*bitmap, 14, 25)[3], 255);
    EXPECT_EQ(At(*bitmap, 14, 5)[3], 0);
    QuarnGDI::FontMetrics metrics;
    ASSERT_TRUE(QuarnGDI::GetFontMetrics(Arial(-40), metrics));
    // The position counts upwards from the baseline while y grows downwards, hence the
    // subtraction; half the thickness leads to the middle of the stroke. Column 105 is far right
    // of both letters but within the line rectangle, so only the underline can put ink there.
    EXPECT_EQ(At(*bitmap, 105, 40 - metrics.underscorePosition + metrics.underscoreSize / 2)[3], 255);
    SavePicture(*bitmap, "text_hi_underlined.png");
}

TEST(DrawContextText, ALineRunningFarPastTheFrameDrawsWhatItDrawsWhole)
{
    // Glyphs closer than their width, so that ink reaches past each cell:
    // a frame on the middle of the line shows what the whole line shows there.
    const int kGlyphs = 200, kStep = 7, kFrameLeft = 700;
    CString text;
    CDWordArray advances;
    for (int i = 0; i < kGlyphs; ++i) {
        text += (i % 3 == 0) ? L'W' : L'g';
        advances.Add(DWORD(kStep));
    }
    const CBitmapPtr whole = NewBitmap(kGlyphs * kStep + 60, 60);
    DrawWhiteText(whole, Arial(-40), CPoint(10, 40), text, advances, nullptr);
    const CBitmapPtr frame = NewBitmap(100, 60);
    // The origin moves left by 700, to -690, so column 0 of the frame corresponds to column 700 of
    // the whole line.
    DrawWhiteText(frame, Arial(-40), CPoint(10 - kFrameLeft, 40), text, advances, nullptr);
    int differing = 0, inked = 0;
    for (LONG y = 0; y < 60; ++y)
        for (LONG x = 0; x < 100; ++x) {
            const Bgra a = At(*frame, x, y), b = At(*whole, x + kFrameLeft, y);
            // One step per channel is tolerated, as the edge pixels are blended in two separate
            // drawings.
            for (int c = 0; c < 4; ++c)
                differing += std::abs(a[size_t(c)] - b[size_t(c)]) > 1;
            inked += a[3] != 0;
        }
    EXPECT_EQ(differing, 0);
    // Two empty pictures would agree as well, so a fair share of the 6000 pixels must carry ink.
    EXPECT_GT(inked, 1000);
}

TEST(DrawContextText, CountersOfGlyphsStayOpen)
{
    const CBitmapPtr bitmap = NewBitmap(100, 100);
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    const CBrush white(RGB(255, 255, 255));
    context.PushBrush(&white);
    context.PushFont(Arial(-100));
    CDWordArray advances;
    advances.Add(80);
    // Both contours of the letter have to go into one fill; filled one after the other, the inner
    // one would cover the hole.
    context.TextOutW(CPoint(5, 85), CString(L"O"), advances, nullptr);
    context.PopFont();
    context.PopBrush();
    // The ring is inked, the hole inside it is not.
    EXPECT_EQ(At(*bitmap, 15, 50)[3], 255);
    EXPECT_EQ(At(*bitmap, 44, 50)[3], 0);
}

TEST(DrawContextText, TallFontsAreMeasuredAt1024AndScaledBack)
{
    CGDIContext context;
    QuarnGDI::FontMetrics at1024;
    context.PushFont(Arial(-1024));
    ASSERT_TRUE(context.GetOutlineTextMetrics(at1024));
    context.PopFont();
    QuarnGDI::FontMetrics tall;
    context.PushFont(Arial(-2000));
    ASSERT_TRUE(context.GetOutlineTextMetrics(tall));
    context.PopFont();
    // The factor is 1.953125, and the results are cut towards zero: a metric of 100 becomes 195,
    // one of -100 becomes -195. Rounding to nearest would miss these values.
    const double s = 2000.0 / 1024;
    EXPECT_EQ(tall.underscoreSize, int(at1024.underscoreSize * s));
    EXPECT_EQ(tall.underscorePosition, int(at1024.underscorePosition * s));
    EXPECT_EQ(tall.strikeoutPosition, int(at1024.strikeoutPosition * s));
    EXPECT_EQ(tall.ascent, int(at1024.ascent * s));
    // Heights with no magnitude as an int are limited, not divided by zero.
    for (const LONG height : { LONG(INT_MIN), LONG(INT_MAX), LONG(0) }) {
        context.PushFont(Arial(height));
        QuarnGDI::FontMetrics metrics;
        EXPECT_TRUE(context.GetOutlineTextMetrics(metrics)) << height;
        context.PopFont();
    }
}

TEST(DrawContextText, BoundingBoxOfTextLiesAroundTheBaseline)
{
    CBBoxContext context;
    context.PushFont(Arial(-1000));
    CDWordArray advances;
    advances.Add(600);
    context.TextOutW(CPoint(0, 1000), CString(L"H"), advances, nullptr);
    context.PopFont();
    const CRect box = context.GetBBox();
    // A capital stands on the baseline; Arial's (and its metric twin's) reach
    // 1409 of the em's 2048 units.
    EXPECT_NEAR(box.bottom, 1000, 2);
    // 1409 / 2048 of 1000 is 688, so the top is expected near 312.
    EXPECT_NEAR(box.top, 1000 - 688, 2);
    // The box surrounds the ink, not the advance cell: the stem of the H starts a little to the
    // right of the origin.
    EXPECT_GT(box.left, 0);
    EXPECT_LT(box.right, 800);
}

TEST(DrawContextDevice, ChequerboardStartsWhite)
{
    const CBitmapPtr bitmap = NewBitmap(32, 32);
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    context.ClearChequerboard(8);
    EXPECT_EQ(At(*bitmap, 0, 0), (Bgra { 255, 255, 255, 255 }));
    EXPECT_EQ(At(*bitmap, 7, 7), (Bgra { 255, 255, 255, 255 }));
    // The shade follows the sum of the square's column and row: (8, 0) has sum 1 and is grey, (8,
    // 8) has sum 2 and is white again.
    EXPECT_EQ(At(*bitmap, 8, 0), (Bgra { 0xC0, 0xC0, 0xC0, 255 }));
    EXPECT_EQ(At(*bitmap, 8, 8), (Bgra { 255, 255, 255, 255 }));
}

TEST(ScreenContext, CreateOfTheSameSizeKeepsTheBitmap)
{
    CScreenContext screen(CRect(0, 0, 16, 16));
    CBitmap* first = screen.GetBitmap();
    ASSERT_NE(first, nullptr);
    // Same 16 by 16 size at another place. The pixels are kept, but the transform must follow, so
    // that the new corner (100, 50) lands on the bitmap's (0, 0).
    screen.Create(CRect(100, 50, 116, 66));
    EXPECT_EQ(screen.GetBitmap(), first);
    CPoint corner(100, 50);
    screen.GetWorldTransform().ApplyTo(corner);
    EXPECT_EQ(corner, CPoint(0, 0));
    screen.Create(CRect(0, 0, 20, 16));
    EXPECT_NE(screen.GetBitmap(), first);
}

TEST(BrushAndPen, NullRules)
{
    EXPECT_FALSE(CBrush(RGB(255, 0, 0)).IsNull());
    EXPECT_TRUE(CBrush().IsNull());
    // A flat transparency of 0 leaves nothing to see and makes the brush null, whereas 1 already
    // counts as visible. Without a fill the transparency does not matter.
    EXPECT_TRUE(CBrush(QuarnGDI::CFillSolid(0), QuarnGDI::CTransparencyFlat(0)).IsNull());
    EXPECT_FALSE(CBrush(QuarnGDI::CFillSolid(0), QuarnGDI::CTransparencyFlat(1)).IsNull());
    EXPECT_TRUE(CBrush(QuarnGDI::CFillNone(), QuarnGDI::CTransparencyFlat(1)).IsNull());
    // The limit for a pen lies between 0.0000005 and 0.000002 and is applied to the magnitude, so
    // a tiny negative width is null too.
    EXPECT_TRUE(CPen(0.0000005, RGB(1, 1, 1)).IsNull());
    EXPECT_FALSE(CPen(0.000002, RGB(1, 1, 1)).IsNull());
    EXPECT_TRUE(CPen().IsNull());
    EXPECT_TRUE(CPen(-0.0000005, RGB(1, 1, 1)).IsNull());
}

TEST(BrushAndPen, AttachNullKeepsTheOldFill)
{
    CBrush brush(RGB(10, 20, 30));
    brush.AttachFill(nullptr);
    EXPECT_TRUE(brush.GetFill().IsSolid());
    EXPECT_TRUE(brush == CBrush(RGB(10, 20, 30)));
    // The new fill is handed over to the brush; the test does not delete it.
    brush.AttachFill(new QuarnGDI::CFillNone());
    EXPECT_TRUE(brush.GetFill().IsNone());
}

TEST(BrushAndPen, ArchiveRoundTripsToTheSameBytes)
{
    QuarnGDI::CFillLinear gradient;
    CPen pen(3.5, gradient, QuarnGDI::CTransparencyFlat(100));
    // Stored through a CObject pointer, which writes the class along with the contents, so that
    // ReadObject can create the right object by itself.
    const Bytes bytes = StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(&pen); });
    CObject* read = nullptr;
    LoadArchive(bytes, [&](CArchive& ar) { read = ar.ReadObject(nullptr); });
    // ReadObject was given no class to insist on, so the cast checks what came back. A pen made
    // this way belongs to the caller, hence the delete below.
    auto* again = dynamic_cast<CPen*>(read);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(*again == pen);
    EXPECT_EQ(StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(again); }), bytes);
    delete again;

    CBrush brush(RGB(1, 2, 3));
    // The brush takes the direct way, with its contents read into an existing object instead of
    // one the archive creates.
    const Bytes brushBytes = StoreArchive(brush);
    CBrush loaded;
    LoadArchive(brushBytes, loaded);
    EXPECT_TRUE(loaded == brush);
    EXPECT_EQ(StoreArchive(loaded), brushBytes);
}

TEST(BrushAndPen, PenHoldsSchemaTenTwiceAndRefusesNewer)
{
    CPen pen(1.0, RGB(0, 0, 0));
    const Bytes bytes = StoreArchive(pen);
    ASSERT_GE(bytes.size(), 8u);
    // Two little-endian double words of 10. Byte 0 is the low byte of the first and byte 4 that of
    // the second, so setting either to 11 below makes just that schema too new.
    EXPECT_EQ(Hex(Bytes(bytes.begin(), bytes.begin() + 8)), "0a0000000a000000");
    Bytes newer = bytes;
    newer[0] = 11;
    CPen loaded;
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(newer, loaded); }), CArchiveException::badSchema);
    Bytes inner = bytes;
    inner[4] = 11;
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(inner, loaded); }), CArchiveException::badSchema);
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        // A fresh pen for each length, so that nothing a failed load left behind reaches the next
        // one.
        CPen truncated;
        EXPECT_GE(ArchiveCause([&] { LoadArchive(Bytes(bytes.begin(), bytes.begin() + cut), truncated); }), 0)
            << cut;
    }
}

TEST(DrawContextPictures, ShapesPensAndText)
{
    const CBitmapPtr bitmap = NewBitmap(320, 200);
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    context.ClearChequerboard(8);
    QuarnGDI::CFillLinear gradient;
    CBrush shade(gradient, QuarnGDI::CTransparencyFlat(200));
    // Stretches the gradient from its default rectangle to the bounds of the ellipse drawn below.
    shade.Transform(QuarnGDI::CFill::GetDefaultControlRect(), CRect(20, 20, 150, 180));
    CPen outline(6.0, RGB(20, 40, 160));
    context.PushBrush(&shade);
    context.PushPen(&outline);
    Q2DPolyCurve ellipse;
    auto* curve = new Q2DCurve;
    curve->StartCurve(CPoint(85, 20));
    // Four cubic curves make the ellipse around (85, 100) with radii 65 and 80. The control points
    // lie about 0.5523 of the radius from the end points' axes: 65 * 0.5523 is 36, giving 85 + 36
    // = 121, and 80 * 0.5523 is 44, giving 100 + 44 = 144.
    curve->AddCubic(CPoint(121, 20), CPoint(150, 56), CPoint(150, 100));
    curve->AddCubic(CPoint(150, 144), CPoint(121, 180), CPoint(85, 180));
    curve->AddCubic(CPoint(49, 180), CPoint(20, 144), CPoint(20, 100));
    curve->AddCubic(CPoint(20, 56), CPoint(49, 20), CPoint(85, 20));
    curve->AddClose();
    // The curve was made with new and is not deleted here; it passes to the poly curve.
    ellipse.Add(curve);
    context.PolyCurve(ellipse);
    context.PopPen();
    context.PopBrush();
    const CBrush red(RGB(200, 30, 30));
    const CPen none;
    context.PushBrush(&red);
    context.PushPen(&none);
    context.PushFont(Arial(-48, true, true));
    const wchar_t* text = L"Titles";
    int own[6] = {};
    QuarnGDI::GetTextAdvances(Arial(-48), text, 6, own);
    CDWordArray advances;
    int width = 0;
    for (int a : own) {
        advances.Add(DWORD(a));
        width += a;
    }
    // As wide as the summed advances, so underline and strike-out end with the text.
    const CRect line(170, 60, 170 + width, 120);
    context.TextOutW(CPoint(170, 110), CString(text), advances, &line);
    context.PopFont();
    context.PopPen();
    context.PopBrush();
    SavePicture(*bitmap, "context_shapes_and_text.png");
    // The chequerboard underneath is opaque, so blending the half-transparent gradient over it
    // must leave the alpha at 255.
    EXPECT_EQ(At(*bitmap, 85, 100)[3], 255);
}
