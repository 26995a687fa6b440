// The transform quadrilateral: handles hit in window pixels through the
// caller's transform, drags of the inside, corners and edges, and the
// projective matrix from the starting rectangle onto the corners.
#include <QUI/TransformQuad.h>

#include <Q2DLtGeneral.h>

#include <gtest/gtest.h>

namespace {

// Reference units at twice the window's scale, shifted by (10, 20).
const Q2DLtGeneral kToWindow(0.5, 0, 10, 0, 0.5, 20);

QUITransformQuad Square()
{
    QUITransformQuad quad(10);
    quad.SetRect(Q2DDblPoint(0, 0), Q2DDblPoint(200, 100));
    return quad;
}

} // namespace

TEST(TransformQuad, HitsHandlesInsideAndNothing)
{
    const QUITransformQuad quad = Square();
    const struct {
        CPoint point;
        int hit;
    } cases[] = {
        { CPoint(10, 20), QUITransformQuad::HitCorner0 },      { CPoint(114, 24), QUITransformQuad::HitCorner0 + 1 },
        { CPoint(110, 70), QUITransformQuad::HitCorner0 + 2 }, { CPoint(10, 70), QUITransformQuad::HitCorner0 + 3 },
        { CPoint(60, 20), QUITransformQuad::HitEdge0 },        { CPoint(110, 45), QUITransformQuad::HitEdge0 + 1 },
        { CPoint(60, 70), QUITransformQuad::HitEdge0 + 2 },    { CPoint(10, 45), QUITransformQuad::HitEdge0 + 3 },
        { CPoint(40, 40), QUITransformQuad::HitInside },       { CPoint(200, 40), QUITransformQuad::HitNone },
    };
    for (const auto& c : cases)
        EXPECT_EQ(quad.HitTest(c.point, kToWindow), c.hit) << c.point.x << "," << c.point.y;
    EXPECT_EQ(quad.GetBBox(kToWindow), CRect(5, 15, 116, 76));
}

TEST(TransformQuad, DragsAndTheirMatrix)
{
    QUITransformQuad quad = Square();
    EXPECT_TRUE(quad.GetTransformMatrix().IsIdentity());

    // The inside: a translation of the reference by twice the window delta.
    ASSERT_TRUE(quad.OnDragStart(CPoint(40, 40), kToWindow));
    quad.OnDragChange(CPoint(45, 43), kToWindow);
    quad.OnDragEnd(CPoint(50, 45), kToWindow);
    Q2DDblPoint p = quad.GetTransformMatrix().Map(Q2DDblPoint(30, 40));
    EXPECT_NEAR(p.x, 50, 1e-9);
    EXPECT_NEAR(p.y, 50, 1e-9);

    // A corner alone: the starting rectangle's corners land on the quad's.
    quad = Square();
    ASSERT_TRUE(quad.OnDragStart(CPoint(110, 70), kToWindow));
    quad.OnDragEnd(CPoint(90, 60), kToWindow);
    const Q2DMatrix3x3 m = quad.GetTransformMatrix();
    const Q2DDblPoint rect[4] = { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 } };
    for (int i = 0; i < 4; ++i) {
        p = m.Map(rect[i]);
        EXPECT_NEAR(p.x, quad.GetCorner(i).x, 1e-9) << i;
        EXPECT_NEAR(p.y, quad.GetCorner(i).y, 1e-9) << i;
    }
    EXPECT_NEAR(quad.GetCorner(2).x, 160, 1e-9);
    EXPECT_FALSE(m.IsAffine());

    // An edge moves its two corners; a cancelled drag puts them back.
    quad = Square();
    ASSERT_TRUE(quad.OnDragStart(CPoint(110, 45), kToWindow));
    quad.OnDragChange(CPoint(130, 45), kToWindow);
    EXPECT_NEAR(quad.GetCorner(1).x, 240, 1e-9);
    EXPECT_NEAR(quad.GetCorner(2).x, 240, 1e-9);
    quad.OnDragCancel();
    EXPECT_TRUE(quad == Square());
    EXPECT_FALSE(quad.OnDragStart(CPoint(300, 300), kToWindow));

    // A rectangle without area maps nothing.
    QUITransformQuad flat(10);
    flat.SetRect(Q2DDblPoint(5, 5), Q2DDblPoint(5, 50));
    EXPECT_TRUE(flat.GetTransformMatrix().IsIdentity());
}

TEST(TransformQuad, KeysNudgeTheQuadOrItsLastCorner)
{
    QUITransformQuad quad = Square();
    EXPECT_TRUE(quad.OnKeyChange(VK_RIGHT, true, false, kToWindow));
    EXPECT_NEAR(quad.GetCorner(0).x, 2, 1e-9);
    EXPECT_TRUE(quad.OnKeyChange(VK_DOWN, true, true, kToWindow));
    EXPECT_NEAR(quad.GetCorner(3).y, 120, 1e-9);
    EXPECT_TRUE(quad.OnKeyChange(VK_RIGHT, false, false, kToWindow));  // key-up: no move
    EXPECT_NEAR(quad.GetCorner(0).x, 2, 1e-9);
    EXPECT_FALSE(quad.OnKeyChange('A', true, false, kToWindow));

    quad = Square();
    quad.OnDragStart(CPoint(110, 70), kToWindow);
    quad.OnDragEnd(CPoint(110, 70), kToWindow);
    EXPECT_TRUE(quad.OnSysKeyChange(VK_LEFT, true, kToWindow));
    EXPECT_NEAR(quad.GetCorner(2).x, 198, 1e-9);
    EXPECT_NEAR(quad.GetCorner(1).x, 200, 1e-9);
}
