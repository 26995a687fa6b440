// The selection highlight of plain text: drawing a range of a story
// inverts the stretch each of its lines covers on the device, so that
// drawing the same range again puts the view back.
#include "TextTestSupport.h"

#include <QuarnGDI/contexts/DeviceContextRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <vector>

using namespace TextTest;

namespace {

constexpr int kPixels = 400;

// A memory DC over a white bitmap, with the text's frame box filling it.
class TextHighlightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_object = MakeArtText(m_root.root, L"hello world\rsecond line");
        m_frame = m_object->GetTextAtt();
        m_frame->Compose();
        m_column = m_frame->GetColumn(0);
        ASSERT_EQ(m_column->GetLineCount(), 2);
        CRect sheet = m_frame->GetBBox();
        sheet.InflateRect(sheet.Width() / 10, sheet.Height() / 10);
        const int side = std::max(sheet.Width(), sheet.Height());
        m_sheet = CRect(sheet.TopLeft(), CSize(side, side));
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hBitmap = ::CreateCompatibleBitmap(m_hDC, kPixels, kPixels);
        ASSERT_NE(m_hBitmap, nullptr);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        ::PatBlt(m_hDC, 0, 0, kPixels, kPixels, WHITENESS);
        ASSERT_TRUE(m_context.InitOnDC(m_hDC, CRect(0, 0, kPixels, kPixels), 96, m_sheet));
    }
    void TearDown() override
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }

    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kPixels; ++y)
            for (int x = 0; x < kPixels; ++x)
                pixels.push_back(::GetPixel(m_hDC, x, y) & 0xFFFFFF);
        return pixels;
    }

    // The device rectangle of glyphs first .. last - 1 of a line, shrunk
    // by two pixels so that edges do not count.
    CRect DeviceStretch(int lineIndex, int first, int last) const
    {
        const Story::CLine& line = m_column->GetLine(lineIndex);
        const int a = first - line.first, b = last - line.first;
        CRect r(static_cast<int>(line.startX + line.x[a]), static_cast<int>(line.top),
                static_cast<int>(line.startX + line.x[b - 1] + line.advance[b - 1]), static_cast<int>(line.bottom));
        m_frame->GetTransform().ApplyToMaxRect(r);
        CRect device((r.left - m_sheet.left) * kPixels / m_sheet.Width(), (r.top - m_sheet.top) * kPixels / m_sheet.Height(),
                     (r.right - m_sheet.left) * kPixels / m_sheet.Width(), (r.bottom - m_sheet.top) * kPixels / m_sheet.Height());
        device.DeflateRect(2, 2);
        return device;
    }

    // The share of dark pixels in a device rectangle.
    double DarkShare(const CRect& r) const
    {
        int dark = 0, all = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x, ++all)
                if (GetRValue(::GetPixel(m_hDC, x, y)) < 128)
                    ++dark;
        return all ? static_cast<double>(dark) / all : 0;
    }

    CTextRoot m_root;
    Kernel::CPtr<CArtTextDo> m_object;
    CTextAtt* m_frame { nullptr };
    Story::CColumn* m_column { nullptr };
    CRect m_sheet;
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOld { nullptr };
    QuarnGDI::CDeviceContextRC m_context;
};

TEST_F(TextHighlightTest, ARangeIsInvertedOnEachOfItsLinesAndRestoredWhenDrawnAgain)
{
    // Glyphs: "hello world" 0-10, its end mark 11, "second line" 12-22.
    struct Case {
        int first, last;
        bool firstLine, secondLine;
    };
    const Case cases[] = {
        { 0, 5, true, false },   // "hello"
        { 6, 17, true, true },   // "world", the end mark and "secon"
        { 12, 23, false, true }, // the whole second line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        ::PatBlt(m_hDC, 0, 0, kPixels, kPixels, WHITENESS);
        const std::vector<COLORREF> blank = Pixels();
        QuarnGDI::CRenderContextStack stack(&m_context);
        CPlainTextRenderer renderer(&stack, m_frame->GetTransform());
        renderer.VisitRange(*m_column, c.first, c.last);
        // An inverted stretch is mostly dark (white ground turned black,
        // the glyphs drawn black turned light); outside it only glyphs ink.
        if (c.firstLine) {
            EXPECT_GT(DarkShare(DeviceStretch(0, std::max(c.first, 0), std::min(c.last, 11))), 0.6);
        } else {
            EXPECT_EQ(DarkShare(DeviceStretch(0, 0, 11)), 0.0) << "the first line is not drawn";
        }
        if (c.secondLine) {
            EXPECT_GT(DarkShare(DeviceStretch(1, std::max(c.first, 12), std::min(c.last, 23))), 0.6);
        } else {
            EXPECT_EQ(DarkShare(DeviceStretch(1, 12, 23)), 0.0) << "the second line is not drawn";
        }
        if (c.first > 0 && c.firstLine) {
            EXPECT_EQ(DarkShare(DeviceStretch(0, 0, c.first - 1)), 0.0) << "glyphs before the range stay undrawn";
        }

        // Drawing again inverts back; the text drawn twice stays.
        const std::vector<COLORREF> once = Pixels();
        renderer.VisitRange(*m_column, c.first, c.last);
        const std::vector<COLORREF> twice = Pixels();
        int inverted = 0;
        for (size_t i = 0; i < blank.size(); ++i)
            if (once[i] != blank[i] && twice[i] == blank[i])
                ++inverted;
        EXPECT_GT(inverted, 0);
    }
}

TEST_F(TextHighlightTest, AColumnDrawnWholeAndASpecialDrawModeShowNoHighlight)
{
    QuarnGDI::CRenderContextStack stack(&m_context);
    CPlainTextRenderer renderer(&stack, m_frame->GetTransform());
    renderer.VisitColumn(*m_column);
    EXPECT_LT(DarkShare(DeviceStretch(0, 0, 11)), 0.5) << "whole text is drawn, not highlighted";
    EXPECT_GT(DarkShare(DeviceStretch(0, 0, 11)), 0.0);

    ::PatBlt(m_hDC, 0, 0, kPixels, kPixels, WHITENESS);
    m_context.SetDrawMode(1);
    renderer.VisitRange(*m_column, 0, 11);
    m_context.SetDrawMode(0);
    const double share = DarkShare(DeviceStretch(0, 0, 11));
    EXPECT_GT(share, 0.0) << "the range is drawn";
    EXPECT_LT(share, 0.5) << "but not inverted";
}

} // namespace
