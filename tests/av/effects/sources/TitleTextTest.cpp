// Walking title text: the box of the lines that carry text (of a column and
// of a selection), selected runs in black on white, underlines along their
// own run, tabs as blank advances and plain colours that ask for the
// renderer's default, lines the renderer cannot show left unvisited. Text at
// 72 units an inch, so a point is a pixel.
#include "effects/draw/GDIContext.h"
#include "effects/text/TextBBox.h"
#include "effects/text/TextColumn.h"
#include "effects/text/TextRenderer.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/module/ProcessLocks.h"

#include <Story/Column.h>
#include <Story/GlyphAtts.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <Q2DLtTranslate.h>

#include <QImage>

#include <gtest/gtest.h>

#include <afxmt.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace QuarnAV;

namespace {

struct TextPixel
{
    int b, g, r, a;
};

Kernel::CPtr<CTextColumn> ComposedText(CTextManager* manager, const wchar_t* text)
{
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    Story::CStory* story = column->GetStory();
    story->Insert(0, CString(text), story->GetDefaultGlyphAtts());
    column->Compose();
    return column;
}

void ApplyDelta(Story::CStory& story, int first, int last, Story::CGlyphAttsDelta& delta)
{
    story.ApplyGlyphDelta(first, last, delta);
}

CRect LaidBox(const Story::CLine& line)
{
    return CRect(std::lround(line.startX), std::lround(line.top), std::lround(line.startX + line.width),
                 std::lround(line.bottom));
}

// Draws the column at (10, 10) on transparent black; selection first..last.
CBitmapPtr RenderText(CTextColumn& column, int first = 0, int last = 0, COLORREF defaultColour = RGB(255, 255, 255))
{
    column.Compose();
    CBitmapAllocator allocator;
    CBitmapPtr bitmap;
    EXPECT_TRUE(allocator.CreateBitmap(bitmap, 320, 120, Kernel::PixelFormat_32Alpha, true, OriginType_TopDown));
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    context.PushWorldTransform(Q2DLtTranslate(10, 10));
    const size_t fonts = context.GetFontDepth();
    const CBrush* brush = context.GetBrush();
    const CPen* pen = context.GetPen();
    CTextRenderer renderer(context, true, defaultColour);
    renderer.SetSelection(first, last);
    renderer.RenderColumn(*column.GetColumn());
    EXPECT_EQ(context.GetFontDepth(), fonts);
    EXPECT_EQ(context.GetBrush(), brush);
    EXPECT_EQ(context.GetPen(), pen);
    context.PopWorldTransform();
    return bitmap;
}

TextPixel PixelOf(const Kernel::CBaseBitmap& bitmap, LONG x, LONG y)
{
    const BYTE* p = bitmap.GetBits(CPoint(x, y));
    return { p[0], p[1], p[2], p[3] };
}

// Pixels in the rectangle (device) with alpha and the colour test true.
template <class Test>
int CountPixels(const Kernel::CBaseBitmap& bitmap, const CRect& rect, Test test)
{
    int n = 0;
    for (LONG y = std::max(LONG(0), rect.top); y < std::min(LONG(bitmap.Height()), rect.bottom); ++y)
        for (LONG x = std::max(LONG(0), rect.left); x < std::min(LONG(bitmap.Width()), rect.right); ++x)
            n += test(PixelOf(bitmap, x, y)) ? 1 : 0;
    return n;
}

void SaveTextPicture(const Kernel::CBaseBitmap& bitmap, const std::string& name)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (LONG y = 0; y < bitmap.Height(); ++y)
        for (LONG x = 0; x < bitmap.Width(); ++x) {
            const TextPixel p = PixelOf(bitmap, x, y);
            image.setPixel(int(x), int(y), qRgb(p.r, p.g, p.b));
        }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    image.save(QString::fromStdString(std::string(VN_TEST_OUTPUT) + "/" + name), "PNG");
}

} // namespace

TEST(TitleText, BoxIsTheUnionOfTheLinesThatCarryText)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"First\r\n\r\nthird line\r\n");
    const Story::CColumn& laid = *column->GetColumn();
    ASSERT_EQ(laid.GetLineCount(), 4);
    CRect expected;
    expected.UnionRect(LaidBox(laid.GetLine(0)), LaidBox(laid.GetLine(2)));
    EXPECT_EQ(column->GetBBox(), expected);
    // The empty lines (the second and the last) add nothing.
    EXPECT_LT(column->GetBBox().bottom, LaidBox(laid.GetLine(3)).bottom);

    CSingleLock lock(&g_csStory, TRUE);
    Story::CSelection selection(column->GetStory());
    selection.Select(9, 12);
    EXPECT_EQ(CTextBBox().GetBBox(selection), LaidBox(laid.GetLine(2)));
    selection.Select(2, 2);
    EXPECT_TRUE(CTextBBox().GetBBox(selection).IsRectNull());

    Kernel::CPtr<CTextColumn> blank = ComposedText(manager, L"\r\n\r\n");
    EXPECT_TRUE(blank->GetBBox().IsRectNull());
    EXPECT_TRUE(CTextColumn().GetBBox().IsRectNull());
}

TEST(TitleText, SelectedRunIsBlackOnWhiteAcrossItsAdvanceAndLine)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"Some selected words");
    const Story::CLine line = column->GetColumn()->GetLine(0);
    const CBitmapPtr bitmap = RenderText(*column, 5, 13);
    // The run's rectangle: from "selected"'s pen place to the next glyph's, the line's height.
    const CRect run(10 + std::lround(line.startX + line.x[5]), 10 + std::lround(line.top),
                    10 + std::lround(line.startX + line.x[13]), 10 + std::lround(line.bottom));
    const auto white = [](const TextPixel& p) { return p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255; };
    const auto black = [](const TextPixel& p) { return p.r < 40 && p.g < 40 && p.b < 40 && p.a == 255; };
    const CRect inner(run.left + 1, run.top + 1, run.right - 1, run.bottom - 1);
    EXPECT_GT(CountPixels(*bitmap, inner, black), 20);
    const auto opaqueGrey = [](const TextPixel& p) { return p.a == 255 && p.r == p.g && p.g == p.b; };
    EXPECT_EQ(CountPixels(*bitmap, inner, opaqueGrey), inner.Width() * inner.Height());
    EXPECT_GT(CountPixels(*bitmap, inner, white), inner.Width() * inner.Height() / 3);
    // Outside the selection the words stay white on nothing.
    const CRect before(10, run.top, run.left - 2, run.bottom);
    EXPECT_EQ(CountPixels(*bitmap, before, black), 0);
    EXPECT_GT(CountPixels(*bitmap, before, white), 20);
    const auto clear = [](const TextPixel& p) { return p.a == 0; };
    EXPECT_GT(CountPixels(*bitmap, before, clear), before.Width() * before.Height() / 2);
    SaveTextPicture(*bitmap, "title_selected_run.png");
}

TEST(TitleText, UnderlineRunsAlongItsOwnRunOnly)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"plain under");
    Story::CGlyphAttsDelta underline;
    underline.SetInt(Story::GlyphIntUnderline, 1);
    ApplyDelta(*column->GetStory(), 6, 11, underline);
    column->Compose();
    const Story::CLine line = column->GetColumn()->GetLine(0);
    const CBitmapPtr bitmap = RenderText(*column);
    // Below the baseline, above the descenders' reach of "plain" (p): a band
    // across each word.
    const LONG base = 10 + std::lround(line.baseline);
    const auto lit = [](const TextPixel& p) { return p.a > 128; };
    const LONG plainEnd = 10 + std::lround(line.startX + line.x[5]);
    const LONG underStart = 10 + std::lround(line.startX + line.x[6]);
    const LONG underEnd = 10 + std::lround(line.startX + line.x[10] + line.advance[10]);
    int underRows = 0, plainRows = 0;
    for (LONG y = base + 1; y < base + 6; ++y) {
        underRows += CountPixels(*bitmap, CRect(underStart + 1, y, underEnd - 1, y + 1), lit) == underEnd - underStart - 2;
        // Between "p"'s stem and the space, nothing is underlined.
        plainRows += CountPixels(*bitmap, CRect(plainEnd - 12, y, plainEnd, y + 1), lit) == 12;
    }
    EXPECT_GE(underRows, 1);
    EXPECT_EQ(plainRows, 0);
}

TEST(TitleText, TabsAdvanceAndPlainColoursMayAskForTheDefault)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"A\tB");
    Story::CGlyphAttsDelta plain;
    Kernel::CPtr<Story::CColorAtt> any(new Story::CColorAtt(0xFFFFFFFF));
    any->MakeImmutable();
    plain.SetColorAtt(any);
    ApplyDelta(*column->GetStory(), 0, 3, plain);
    column->Compose();
    const Story::CLine line = column->GetColumn()->GetLine(0);
    ASSERT_GT(line.advance[1], 10.0);
    const CBitmapPtr bitmap = RenderText(*column, 0, 0, RGB(0, 200, 0));
    const auto green = [](const TextPixel& p) { return p.a == 255 && p.g == 200 && p.r == 0 && p.b == 0; };
    const auto lit = [](const TextPixel& p) { return p.a != 0; };
    const LONG tabStart = 10 + std::lround(line.startX + line.x[1]) + 2;
    const LONG bStart = 10 + std::lround(line.startX + line.x[2]);
    const CRect lineRect(10, 10 + std::lround(line.top), 10 + std::lround(line.startX + line.width) + 1,
                         10 + std::lround(line.bottom));
    EXPECT_GT(CountPixels(*bitmap, CRect(10, lineRect.top, tabStart - 2, lineRect.bottom), green), 20);
    EXPECT_EQ(CountPixels(*bitmap, CRect(tabStart, lineRect.top, bStart - 1, lineRect.bottom), lit), 0);
    EXPECT_GT(CountPixels(*bitmap, CRect(bStart, lineRect.top, lineRect.right, lineRect.bottom), green), 20);
}

namespace {

// Counts the pieces of text it draws, by the top of their line.
class CCountingRenderer : public CTextRenderer
{
public:
    using CTextRenderer::CTextRenderer;
    std::vector<LONG> m_lineTops;

protected:
    void AddText(const CPoint& pen, const CString& text, const CDWordArray& advances) override
    {
        m_lineTops.push_back(GetLineBox().top);
        CTextRenderer::AddText(pen, text, advances);
    }
};

} // namespace

TEST(TitleText, LinesTheContextCannotShowAreNotVisited)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"one\r\ntwo\r\nthree");
    const Story::CColumn& laid = *column->GetColumn();
    ASSERT_EQ(laid.GetLineCount(), 3);
    // Only the middle line's band lies on the device.
    const Story::CLine& middle = laid.GetLine(1);
    CBitmapAllocator allocator;
    CBitmapPtr band;
    ASSERT_TRUE(allocator.CreateBitmap(band, 200, LONG(std::lround(middle.bottom - middle.top)),
                                       Kernel::PixelFormat_32Alpha, true, OriginType_TopDown));
    CGDIContext context;
    context.SetDevice(band.Get());
    context.PushWorldTransform(Q2DLtTranslate(0, -std::lround(middle.top)));
    CCountingRenderer renderer(context, true, RGB(255, 255, 255));
    renderer.RenderColumn(laid);
    EXPECT_EQ(renderer.m_lineTops, std::vector<LONG>({ LONG(std::lround(middle.top)) }));
    context.PopWorldTransform();

    // Measuring sees every line.
    CSingleLock lock(&g_csStory, TRUE);
    CRect all;
    all.UnionRect(LaidBox(laid.GetLine(0)), LaidBox(laid.GetLine(2)));
    EXPECT_EQ(CTextBBox().GetBBox(laid), all);
}
