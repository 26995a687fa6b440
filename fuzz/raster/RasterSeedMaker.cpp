// Writes meshes and fills of every kind into the folder given, each behind
// the selector byte the raster fuzz target reads first.
#include "core/RefColour.h"
#include "view/raster/fills/WinDEFillBlend.h"
#include "view/raster/fills/WinDEFillColourCurveConical.h"
#include "view/raster/fills/WinDEFillColourCurveLinear.h"
#include "view/raster/fills/WinDEFillConical.h"
#include "view/raster/fills/WinDEFillEllipse.h"
#include "view/raster/fills/WinDEFillLinear.h"
#include "view/raster/fills/WinDEFillNone.h"
#include "view/raster/fills/WinDEFillRadial.h"
#include "view/raster/fills/WinDEFillSolid.h"
#include "view/raster/fills/WinDEFillSquare.h"
#include "view/raster/mesh/MeshNode.h"
#include "view/raster/mesh/ScanMesh.h"

#include <afx.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& path, BYTE selector, const std::function<void(CArchive&)>& store)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        store(ar);
        ar.Close();
    }
    const ULONGLONG size = mem.GetLength();
    BYTE* bytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(&selector, 1, 1, f) == 1 && std::fwrite(bytes, 1, size_t(size), f) == size;
    if (f)
        ok = std::fclose(f) == 0 && ok;
    free(bytes);
    return ok;
}

class FreeMesh : public CScanMesh
{
public:
    bool IsFixedToRect() const override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    int n = 0;
    auto meshSeed = [&](CScanMesh& mesh) {
        ok = Write(folder + "/mesh" + std::to_string(n++), 0, [&](CArchive& ar) { mesh.Serialize(ar); }) && ok;
    };
    CScanMesh one;
    one.Create(1, 1);
    meshSeed(one);
    FreeMesh bent;
    bent.Create(2, 3);
    bent.GetNet().GetFirst()->GetLink(MESH_EAST)->m_y = 0.3;
    bent.GetNet().GetFirst()->m_value = 200;
    meshSeed(bent);

    std::vector<std::unique_ptr<WinDEFill>> fills;
    fills.emplace_back(new WinDEFillNone);
    fills.emplace_back(new WinDEFillSolid(CRefColour(RGB(1, 2, 3), _T("Ink"))));
    fills.emplace_back(new WinDEFillLinear);
    fills.emplace_back(new WinDEFillRadial);
    fills.emplace_back(new WinDEFillEllipse);
    fills.emplace_back(new WinDEFillConical);
    fills.emplace_back(new WinDEFillSquare);
    fills.emplace_back(new WinDEFillColourCurveLinear);
    fills.emplace_back(new WinDEFillColourCurveConical);
    auto* three = new WinDEFillRadial;
    three->AddStop(CRefColour(RGB(9, 200, 9), nullptr), 100);
    fills.emplace_back(three);
    fills.emplace_back(WinDEFillLinear().BlendWith(WinDEFillSolid(), 40));
    for (auto& fill : fills) {
        fill->FromRelative(CRect(0, 0, 32, 24));
        ok = Write(folder + "/fill" + std::to_string(n++), 1, [&](CArchive& ar) { ar.WriteObject(fill.get()); }) && ok;
    }
    return ok ? 0 : 1;
}
