// Edge curves and Coons patches.
#include "MeshTestSupport.h"

#include "model/mesh/MeshCurve.h"
#include "model/mesh/MeshPatch.h"

#include <gtest/gtest.h>

using namespace MeshTest;

namespace {

// Builds a curve from literal points: the slots are filled through GetPoint first and SetCount
// then states how many are in use. The tests pass two points for a line or four for a cubic.
CMesh_Curve Curve(std::initializer_list<Q2DDblPoint> points)
{
    CMesh_Curve curve;
    int i = 0;
    for (const Q2DDblPoint& p : points)
        curve.GetPoint(i++) = p;
    curve.SetCount(i);
    return curve;
}

TEST(MeshCurve, LineRaisedToCubicAndBack)
{
    CMesh_Curve curve = Curve({ { 0, 0 }, { 0.3, 0 } });
    curve.ToCubic();
    ASSERT_EQ(curve.GetCount(), 4);
    // Raising puts the inner points at one and two thirds of the line, so 0.3 gives 0.1 and 0.2.
    // Going back keeps only the two ends, and the former fourth point becomes point 1.
    EXPECT_NEAR(curve.GetPoint(1).x, 0.1, 1e-15);
    EXPECT_NEAR(curve.GetPoint(2).x, 0.2, 1e-15);
    curve.ToLine();
    EXPECT_EQ(curve.GetCount(), 2);
    EXPECT_EQ(curve.GetPoint(1), Q2DDblPoint(0.3, 0));
}

TEST(MeshCurve, FlatnessOfAClosedCurveIsItsFarthestHandle)
{
    // The ends coincide, so there is no chord to measure from and the distance to the shared end
    // counts: (3, 4) gives 5, (1, 0) only 1.
    EXPECT_DOUBLE_EQ(Curve({ { 0, 0 }, { 3, 4 }, { 1, 0 }, { 0, 0 } }).GetFlatness(), 5.0);
    // Here the chord lies on the x axis, so the handles are 2 and 1 away and the larger one
    // counts.
    EXPECT_DOUBLE_EQ(Curve({ { 0, 0 }, { 1, 2 }, { 3, -1 }, { 4, 0 } }).GetFlatness(), 2.0);
    EXPECT_DOUBLE_EQ(Curve({ { 0, 0 }, { 1, 1 } }).GetFlatness(), 0.0);
}

TEST(MeshCurve, SplitHalvesMeetOnTheCurve)
{
    const CMesh_Curve curve = Curve({ { 0, 0 }, { 0.2, 0.8 }, { 0.7, -0.3 }, { 1, 0.1 } });
    // At 0.5 a mix-up of t and 1 - t would go unnoticed; 0.3 shows it.
    for (double t : { 0.5, 0.3 }) {
        CMesh_Curve a, b;
        curve.Split(t, a, b);
        const Q2DDblPoint mid = curve.Evaluate(t);
        EXPECT_NEAR(a.Last().x, mid.x, 1e-12);
        EXPECT_NEAR(b.First().y, mid.y, 1e-12);
        // Each half runs over its own 0 to 1. For t = 0.3 the middle of a is the whole curve at
        // 0.15 and the middle of b is at 0.65.
        EXPECT_NEAR(a.Evaluate(0.5).x, curve.Evaluate(t / 2).x, 1e-12);
        EXPECT_NEAR(b.Evaluate(0.5).y, curve.Evaluate((1 + t) / 2).y, 1e-12);
    }
}

TEST(MeshCurve, HitTestFindsTheParameterWithinTheTolerance)
{
    const CMesh_Curve line = Curve({ { 0, 0 }, { 1, 0 } });
    double t = -1;
    EXPECT_FALSE(line.HitTest({ 0.5, 0.001 }, 0.0005, t));
    EXPECT_TRUE(line.HitTest({ 0.25, 0.0004 }, 0.0005, t));
    EXPECT_NEAR(t, 0.25, 1e-12);

    const CMesh_Curve cubic = Curve({ { 0, 0 }, { 0.2, 0.8 }, { 0.7, -0.3 }, { 1, 0.1 } });
    const Q2DDblPoint on = cubic.Evaluate(0.37);
    // The tolerance of 0.001 only decides whether the point hits; the parameter must come out far
    // closer than that.
    ASSERT_TRUE(cubic.HitTestRefined(on, 0.001, t));
    EXPECT_NEAR(t, 0.37, 1e-7);
}

TEST(MeshPatch, StraightUnitPatchIsTheIdentity)
{
    ColourMesh mesh;
    mesh.Create(1, 1);
    CMesh_Patch patch;
    // The mesh spans the unit square with straight borders, so u equals x and v equals y.
    ASSERT_TRUE(patch.Build(mesh.GetNet().GetFirst(), MESH_EAST));
    const Q2DDblPoint p = patch.Evaluate(0.25, 0.75);
    EXPECT_DOUBLE_EQ(p.x, 0.25);
    EXPECT_DOUBLE_EQ(p.y, 0.75);
    double u = 0, v = 0;
    ASSERT_TRUE(patch.FindParametersRefined({ 0.25, 0.75 }, 1e-6, u, v));
    EXPECT_NEAR(u, 0.25, 1e-9);
    EXPECT_NEAR(v, 0.75, 1e-9);
    EXPECT_FALSE(patch.FindParameters({ 1.5, 0.5 }, 1e-6, u, v));
}

TEST(MeshPatch, ParametersOfACurvedPatchGiveBackThePoint)
{
    ColourMesh mesh(false);
    mesh.Create(1, 1);
    auto g = Junctions(mesh);
    CMesh_Node* handle = g[0][0]->GetLink(MESH_EAST);
    handle->m_y = 0.2;  // the top edge bulges down
    // A free mesh lets the corner leave the square; a fixed one would pin it to (1, 1).
    mesh.SetNodePosition(g[1][1], 1.2, 0.9);
    CMesh_Patch patch;
    ASSERT_TRUE(patch.Build(g[0][0], MESH_EAST));
    // Starting from known parameters gives the search an exact answer to find.
    const Q2DDblPoint target = patch.Evaluate(0.3, 0.6);
    double u = 0, v = 0;
    ASSERT_TRUE(patch.FindParametersRefined(target, 1e-8, u, v));
    EXPECT_NEAR(u, 0.3, 1e-6);
    EXPECT_NEAR(v, 0.6, 1e-6);
}

TEST(MeshPatch, IsoCurvesAtTheEndsAreTheSideEdges)
{
    ColourMesh mesh(false);
    mesh.Create(1, 1);
    auto g = Junctions(mesh);
    g[0][0]->GetLink(MESH_SOUTH)->m_x = -0.2;
    // A cubic edge is linked junction, handle, handle, junction, so two steps south reach the
    // second handle.
    g[0][1]->GetLink(MESH_SOUTH)->GetLink(MESH_SOUTH)->m_x = 1.3;
    CMesh_Patch patch;
    ASSERT_TRUE(patch.Build(g[0][0], MESH_EAST));
    // The curve at 0 must match edge 2 and the one at 1 edge 3, control point by control point.
    for (auto [t, edge] : { std::pair { 0.0, 2 }, std::pair { 1.0, 3 } }) {
        const CMesh_Curve iso = patch.IsoCurve(t, true);
        ASSERT_EQ(iso.GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(iso.GetPoint(i).x, patch.GetEdge(edge).GetPoint(i).x, 1e-12);
            EXPECT_NEAR(iso.GetPoint(i).y, patch.GetEdge(edge).GetPoint(i).y, 1e-12);
        }
    }
}

} // namespace
