/*
 * Checks the container that shows its children turned in space, along with the rotation matrix
 * type. Matrix angles are in radians, while the container takes and returns degrees. Turned builds
 * a container around one rectangle, and ExpectAngles compares the three stored angles. The tests
 * cover how angles are normalised and preset, how points are projected, how mirroring and turning
 * in the plane change the angles, and finally storage, empty containers and drawing.
 */
#include "ContainersTestSupport.h"

#include "model/base/RotationMatrix.h"
#include "model/objects/containers/Rotate3dDo.h"

#include <cmath>

using namespace ContainersTest;

namespace {

Kernel::CPtr<CRotate3dDo> Turned(const CRect& child, double x, double y, double z, double perspective = 0.5)
{
    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(MakeRect(child).Get());
    turned->OnChildrenChanged();
    turned->SetAngles(x, y, z);
    turned->SetPerspective(perspective);
    return turned;
}

void ExpectAngles(const CRotationVector& a, double x, double y, double z)
{
    EXPECT_NEAR(a.x, x, 1e-9);
    EXPECT_NEAR(a.y, y, 1e-9);
    EXPECT_NEAR(a.z, z, 1e-9);
}

} // namespace

TEST(RotationMatrix, AnglesDecomposeBackToTheRotationTheyMake)
{
    CRotationMatrix identity;
    identity.SetFromAngles(0, 0, 0);
    // Sine and cosine of 0 are exact, so the identity can be compared without a tolerance.
    const CRotationVector v = identity.Transform({ 1, -2, 3 });
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -2);
    EXPECT_EQ(v.z, 3);

    const double pi = std::acos(-1.0);
    struct Case {
        double x, y, z;
    };
    // A turn past 90 degrees about the vertical axis comes back whole.
    for (const Case& c : { Case { 0.3, 0.2, 0.1 }, Case { 0.3, 2.5, 0.1 }, Case { -1.2, -2.9, 3.0 }, Case { 0, 0, -1 } }) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        CRotationMatrix m;
        m.SetFromAngles(c.x, c.y, c.z);
        double x, y, z;
        m.GetAngles(x, y, z);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        EXPECT_NEAR(z, c.z, 1e-9);
    }
    CRotationMatrix edgeOn;
    // With x at a quarter turn the other two rotations act about the same line, so 0.4 and 0.7
    // cannot be told apart; GetAngles reports both as 0. The sine is almost flat there, so x is
    // compared with a wider tolerance.
    edgeOn.SetFromAngles(pi / 2, 0.4, 0.7);
    double x, y, z;
    edgeOn.GetAngles(x, y, z);
    EXPECT_NEAR(x, pi / 2, 1e-6);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);

    CRotationMatrix m;
    m.SetFromAngles(0.3, 0.2, 0.1);
    const CRotationMatrix before = m;
    CRotationMatrix none;
    none.SetRotationZ(0);
    m.MultiplyBy(none);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(m.m[i][j], before.m[i][j]);
}

TEST(Rotate3d, AnglesAreStoredNormalisedAndPresetsApply)
{
    struct Case {
        double x, y, z, storedX, storedY, storedZ;
    };
    // Angles are first wrapped into 0 to 360, and then x and y step from 90 to 91 and from 270 to
    // 271, where the flat drawing would be seen edge-on. So -90 becomes 270 and then 271 for x,
    // but stays 270 for z, which turns within the plane.
    const Case cases[] = {
        { 0, 90, 0, 0, 91, 0 },    { 0, -30, 0, 0, 330, 0 },   { 270, 0, 0, 271, 0, 0 },
        { 400, 10, 370, 40, 10, 10 }, { -90, 0, -90, 271, 0, 270 },
    };
    Kernel::CPtr<CRotate3dDo> turned = Turned(CRect(0, 0, 1000, 1000), 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        turned->SetAngles(c.x, c.y, c.z);
        ExpectAngles(turned->GetAngles(), c.storedX, c.storedY, c.storedZ);
    }
    turned->ApplyPreset(6);
    ExpectAngles(turned->GetAngles(), 300, 315, 0);
    EXPECT_EQ(turned->GetPerspective(), 0.5);
    EXPECT_EQ(turned->GetPreset(), 6);

    // Remembered on one container, preset 1 reproduces it on another.
    Kernel::CPtr<CRotate3dDo> model = Turned(CRect(0, 0, 10, 10), 20, 40, 60, 0.8);
    model->RememberAsDefault();
    EXPECT_EQ(model->GetPreset(), 1);
    turned->ApplyPreset(1);
    ExpectAngles(turned->GetAngles(), 20, 40, 60);
    EXPECT_EQ(turned->GetPerspective(), 0.8);
    // The remembered values are shared between containers, so they are overwritten with those of
    // preset 0; otherwise 20, 40, 60 and 0.8 would still be what preset 1 gives in later tests.
    model->ApplyPreset(0);
    model->RememberAsDefault();
}

TEST(Rotate3d, ProjectionLeavesAFlatViewAloneAndPushesPointsBehindTheEyeOut)
{
    for (double perspective : { 0.0, 0.5, 1.0 }) {
        Kernel::CPtr<CRotate3dDo> flat = Turned(CRect(0, 0, 4000, 2000), 0, 0, 0, perspective);
        EXPECT_EQ(flat->GetBoundsRect(0), CRect(0, 0, 4000, 2000));
        CBaseDoVector curves;
        flat->ConvertToCurves(curves);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0]->GetBoundsRect(0), CRect(0, 0, 4000, 2000));
    }
    // Full perspective puts the eye at the radius of the children's box: a
    // point tipped toward it from beyond lands behind the eye and is
    // projected with k = 0.001 instead of flipping over.
    Kernel::CPtr<CRotate3dDo> steep = Turned(CRect(-1000, -1000, 1000, 1000), 0, 80, 0, 1);
    // Project is called directly below, so the projection is set up first from the current angles,
    // perspective and children's box.
    steep->SetUpProjection();
    const double radians = 80 * 0.017453292519943295;
    const double radius = std::hypot(1000.0, 1000.0) + 1;
    // Guards the premise of the next check: the tipped point comes about 2954 units forward, past
    // the eye at about 1415, where the usual k would be negative.
    ASSERT_GE(3000 * std::sin(radians), radius);
    EXPECT_EQ(steep->Project(-3000, 0).x, static_cast<LONG>(std::trunc(-3000 * std::cos(radians) / 0.001)));
    // In front of the eye the usual division: k = (F - z) / F.
    const double k = (radius - 500 * std::sin(radians)) / radius;
    // Here the point comes forward by about 492, so k is about 0.652, and -86.8 divided by it
    // gives -133 after truncation toward zero.
    EXPECT_EQ(steep->Project(-500, 0).x, static_cast<LONG>(std::trunc(-500 * std::cos(radians) / k)));
    // And a point at the centre never moves.
    EXPECT_EQ(steep->Project(0, 0), CPoint(0, 0));
}

TEST(Rotate3d, MirroringTurnsTheViewAndRotatingInThePlaneKeepsTheTilt)
{
    Kernel::CPtr<CRotate3dDo> turned = Turned(CRect(0, 0, 4000, 2000), 20, 30, 0);
    // This mirrors left to right within the box, which maps onto itself. The view follows by
    // negating the y angle, 30 to 330; the top to bottom mirror below does the same to x, 20 to
    // 340.
    turned->Transform(Q2DLtGeneral(-1, 0, 4000, 0, 1, 0));
    ExpectAngles(turned->GetAngles(), 20, 330, 0);
    turned->Transform(Q2DLtGeneral(1, 0, 0, 0, -1, 2000));
    ExpectAngles(turned->GetAngles(), 340, 330, 0);

    Kernel::CPtr<CRotate3dDo> spun = Turned(CRect(0, 0, 4000, 2000), 0, 0, 10);
    spun->RotateInPlane(Q2DLtGeneral(), 25);
    ExpectAngles(spun->GetAngles(), 0, 0, 35);
    // The turn of 25 went into the z angle, 10 + 25 = 35, and left the children's geometry alone.
    EXPECT_EQ(spun->GetChildrenBounds(0), CRect(0, 0, 4000, 2000));
}

TEST(Rotate3d, RoundTripsAndAnEmptyContainerMeasuresLikeAnEmptyGroup)
{
    Kernel::CPtr<CRotate3dDo> turned = Turned(CRect(0, 0, 4000, 2000), 300, 45, 10, 0.25);
    turned->ApplyPreset(7);
    // Perspective is set after the preset so that 0.25 is the value stored. The preset replaces
    // the z angle of 10 with 0, and its number stays 7 despite the changed perspective.
    turned->SetPerspective(0.25);
    Kernel::CPtr<CRotate3dDo> loaded = RoundTrip(turned.Get());
    ASSERT_TRUE(loaded);
    ExpectAngles(loaded->GetAngles(), 300, 45, 0);
    EXPECT_EQ(loaded->GetPerspective(), 0.25);
    EXPECT_EQ(loaded->GetPreset(), 7);
    EXPECT_EQ(loaded->GetBoundsRect(0), turned->GetBoundsRect(0));

    Kernel::CPtr<CRotate3dDo> empty = new CRotate3dDo;
    empty->SetAngles(10, 20, 30);
    EXPECT_EQ(empty->GetBoundsRect(2), ObjectsTest::MakeGroup({})->GetBoundsRect(2));
    CCanvas canvas(CRect(0, 0, 1000, 1000));
    empty->RenderEffects(&canvas.stack);
    CBaseDoVector curves;
    empty->ConvertToCurves(curves);
    EXPECT_TRUE(curves.empty());
}

TEST(Rotate3d, DrawingWarpsTheChildOntoItsProjection)
{
    Kernel::CPtr<CRotate3dDo> turned = Turned(CRect(0, 0, 10000, 10000), 0, 60, 0);
    // Without perspective a turn of 60 degrees would halve the width to 5000; the limit of 7000
    // leaves room for the nearer half, which perspective enlarges. That enlargement also makes the
    // box taller than the square.
    const CRect box = turned->GetBoundsRect(0);
    // Turned about the vertical axis the square is narrower, one side taller.
    EXPECT_LT(box.Width(), 7000);
    EXPECT_GT(box.Height(), 10000);
    CCanvas canvas(CRect(-2000, -4000, 12000, 14000));
    turned->RenderEffects(&canvas.stack);
    EXPECT_EQ(canvas.At(5000, 5000), RGB(200, 40, 40)) << "the middle stays";
    EXPECT_EQ(canvas.At(1000, 5000), RGB(255, 255, 255)) << "the near side moved in";
    EXPECT_EQ(canvas.At(9000, 5000), RGB(255, 255, 255)) << "the far side moved in";
}
