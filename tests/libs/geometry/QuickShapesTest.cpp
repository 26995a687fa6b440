// The QuickShapes library: its catalogue of kinds, the sound numbers shapes
// are built from, outlines of every kind, and the shapes' archive form.
#include <afx.h>
#include <Quarn2D.h>
#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <memory>

using namespace TestSupport;

namespace {

const Q2DQuickShapesLibrary &Library() { return Q2DQuickShapesLibrary::Instance(); }

Q2DPolyCurve Outline(const Q2DQuickShape &shape, const CRect &rect)
{
    Q2DPolyCurve out;
    shape.GetOutline(rect, out);
    return out;
}

}  // namespace

TEST(Q2DQuickShapes, TheCatalogueHoldsTheRectangleTheEllipseThenTheToolsKinds)
{
    ASSERT_EQ(Library().GetNumQuickShapes(), 33);
    EXPECT_EQ(Library().GetQuickShape(0)->GetParamCount(), 1);
    EXPECT_EQ(Library().GetQuickShape(0)->GetParam(0), Q2DQuickShapeParam(0, 0, 100));
    EXPECT_EQ(Library().GetQuickShape(1)->GetParamCount(), 0);
    EXPECT_EQ(Library().GetQuickShape(33), nullptr);
    EXPECT_EQ(Library().GetQuickShape(-1), nullptr);
    EXPECT_EQ(Library().GetToolKind(31), nullptr);
    EXPECT_EQ(Library().GetToolKind(-1), nullptr);
    for (int index = 0; index < Library().GetNumQuickShapes(); ++index) {
        const Q2DQuickShapeKind *kind = Library().GetKind(index);
        const Q2DQuickShape *shape = Library().GetQuickShape(index);
        ASSERT_TRUE(kind && shape) << index;
        EXPECT_EQ(shape->GetKind(), index);
        if (index >= Q2DQuickShapesLibrary::FirstToolKind) {
            EXPECT_EQ(Library().GetToolKind(index - Q2DQuickShapesLibrary::FirstToolKind), kind);
        }
        ASSERT_EQ(shape->GetParamCount(), kind->GetHandleCount()) << index;
        for (int n = 0; n < kind->GetHandleCount(); ++n) {
            const Q2DQuickShapeParam &param = shape->GetParam(n);
            EXPECT_EQ(param.GetLowest(), 0);
            EXPECT_EQ(param.GetHighest(), kind->GetSpec(n)->maximum) << index << "/" << n;
        }
    }
    // The star's minor and inner radii default to the regular pentagram's.
    const Q2DQuickShape *star = Library().GetQuickShape(Q2DQuickShapesLibrary::FirstToolKind + 5);
    EXPECT_EQ(star->GetParam(1).GetValue(), 382);
    EXPECT_EQ(star->GetParam(2).GetValue(), 526);
}

TEST(Q2DQuickShapes, HandlesBuildFromSoundNumbers)
{
    // The tool's donut: handle 0 an angle (held to the kind's own range),
    // handle 1 a fraction of its maximum.
    const Q2DQuickShapeKind *donut = Library().GetToolKind(10);
    ASSERT_TRUE(donut);
    struct Case {
        int n, value, maximum;
        int m, v;
    };
    const Case cases[] = {
        { 1, 500, 2000, 2000, 500 },     // its own maximum counts
        { 1, 500, 0, 1000, 500 },        // none: the kind's
        { 1, 5000, -3, 1000, 1000 },     // held to the kind's
        { 1, -8, 1000, 1000, 0 },
        { 0, 50000, 90000, 36000, 36000 },  // an angle stays within a turn
        { 0, 20000, 9000, 36000, 9000 },    // and within its own smaller maximum
        { 3, 7, 5, 5, 5 },               // beyond the table: the stored maximum
        { 3, 7, -5, 0, 0 },
    };
    for (const Case &c : cases) {
        Q2DQuickShapeHandles handles(donut);
        handles.Set(c.n, c.value, c.maximum);
        EXPECT_EQ(handles.M(c.n), c.m) << c.n << ": " << c.value << " of " << c.maximum;
        EXPECT_EQ(handles.V(c.n), c.v) << c.n << ": " << c.value << " of " << c.maximum;
        EXPECT_EQ(handles.GetValue(c.n), c.value);
    }
    Q2DQuickShapeHandles none(nullptr);
    none.Set(4, 1, 1);
    EXPECT_EQ(none.GetValue(4), 0);
}

TEST(Q2DQuickShapes, EveryKindOutlinesItsRectangleAtItsDefaults)
{
    const CRect rect(1000, 2000, 9000, 8000);
    for (int index = 0; index < Library().GetNumQuickShapes(); ++index) {
        std::unique_ptr<Q2DQuickShape> shape(Library().CreateQuickShape(index));
        const Q2DPolyCurve outline = Outline(*shape, rect);
        ASSERT_GT(outline.GetSize(), 0) << index;
        // Built in the rectangle: its nodes lie within a tenth of it of its
        // edges (balloons' tails and badges' ends reach a little beyond).
        CRect nodes(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (INT_PTR i = 0; i < outline.GetSize(); ++i)
            for (INT_PTR p = 0; p < outline.GetAt(i)->GetPointCount(); ++p) {
                const CPoint pt = outline.GetAt(i)->GetPoint(p);
                if ((outline.GetAt(i)->GetType(p) & Q2DPR_MASK) != Q2DPR_ONCURVE) continue;
                nodes.left = std::min(nodes.left, pt.x);
                nodes.top = std::min(nodes.top, pt.y);
                nodes.right = std::max(nodes.right, pt.x);
                nodes.bottom = std::max(nodes.bottom, pt.y);
            }
        EXPECT_GE(nodes.left, rect.left - 800) << index;
        EXPECT_GE(nodes.top, rect.top - 600) << index;
        EXPECT_LE(nodes.right, rect.right + 800) << index;
        EXPECT_LE(nodes.bottom, rect.bottom + 600) << index;
        EXPECT_GE(nodes.Width(), rect.Width() / 2) << index;
        // A swapped rectangle is the same; an empty one gives nothing.
        const Q2DPolyCurve swapped = Outline(*shape, CRect(rect.right, rect.bottom, rect.left, rect.top));
        EXPECT_EQ(swapped.GetSize(), outline.GetSize()) << index;
        EXPECT_EQ(Outline(*shape, CRect(5, 5, 5, 500)).GetSize(), 0) << index;
    }
}

TEST(Q2DQuickShapes, ToolKindsOutlineFromTheirParameters)
{
    // The tool's polygon: its sides handle v gives 60 / (v + 2) vertices.
    std::unique_ptr<Q2DQuickShape> polygon(Library().CreateQuickShape(Q2DQuickShapesLibrary::FirstToolKind + 2));
    struct Case {
        int value;
        INT_PTR points;  // the vertices and the closing point
    };
    for (const Case c : { Case { 10, 6 }, Case { 0, 31 }, Case { 18, 4 }, Case { 99, 4 } }) {
        polygon->GetParam(0).SetValue(c.value);
        const Q2DPolyCurve outline = Outline(*polygon, CRect(0, 0, 1000, 1000));
        ASSERT_EQ(outline.GetSize(), 1);
        EXPECT_EQ(outline.GetAt(0)->GetPointCount(), c.points) << c.value;
    }
}

TEST(Q2DQuickShapes, EveryKindRoundTripsAndUnknownKindsAreRefused)
{
    for (int index = 0; index < Library().GetNumQuickShapes(); ++index) {
        std::unique_ptr<Q2DQuickShape> shape(Library().CreateQuickShape(index));
        if (shape->GetParamCount() > 0) shape->GetParam(0).SetValue(1);
        const Bytes stored = StoreArchive([&](CArchive &ar) { shape->Serialize(ar); });
        Q2DQuickShape loaded;
        LoadArchive(stored, [&](CArchive &ar) { loaded.Serialize(ar); });
        EXPECT_TRUE(loaded == *shape) << index;
    }
    // Schema, kind, count, values.
    const auto refuse = [](LONG kind, LONG count) {
        Bytes bytes;
        for (const LONG v : { LONG(1), kind, count })
            for (int b = 0; b < 4; ++b) bytes.push_back(BYTE(v >> (8 * b)));
        return ArchiveCause([&] {
            Q2DQuickShape shape;
            LoadArchive(bytes, [&](CArchive &ar) { shape.Serialize(ar); });
        });
    };
    EXPECT_EQ(refuse(33, 0), CArchiveException::badIndex);
    EXPECT_EQ(refuse(-1, 0), CArchiveException::badIndex);
    EXPECT_EQ(refuse(2, 0), CArchiveException::badIndex);
}

TEST(Q2DFixedAngle, AxesAreExactAndHalvesRoundOutward)
{
    EXPECT_EQ(Q2DSinQuarterReduced(9000), 1.0);
    EXPECT_EQ(Q2DSinQuarterReduced(18000), 0.0);
    EXPECT_EQ(Q2DSinQuarterReduced(-9000), -1.0);
    EXPECT_EQ(Q2DSinFixed(9000), 32767);
    EXPECT_EQ(Q2DSinFixed(27000), -32767);
    EXPECT_EQ(Q2DMulCos(0, 1000), 1000);
    EXPECT_EQ(Q2DNormaliseAngle(-1), 35999);
    EXPECT_EQ(Q2DAddAngles(35000, 2000), 1000);
    // Adding the half first: the double just below one half rounds up.
    EXPECT_EQ(Q2DRoundHalfOut(0.49999999999999994), 1);
    EXPECT_EQ(Q2DRoundHalfOut(-2.5), -3);
    EXPECT_EQ(Q2DRoundHalfOut(1e300), INT_MAX);
    EXPECT_EQ(Q2DClampIndex(0, 9, 5), 4);
}
