// Topology edits of the mesh net and the node edits of the mesh: each edit
// leaves a net that its own stream reloads (the loader refuses any net that
// is not well formed), and the owner hears of every change.
#include "MeshTestSupport.h"

#include "model/mesh/MeshCurve.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

using namespace MeshTest;

namespace {

// Counts the notifications and checks that every node they name is alive.
class RecordingMesh : public ColourMesh
{
public:
    // A fixed mesh is created with straight border edges and cubic inner ones; a free one has
    // cubic borders too. A cubic edge carries two handle nodes between its junctions, so a link
    // from a junction may lead to a handle first.
    explicit RecordingMesh(bool fixed = true) : ColourMesh(fixed) {}
    void OnInsertJunction(CMesh_Node* node, int, double, CMesh_Node* junction) override
    {
        ++junctions;
        touched += node->m_x + junction->m_x;
    }
    // The comma makes both steps one expression: count the call, then read the node.
    void OnInsertSpline(CMesh_Node* node, int, double) override { ++insertedLines, touched += node->m_x; }
    void PreDeleteSpline(CMesh_Node* node, int) override { ++preDeletes, touched += node->m_x; }
    void OnDeleteSpline(CMesh_Node* node, int) override { ++deletedLines, touched += node->m_x; }
    void OnRemoveNode(CMesh_Node* node) override { ++removed, touched += node->m_x; }

    int junctions { 0 }, insertedLines { 0 }, preDeletes { 0 }, deletedLines { 0 }, removed { 0 };
    // The sum is never compared. Reading m_x is the point, since it forces an access to each node
    // that a notification names.
    double touched { 0 };
};

// The net survives its own stream: the loader checks every net invariant.
void ExpectWellFormed(CScanMesh& mesh)
{
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { mesh.Serialize(ar); });
    // Built with the same fixed setting as the saved mesh, so that both follow the same border
    // rules.
    ColourMesh loaded(mesh.IsFixedToRect());
    EXPECT_NO_THROW(TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }));
    // A stream can load without an exception and still hold a different net, so the patch counts
    // are compared as well.
    EXPECT_EQ(loaded.GetNet().GetPatchRows(), mesh.GetNet().GetPatchRows());
    EXPECT_EQ(loaded.GetNet().GetPatchColumns(), mesh.GetNet().GetPatchColumns());
}

// Masks off whatever else the flags hold; the int lets a failed check print a number.
int Smoothness(const CMesh_Node* node) { return int(node->m_flags & CMesh_Node::SmoothnessMask); }

// A null node ends only this helper, not the test that called it, so callers that go on to use the
// node need it to be valid.
void ExpectAt(const CMesh_Node* node, double x, double y)
{
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->m_x, x, 1e-12);
    EXPECT_NEAR(node->m_y, y, 1e-12);
}

TEST(MeshEdit, InsertJunctionSplitsStraightEdgeIntoStraightHalves)
{
    RecordingMesh mesh;
    mesh.Create(1, 1);
    auto g = Junctions(mesh);
    CMesh_Node* left = g[0][0];
    CMesh_Node* right = g[0][1];
    // Sharp on one end only: the split must leave it alone, while the symmetric left end is
    // loosened to smooth.
    right->m_flags = CMesh_Node::Sharp;
    mesh.ClearChanged();

    CMesh_Node* j = mesh.GetNet().InsertJunction(left, MESH_EAST, 0.5);
    ExpectAt(j, 0.5, 0);
    EXPECT_EQ(Smoothness(j), int(CMesh_Node::Smooth));
    EXPECT_EQ(left->GetLink(MESH_EAST), j);
    EXPECT_EQ(j->GetLink(MESH_EAST), right);
    EXPECT_EQ(Smoothness(left), int(CMesh_Node::Smooth));  // was symmetric
    EXPECT_EQ(Smoothness(right), int(CMesh_Node::Sharp));
    EXPECT_EQ(mesh.junctions, 1);
    EXPECT_TRUE(mesh.IsChanged());
    // Only an inner parameter of an existing edge splits.
    EXPECT_EQ(mesh.GetNet().InsertJunction(left, MESH_EAST, 0.0), nullptr);
    // A parameter of 0 or 1 would put a second junction on top of an existing one, and the
    // top-left junction has no edge to the west. All are answered with null.
    EXPECT_EQ(mesh.GetNet().InsertJunction(left, MESH_EAST, 1.0), nullptr);
    EXPECT_EQ(mesh.GetNet().InsertJunction(left, MESH_WEST, 0.5), nullptr);
}

TEST(MeshEdit, InsertJunctionKeepsTheCubicEdgesShape)
{
    ColourMesh mesh(false);
    mesh.Create(1, 1);
    CMesh_Node* tl = Junctions(mesh)[0][0];
    // The handles are chained between the junctions, so the first link east is the near handle and
    // its own link east the far one. Opposite offsets bend the edge into an S, which a wrong split
    // could not imitate.
    tl->GetLink(MESH_EAST)->m_y = -0.2;
    tl->GetLink(MESH_EAST)->GetLink(MESH_EAST)->m_y = 0.3;
    CMesh_Curve before;
    // Built before the split because inserting the junction moves the edge's handles; it is the
    // reference for both halves.
    ASSERT_TRUE(before.Build(tl, MESH_EAST));

    CMesh_Node* j = mesh.GetNet().InsertJunction(tl, MESH_EAST, 0.3);
    const Q2DDblPoint split = before.Evaluate(0.3);
    ExpectAt(j, split.x, split.y);
    CMesh_Curve first, second;
    ASSERT_TRUE(first.Build(tl, MESH_EAST));
    ASSERT_TRUE(second.Build(j, MESH_EAST));
    EXPECT_EQ(first.GetCount(), 4);
    EXPECT_EQ(second.GetCount(), 4);
    // The halves have their own parameters from 0 to 1: s on the first is 0.3 * s on the old edge
    // and s on the second is 0.3 + 0.7 * s. For s = 0.5 that is 0.15 and 0.65.
    for (double s : { 0.25, 0.5, 0.75 }) {
        EXPECT_LT(first.Evaluate(s).Distance(before.Evaluate(0.3 * s)), 1e-12);
        EXPECT_LT(second.Evaluate(s).Distance(before.Evaluate(0.3 + 0.7 * s)), 1e-12);
    }
}

TEST(MeshEdit, InsertSplineAddsALineAcrossTheMesh)
{
    RecordingMesh straight;
    straight.Create(1, 1);
    // The parameter is measured along the named edge and used for each edge the new line crosses,
    // so top and bottom both get a junction at x = 0.25.
    straight.GetNet().InsertSpline(Junctions(straight)[0][0], MESH_EAST, 0.25);
    auto g = Junctions(straight);
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 3u);
    ExpectAt(g[0][1], 0.25, 0);
    ExpectAt(g[1][1], 0.25, 1);
    EXPECT_EQ(g[0][1]->GetLink(MESH_SOUTH), g[1][1]);  // straight
    EXPECT_EQ(straight.GetNet().GetPatchColumns(), 2);
    // One notification for the whole line, however many junctions it needs.
    EXPECT_EQ(straight.insertedLines, 1);
    ExpectWellFormed(straight);

    // Across cubic edges the new edge is cubic, its handles blended from the
    // crossed edges: on a regular grid they sit at a third and two thirds.
    ColourMesh cubic(false);
    cubic.Create(2, 1);
    // Starts from the middle row going west, yet the line runs through both rows: node and
    // direction only pick the column of patches to split. At 0.5 the direction does not change the
    // position.
    cubic.GetNet().InsertSpline(Junctions(cubic)[1][1], MESH_WEST, 0.5);
    g = Junctions(cubic);
    ASSERT_EQ(g.size(), 3u);
    ASSERT_EQ(g[0].size(), 3u);
    for (int row = 0; row < 2; ++row) {
        CMesh_Curve edge;
        ASSERT_TRUE(edge.Build(g[row][1], MESH_SOUTH));
        ASSERT_EQ(edge.GetCount(), 4);
        EXPECT_NEAR(edge.GetPoint(0).x, 0.5, 1e-12);
        // For row 1 the edge runs from 0.5 to 1, so its handles lie at 0.5 + 0.5 / 3 = 0.667 and
        // 0.5 + 1 / 3 = 0.833.
        EXPECT_NEAR(edge.GetPoint(1).y, row * 0.5 + 0.5 / 3, 1e-12);
        EXPECT_NEAR(edge.GetPoint(2).y, row * 0.5 + 1.0 / 3, 1e-12);
    }
    ExpectWellFormed(cubic);
}

TEST(MeshEdit, InsertTwoSplinesPutsAJunctionInsideThePatch)
{
    ColourMesh mesh;
    mesh.Create(1, 1);
    // Adds one line in each direction, so a single patch becomes 2 x 2. The two parameters place
    // the crossing along and across the patch.
    mesh.GetNet().InsertTwoSplines(Junctions(mesh)[0][0], MESH_EAST, 0.5, 0.5);
    const auto g = Junctions(mesh);
    ASSERT_EQ(g.size(), 3u);
    ASSERT_EQ(g[1].size(), 3u);
    ExpectAt(g[1][1], 0.5, 0.5);
    ExpectWellFormed(mesh);
}

TEST(MeshEdit, CanDeleteSplineAndNode)
{
    ColourMesh fixed;
    fixed.Create(2, 2);
    ColourMesh free(false);
    free.Create(2, 2);
    ColourMesh freeSmall(false);
    freeSmall.Create(1, 2);
    // These hold pointers into the three nets. They stay valid because the checks below only ask
    // questions and edit nothing.
    const auto f = Junctions(fixed), r = Junctions(free), s = Junctions(freeSmall);
    struct Case {
        const char* what;
        // A reference, so that each mesh is queried in place; the meshes outlive the table.
        const CMesh& mesh;
        const CMesh_Node* node;
        // The direction names the line's axis through the node and needs no link that way: the
        // bottom-right junction with south still means the right border column.
        int direction;
        bool line;
    } cases[] = {
        { "inner row", fixed, f[1][0], MESH_EAST, true },
        { "inner column", fixed, f[0][1], MESH_SOUTH, true },
        { "fixed border row", fixed, f[0][0], MESH_EAST, false },
        { "fixed border column", fixed, f[2][2], MESH_SOUTH, false },
        { "free border with two lines beside", free, r[0][0], MESH_EAST, true },
        { "free border column", free, r[0][2], MESH_SOUTH, true },
        { "free border of a one-row mesh", freeSmall, s[0][0], MESH_EAST, false },
    };
    // An inner line may go, a fixed border may not, and a free border may go only while a patch
    // remains: with one row, removing the top line would leave none.
    for (const Case& c : cases)
        EXPECT_EQ(c.mesh.CanDeleteSpline(c.node, c.direction), c.line) << c.what;

    EXPECT_TRUE(fixed.CanDeleteNode(f[1][1]));
    EXPECT_TRUE(fixed.CanDeleteNode(f[0][1]));   // not a corner
    EXPECT_FALSE(fixed.CanDeleteNode(f[0][0]));  // corner of a fixed mesh
    // In a free mesh even a corner can go, provided the lines through it can.
    EXPECT_TRUE(free.CanDeleteNode(r[0][0]));
    ColourMesh minimal(false);
    minimal.Create(1, 1);
    // In a 1 x 1 mesh no line can be spared, so no junction can either.
    EXPECT_FALSE(minimal.CanDeleteNode(Junctions(minimal)[0][0]));
}

TEST(MeshEdit, DeleteSplineJoinsTheCrossingEdges)
{
    // Fixed: the straight borders crossing the inner line become one edge.
    RecordingMesh fixed;
    fixed.Create(1, 2);
    // The node given is the lower end of the line, yet the junction at the top goes too.
    fixed.GetNet().DeleteSpline(Junctions(fixed)[1][1], MESH_SOUTH);
    auto g = Junctions(fixed);
    EXPECT_EQ(fixed.GetNet().GetPatchColumns(), 1);
    EXPECT_EQ(fixed.GetNet().GetPatchRows(), 1);
    // The borders were straight on both sides of the line, so the joined edge has no handles and
    // links the corners directly.
    EXPECT_EQ(g[0][0]->GetLink(MESH_EAST), g[0][1]);
    EXPECT_EQ(fixed.preDeletes, 1);
    EXPECT_EQ(fixed.deletedLines, 1);
    // Two junctions and the inner line's two handles.
    EXPECT_EQ(fixed.removed, 4);
    ExpectWellFormed(fixed);

    // Free: a crossing edge cubic on both sides keeps its outer handles.
    ColourMesh free(false);
    free.Create(1, 2);
    g = Junctions(free);
    // Positions are copied, not node pointers, because the deletion may free or replace the
    // handles.
    const Q2DDblPoint outer1(g[0][0]->GetLink(MESH_EAST)->m_x, g[0][0]->GetLink(MESH_EAST)->m_y);
    const CMesh_Node* beforeRight = g[0][2]->GetLink(MESH_WEST);
    const Q2DDblPoint outer2(beforeRight->m_x, beforeRight->m_y);
    // The top edges have handles at 1/6, 1/3 and 2/3, 5/6. Joining them drops the inner pair, next
    // to the deleted line, and keeps 1/6 and 5/6 exactly.
    free.GetNet().DeleteSpline(g[0][1], MESH_SOUTH);
    g = Junctions(free);
    CMesh_Curve top;
    ASSERT_TRUE(top.Build(g[0][0], MESH_EAST));
    ASSERT_EQ(top.GetCount(), 4);
    EXPECT_EQ(top.GetPoint(1), outer1);
    EXPECT_EQ(top.GetPoint(2), outer2);
    ExpectWellFormed(free);
}

TEST(MeshEdit, DeletingTheFirstRowOrColumnMovesTheFirstNode)
{
    for (int direction : { MESH_EAST, MESH_SOUTH }) {
        ColourMesh mesh(false);
        mesh.Create(2, 2);
        const auto g = Junctions(mesh);
        // The net starts at its top-left junction. Deleting the top row passes that role to the
        // junction below, deleting the left column to the one on the right. The new first node is
        // picked before the edit, while the old grid is still valid.
        CMesh_Node* next = direction == MESH_EAST ? g[1][0] : g[0][1];
        mesh.GetNet().DeleteSpline(g[0][0], direction);
        EXPECT_EQ(mesh.GetNet().GetFirst(), next);
        ExpectWellFormed(mesh);
    }
}

TEST(MeshEdit, RemoveJunctionTakesItsRowAndColumn)
{
    ColourMesh mesh;
    mesh.Create(2, 2);
    // Both lines through an inner junction are inner lines, so both go and 2 x 2 becomes 1 x 1.
    mesh.GetNet().RemoveJunction(Junctions(mesh)[1][1]);
    EXPECT_EQ(mesh.GetNet().GetPatchRows(), 1);
    EXPECT_EQ(mesh.GetNet().GetPatchColumns(), 1);
    ExpectWellFormed(mesh);

    // A border junction of a fixed mesh loses only its inner line.
    ColourMesh border;
    border.Create(2, 2);
    // The junction lies on the top border, which a fixed mesh keeps, so only the column through it
    // is deleted.
    border.GetNet().RemoveJunction(Junctions(border)[0][1]);
    EXPECT_EQ(border.GetNet().GetPatchRows(), 2);
    EXPECT_EQ(border.GetNet().GetPatchColumns(), 1);
    ExpectWellFormed(border);
}

TEST(MeshEdit, OppositeHandleFollowsTheJunctionsSmoothness)
{
    struct Case {
        const char* what;
        DWORD smoothness;
        Q2DDblPoint moveTo;
        Q2DDblPoint opposite;
    };
    // The inner junction (0.5, 0.5) of a free 2 x 2 mesh; its east handle
    // starts at (2/3, 0.5) and the west one at (1/3, 0.5).
    const Case cases[] = {
        { "symmetric mirrors", CMesh_Node::Symmetric, { 0.6, 0.6 }, { 0.4, 0.4 } },
        { "smooth keeps the length", CMesh_Node::Smooth, { 0.5, 0.75 }, { 0.5, 0.5 - 1.0 / 6 } },
        { "sharp leaves it", CMesh_Node::Sharp, { 0.6, 0.6 }, { 1.0 / 3, 0.5 } },
        { "smooth handle on its junction", CMesh_Node::Smooth, { 0.5, 0.5 }, { 1.0 / 3, 0.5 } },
    };
    for (const Case& c : cases) {
        ColourMesh mesh(false);
        mesh.Create(2, 2);
        CMesh_Node* centre = Junctions(mesh)[1][1];
        // Replaces all the flags, so each case starts from its smoothness alone.
        centre->m_flags = c.smoothness;
        CMesh_Node* east = centre->GetLink(MESH_EAST);
        CMesh_Node* west = centre->GetLink(MESH_WEST);
        mesh.SetControlPointPosition(east, c.moveTo.x, c.moveTo.y);
        ExpectAt(east, c.moveTo.x, c.moveTo.y);
        EXPECT_NEAR(west->m_x, c.opposite.x, 1e-12) << c.what;
        EXPECT_NEAR(west->m_y, c.opposite.y, 1e-12) << c.what;
    }
}

TEST(MeshEdit, DragCurvePointMovesThePointByTheDelta)
{
    ColourMesh mesh(false);
    mesh.Create(1, 1);
    const auto g = Junctions(mesh);
    CMesh_Node* tl = g[0][0];
    for (CMesh_Node* j : g[0])
        j->m_flags = CMesh_Node::Sharp;
    CMesh_Node* h1 = tl->GetLink(MESH_EAST);
    CMesh_Node* h2 = h1->GetLink(MESH_EAST);
    // The handle positions at the start of the drag. The delta is the whole movement since then,
    // so repeated calls during one drag must pass the same start.
    const Q2DDblPoint start[2] = { { h1->m_x, h1->m_y }, { h2->m_x, h2->m_y } };

    mesh.DragCurvePoint(tl, MESH_EAST, 0.5, start, Q2DDblPoint(0.03, 0));
    // At the middle the two handles weigh 3/8 each, 3/4 together. Moving both by 0.04 therefore
    // moves the point by 0.04 * 3/4 = 0.03.
    EXPECT_NEAR(h1->m_x - start[0].x, 0.04, 1e-12);
    EXPECT_NEAR(h2->m_x - start[1].x, 0.04, 1e-12);

    CMesh_Curve before;
    before.Build(tl, MESH_EAST);
    const Q2DDblPoint was[2] = { { h1->m_x, h1->m_y }, { h2->m_x, h2->m_y } };
    // At 0.3 the handles weigh unequally, 0.441 and 0.189, so their shifts are not spelled out
    // here; what counts is that the point on the curve moves by exactly the delta.
    mesh.DragCurvePoint(tl, MESH_EAST, 0.3, was, Q2DDblPoint(0.01, -0.05));
    CMesh_Curve after;
    after.Build(tl, MESH_EAST);
    EXPECT_LT(after.Evaluate(0.3).Distance(before.Evaluate(0.3) + Q2DDblPoint(0.01, -0.05)), 1e-12);

    // The ends are junctions: a drag there is ignored, not divided by zero.
    for (double t : { 0.0, 1.0 }) {
        const Q2DDblPoint now[2] = { { h1->m_x, h1->m_y }, { h2->m_x, h2->m_y } };
        mesh.DragCurvePoint(tl, MESH_EAST, t, now, Q2DDblPoint(0.1, 0.1));
        // Exact equality, since an ignored drag must leave the handles untouched, not merely
        // close.
        EXPECT_EQ(h1->m_x, now[0].x);
        EXPECT_TRUE(std::isfinite(h2->m_y));
        EXPECT_EQ(h2->m_y, now[1].y);
    }

    // A straight edge does not change.
    ColourMesh straight;
    straight.Create(1, 1);
    CMesh_Node* corner = Junctions(straight)[0][0];
    // The start positions come from the other mesh, which does no harm: a straight edge has no
    // handles to set.
    straight.DragCurvePoint(corner, MESH_EAST, 0.5, start, Q2DDblPoint(0.1, 0.1));
    EXPECT_EQ(corner->GetLink(MESH_EAST), Junctions(straight)[0][1]);
}

} // namespace
