// The drawable base: transforms through parents, bounds and hits, its
// stream, and the cubic segment's power coefficients.
#include "model/draw/CubicSegment.h"
#include "model/draw/DrawObject.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>
#include <Q2DDblQuad.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Q2DOutline.h>

namespace {

// A drawable whose outline is a rectangle (or none).
class BoxObject : public CDrawObject
{
public:
    explicit BoxObject(const CRect& box, bool outline = true) : m_box(box), m_outline(outline) {}
    // Adds nothing when the outline is switched off or the box is empty, which gives the tests an
    // object with no outline.
    void GetOutline(Q2DOutline& outline) const override
    {
        if (m_outline && !m_box.IsRectEmpty())
            outline.AddRect(m_box);
    }
    // With an outline the base class works out the bounds; without one the box itself is reported,
    // so HitTest still has a rectangle to go by.
    CRect GetBoundingRect() const override { return m_outline ? CDrawObject::GetBoundingRect() : m_box; }

private:
    CRect m_box;
    bool m_outline;
};

// The point is passed by value, so ApplyTo changes the local copy and the caller's point stays as
// it was.
CPoint Map(const Q2DLtBase& t, CPoint p)
{
    t.ApplyTo(p);
    return p;
}

TEST(DrawObject, AccumulatedTransformIsOwnThenParents)
{
    CDrawObject parent, child;
    parent.SetTransform(Q2DLtScale(2, 2));
    child.SetTransform(Q2DLtTranslate(10, 0));
    child.SetParent(&parent);
    // Own first: (1, 1) -> (11, 1) -> (22, 2).
    EXPECT_EQ(Map(child.GetAccumulatedTransform(), CPoint(1, 1)), CPoint(22, 2));
    EXPECT_EQ(child.Clone()->GetParent(), nullptr);
    // Clone returns an object the caller must delete, hence the unique_ptr. The copy has the same
    // transform but is not attached to the parent.
    std::unique_ptr<CDrawObject> copy(child.Clone());
    EXPECT_TRUE(copy->IsSameTransform(child));
    EXPECT_EQ(copy->GetParent(), nullptr);
}

TEST(DrawObject, OffsetMovesInDocumentCoordinates)
{
    CDrawObject parent, child;
    parent.SetTransform(Q2DLtScale(2, 2));
    child.SetParent(&parent);
    // The document offset is carried back through the parent's scale, so the child's own
    // translation becomes (5, 2). Then (1, 1) goes to (6, 3) and, doubled by the parent, to (12,
    // 6).
    child.Offset(CSize(10, 4));
    // The child moves by (10, 4) on the document, not by (20, 8).
    EXPECT_EQ(Map(child.GetAccumulatedTransform(), CPoint(1, 1)), CPoint(12, 6));
    // Without the document-frame flag the transform follows the own one.
    child.Transform(Q2DLtTranslate(1, 0), false);
    // The own translation is now (6, 2), so (1, 1) goes to (7, 3) and then to (14, 6). One unit in
    // the child's frame is two on the document.
    EXPECT_EQ(Map(child.GetAccumulatedTransform(), CPoint(1, 1)), CPoint(14, 6));

    // Parents without an inverse leave the child alone.
    CDrawObject flat, under;
    // A zero x scale cannot be inverted, so there is no way to express a document offset in the
    // child's frame.
    flat.SetTransform(Q2DLtScale(0, 1));
    under.SetParent(&flat);
    under.Offset(CSize(5, 5));
    EXPECT_TRUE(under.IsSameTransform(CDrawObject()));
}

TEST(DrawObject, BoundsQuadAndHits)
{
    BoxObject box(CRect(0, 0, 10, 20));
    box.SetTransform(Q2DLtTranslate(100, 50));
    EXPECT_EQ(box.GetBoundingRect(), CRect(0, 0, 10, 20));
    EXPECT_EQ(box.GetTransformedBounds(), CRect(100, 50, 110, 70));
    Q2DDblQuad quad;
    EXPECT_TRUE(box.GetTransformedQuad(quad));
    Q2DOutline outline;
    box.GetTransformedOutline(outline, nullptr);
    EXPECT_EQ(outline.GetBBox(), CRect(100, 50, 110, 70));

    struct Case {
        const char* what;
        // A reference, so the objects must be declared before the table and outlive it.
        const CDrawObject& object;
        CPoint local;
        bool hit;
    };
    BoxObject noOutline(CRect(0, 0, 10, 10), false), empty(CRect(), false);
    const Case cases[] = {
        { "inside the outline", box, { 5, 5 }, true },
        { "outside the outline", box, { 15, 5 }, false },
        { "no outline: inside the rectangle", noOutline, { 3, 3 }, true },
        { "no outline: right edge is outside", noOutline, { 10, 3 }, false },
        { "empty rectangle is never hit", empty, { 0, 0 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object.HitTest(c.local), c.hit) << c.what;
    // HitTestTransformed takes a point in the transformed frame and HitTest one in the object's
    // own. Here (105, 55) goes back by (100, 50) to (5, 5), which is inside, while (5, 5) would go
    // back to (-95, -45).
    EXPECT_TRUE(box.HitTestTransformed(CPoint(105, 55)));
    EXPECT_FALSE(box.HitTestTransformed(CPoint(5, 5)));

    Q2DDblQuad untouched;
    EXPECT_FALSE(empty.GetTransformedQuad(untouched));
    BoxObject singular(CRect(0, 0, 10, 10));
    // Scaling by zero has no inverse, so no point can be taken back to the object's frame and even
    // the origin is not a hit.
    singular.SetTransform(Q2DLtScale(0, 0));
    EXPECT_FALSE(singular.HitTestTransformed(CPoint(0, 0)));
}

TEST(DrawObject, StoresVersionThenTransformAndNoParent)
{
    CDrawObject parent, object;
    object.SetTransform(Q2DLtTranslate(3, -4));
    object.SetParent(&parent);
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { object.Serialize(ar); });
    ASSERT_GE(bytes.size(), 4u);
    // The version is 10 in the first four bytes, lowest byte first, so the other three are zero.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    CDrawObject loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded.IsSameTransform(object));
    // The stored object had a parent, so a null here shows that the stream does not carry one.
    EXPECT_EQ(loaded.GetParent(), nullptr);
}

TEST(CubicSegment, PowerCoefficients)
{
    CCubicSegment segment;
    // The linear coefficient is 3 * (p1 - p0) and the square one 3 * (p0 - 2 * p1 + p2). For y
    // that gives 3 * 30 = 90 and 3 * (0 - 60 + 30) = -90, and the cubic one is what remains to
    // reach the last point: 0 - 0 - 90 + 90 = 0.
    EXPECT_EQ(segment.Set(0, 0, 10, 30, 20, 30, 30, 0), 90);
    EXPECT_EQ(segment.cx1, 30);
    EXPECT_EQ(segment.cx2, 0);
    EXPECT_EQ(segment.cx3, 0);
    EXPECT_EQ(segment.cy2, -90);
    EXPECT_EQ(segment.cy3, 0);
    // x(1) = x0 + cx1 + cx2 + cx3 lands on the last point.
    segment.Set(5, -7, 40, 12, -3, 99, 17, 2);
    // For x the coefficients are 105, -234 and 141, so 5 + 105 - 234 + 141 = 17.
    EXPECT_EQ(segment.x0 + segment.cx1 + segment.cx2 + segment.cx3, 17);
    EXPECT_EQ(segment.y0 + segment.cy1 + segment.cy2 + segment.cy3, 2);
}

} // namespace
