// Meshes for the tests: a scan mesh whose junctions carry three channel
// values, optionally not held to the unit square, that counts what it scans.
#pragma once

#include "model/mesh/MeshIterator.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/ScanMesh.h"

#include <Raster/ScanQuad.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace MeshTest {

// Stands in for a real mesh in the scan tests: it supplies three channel values per junction and
// logs what a draw does. Drawing asks it for a scan quad, and the one it returns copies its four
// vertices into quads before scanning as usual, while each patch start adds a junction to patches.
// Both logs grow over repeated draws, so a test that counts uses a fresh mesh.
class ColourMesh : public CScanMesh
{
public:
    explicit ColourMesh(bool fixed = true) : m_fixed(fixed) {}

    bool IsFixedToRect() const override { return m_fixed; }
    int GetSamplesDimension() const override { return 3; }
    double GetJunctionValue(const CMesh_Node* node, int channel) const override
    {
        // Nodes are looked up by address, and one that was never given a value reads as 0 in each
        // channel.
        auto found = m_values.find(node);
        return found == m_values.end() ? 0.0 : found->second[channel];
    }
    void SetValue(const CMesh_Node* node, double r, double g, double b) { m_values[node] = { r, g, b }; }
    // Cut patches so that no cell changes a channel by more than the limit.
    double GetMaxParametricDiff() const override { return maxDiff; }
    // The largest change in a single channel counts, not the sum: (0, 0, 0) against (200, 0, 40)
    // gives 200.
    double GetParametricDiff(const CMesh_Node* a, const CMesh_Node* b) const override
    {
        double largest = 0;
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(GetJunctionValue(a, c) - GetJunctionValue(b, c)));
        return largest;
    }
    // With -1 a straight patch stays one quadrilateral even though its corners differ by up to
    // 255; a limit of 4 cuts it into more than 100.
    double maxDiff { -1.0 };

    CScanQuad* CreateScanQuad(Kernel::CBaseBitmap* bitmap) override
    {
        CScanQuad* base = CScanMesh::CreateScanQuad(bitmap);
        auto* counting = new CountingScanQuad(bitmap, this);
        // The base class sets up the options on its own quad, so they are carried over before that
        // quad is deleted.
        counting->m_options = base->m_options;
        delete base;
        return counting;
    }
    void OnStartPatch(CMesh_Node* junction, int, const Q2DMatrix3x3&) override { patches.push_back(junction); }

    std::vector<std::array<CPolyScan_Vertex, 4>> quads;
    std::vector<CMesh_Node*> patches;

private:
    class CountingScanQuad : public CScanQuad
    {
    public:
        CountingScanQuad(Kernel::CBaseBitmap* bitmap, ColourMesh* mesh) : CScanQuad(bitmap), m_mesh(mesh) {}
        void PolyScan() override
        {
            // Recorded before the base scan runs, so the log holds the vertices as they were
            // handed in.
            m_mesh->quads.push_back({ m_vertices[0], m_vertices[1], m_vertices[2], m_vertices[3] });
            CScanQuad::PolyScan();
        }

    private:
        // Not owned; the mesh must outlive the quad, which writes to its log.
        ColourMesh* m_mesh;
    };

    bool m_fixed;
    std::map<const CMesh_Node*, std::array<double, 3>> m_values;
};

// The junctions row by row.
inline std::vector<std::vector<CMesh_Node*>> Junctions(const CMesh& mesh)
{
    std::vector<std::vector<CMesh_Node*>> grid;
    // Goes down the first column and, from each start, east until no junction follows. A 1 x 1
    // mesh gives two rows of two, addressed as [row][column].
    for (CMesh_Node* start = mesh.GetNet().GetFirst(); start; start = start->NextJunction(MESH_SOUTH)) {
        grid.emplace_back();
        for (CMesh_Node* node = start; node; node = node->NextJunction(MESH_EAST))
            grid.back().push_back(node);
    }
    return grid;
}

// Every node in all-iterator order.
inline std::vector<CMesh_Node*> AllNodes(const CMesh& mesh, bool controlPoints = true)
{
    std::vector<CMesh_Node*> nodes;
    CMesh_IteratorAll it(mesh.GetNet());
    it.GotoFirst();
    // GotoFirst takes no filter, so a leading control point has to be stepped over here; the loop
    // only filters later moves.
    if (it.GetCurrent() && !controlPoints && !it.GetCurrent()->IsJunction())
        it.GotoNext(false, true);
    for (; it.GetCurrent(); it.GotoNext(controlPoints, true))
        nodes.push_back(it.GetCurrent());
    return nodes;
}

} // namespace MeshTest
