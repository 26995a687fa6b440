// The coloured mesh of a mesh fill and the fill that holds it: colours of
// new junctions, uncoloured nodes, the rectangle's remapping, copying, and
// the current and older archive layouts.
#include "../RasterTestSupport.h"
#include "MeshTestSupport.h"

#include "model/base/LtGeneral.h"
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillMesh.h"
#include "model/mesh/FillMesh.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

#include <cstring>

using MeshTest::AllNodes;
using MeshTest::Junctions;
using RasterTest::MakeBitmap;
using RasterTest::Pixel;
using TestSupport::Bytes;

namespace {

// A 2 x 2 mesh over (0, 0, 80, 60): red, green, blue, yellow corners, the
// middle junction white.
std::unique_ptr<CFillMesh> ColouredMesh()
{
    // Junctions are indexed [row][column], 3 x 3 for a 2 x 2 mesh. Only five of the nine get a
    // colour; the four in the middles of the sides stay without one, which the painting test
    // relies on. Callers hand the mesh to a fill with release().
    auto mesh = std::make_unique<CFillMesh>();
    mesh->Create(2, 2);
    mesh->SetRect(CRect(0, 0, 80, 60));
    mesh->SetInterpolation(CScanMesh::Bilinear);
    const auto g = Junctions(*mesh);
    mesh->SetNodeColour(g[0][0], CRefColour(RGB(255, 0, 0), nullptr));
    mesh->SetNodeColour(g[0][2], CRefColour(RGB(0, 255, 0), nullptr));
    // The one colour with a name, so that the tests can look it up by that name and unlink it.
    mesh->SetNodeColour(g[2][0], CRefColour(RGB(0, 0, 255), _T("Deep")));
    mesh->SetNodeColour(g[2][2], CRefColour(RGB(255, 255, 0), nullptr));
    mesh->SetNodeColour(g[1][1], CRefColour(RGB(255, 255, 255), nullptr));
    return mesh;
}

TEST(FillMesh, NewJunctionsTakeTheColourBetweenTheirNeighbours)
{
    CFillMesh mesh;
    mesh.Create(1, 1);
    const auto g = Junctions(mesh);
    mesh.SetNodeColour(g[0][0], CRefColour(RGB(0, 0, 0), nullptr));
    mesh.SetNodeColour(g[0][1], CRefColour(RGB(255, 255, 255), nullptr));
    // Setting the two colours may already have marked the mesh, so the mark is cleared to let the
    // check after the loop speak for the notifications alone.
    mesh.ClearChanged();
    struct Case {
        double t;
        BYTE expected;
    };
    // The blend is rounded, not truncated: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75
    // gives 64. The ends 0 and 1 give the neighbours' own colours.
    for (const Case& c : { Case { 0.5, 128 }, Case { 0.25, 64 }, Case { 0.0, 0 }, Case { 1.0, 255 } }) {
        // The junction lives on the stack and is never linked into the net: the notification is
        // called directly, so only the colouring is tested, not the split.
        CMesh_Node junction;
        mesh.OnInsertJunction(g[0][0], MESH_EAST, c.t, &junction);
        EXPECT_EQ(mesh.GetNodeColour(&junction).GetRGB(), RGB(c.expected, c.expected, c.expected)) << c.t;
        // The junction dies at the end of this pass, so the mesh has to forget it first; the next
        // pass may well place its junction at the same address.
        mesh.OnRemoveNode(&junction);
    }
    EXPECT_TRUE(mesh.IsChanged());
    // A node without a colour counts as black.
    CMesh_Node stranger;
    EXPECT_EQ(mesh.GetNodeColour(&stranger).GetRGB(), RGB(0, 0, 0));
}

TEST(FillMesh, PaintsItsCornersAndUncolouredNodesBlack)
{
    auto mesh = ColouredMesh();
    WinDEFillMesh fill;
    fill.SetMesh(mesh.release());
    auto bitmap = MakeBitmap(80, 60);
    fill.Render(bitmap.get(), false, false, false);
    // The sampled pixels lie up to one pixel off the coloured junctions. Between black and full
    // colour that is 255 / 40, about 6 levels, across and 255 / 30, about 9, down, so a tolerance
    // below 12 allows for it.
    auto close = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) < 12 && std::abs(GetGValue(a) - GetGValue(b)) < 12 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 12;
    };
    EXPECT_PRED2(close, Pixel(*bitmap, 0, 0), RGB(255, 0, 0));
    EXPECT_PRED2(close, Pixel(*bitmap, 79, 0), RGB(0, 255, 0));
    EXPECT_PRED2(close, Pixel(*bitmap, 0, 59), RGB(0, 0, 255));
    EXPECT_PRED2(close, Pixel(*bitmap, 40, 30), RGB(255, 255, 255));
    // The top-middle junction has no colour: black.
    EXPECT_PRED2(close, Pixel(*bitmap, 40, 0), RGB(0, 0, 0));
    // Quality is lent to the painting and given back.
    EXPECT_EQ(fill.GetMesh()->GetQuality(), 10);
}

TEST(FillMesh, RemappingKeepsNodesInPlaceOrRefusesDegenerateRects)
{
    struct Case {
        const char* what;
        CRect rect;
        bool answer;
        double x;  // the middle junction's new x
    };
    // Node positions are fractions of the rectangle, so they must change for a node to stay put on
    // the page. The middle junction lies at 40: in a rectangle 160 wide that is 40 / 160 = 0.25,
    // in one from 80 to 160 it is (40 - 80) / 80 = -0.5. A zero width allows no such division, so
    // the fractions stay. The new rectangle is stored in each case, even where the answer is
    // false.
    const Case cases[] = {
        { "same rectangle", CRect(0, 0, 80, 60), true, 0.5 },
        { "zero width", CRect(10, 0, 10, 60), false, 0.5 },
        { "twice as wide", CRect(0, 0, 160, 60), false, 0.25 },
        { "moved right by its width", CRect(80, 0, 160, 60), false, -0.5 },
    };
    for (const Case& c : cases) {
        WinDEFillMesh fill;
        fill.SetMesh(ColouredMesh().release());
        EXPECT_EQ(fill.RemapMeshRect(c.rect), c.answer) << c.what;
        EXPECT_EQ(fill.GetMesh()->GetRect(), c.rect) << c.what;
        EXPECT_NEAR(Junctions(*fill.GetMesh())[1][1]->m_x, c.x, 1e-9) << c.what;
    }
    // Scaling and moving leaves the unit positions; a rotation moves them.
    WinDEFillMesh scaled, turned;
    scaled.SetMesh(ColouredMesh().release());
    turned.SetMesh(ColouredMesh().release());
    // Off centre on purpose: a middle junction at 0.5 would stay at about 0.5 under the quarter
    // turn and prove nothing.
    Junctions(*scaled.GetMesh())[1][1]->m_x = 0.3;
    Junctions(*turned.GetMesh())[1][1]->m_x = 0.3;
    scaled.Transform(CLtGeneral(2, 0, 5, 0, 3, 7));
    // The last pixel inside is mapped, not the excluded edge: 79 * 2 + 5 = 163 and 59 * 3 + 7 =
    // 184, then one is added to each for the right and bottom.
    EXPECT_EQ(scaled.GetMesh()->GetRect(), CRect(5, 7, 164, 185));
    EXPECT_NEAR(Junctions(*scaled.GetMesh())[1][1]->m_x, 0.3, 1e-9);
    turned.Transform(CLtGeneral(0, -1, 0, 1, 0, 0));
    // The turn sends (x, y) to (-y, x). Rows 0 to 59 become x from -59 to 0 and columns 0 to 79
    // become y, again with one added at the excluded edges.
    EXPECT_EQ(turned.GetMesh()->GetRect(), CRect(-59, 0, 1, 80));
    EXPECT_GT(std::abs(Junctions(*turned.GetMesh())[1][1]->m_x - 0.3), 0.05);
}

TEST(FillMesh, CopiesAreDeepAndEqual)
{
    WinDEFillMesh source;
    source.SetMesh(ColouredMesh().release());
    std::unique_ptr<WinDEFill> copy(source.Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsEqual(source));
    // Still owned by the copy. Recolouring through this pointer must leave the source as it was,
    // which shows that the two share no mesh.
    auto* held = static_cast<WinDEFillMesh*>(copy.get())->GetMesh();
    held->SetNodeColour(Junctions(*held)[0][0], CRefColour(RGB(1, 2, 3), nullptr));
    EXPECT_FALSE(copy->IsEqual(source));
    EXPECT_EQ(source.GetMesh()->GetNodeColour(Junctions(*source.GetMesh())[0][0]).GetRGB(), RGB(255, 0, 0));
    // The colours are visited for the colour operations.
    EXPECT_TRUE(source.UsesColour(_T("Deep")));
    source.UnlinkColours();
    EXPECT_FALSE(source.UsesColour(_T("Deep")));
}

// Serialize is called directly, without WriteObject, so the stream has no class header and the
// fixed offsets used below count from the mesh's own first value.
Bytes StoreMesh(CFillMesh& mesh)
{
    return TestSupport::StoreArchive([&](CArchive& ar) { mesh.Serialize(ar); });
}

// Copied byte by byte because the values need not be aligned: the first node's links start at
// offset 8 + 4 + 25 = 37.
DWORD DwordAt(const Bytes& bytes, size_t at)
{
    DWORD value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(FillMesh, CurrentAndOlderLayoutsLoadAlike)
{
    auto mesh = ColouredMesh();
    // Not the 10 that the painting test sees, so a load that skipped the quality would show.
    mesh->SetQuality(6);
    const Bytes current = StoreMesh(*mesh);
    EXPECT_EQ(DwordAt(current, 0), 12u);
    EXPECT_EQ(DwordAt(current, 4), 12u);

    // The older layout: the net straight away (its identifiers were
    // addresses, so well above 1000), the mesh's 16, one value more, the
    // settings, then as now.
    Bytes older;
    // Skips the two leading values of 12, which the older layout does not have.
    size_t at = 8;
    // Moves identifiers into the range of the older layout. Zero must stay zero, since it ends the
    // node list and marks a missing link; the same shift for the others keeps links and nodes
    // matched.
    auto shifted = [](DWORD id) { return id ? id + 0x10000 : 0; };
    for (;;) {
        const DWORD id = DwordAt(current, at);
        older.Dword(shifted(id));
        at += 4;
        if (id == 0)
            break;
        // A node record is its identifier, 25 bytes that are the same in both layouts and four
        // link identifiers, 45 bytes in all. Only the identifiers are rewritten.
        older.insert(older.end(), current.begin() + at, current.begin() + at + 25);
        at += 25;
        for (int link = 0; link < 4; ++link, at += 4)
            older.Dword(shifted(DwordAt(current, at)));
    }
    older.Dword(shifted(DwordAt(current, at)));  // the first node
    at += 4;
    older.Dword(DwordAt(current, at));  // 16
    at += 4;
    // The one additional value. It is arbitrary, and the loader must step over it or everything
    // after it is read 4 bytes out of place.
    older.Dword(0xDEADBEEF);
    older.insert(older.end(), current.begin() + at, current.end());

    // The cast gives both pointers the same type, without which the type of the list cannot be
    // deduced.
    for (const Bytes* bytes : { &current, static_cast<const Bytes*>(&older) }) {
        CFillMesh loaded;
        TestSupport::LoadArchive(*bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
        EXPECT_TRUE(loaded.IsEqual(*mesh)) << (bytes == &older ? "older" : "current");
        EXPECT_EQ(loaded.GetEdgeMode(), CScanMesh::EdgeMirror);
        EXPECT_EQ(loaded.GetQuality(), 6);
        // Equality is backed up by painting both meshes and comparing a sparse grid of pixels.
        auto a = MakeBitmap(80, 60), b = MakeBitmap(80, 60);
        mesh->Draw(a.get(), mesh->GetRect());
        loaded.Draw(b.get(), loaded.GetRect());
        for (int y = 0; y < 60; y += 7)
            for (int x = 0; x < 80; x += 9)
                ASSERT_EQ(Pixel(*a, x, y), Pixel(*b, x, y));
    }
}

TEST(FillMesh, FillArchiveRoundTripsAndRefusesForeignObjects)
{
    WinDEFillMesh fill;
    fill.SetMesh(ColouredMesh().release());
    const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&fill); });
    WinDEFill* loaded = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded = ReadFillObject(ar); });
    std::unique_ptr<WinDEFill> owned(loaded);
    ASSERT_TRUE(owned);
    EXPECT_TRUE(owned->IsEqual(fill));
    EXPECT_TRUE(owned->IsMeshFill());

    // A fill without a mesh must also survive the round trip, and two such fills count as equal.
    WinDEFillMesh empty;
    const Bytes none = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&empty); });
    TestSupport::LoadArchive(none, [&](CArchive& ar) { loaded = ReadFillObject(ar); });
    // Frees the fill from the first round trip and takes over the second.
    owned.reset(loaded);
    EXPECT_TRUE(owned->IsEqual(empty));

    Bytes foreign;
    // A colour object stands where the fill's mesh belongs. It is a known class but the wrong one,
    // so the load must fail with badClass instead of treating it as a mesh.
    foreign.NewClass(10, "WinDEFillMesh").Dword(11).Dword(0).NewClass(0, "CRefColour");
    foreign.WideString(u"").WideString(u"").Dword(0).Dword(0);
    EXPECT_EQ(TestSupport::LoadCause(foreign, [](CArchive& ar) { delete ReadFillObject(ar); }),
              CArchiveException::badClass);
}

} // namespace
