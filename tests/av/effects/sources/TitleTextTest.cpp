// Walking title text: the box of the lines that carry text (of a column and
// of a selection), selected runs in black on white, underlines along their
// own run, tabs as blank advances and plain colours that ask for the
// renderer's default, leaders of explicit tab stops, the fill, transparency
// and pen attributes against the first form that carried all three, lines
// the renderer cannot show left unvisited. Text at 72 units an inch, so a
// point is a pixel.
#include "effects/draw/GDIContext.h"
#include "effects/text/TextBBox.h"
#include "effects/text/TextColumn.h"
#include "effects/text/TextFillAtt.h"
#include "effects/text/TextPenAtt.h"
#include "effects/text/TextRenderer.h"
#include "effects/text/TextTransAtt.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/module/ProcessLocks.h"

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Story/Column.h>
#include <Story/FontMetrics.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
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

// The members stand in the order of the bytes in a 32-bit pixel, and PixelOf fills them by
// position, so they can't be reordered on their own.
struct TextPixel
{
    int b, g, r, a;
};

Kernel::CPtr<CTextColumn> ComposedText(CTextManager* manager, const wchar_t* text)
{
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    Story::CStory* story = column->GetStory();
    story->Insert(0, CString(text), story->GetDefaultGlyphAtts());
    // Lines exist only after composing. Whoever changes attributes afterwards has to compose again
    // before reading line positions.
    column->Compose();
    return column;
}

// The range is half open, so the last glyph's index plus one reaches the end of a word.
void ApplyDelta(Story::CStory& story, int first, int last, Story::CGlyphAttsDelta& delta)
{
    story.ApplyGlyphDelta(first, last, delta);
}

CRect LaidBox(const Story::CLine& line)
{
    // Each edge is rounded by itself from its exact place. With startX 0.4 and width 10.3 the
    // right edge is round(10.7) = 11, while rounding the two apart would give 10.
    return CRect(std::lround(line.startX), std::lround(line.top), std::lround(line.startX + line.width),
                 std::lround(line.bottom));
}

// Draws the column at (10, 10) on transparent black; selection first..last.
CBitmapPtr RenderText(CTextColumn& column, int first = 0, int last = 0, COLORREF defaultColour = RGB(255, 255, 255))
{
    // Composes again so that attributes changed since the last layout count. Callers therefore
    // take a copy of a line, not a reference, if they need it after this call.
    column.Compose();
    CBitmapAllocator allocator;
    CBitmapPtr bitmap;
    EXPECT_TRUE(allocator.CreateBitmap(bitmap, 320, 120, Kernel::PixelFormat_32Alpha, true, OriginType_TopDown));
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    // The shift by 10 is why each expected device position in the tests begins with "10 +".
    context.PushWorldTransform(Q2DLtTranslate(10, 10));
    // Font depth, brush and pen are noted before drawing and compared after it: the renderer must
    // put back all it selects, or the next drawing with this context would inherit it.
    const size_t fonts = context.GetFontDepth();
    const CBrush* brush = context.GetBrush();
    const CPen* pen = context.GetPen();
    CTextRenderer renderer(context, true, defaultColour);
    // Equal ends, as in the defaults 0 and 0, mean no selection.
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
    // The rectangle is cut to the bitmap first, so one that reaches over the edge counts fewer
    // pixels instead of reading outside. Right and bottom are not included.
    int n = 0;
    for (LONG y = std::max(LONG(0), rect.top); y < std::min(LONG(bitmap.Height()), rect.bottom); ++y)
        for (LONG x = std::max(LONG(0), rect.left); x < std::min(LONG(bitmap.Width()), rect.right); ++x)
            n += test(PixelOf(bitmap, x, y)) ? 1 : 0;
    return n;
}

void SaveTextPicture(const Kernel::CBaseBitmap& bitmap, const std::string& name)
{
    // This format has no alpha, so transparent places come out black in the picture.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (LONG y = 0; y < bitmap.Height(); ++y)
        for (LONG x = 0; x < bitmap.Width(); ++x) {
            const TextPixel p = PixelOf(bitmap, x, y);
            image.setPixel(int(x), int(y), qRgb(p.r, p.g, p.b));
        }
    // Saving doesn't make missing folders, so the folder has to be there first.
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    image.save(QString::fromStdString(std::string(VN_TEST_OUTPUT) + "/" + name), "PNG");
}

} // namespace

TEST(TitleText, BoxIsTheUnionOfTheLinesThatCarryText)
{
    // 72 units an inch in place of the default 72000: layout numbers can be used as pixels, apart
    // from rounding.
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"First\r\n\r\nthird line\r\n");
    const Story::CColumn& laid = *column->GetColumn();
    // Each break ends a line, so the text gives "First", an empty line, "third line" and an empty
    // last line.
    ASSERT_EQ(laid.GetLineCount(), 4);
    CRect expected;
    // The union also spans the empty second line, since it lies between the two; only its own box
    // is not added.
    expected.UnionRect(LaidBox(laid.GetLine(0)), LaidBox(laid.GetLine(2)));
    EXPECT_EQ(column->GetBBox(), expected);
    // The empty lines (the second and the last) add nothing.
    EXPECT_LT(column->GetBBox().bottom, LaidBox(laid.GetLine(3)).bottom);

    // The story lock is taken before a selection is made and measured directly, and held to the
    // end of the test.
    CSingleLock lock(&g_csStory, TRUE);
    Story::CSelection selection(column->GetStory());
    // With each break as one glyph, "third line" starts at 7, so 9 to 12 is "ird". The answer is
    // the whole line's box, not just the part under those letters.
    selection.Select(9, 12);
    EXPECT_EQ(CTextBBox().GetBBox(selection), LaidBox(laid.GetLine(2)));
    // An empty selection covers no line, even inside a word, and gives the null rectangle.
    selection.Select(2, 2);
    EXPECT_TRUE(CTextBBox().GetBBox(selection).IsRectNull());

    // Lines there are, but none with text, so the box is null; so it is for a column made without
    // a manager.
    Kernel::CPtr<CTextColumn> blank = ComposedText(manager, L"\r\n\r\n");
    EXPECT_TRUE(blank->GetBBox().IsRectNull());
    EXPECT_TRUE(CTextColumn().GetBBox().IsRectNull());
}

TEST(TitleText, SelectedRunIsBlackOnWhiteAcrossItsAdvanceAndLine)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"Some selected words");
    // Copied by value because RenderText composes the column again, which may replace its lines.
    const Story::CLine line = column->GetColumn()->GetLine(0);
    // "Some " takes glyphs 0 to 4, so "selected" is 5 to 13, the end not included.
    const CBitmapPtr bitmap = RenderText(*column, 5, 13);
    // The run's rectangle: from "selected"'s pen place to the next glyph's, the line's height.
    const CRect run(10 + std::lround(line.startX + line.x[5]), 10 + std::lround(line.top),
                    10 + std::lround(line.startX + line.x[13]), 10 + std::lround(line.bottom));
    const auto white = [](const TextPixel& p) { return p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255; };
    // The limit of 40 lets in edge pixels that are almost fully covered.
    const auto black = [](const TextPixel& p) { return p.r < 40 && p.g < 40 && p.b < 40 && p.a == 255; };
    // One pixel is taken off each side, so rounding at the run's edges can't upset the counts.
    const CRect inner(run.left + 1, run.top + 1, run.right - 1, run.bottom - 1);
    EXPECT_GT(CountPixels(*bitmap, inner, black), 20);
    const auto opaqueGrey = [](const TextPixel& p) { return p.a == 255 && p.r == p.g && p.g == p.b; };
    // Black letters smoothed onto white can give only greys, so each pixel inside must be opaque
    // with equal channels. One see-through or tinted pixel fails it.
    EXPECT_EQ(CountPixels(*bitmap, inner, opaqueGrey), inner.Width() * inner.Height());
    // More than a third pure white shows the background was filled and not just the letters
    // recoloured.
    EXPECT_GT(CountPixels(*bitmap, inner, white), inner.Width() * inner.Height() / 3);
    // Outside the selection the words stay white on nothing.
    const CRect before(10, run.top, run.left - 2, run.bottom);
    EXPECT_EQ(CountPixels(*bitmap, before, black), 0);
    EXPECT_GT(CountPixels(*bitmap, before, white), 20);
    const auto clear = [](const TextPixel& p) { return p.a == 0; };
    // More than half of the area before the run is untouched, so the white fill didn't spread over
    // the whole line.
    EXPECT_GT(CountPixels(*bitmap, before, clear), before.Width() * before.Height() / 2);
    SaveTextPicture(*bitmap, "title_selected_run.png");
}

TEST(TitleText, UnderlineRunsAlongItsOwnRunOnly)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"plain under");
    Story::CGlyphAttsDelta underline;
    underline.SetInt(Story::GlyphIntUnderline, 1);
    // "plain" is 0 to 4, the space 5, "under" 6 to 10; the end 11 is also the text's length.
    ApplyDelta(*column->GetStory(), 6, 11, underline);
    // The line is read right below, so the layout has to follow the changed attributes first.
    column->Compose();
    const Story::CLine line = column->GetColumn()->GetLine(0);
    const CBitmapPtr bitmap = RenderText(*column);
    // Below the baseline, above the descenders' reach of "plain" (p): a band
    // across each word.
    const LONG base = 10 + std::lround(line.baseline);
    const auto lit = [](const TextPixel& p) { return p.a > 128; };
    const LONG plainEnd = 10 + std::lround(line.startX + line.x[5]);
    const LONG underStart = 10 + std::lround(line.startX + line.x[6]);
    // The last glyph has no following one to give its right edge, so the edge is its place plus
    // its advance.
    const LONG underEnd = 10 + std::lround(line.startX + line.x[10] + line.advance[10]);
    int underRows = 0, plainRows = 0;
    for (LONG y = base + 1; y < base + 6; ++y) {
        // A row counts only if it is lit without a gap. The rectangle leaves out one pixel at each
        // end, hence the width minus 2.
        underRows += CountPixels(*bitmap, CRect(underStart + 1, y, underEnd - 1, y + 1), lit) == underEnd - underStart - 2;
        // Between "p"'s stem and the space, nothing is underlined.
        plainRows += CountPixels(*bitmap, CRect(plainEnd - 12, y, plainEnd, y + 1), lit) == 12;
    }
    // The line's thickness and exact depth depend on the font, so one full row among the five
    // below the baseline is enough.
    EXPECT_GE(underRows, 1);
    EXPECT_EQ(plainRows, 0);
}

TEST(TitleText, TabsAdvanceAndPlainColoursMayAskForTheDefault)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"A\tB");
    Story::CGlyphAttsDelta plain;
    // This value is no colour to draw with but a request for the default given to the renderer.
    // Drawing in green below shows that it was not taken as white.
    Kernel::CPtr<Story::CColorAtt> any(new Story::CColorAtt(0xFFFFFFFF));
    any->MakeImmutable();
    plain.SetColorAtt(any);
    ApplyDelta(*column->GetStory(), 0, 3, plain);
    column->Compose();
    const Story::CLine line = column->GetColumn()->GetLine(0);
    // The tab needs some width, or the check that it is blank would look at almost nothing.
    ASSERT_GT(line.advance[1], 10.0);
    const CBitmapPtr bitmap = RenderText(*column, 0, 0, RGB(0, 200, 0));
    // An exact match picks the fully covered pixels; smoothed edges have less alpha and are not
    // counted.
    const auto green = [](const TextPixel& p) { return p.a == 255 && p.g == 200 && p.r == 0 && p.b == 0; };
    const auto lit = [](const TextPixel& p) { return p.a != 0; };
    const LONG tabStart = 10 + std::lround(line.startX + line.x[1]) + 2;
    const LONG bStart = 10 + std::lround(line.startX + line.x[2]);
    const CRect lineRect(10, 10 + std::lround(line.top), 10 + std::lround(line.startX + line.width) + 1,
                         10 + std::lround(line.bottom));
    EXPECT_GT(CountPixels(*bitmap, CRect(10, lineRect.top, tabStart - 2, lineRect.bottom), green), 20);
    // Any alpha at all fails here, so the tab may not even draw an empty box. Two pixels after "A"
    // and one before "B" are left out for their edges.
    EXPECT_EQ(CountPixels(*bitmap, CRect(tabStart, lineRect.top, bStart - 1, lineRect.bottom), lit), 0);
    EXPECT_GT(CountPixels(*bitmap, CRect(bStart, lineRect.top, lineRect.right, lineRect.bottom), green), 20);
}

namespace {

// Counts the pieces of text it draws, by the top of their line, and keeps
// their characters and advances.
class CCountingRenderer : public CTextRenderer
{
public:
    using CTextRenderer::CTextRenderer;
    // The three lists grow together, one entry for each piece, so an index means the same piece in
    // all of them.
    std::vector<LONG> m_lineTops;
    std::vector<CString> m_texts;
    std::vector<std::vector<int>> m_advances;

protected:
    // Sees each piece on its way to being drawn and passes it on unchanged, so pixels can be
    // checked in the same run. Adjoining glyphs may arrive joined in one piece.
    void AddText(const CPoint& pen, const CString& text, const CDWordArray& advances) override
    {
        m_lineTops.push_back(GetLineBox().top);
        m_texts.push_back(text);
        m_advances.emplace_back();
        for (INT_PTR i = 0; i < advances.GetSize(); ++i)
            m_advances.back().push_back(int(advances[i]));
        CTextRenderer::AddText(pen, text, advances);
    }
};

// Puts the same stops on each paragraph of the story, from 0 up to the paragraph count. They take
// effect in the layout only after the next Compose.
void SetStops(Story::CStory& story, std::initializer_list<Story::CTabStop> stops)
{
    Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
    for (const Story::CTabStop& stop : stops)
        tabs->SetStop(stop);
    Story::CParaAttsDelta delta;
    delta.SetTabStopsDelta(tabs);
    story.ApplyParaDelta(0, story.GetParagraphCount(), delta);
}

// Takes over a newly made attribute: the local pointer releases it at the end unless the story has
// kept it. Colours need their own setter.
void SetAtt(Story::CStory& story, int first, int last, int type, Story::CAtt* att)
{
    Kernel::CPtr<Story::CAtt> held(att);
    Story::CGlyphAttsDelta delta;
    if (type == Story::GlyphAttColour)
        delta.SetColorAtt(static_cast<Story::CColorAtt*>(att));
    else
        delta.SetAtt(type, att);
    story.ApplyGlyphDelta(first, last, delta);
}

// Stops at the first pixel that differs in any channel, alpha included. The first bitmap's size
// sets the walk, so the second must be at least as large.
bool SameBitmaps(const Kernel::CBaseBitmap& a, const Kernel::CBaseBitmap& b)
{
    for (LONG y = 0; y < a.Height(); ++y)
        for (LONG x = 0; x < a.Width(); ++x) {
            const TextPixel p = PixelOf(a, x, y), q = PixelOf(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return false;
        }
    return true;
}

} // namespace

TEST(TitleText, DotLeadersFillTheirTabExactlyAndLineLeadersDrawAcrossIt)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"A\tB\tC");
    Story::CStory& story = *column->GetStory();
    // The first tab runs to a left stop at 150, filled with dots; the second ends at a right stop
    // at 280, where "C" ends, with a drawn line as leader.
    SetStops(story, { { 150, Story::TabLeft, Story::LeaderChars, L'.' }, { 280, Story::TabRight, Story::LeaderLine } });
    column->Compose();
    const Story::CLine line = column->GetColumn()->GetLine(0);
    // The tab's width in whole pixels is the difference of two rounded places, as the pen moves,
    // not its rounded advance. From 17.4 to 150 it is 150 - 17 = 133.
    const int tab = int(std::lround(line.startX + line.x[2]) - std::lround(line.startX + line.x[1]));

    CBitmapAllocator allocator;
    CBitmapPtr bitmap;
    ASSERT_TRUE(allocator.CreateBitmap(bitmap, 320, 120, Kernel::PixelFormat_32Alpha, true, OriginType_TopDown));
    CGDIContext context;
    context.SetDevice(bitmap.Get());
    context.PushWorldTransform(Q2DLtTranslate(10, 10));
    // RenderText makes its own renderer, so the same bitmap and shift are set up here for the
    // counting one.
    CCountingRenderer renderer(context, true, RGB(255, 255, 255));
    renderer.RenderColumn(*column->GetColumn());
    context.PopWorldTransform();
    // "A", the dots and the blank left over, then "B" after the line leader's flush, then "C".
    ASSERT_GE(renderer.m_texts.size(), 2u);
    // "A", the dots, "B": the line leader's flush ends the first piece.
    const CString& first = renderer.m_texts[0];
    // Measured in the attributes of glyph 1, the tab itself, since the leader is drawn in the
    // tab's font.
    const int dot = int(std::lround(Story::CFontMetrics::GetAdvance(story.GetGlyphAtts(1), L'.')));
    // The count below divides by this.
    ASSERT_GT(dot, 0);
    int dots = 0, sum = 0;
    for (int i = 0; i < first.GetLength(); ++i)
        if (first[i] == L'.') {
            ++dots;
            // Adds up the advances handed to the renderer, not the font's own, as these decide
            // where "B" starts.
            sum += renderer.m_advances[0][size_t(i)];
        }
    // With a tab of 133 and a dot of 6, 22 dots fit and take 132. The odd pixel must be spread
    // into the dots' advances, or "B" would stand one pixel short of its place.
    EXPECT_EQ(dots, tab / dot) << "as many whole leader advances as fit";
    EXPECT_EQ(sum, tab) << "the leader's advances add up to the tab";
    EXPECT_EQ(first.Left(1), CString(L"A"));
    EXPECT_EQ(first.Right(1), CString(L"B"));

    // The line leader lies under the baseline between B and C.
    const LONG from = 10 + std::lround(line.startX + line.x[3]) + 2;
    const LONG to = 10 + std::lround(line.startX + line.x[4]) - 2;
    // Makes sure there is a stretch wide enough for the two counts below to say something.
    ASSERT_GT(to, from + 10);
    const LONG base = 10 + std::lround(line.baseline);
    const auto lit = [](const TextPixel& p) { return p.a > 128; };
    // As many lit pixels as the stretch is wide: enough for one unbroken row within the six from
    // the baseline down.
    EXPECT_GE(CountPixels(*bitmap, CRect(from, base, to, base + 6), lit), to - from);
    EXPECT_EQ(CountPixels(*bitmap, CRect(from, base - 8, to, base - 2), lit), 0) << "nothing above it";
}

TEST(TitleText, SeparateAttributesDrawWhatTheFirstFormCarried)
{
    // One pen for both versions, so a difference in the pictures can't come from the outline's
    // settings.
    const CPen outline(1.5, RGB(40, 60, 255));
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    // The first form: fill, transparency and pen in the colour attribute.
    Kernel::CPtr<CTextColumn> old = ComposedText(manager, L"Half seen");
    // 0 to 9 is the whole text, and the one attribute brings fill, transparency and pen together.
    SetAtt(*old->GetStory(), 0, 9, Story::GlyphAttColour,
           new CTextFillAtt(CBrush(QuarnGDI::CFillSolid(RGB(255, 200, 0)), QuarnGDI::CTransparencyFlat(128)), outline));
    // Three attributes.
    Kernel::CPtr<CTextColumn> split = ComposedText(manager, L"Half seen");
    // Each call sets one attribute and leaves the earlier ones, so the run ends up with all three.
    SetAtt(*split->GetStory(), 0, 9, Story::GlyphAttColour, new CTextFillAtt(RGB(255, 200, 0)));
    SetAtt(*split->GetStory(), 0, 9, Story::GlyphAttTransparency, new CTextTransAtt(BYTE(128)));
    SetAtt(*split->GetStory(), 0, 9, Story::GlyphAttPen, new CTextPenAtt(outline));
    const CBitmapPtr a = RenderText(*old), b = RenderText(*split);
    // Pixel for pixel, not nearly: old titles must look the same when they carry the separate
    // attributes.
    EXPECT_TRUE(SameBitmaps(*a, *b));
    // A transparency of 128 leaves about half the alpha, so a band around it catches the inside of
    // the letters.
    const auto half = [](const TextPixel& p) { return p.a > 100 && p.a < 160; };
    EXPECT_GT(CountPixels(*b, CRect(0, 0, 320, 120), half), 50);
    // The fill has more red than blue and the pen more blue than red, so comparing the two
    // channels tells them apart whatever the alpha.
    const auto blue = [](const TextPixel& p) { return p.a > 0 && p.b > p.r; };
    EXPECT_GT(CountPixels(*b, CRect(0, 0, 320, 120), blue), 20) << "the outline";

    // Without the pen attribute the run has no outline.
    Kernel::CPtr<CTextColumn> plain = ComposedText(manager, L"Half seen");
    SetAtt(*plain->GetStory(), 0, 9, Story::GlyphAttColour, new CTextFillAtt(RGB(255, 200, 0)));
    // The same test for blue finds nothing now, which also shows that the fill alone can't set it
    // off.
    EXPECT_EQ(CountPixels(*RenderText(*plain), CRect(0, 0, 320, 120), blue), 0);
}

TEST(TitleText, StrikeOutRunsThroughItsOwnRun)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"plain struck");
    Story::CGlyphAttsDelta strike;
    strike.SetInt(Story::GlyphIntStrikeOut, 1);
    // "struck" is glyphs 6 to 11, so the end is 12.
    ApplyDelta(*column->GetStory(), 6, 12, strike);
    column->Compose();
    const Story::CLine line = column->GetColumn()->GetLine(0);
    const CBitmapPtr bitmap = RenderText(*column);
    // A row above the baseline, inside the x-height, lit all across the struck word only.
    const LONG base = 10 + std::lround(line.baseline);
    const auto lit = [](const TextPixel& p) { return p.a > 128; };
    const LONG start = 10 + std::lround(line.startX + line.x[6]) + 1;
    const LONG end = 10 + std::lround(line.startX + line.x[11] + line.advance[11]) - 1;
    const LONG plainStart = 10 + std::lround(line.startX) + 1;
    const LONG plainEnd = 10 + std::lround(line.startX + line.x[5]) - 1;
    int struckRows = 0, plainRows = 0;
    // Looks at the ten rows from 12 to 3 above the baseline, clear of an underline's place.
    for (LONG y = base - 12; y < base - 2; ++y) {
        struckRows += CountPixels(*bitmap, CRect(start, y, end, y + 1), lit) == end - start;
        // Gaps between the letters keep a row of plain text from being lit all across, so one full
        // row would mean the stroke had spread to this word.
        plainRows += CountPixels(*bitmap, CRect(plainStart, y, plainEnd, y + 1), lit) == plainEnd - plainStart;
    }
    EXPECT_GE(struckRows, 1);
    EXPECT_EQ(plainRows, 0);
}

TEST(TitleText, LinesTheContextCannotShowAreNotVisited)
{
    Kernel::CPtr<CTextManager> manager(new CTextManager(72));
    Kernel::CPtr<CTextColumn> column = ComposedText(manager, L"one\r\ntwo\r\nthree");
    // A reference is enough here, as nothing composes the column again while it is in use.
    const Story::CColumn& laid = *column->GetColumn();
    ASSERT_EQ(laid.GetLineCount(), 3);
    // Only the middle line's band lies on the device.
    const Story::CLine& middle = laid.GetLine(1);
    CBitmapAllocator allocator;
    CBitmapPtr band;
    // The bitmap is just as high as the middle line, so its neighbours have no room on it.
    ASSERT_TRUE(allocator.CreateBitmap(band, 200, LONG(std::lround(middle.bottom - middle.top)),
                                       Kernel::PixelFormat_32Alpha, true, OriginType_TopDown));
    CGDIContext context;
    context.SetDevice(band.Get());
    context.PushWorldTransform(Q2DLtTranslate(0, -std::lround(middle.top)));
    CCountingRenderer renderer(context, true, RGB(255, 255, 255));
    renderer.RenderColumn(laid);
    // One entry with the middle line's top: the other lines were passed over before their text was
    // put together, and this line came as one piece.
    EXPECT_EQ(renderer.m_lineTops, std::vector<LONG>({ LONG(std::lround(middle.top)) }));
    context.PopWorldTransform();

    // Measuring sees every line.
    CSingleLock lock(&g_csStory, TRUE);
    CRect all;
    // First and last are enough: "two" lies between them and is narrower than "three", so it adds
    // nothing to the union.
    all.UnionRect(LaidBox(laid.GetLine(0)), LaidBox(laid.GetLine(2)));
    EXPECT_EQ(CTextBBox().GetBBox(laid), all);
}
