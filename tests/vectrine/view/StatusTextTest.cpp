// The texts the status bar shows: a frame's description (position, size and
// angle in the display units), the page counter and the pointer's position.
#include "ViewTestSupport.h"

#include "commands/targets/PageCt.h"
#include "model/document/DrawingScale.h"
#include "model/selection/SelectionBox.h"
#include "model/units/Measure.h"
#include "tools/ToolCt.h"

#include <gtest/gtest.h>

namespace {

class StatusTextTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        SetUnitsPerInch(72000);
        SetHorizontalUnit(kUnitInches);
        SetVerticalUnit(kUnitInches);
    }
    void TearDown() override
    {
        ResetUnitsModule();
        CoreTest::TearDown();
    }
};

} // namespace

// Position alone for a frame without area; position and size otherwise; the
// angle after the size. The frame's transform moves its origin but leaves
// its size; the view transform (here the rulers' origin) moves both.
TEST_F(StatusTextTest, AFrameShowsItsPositionSizeAndAngle)
{
    const Q2DLtGeneral identity;
    const Q2DLtGeneral shift(1, 0, 36000, 0, 1, 72000);     // half an inch right, an inch down
    const Q2DLtGeneral rulers(1, 0, -72000, 0, 1, -72000);  // a ruler origin at (1in, 1in)
    const Q2DLtGeneral twice(2, 0, 0, 0, 2, 0);
    const CRect box(72000, 144000, 288000, 180000);  // 3 x 0.5 inches at (1, 2)
    const struct Case {
        const char* name;
        CRect box;
        Q2DLtGeneral transform;
        unsigned short angle;
        Q2DLtGeneral view;
        const wchar_t* expected;
    } cases[] = {
        { "no area", CRect(72000, 144000, 72000, 144000), identity, 0, identity, L"Resize: 1.00in, 2.00in" },
        { "a line has no area either", CRect(72000, 144000, 288000, 144000), identity, 0, identity,
          L"Resize: 1.00in, 2.00in" },
        { "a box", box, identity, 0, identity, L"Resize: (1.00in, 2.00in), 3.00in x 0.50in" },
        { "moved by its transform", box, shift, 0, identity, L"Resize: (1.50in, 3.00in), 3.00in x 0.50in" },
        { "in ruler coordinates", box, identity, 0, rulers, L"Resize: (0.00in, 1.00in), 3.00in x 0.50in" },
        { "a view transform scales the size", CRect(0, 0, 72000, 36000), identity, 0, twice,
          L"Resize: (0.00in, 0.00in), 2.00in x 1.00in" },
        { "rotated", box, identity, 4500, identity, L"Resize: (1.00in, 2.00in), 3.00in x 0.50in 45.00\u00b0" },
        { "rotated without area", CRect(72000, 144000, 72000, 144000), identity, 33000, identity,
          L"Resize: 1.00in, 2.00in 330.00\u00b0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectionBox frame;
        frame.InitRectAndTransform(0, c.box, c.transform, -1);
        frame.SetAngle(c.angle);
        CString text;
        frame.FormatStatus(text, L"Resize", c.view);
        EXPECT_EQ(text, CString(c.expected));
    }

    // Other display units show in them.
    SetHorizontalUnit(kUnitMillimetres);
    SetVerticalUnit(kUnitCentimetres);
    CSelectionBox frame;
    frame.InitRectAndTransform(0, CRect(72000, 72000, 72000, 72000), identity, -1);
    CString text;
    frame.FormatStatus(text, L"Line", identity);
    EXPECT_EQ(text, CString(L"Line: 25.4mm, 2.54cm"));
}

// The frame record's own operations.
TEST_F(StatusTextTest, TheFrameRecordKeepsItsRectangleTransformAngleAndFlags)
{
    CSelectionBox box;
    box.m_bAllHorizontalLines = true;
    box.SetAngle(900);
    box.InitRectAndTransform(2, CRect(10, 20, 110, 70), Q2DLtGeneral(1, 0, 5, 0, 1, -5), 3);
    EXPECT_EQ(box.m_rotation, 0) << "initialising clears the angle";
    EXPECT_TRUE(box.m_bAllHorizontalLines) << "and leaves the flags";
    EXPECT_EQ(box.GetTransformedRect(), CRect(15, 15, 115, 65));
    CPoint origin;
    CSize size;
    box.GetOriginAndSize(origin, size);
    EXPECT_EQ(origin, CPoint(15, 15));
    EXPECT_EQ(size, CSize(100, 50));
    box.SetRectAndTransform(CRect(0, 0, 10, 10), Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    EXPECT_EQ(box.GetTransformedRect(), CRect(0, 0, 20, 20));
    box.GetOriginAndSize(origin, size);
    EXPECT_EQ(size, CSize(10, 10)) << "the size is the untransformed rectangle's";
    EXPECT_EQ(box.m_nSpread, 2);
}

// The page counter: the spread's page, or its two facing pages, of the
// document's pages; a spread that does not exist counts as page 0.
TEST_F(StatusTextTest, ThePageCounterNamesTheSpreadsPages)
{
    auto single = ViewTest::MakeDoc(5);
    auto facing = ViewTest::MakeDoc(5, CSize(1000, 2000), true);
    auto empty = std::make_unique<CVnDocModel>(QuarnUiGdi::DocModel::TypeDrawing);
    const struct {
        const QuarnUiGdi::CDocModel& model;
        int spread;
        const wchar_t* expected;
    } cases[] = {
        { single->GetDocModel(), 0, L"1 of 5" },  { single->GetDocModel(), 3, L"4 of 5" },
        { single->GetDocModel(), 4, L"5 of 5" },  { single->GetDocModel(), 5, L"0 of 5" },
        { single->GetDocModel(), -1, L"0 of 5" }, { facing->GetDocModel(), 0, L"1 of 5" },
        { facing->GetDocModel(), 1, L"2-3 of 5" }, { facing->GetDocModel(), 2, L"4-5 of 5" },
        { *empty, 0, L"0 of 0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPageCt::GetNameForSpread(c.model, c.spread), CString(c.expected)) << c.spread;
}

// The pointer's position: x as a number, y with its unit; through a drawing
// scale, in the scale's world unit at the world's size.
TEST_F(StatusTextTest, ThePointerPositionShowsInTheDrawingsUnits)
{
    EXPECT_EQ(CToolCt::FormatPointerPosition(CPoint(90000, 252000), nullptr), CString(L"1.25, 3.50in"));
    CDrawingScale scale;
    scale.SetUnit(kUnitMillimetres);
    EXPECT_EQ(CToolCt::FormatPointerPosition(CPoint(72000, 36000), &scale), CString(L"25.4, 12.7mm"));
    // An inch on the page is ten feet of the world.
    scale.Set(kUnitInches, 1.0, kUnitFeet, 10 * 12 * 72000.0);
    EXPECT_EQ(CToolCt::FormatPointerPosition(CPoint(72000, -36000), &scale), CString(L"10.00, -5.00ft"));
}
