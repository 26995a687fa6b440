// A picture of dimension lines for people to look at: horizontal, vertical
// and slanted distances of two boxes with the text above, in and below the
// line and dragged outside with a leader, and angular dimensions with the
// text inside the arc and outside with a leader arc.
#include "DimensionsTestSupport.h"

#include "../ObjectsTestSupport.h"

#include "model/objects/dimensions/DsBase.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace DimensionsTest;

namespace {

class DimensionPictureTest : public DimensionTest
{
protected:
    Kernel::CPtr<CDimensionLineDo> Dimension(int kind, std::initializer_list<CPoint> ends, int position,
                                             COLORREF colour)
    {
        auto line = Make(kind, ends, 22000);
        QuarnGDI::CLineStyle style(1500);
        style.SetStartLineEnd(28);
        style.SetFinishLineEnd(28);
        line->SetLineStyle(style, QuarnGDI::CLineStyle::MaskAll);
        line->SetLineFill(QuarnGDI::CFillSolid(colour));
        line->SetFill(QuarnGDI::CFillSolid(RGB(20, 20, 20)), true, false);
        CDsBase text;
        text.SetTextPosition(position);
        text.SetUnits(2);
        text.SetPrecision(1);
        line->SetStyle(text, CDsBase::MaskTextPosition | CDsBase::MaskUnits | CDsBase::MaskPrecision);
        return line;
    }
};

TEST_F(DimensionPictureTest, LinearAndAngularDimensions)
{
    const CRect sheet(0, 0, 1400000, 1000000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(sheet.Width() / 1000, sheet.Height() / 1000, &sheet));
    target.Clear(RGB(250, 250, 245));
    QuarnGDI::CRenderContextStack stack(&target);

    // Two boxes to measure.
    const CRect left(100000, 250000, 400000, 450000);
    const CRect right(650000, 150000, 850000, 450000);
    for (const CRect& r : { left, right }) {
        auto box = ObjectsTest::MakeRect(r, 1500);
        box->SetFill(QuarnGDI::CFillSolid(RGB(215, 230, 245)), false, true);
        box->RenderEffects(&stack);
    }
    std::vector<Kernel::CPtr<CDimensionLineDo>> lines;
    // Horizontal: the left box's width with the text above, the gap between
    // the boxes with the text in the line, and their span with it below.
    lines.push_back(Dimension(CDimensionRouter::KindHorizontal, { { 100000, 250000 }, { 400000, 250000 } }, 0,
                              RGB(180, 30, 30)));
    DragText(*lines.back(), CPoint(250000, 200000));
    lines.push_back(Dimension(CDimensionRouter::KindHorizontal, { { 400000, 450000 }, { 650000, 450000 } },
                              CDsBase::TextInLine, RGB(180, 30, 30)));
    DragText(*lines.back(), CPoint(525000, 520000));
    lines.push_back(Dimension(CDimensionRouter::KindHorizontal, { { 100000, 450000 }, { 850000, 450000 } },
                              CDsBase::TextBelow, RGB(180, 30, 30)));
    DragText(*lines.back(), CPoint(475000, 600000));
    // Vertical: the right box's height, the text in the line; and the left
    // box's, the text dragged above it with a leader.
    lines.push_back(Dimension(CDimensionRouter::KindVertical, { { 850000, 150000 }, { 850000, 450000 } },
                              CDsBase::TextInLine, RGB(30, 110, 40)));
    DragText(*lines.back(), CPoint(920000, 300000));
    lines.push_back(Dimension(CDimensionRouter::KindVertical, { { 100000, 250000 }, { 100000, 450000 } }, 0,
                              RGB(30, 110, 40)));
    DragText(*lines.back(), CPoint(50000, 120000));
    // Slanted: corner to corner.
    lines.push_back(Dimension(CDimensionRouter::KindSlanted, { { 650000, 150000 }, { 400000, 250000 } }, 0,
                              RGB(30, 60, 170)));
    DragText(*lines.back(), CPoint(500000, 140000));

    // Angular: a wedge with the text inside the arc, and the same wedge with
    // the text dragged outside near its first arm.
    for (int column : { 0, 1 }) {
        const CPoint vertex(200000 + column * 600000, 900000);
        auto line = Dimension(CDimensionRouter::KindAngular,
                              { { vertex.x + 300000, vertex.y }, PolarPoint(vertex, 1.0, 260000), vertex },
                              CDsBase::TextInLine, RGB(130, 40, 150));
        line->SetStyle(CDsBase(), CDsBase::MaskUnits);
        CDsBase degrees;
        degrees.SetUnits(8);
        degrees.SetPrecision(1);
        line->SetStyle(degrees, CDsBase::MaskUnits | CDsBase::MaskPrecision);
        DragText(*line, PolarPoint(vertex, column == 0 ? 0.5 : -0.35, 200000));
        lines.push_back(line);
    }
    for (auto& line : lines)
        line->RenderEffects(&stack);
    ASSERT_EQ(lines.back()->GetRoute().GetSize(), 3);
    ASSERT_EQ(lines[lines.size() - 2]->GetRoute().GetSize(), 4);

    // Every dimension drew ink around its text and its lines.
    for (auto& line : lines) {
        const CRect box = line->GetBoundsRect(1);
        int inked = 0;
        for (int y = box.top / 1000; y < box.bottom / 1000; ++y)
            for (int x = box.left / 1000; x < box.right / 1000; ++x)
                inked += (target.GetPixel(x, y) & 0xFFFFFF) != 0xFAFAF5 ? 1 : 0;
        EXPECT_GT(inked, 100) << CString(LabelText(*line)).GetString();
    }

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "dimensions.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;
}

} // namespace
