// The mesh's mouse editor driven by a small host: a memory surface as its
// window's device context and the unit square at (10, 10)-(110, 110).
#include "MeshTestSupport.h"

#include "../RasterTestSupport.h"
#include "model/mesh/MeshItem.h"

#include <afxgdi.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace MeshTest;

namespace {

class HostMesh : public ColourMesh
{
public:
    explicit HostMesh(bool fixed) : ColourMesh(fixed)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 120;
        info.bmiHeader.biHeight = -120;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = ::SelectObject(m_dc, m_bitmap);
        std::fill(m_bits, m_bits + 120 * 120, 0x00FFFFFFu);
    }
    ~HostMesh() override
    {
        RemoveAll();
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }

    CRect GetScreenRect() const override { return CRect(10, 10, 110, 110); }
    CRect GetReferenceRect() const override { return CRect(0, 0, 100, 100); }
    HDC GetDC() override { return m_dc; }
    void OnChanged() override { ++changes; }

    std::vector<DWORD> Pixels() const { return std::vector<DWORD>(m_bits, m_bits + 120 * 120); }
    void Click(int x, int y, UINT flags = 0)
    {
        OnMouseMove(0, x, y);
        OnLButtonDown(flags, x, y);
        OnLButtonUp(flags, x, y);
    }
    void Drag(int x0, int y0, int x1, int y1, UINT flags = 0)
    {
        OnMouseMove(0, x0, y0);
        OnLButtonDown(flags, x0, y0);
        OnMouseMove(flags, (x0 + x1) / 2, (y0 + y1) / 2);
        OnMouseMove(flags, x1, y1);
        OnLButtonUp(flags, x1, y1);
    }

    int changes { 0 };

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    DWORD* m_bits { nullptr };
};

bool Selected(const CMesh_Node* node) { return node->m_flags & CMesh_Node::FlagSelected; }

// The host's window, opaque, as a picture under the test output folder.
void SavePicture(const HostMesh& mesh, const char* name)
{
    auto picture = RasterTest::MakeBitmap(120, 120);
    const auto pixels = mesh.Pixels();
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            reinterpret_cast<DWORD*>(picture->GetBits(CPoint(0, y)))[x] = pixels[y * 120 + x] | 0xFF000000u;
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(picture->Save(CString((std::string(VN_TEST_OUTPUT) + "/" + name).c_str())));
}

std::vector<Q2DDblPoint> Positions(const CMesh& mesh)
{
    std::vector<Q2DDblPoint> points;
    for (CMesh_Node* node : AllNodes(mesh))
        points.emplace_back(node->m_x, node->m_y);
    return points;
}

TEST(MeshEditor, HoverHighlightsAJunctionAndMovingOffRestores)
{
    HostMesh mesh(true);
    mesh.Create(1, 1);
    const auto before = mesh.Pixels();
    mesh.OnMouseMove(0, 11, 9);
    ASSERT_NE(mesh.GetHover(), nullptr);
    EXPECT_EQ(mesh.GetHover()->GetType(), CMesh_Item::TypeJunction);
    EXPECT_NE(mesh.Pixels(), before);
    // The highlighted square reaches four pixels out.
    EXPECT_NE(mesh.Pixels()[(10 - 4) * 120 + 10], 0x00FFFFFFu);
    mesh.OnMouseMove(0, 60, 40);
    EXPECT_EQ(mesh.GetHover()->GetType(), CMesh_Item::TypeNone);
    EXPECT_EQ(mesh.Pixels(), before);
}

TEST(MeshEditor, HitTestOrder)
{
    HostMesh mesh(true);
    mesh.Create(1, 1);
    struct Case {
        CPoint at;
        int type;
    } cases[] = {
        { { 10, 10 }, CMesh_Item::TypeJunction },
        { { 114, 106 }, CMesh_Item::TypeJunction },
        { { 35, 12 }, CMesh_Item::TypeCurvePoint },
        { { 108, 70 }, CMesh_Item::TypeCurvePoint },
        { { 60, 60 }, CMesh_Item::TypeNone },
        { { 35, 20 }, CMesh_Item::TypeNone },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh.HitTest(c.at.x, c.at.y)->GetType(), c.type) << c.at.x << "," << c.at.y;
    auto patch = mesh.HitPatch(35, 60);
    ASSERT_NE(patch, nullptr);
    EXPECT_NEAR(patch->GetPoint().x, 0.25, 0.01);
    EXPECT_NEAR(patch->GetPoint().y, 0.5, 0.01);
    EXPECT_EQ(mesh.HitPatch(115, 60), nullptr);
}

TEST(MeshEditor, ClickSelectsShiftClickToggles)
{
    HostMesh mesh(true);
    mesh.Create(1, 1);
    const auto g = Junctions(mesh);
    mesh.Click(10, 10);
    EXPECT_TRUE(Selected(g[0][0]));
    mesh.Click(110, 10);
    EXPECT_FALSE(Selected(g[0][0]));
    EXPECT_TRUE(Selected(g[0][1]));
    mesh.Click(10, 10, MK_SHIFT);
    EXPECT_TRUE(Selected(g[0][0]));
    EXPECT_TRUE(Selected(g[0][1]));
    mesh.Click(10, 10, MK_SHIFT);
    EXPECT_FALSE(Selected(g[0][0]));
    EXPECT_TRUE(Selected(g[0][1]));
}

TEST(MeshEditor, DraggingASelectedJunctionMovesEverySelectedOneWithItsHandles)
{
    HostMesh mesh(false);
    mesh.Create(2, 2);
    const auto g = Junctions(mesh);
    CMesh_Node* a = g[1][1];
    CMesh_Node* b = g[0][1];
    mesh.Click(60, 60);
    mesh.Click(60, 10, MK_SHIFT);
    ASSERT_TRUE(Selected(a) && Selected(b));
    const Q2DDblPoint handle(a->GetLink(MESH_EAST)->m_x, a->GetLink(MESH_EAST)->m_y);
    mesh.changes = 0;
    mesh.Drag(60, 60, 70, 65);
    EXPECT_NEAR(a->m_x, 0.6, 1e-12);
    EXPECT_NEAR(a->m_y, 0.55, 1e-12);
    EXPECT_NEAR(b->m_x, 0.6, 1e-12);
    EXPECT_NEAR(b->m_y, 0.05, 1e-12);
    EXPECT_NEAR(a->GetLink(MESH_EAST)->m_x, handle.x + 0.1, 1e-12);
    EXPECT_NEAR(a->GetLink(MESH_EAST)->m_y, handle.y + 0.05, 1e-12);
    EXPECT_EQ(mesh.changes, 1);
}

TEST(MeshEditor, RubberBandSelectsTheJunctionsInside)
{
    HostMesh mesh(true);
    mesh.Create(2, 2);
    const auto g = Junctions(mesh);
    mesh.Drag(40, 40, 80, 80);
    EXPECT_TRUE(Selected(g[1][1]));
    EXPECT_FALSE(Selected(g[0][0]));
    // Its handles come with it.
    EXPECT_TRUE(Selected(g[1][1]->GetLink(MESH_EAST)));
    mesh.Drag(0, 0, 20, 20, MK_SHIFT);
    EXPECT_TRUE(Selected(g[0][0]));
    EXPECT_TRUE(Selected(g[1][1]));
    mesh.Drag(0, 0, 20, 20);
    EXPECT_FALSE(Selected(g[1][1]));
}

TEST(MeshEditor, ClickingAnEdgeSetsTheTargetAndClickingItInsertsALine)
{
    HostMesh mesh(true);
    mesh.Create(1, 1);
    mesh.Click(35, 10);
    ASSERT_NE(mesh.GetTarget(), nullptr);
    EXPECT_NEAR(mesh.GetTarget()->GetPoint().x, 0.25, 1e-9);
    mesh.Click(35, 10);
    EXPECT_EQ(mesh.GetTarget(), nullptr);
    EXPECT_EQ(mesh.GetNet().GetPatchColumns(), 2);
    EXPECT_EQ(mesh.GetNet().GetPatchRows(), 1);
    EXPECT_NEAR(Junctions(mesh)[1][1]->m_x, 0.25, 1e-9);

    // A click inside a patch targets a new junction there.
    mesh.Click(85, 60);
    ASSERT_NE(mesh.GetTarget(), nullptr);
    mesh.Click(85, 60);
    EXPECT_EQ(mesh.GetNet().GetPatchColumns(), 3);
    EXPECT_EQ(mesh.GetNet().GetPatchRows(), 2);
}

TEST(MeshEditor, DeleteKeyRemovesTheSelectedInnerJunctionsLines)
{
    HostMesh mesh(true);
    mesh.Create(2, 2);
    mesh.Click(60, 60);
    // An automatic repeat is ignored.
    EXPECT_FALSE(mesh.OnKeyDown(VK_DELETE, 1, 0x4000));
    EXPECT_EQ(mesh.GetNet().GetPatchRows(), 2);
    mesh.changes = 0;
    EXPECT_TRUE(mesh.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(mesh.GetNet().GetPatchRows(), 1);
    EXPECT_EQ(mesh.GetNet().GetPatchColumns(), 1);
    EXPECT_EQ(mesh.changes, 1);
    EXPECT_FALSE(mesh.OnKeyDown('A', 1, 0));

    // A target on an edge deletes that edge's line.
    HostMesh lines(true);
    lines.Create(1, 2);
    lines.Click(60, 30);
    ASSERT_NE(lines.GetTarget(), nullptr);
    EXPECT_TRUE(lines.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(lines.GetNet().GetPatchColumns(), 1);
}

TEST(MeshEditor, EscapeDuringADragRestoresTheMesh)
{
    HostMesh mesh(false);
    mesh.Create(2, 2);
    const auto before = Positions(mesh);
    mesh.OnMouseMove(0, 60, 60);
    mesh.OnLButtonDown(0, 60, 60);
    mesh.OnMouseMove(0, 80, 75);
    EXPECT_NE(Positions(mesh), before);
    mesh.changes = 0;
    EXPECT_TRUE(mesh.OnKeyDown(VK_ESCAPE, 1, 0));
    EXPECT_FALSE(mesh.IsDragging());
    EXPECT_EQ(Positions(mesh), before);
    EXPECT_EQ(mesh.changes, 0);
    mesh.OnLButtonUp(0, 80, 75);
    EXPECT_EQ(Positions(mesh), before);

    // A curve point dragged and cancelled puts its handles back too.
    mesh.OnMouseMove(0, 35, 60);
    ASSERT_EQ(mesh.GetHover()->GetType(), CMesh_Item::TypeCurvePoint);
    mesh.OnLButtonDown(0, 35, 60);
    mesh.OnMouseMove(0, 35, 70);
    EXPECT_NE(Positions(mesh), before);
    mesh.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Positions(mesh), before);
    mesh.OnMouseMove(0, 60, 40);
}

TEST(MeshEditor, TransformModeMovesTheSelectedJunctionsThroughTheQuad)
{
    HostMesh mesh(false);
    mesh.Create(2, 2);
    const auto g = Junctions(mesh);
    // Everything selected: the quad is the whole reference square, its
    // window corners at (10, 10) and (110, 110).
    mesh.Drag(0, 0, 115, 115);
    const auto pixels = mesh.Pixels();
    mesh.SetTransformMode(true);
    ASSERT_TRUE(mesh.IsTransformMode());
    EXPECT_NE(mesh.Pixels(), pixels);
    mesh.OnMouseMove(0, 40, 30);
    EXPECT_EQ(mesh.GetHover()->GetType(), CMesh_Item::TypeTransformQuad);
    mesh.OnMouseMove(0, 116, 60);
    EXPECT_EQ(mesh.GetHover()->GetType(), CMesh_Item::TypeNone);
    // Delete does nothing here; a repeat is still ignored.
    EXPECT_FALSE(mesh.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(mesh.GetNet().GetPatchRows(), 2);

    // The inside moves everything.
    mesh.changes = 0;
    mesh.Drag(40, 30, 50, 35);
    EXPECT_NEAR(g[0][0]->m_x, 0.1, 1e-12);
    EXPECT_NEAR(g[0][0]->m_y, 0.05, 1e-12);
    EXPECT_NEAR(g[1][1]->m_x, 0.6, 1e-12);
    EXPECT_EQ(mesh.changes, 1);

    // The bottom-right corner alone: a perspective pull; its junction
    // follows exactly, the other corners stay, the centre stays where the
    // diagonals cross and the right edge's middle moves in.
    mesh.Drag(120, 115, 100, 95);
    EXPECT_NEAR(g[2][2]->m_x, 0.9, 1e-12);
    EXPECT_NEAR(g[2][2]->m_y, 0.85, 1e-12);
    EXPECT_NEAR(g[0][0]->m_x, 0.1, 1e-12);
    EXPECT_NEAR(g[0][2]->m_x, 1.1, 1e-12);
    EXPECT_NEAR(g[1][1]->m_x, 0.6, 1e-12);
    EXPECT_NEAR(g[1][1]->m_y, 0.55, 1e-12);
    EXPECT_LT(g[1][2]->m_x, 1.1);
    EXPECT_GT(g[1][2]->m_x, 0.9);

    // Escape mid-drag puts the junctions and the quad back.
    const auto before = Positions(mesh);
    mesh.OnMouseMove(0, 60, 50);
    mesh.OnLButtonDown(0, 60, 50);
    mesh.OnMouseMove(0, 80, 70);
    EXPECT_NE(Positions(mesh), before);
    EXPECT_TRUE(mesh.OnKeyDown(VK_ESCAPE, 1, 0));
    EXPECT_EQ(Positions(mesh), before);
    mesh.OnLButtonUp(0, 80, 70);

    // Arrow keys nudge by a window pixel (a hundredth here); repeats ignored.
    EXPECT_FALSE(mesh.OnKeyDown(VK_RIGHT, 1, 0x4000));
    EXPECT_TRUE(mesh.OnKeyDown(VK_RIGHT, 1, 0));
    EXPECT_NEAR(g[0][0]->m_x, 0.11, 1e-12);
    EXPECT_FALSE(mesh.OnKeyDown('A', 1, 0));

    // Leaving the mode takes the quad off the window.
    mesh.SetTransformMode(false);
    mesh.SetTransformMode(true);
    mesh.SetTransformMode(false);
    EXPECT_FALSE(mesh.IsTransformMode());
    mesh.OnMouseMove(0, 60, 50);
    EXPECT_NE(mesh.GetHover()->GetType(), CMesh_Item::TypeTransformQuad);
}

TEST(MeshEditor, TransformModeLeavesUnselectedJunctionsAndFixedCorners)
{
    HostMesh mesh(true);
    mesh.Create(2, 2);
    const auto g = Junctions(mesh);
    mesh.Click(60, 60);
    mesh.SetTransformMode(true);
    // One selected junction has no area: the quad is the whole square.
    mesh.Drag(40, 30, 50, 40);
    EXPECT_NEAR(g[1][1]->m_x, 0.6, 1e-12);
    EXPECT_NEAR(g[1][1]->m_y, 0.6, 1e-12);
    EXPECT_NEAR(g[0][1]->m_x, 0.5, 1e-12);
    EXPECT_NEAR(g[0][0]->m_x, 0.0, 1e-12);
}

// For a person to look at: the editor's XOR drawing of a free 2 x 2 mesh
// with a bent edge, one selected junction (its handles and tangents shown),
// the highlighted junction under the mouse and a target on an edge.
TEST(MeshEditor, PictureOfTheEditorsDrawing)
{
    HostMesh mesh(false);
    mesh.Create(2, 2);
    const auto g = Junctions(mesh);
    mesh.SetControlPointPosition(g[0][0]->GetLink(MESH_SOUTH), 0.1, 0.2);
    mesh.Click(60, 60);
    mesh.DrawItem(mesh.CollectItems().get(), 0);
    mesh.Click(35, 110);
    mesh.OnMouseMove(0, 110, 10);
    SavePicture(mesh, "mesh-editor.png");
}

// For a person to look at: transform mode after the quad's bottom-right
// corner was pulled in; the mesh drawn, the quad with its eight handles.
TEST(MeshEditor, PictureOfTransformMode)
{
    HostMesh mesh(false);
    mesh.Create(2, 2);
    mesh.Drag(0, 0, 115, 115);
    mesh.DrawItem(mesh.CollectItems().get(), 0);
    mesh.SetTransformMode(true);
    mesh.Drag(110, 110, 85, 80);
    mesh.OnMouseMove(0, 2, 2);
    SavePicture(mesh, "mesh-editor-transform.png");
}

} // namespace
