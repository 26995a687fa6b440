// The mesh net: creation, walks, positions, copies, its stream and the
// refusal of streams that do not describe a well-formed net.
#include "MeshTestSupport.h"

#include "model/mesh/MeshCurve.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

using namespace MeshTest;
using TestSupport::Bytes;

namespace {

// Counts the nodes that are not junctions, which are the handles of cubic edges; a straight edge
// adds none.
int CountControlPoints(const CMesh& mesh)
{
    int count = 0;
    for (CMesh_Node* node : AllNodes(mesh))
        count += node->IsJunction() ? 0 : 1;
    return count;
}

TEST(MeshModel, FixedMeshHasStraightBordersAndCubicInnerEdges)
{
    // Without an argument the mesh is a fixed one. A single patch has only border edges, so all
    // four are straight and no handle exists.
    ColourMesh one;
    one.Create(1, 1);
    EXPECT_EQ(one.GetNet().GetPatchRows(), 1);
    EXPECT_EQ(one.GetNet().GetPatchColumns(), 1);
    EXPECT_EQ(AllNodes(one).size(), 4u);
    EXPECT_EQ(CountControlPoints(one), 0);

    ColourMesh free(false);
    // Two rows of three patches have 3 x 4 = 12 junctions, and 3 x 3 edges across plus 4 x 2 down
    // make 17.
    free.Create(2, 3);
    EXPECT_EQ(free.GetNet().GetPatchRows(), 2);
    EXPECT_EQ(free.GetNet().GetPatchColumns(), 3);
    // 12 junctions and two handles on each of the 17 edges.
    EXPECT_EQ(AllNodes(free).size(), 12u + 34u);
    EXPECT_EQ(AllNodes(free, false).size(), 12u);
    const auto grid = Junctions(free);
    // The grid is indexed by row, then column: column 2 of 3 lies at x = 2/3 and row 2 of 2 at y =
    // 1.
    EXPECT_DOUBLE_EQ(grid[1][2]->m_x, 2.0 / 3);
    EXPECT_DOUBLE_EQ(grid[2][0]->m_y, 1.0);

    ColourMesh fixed;
    fixed.Create(2, 2);
    // Only the four inner edges are cubic.
    EXPECT_EQ(CountControlPoints(fixed), 8);
}

TEST(MeshModel, AllIteratorWalksRowsWithTheHandlesBelowEachJunction)
{
    ColourMesh straight;
    straight.Create(1, 1);
    const auto corners = Junctions(straight);
    EXPECT_EQ(AllNodes(straight), (std::vector<CMesh_Node*> { corners[0][0], corners[0][1], corners[1][0], corners[1][1] }));

    ColourMesh cubic(false);
    cubic.Create(1, 1);
    const auto g = Junctions(cubic);
    CMesh_Node* tl = g[0][0];
    CMesh_Node* tr = g[0][1];
    CMesh_Node* bl = g[1][0];
    // After each junction come the two handles to its south, then the two to its east, then the
    // next junction of the row. The right column has no east edges and the bottom row no south
    // ones, which leaves 4 junctions and 8 handles.
    const std::vector<CMesh_Node*> expected {
        tl, tl->GetLink(MESH_SOUTH), tl->GetLink(MESH_SOUTH)->GetLink(MESH_SOUTH),
        tl->GetLink(MESH_EAST), tl->GetLink(MESH_EAST)->GetLink(MESH_EAST),
        tr, tr->GetLink(MESH_SOUTH), tr->GetLink(MESH_SOUTH)->GetLink(MESH_SOUTH),
        bl, bl->GetLink(MESH_EAST), bl->GetLink(MESH_EAST)->GetLink(MESH_EAST), g[1][1],
    };
    EXPECT_EQ(AllNodes(cubic), expected);
    EXPECT_EQ(AllNodes(cubic, false), (std::vector<CMesh_Node*> { tl, tr, bl, g[1][1] }));

    CMesh_IteratorRow row(cubic.GetNet());
    row.GotoFirst();
    // With these arguments one step passes over both handles of the top edge and lands on the next
    // junction; a step past the row's end leaves no current node.
    row.GotoNext(false, true);
    EXPECT_EQ(row.GetCurrent(), tr);
    row.GotoNext(false, true);
    EXPECT_EQ(row.GetCurrent(), nullptr);

    ColourMesh empty;
    // An iterator may be made on a net that was never created; it simply has no current node.
    CMesh_IteratorAll none(empty.GetNet());
    none.GotoFirst();
    EXPECT_EQ(none.GetCurrent(), nullptr);
}

TEST(MeshModel, IteratorsCountThemselvesOnTheNet)
{
    ColourMesh mesh;
    mesh.Create(2, 2);
    {
        // The iterators live only in this inner scope, so the count must fall back to zero through
        // their destructors.
        CMesh_IteratorAll a(mesh.GetNet());
        CMesh_IteratorRow b(mesh.GetNet());
        CMesh_IteratorCol c(mesh.GetNet());
        EXPECT_EQ(mesh.GetNet().GetLiveIterators(), 3);
    }
    EXPECT_EQ(mesh.GetNet().GetLiveIterators(), 0);
}

TEST(MeshModel, FixedJunctionsStayOnTheSquare)
{
    ColourMesh mesh;
    mesh.Create(2, 2);
    const auto g = Junctions(mesh);
    // Inner edges are cubic even in a fixed mesh, so the east link of the centre is a handle and
    // not the next junction.
    CMesh_Node* handle = g[1][1]->GetLink(MESH_EAST);
    ASSERT_FALSE(handle->IsJunction());
    struct Case {
        CMesh_Node* node;
        double x, y, expectX, expectY;
    } cases[] = {
        { g[1][0], 0.3, 0.4, 0.0, 0.4 },   // left border: x pinned
        { g[1][1], 1.7, -0.2, 1.0, 0.0 },  // inner junction: clamped
        { g[2][2], 0.5, 0.5, 1.0, 1.0 },   // bottom-right corner
        { handle, 1.7, -3.0, 1.7, -3.0 },  // control points go anywhere
    };
    for (const Case& c : cases) {
        // The pinning happens in SetNodePosition; writing m_x or m_y directly goes round it. The
        // centre sent to (1.7, -0.2) ends at (1, 0), while a handle keeps what it is given.
        mesh.SetNodePosition(c.node, c.x, c.y);
        EXPECT_DOUBLE_EQ(c.node->m_x, c.expectX);
        EXPECT_DOUBLE_EQ(c.node->m_y, c.expectY);
    }
    EXPECT_TRUE(mesh.IsChanged());
}

TEST(MeshModel, CopyIsEqualAndIndependent)
{
    // The source is on the heap so that it can be destroyed before the copy is walked, which shows
    // that the copy has nodes of its own.
    auto source = std::make_unique<ColourMesh>(false);
    source->Create(2, 2);
    ColourMesh copy(false);
    copy.CopyFrom(*source);
    EXPECT_TRUE(copy.IsEqual(*source));

    CMesh_Node* handle = Junctions(copy)[0][0]->GetLink(MESH_EAST);
    // Moving one handle is enough to make the meshes differ, so equality covers control points as
    // well as junctions.
    handle->m_y += 0.01;
    EXPECT_FALSE(copy.IsEqual(*source));
    handle->m_y -= 0.01;
    source.reset();
    // Three by three junctions, and two handles on each of the 12 edges.
    EXPECT_EQ(AllNodes(copy).size(), 9u + 24u);
    EXPECT_EQ(copy.GetNet().GetPatchColumns(), 2);
}

TEST(MeshModel, RegulariseMakesEveryEdgeAStraightCubic)
{
    ColourMesh mesh;
    mesh.Create(2, 2);
    auto g = Junctions(mesh);
    mesh.SetNodePosition(g[1][1], 0.8, 0.3);
    // Gives Regularise both a selection and a node kind to clear, besides the moved position.
    g[1][1]->m_flags = CMesh_Node::FlagSelected | CMesh_Node::Sharp;
    mesh.Regularise();
    // The grid is fetched again so that the checks do not rely on node pointers taken before the
    // call.
    g = Junctions(mesh);
    EXPECT_DOUBLE_EQ(g[1][1]->m_x, 0.5);
    EXPECT_DOUBLE_EQ(g[1][1]->m_y, 0.5);
    EXPECT_EQ(g[1][1]->m_flags, 0u);
    // Border edges become cubic too: 12 edges, 24 handles.
    EXPECT_EQ(CountControlPoints(mesh), 24);
    // The first top edge runs from x = 0 to 0.5. It was a straight border before and now has its
    // first handle a third of the way along.
    CMesh_Curve top;
    ASSERT_TRUE(top.Build(g[0][0], MESH_EAST));
    EXPECT_EQ(top.GetCount(), 4);
    EXPECT_NEAR(top.GetPoint(1).x, 0.5 / 3, 1e-12);
}

// Serialize serves both directions through the archive's mode, so the mesh is taken by a reference
// that is not const.
Bytes Store(CScanMesh& mesh)
{
    return TestSupport::StoreArchive([&](CArchive& ar) { mesh.Serialize(ar); });
}

TEST(MeshStream, SaveAndLoadKeepNodesButNotSelectionAndForceMirrorEdges)
{
    ColourMesh mesh(false);
    mesh.Create(2, 1);
    auto g = Junctions(mesh);
    g[1][0]->m_value = -7;
    // Two flags with different fates: the selection is lost on the way through the stream, the
    // node kind survives.
    g[1][0]->m_flags = CMesh_Node::FlagSelected | CMesh_Node::Smooth;
    mesh.SetNodePosition(g[1][1], 0.9, 0.45);
    mesh.SetQuality(7);
    mesh.SetInterpolation(CScanMesh::Bilinear);
    mesh.SetEdgeMode(CScanMesh::EdgeZero);

    ColourMesh loaded(false);
    TestSupport::LoadArchive(Store(mesh), [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetQuality(), 7);
    EXPECT_EQ(loaded.GetInterpolation(), CScanMesh::Bilinear);
    EXPECT_EQ(loaded.GetEdgeMode(), CScanMesh::EdgeMirror);
    const auto h = Junctions(loaded);
    EXPECT_EQ(h[1][0]->m_value, -7);
    EXPECT_EQ(h[1][0]->m_flags, CMesh_Node::Smooth);
    EXPECT_DOUBLE_EQ(h[1][1]->m_x, 0.9);
    // Loading forced the edge mode to mirror, so it is set back before comparing. The source still
    // has a selected junction and the loaded mesh has none, so equality ignores the selection.
    loaded.SetEdgeMode(CScanMesh::EdgeZero);
    EXPECT_TRUE(loaded.IsEqual(mesh));
    EXPECT_EQ(AllNodes(loaded).size(), AllNodes(mesh).size());
}

// One node record: identifier, junction byte, x, y, value, flags, then the
// east, south, west and north link identifiers.
Bytes& Node(Bytes& b, DWORD id, BYTE junction, double x, double y, DWORD east, DWORD south, DWORD west, DWORD north,
            DWORD value = 0, DWORD flags = 0)
{
    // The order of these calls is the stream's order. A record takes 45 bytes: 4 + 1 + 16 + 4 + 4
    // + 16. A link of 0 means no neighbour on that side.
    return b.Dword(id).Byte(junction).Double(x).Double(y).Dword(value).Dword(flags).Dword(east).Dword(south).Dword(west).Dword(north);
}

// A 1 x 1 straight net: 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
Bytes SquareNet(DWORD firstId = 1)
{
    Bytes b;
    // Flags 0x3 are the selection bit 0x1 and one more bit, so a load must leave 0x2.
    Node(b, 1, 1, 0, 0, 2, 3, 0, 0, 5, 0x3);
    Node(b, 2, 1, 1, 0, 0, 4, 1, 0);
    Node(b, 3, 1, 0, 1, 4, 0, 0, 1);
    Node(b, 4, 1, 1, 1, 0, 0, 3, 2, DWORD(-2), 0x4);
    // An identifier of 0 ends the node list; the identifier of the first, top-left junction
    // follows.
    b.Dword(0).Dword(firstId);
    return b;
}

Bytes ScanMeshStream(const Bytes& net)
{
    Bytes b;
    // The leading DWORD shifts the net by four bytes, which the offsets into this stream must
    // count. After the net, 9 is the quality and the last word is the edge mode.
    b.Dword(12).Append(net).Dword(16).Dword(9).Word(0).Word(1);
    return b;
}

TEST(MeshStream, HandWrittenNetLoadsAsStated)
{
    ColourMesh mesh;
    TestSupport::LoadArchive(ScanMeshStream(SquareNet()), [&](CArchive& ar) { mesh.Serialize(ar); });
    const auto g = Junctions(mesh);
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 2u);
    EXPECT_EQ(g[0][0]->m_value, 5);
    EXPECT_EQ(g[0][0]->m_flags, 0x2u);  // selection dropped
    EXPECT_EQ(g[1][1]->m_value, -2);
    EXPECT_EQ(g[1][1]->m_flags, 0x4u);
    EXPECT_DOUBLE_EQ(g[0][1]->m_x, 1.0);
    EXPECT_DOUBLE_EQ(g[1][0]->m_y, 1.0);
    EXPECT_EQ(mesh.GetQuality(), 9);
    EXPECT_EQ(mesh.GetInterpolation(), CScanMesh::Bilinear);
    EXPECT_EQ(mesh.GetEdgeMode(), CScanMesh::EdgeMirror);

    // Written back, the same bytes (identifiers follow the walk).
    const Bytes written = Store(mesh);
    Bytes expected = ScanMeshStream(SquareNet());
    // The selection bit is not written, and the edge mode was forced to mirror.
    expected[4 + 4 + 1 + 16 + 4] = 0x2;
    // The edge mode is the last word, so its low byte is the second from the end.
    expected[expected.size() - 2] = CScanMesh::EdgeMirror;
    EXPECT_EQ(TestSupport::Hex(written), TestSupport::Hex(expected));
}

TEST(MeshStream, BadNetsAreRefused)
{
    struct Case {
        const char* what;
        Bytes net;
    };
    // Each net breaks a rule of the format, and the loop below expects the same refusal for all of
    // them. The nets are wrapped by ScanMeshStream there, so only the net part is built here.
    std::vector<Case> cases;
    {
        Bytes b;  // link to an identifier that names no node
        Node(b, 1, 1, 0, 0, 2, 3, 0, 0);
        Node(b, 2, 1, 1, 0, 0, 4, 1, 0);
        Node(b, 3, 1, 0, 1, 4, 0, 0, 1);
        Node(b, 4, 1, 1, 1, 9, 0, 3, 2);
        cases.push_back({ "unknown link", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // 2's south link is not mirrored by 4's north link
        Node(b, 1, 1, 0, 0, 2, 3, 0, 0);
        Node(b, 2, 1, 1, 0, 0, 4, 1, 0);
        Node(b, 3, 1, 0, 1, 4, 0, 0, 1);
        // Node 2 names 4 to its south, but the last link here, north, is 0.
        Node(b, 4, 1, 1, 1, 0, 0, 3, 0);
        cases.push_back({ "unmirrored link", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // a row that runs in a circle: 2 east of 1 and 1 east of 2
        // Every link in this net is mirrored, so comparing neighbours finds nothing wrong. Only a
        // walk shows it: east from 1 goes 2, 1, 2 and never ends.
        Node(b, 1, 1, 0, 0, 2, 3, 2, 0);
        Node(b, 2, 1, 1, 0, 1, 4, 1, 0);
        Node(b, 3, 1, 0, 1, 4, 0, 4, 1);
        Node(b, 4, 1, 1, 1, 3, 0, 3, 2);
        cases.push_back({ "cycle", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // two control points looping into each other
        // East from 1 the walk goes 5, 6, 5, 6 and never meets a junction, so following handles
        // needs an end of its own.
        Node(b, 1, 1, 0, 0, 5, 3, 0, 0);
        Node(b, 5, 0, 0.3, 0, 6, 0, 1, 0);
        Node(b, 6, 0, 0.6, 0, 5, 0, 5, 0);
        Node(b, 3, 1, 0, 1, 0, 0, 0, 1);
        cases.push_back({ "control point cycle", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // a control point with a link across its edge
        Node(b, 1, 1, 0, 0, 5, 3, 0, 0);
        // The top edge runs 1, 5, 6, 2. Handle 5 also links south to junction 7, which links back,
        // so the mirror rule holds and only the direction of the link is wrong.
        Node(b, 5, 0, 0.3, 0, 6, 7, 1, 0);
        Node(b, 6, 0, 0.6, 0, 2, 0, 5, 0);
        Node(b, 7, 1, 0.3, 1, 0, 0, 0, 5);
        Node(b, 2, 1, 1, 0, 0, 4, 6, 0);
        Node(b, 3, 1, 0, 1, 4, 0, 0, 1);
        Node(b, 4, 1, 1, 1, 0, 0, 3, 2);
        cases.push_back({ "handle linked across", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // a lone junction is no patch
        // The list ends properly and the first identifier exists, but a patch needs four corners.
        Node(b, 1, 1, 0, 0, 0, 0, 0, 0);
        cases.push_back({ "single junction", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // two nodes with one identifier
        Node(b, 1, 1, 0, 0, 2, 3, 0, 0);
        Node(b, 1, 1, 1, 0, 0, 4, 1, 0);
        cases.push_back({ "duplicate identifier", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // a node outside the grid, linked to nothing
        b = SquareNet();
        // Takes off the end mark and the first identifier, eight bytes, so that another record can
        // be added before both are written again.
        b.resize(b.size() - 8);
        Node(b, 8, 0, 0.5, 0.5, 0, 0, 0, 0);
        cases.push_back({ "stray node", b.Dword(0).Dword(1) });
    }
    {
        Bytes b;  // a position that is not a number
        // The links are those of a good net; only the y of node 1 is bad.
        Node(b, 1, 1, 0, std::nan(""), 2, 3, 0, 0);
        Node(b, 2, 1, 1, 0, 0, 4, 1, 0);
        Node(b, 3, 1, 0, 1, 4, 0, 0, 1);
        Node(b, 4, 1, 1, 1, 0, 0, 3, 2);
        cases.push_back({ "not a number", b.Dword(0).Dword(1) });
    }
    cases.push_back({ "first names no node", SquareNet(7) });
    // Node 4 exists, unlike 7 above, but it has neighbours to the west and north, so it cannot be
    // where the walk starts.
    cases.push_back({ "first is not the top-left", SquareNet(4) });

    for (const Case& c : cases) {
        // A new mesh for each case, so an empty net afterwards is the result of that load alone.
        ColourMesh mesh;
        const int cause = TestSupport::LoadCause(ScanMeshStream(c.net), [&](CArchive& ar) { mesh.Serialize(ar); });
        EXPECT_EQ(cause, CArchiveException::badIndex) << c.what;
        EXPECT_TRUE(mesh.GetNet().IsEmpty()) << c.what;
    }

    // A stream cut short ends in the archive's end-of-file error, the net empty.
    Bytes cut = ScanMeshStream(SquareNet());
    // Four leading bytes and the first record make 49, so 60 bytes end inside the x of the second
    // record, with one node already complete.
    cut.resize(60);
    ColourMesh mesh;
    EXPECT_EQ(TestSupport::LoadCause(cut, [&](CArchive& ar) { mesh.Serialize(ar); }), CArchiveException::endOfFile);
    EXPECT_TRUE(mesh.GetNet().IsEmpty());
}

} // namespace
