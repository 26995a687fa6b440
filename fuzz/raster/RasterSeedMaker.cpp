// Writes meshes and fills of every kind into the folder given, each behind
// the selector byte the raster fuzz target reads first.
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/colourcurve/WinDEFillColourCurveConical.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/fills/WinDEFillConical.h"
#include "model/fills/WinDEFillEllipse.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillMesh.h"
#include "model/fills/WinDEFillNone.h"
#include "model/fills/WinDEFillRadial.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillSquare.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/mesh/FillMesh.h"
#include "model/transparency/WinDETransBitmap.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransConical.h"
#include "model/transparency/WinDETransEllipse.h"
#include "model/transparency/WinDETransFourColour.h"
#include "model/transparency/WinDETransFractal.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransRadial.h"
#include "model/transparency/WinDETransSolid.h"
#include "model/transparency/WinDETransSquare.h"
#include "model/transparency/WinDETransThreeColour.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/ScanMesh.h"

#include <afx.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Serializes prepared objects through a callback and writes each to its own file behind one
// selector byte: 0 for a mesh, 1 for a fill, 2 for a transparency. These values have to match the
// switch in the raster fuzz target. In main one counter runs through all three groups, giving
// mesh0 and mesh1, fill2 to fill17 and trans18 to trans29. A failed file does not stop the others,
// but makes the exit code 1.
bool Write(const std::string& path, BYTE selector, const std::function<void(CArchive&)>& store)
{
    CMemFile mem;
    {
        // The archive is closed and destroyed before the memory file gives up its buffer.
        CArchive ar(&mem, CArchive::store);
        store(ar);
        ar.Close();
    }
    // Detach hands the buffer over to this function, so the length is taken first and the bytes
    // are freed below on success and failure alike.
    const ULONGLONG size = mem.GetLength();
    BYTE* bytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    // The conditions run from left to right, so the selector is in the file before the contents,
    // and nothing is written if the file did not open.
    bool ok = f && std::fwrite(&selector, 1, 1, f) == 1 && std::fwrite(bytes, 1, size_t(size), f) == size;
    if (f)
        ok = std::fclose(f) == 0 && ok;
    free(bytes);
    return ok;
}

class FreeMesh : public CScanMesh
{
public:
    // Lets the second mesh below be one that is not fixed to its rectangle, unlike the plain
    // CScanMesh before it.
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
        // Serialize is called directly because the fuzz target reads into a mesh it has already
        // made; a class record in front would be taken for mesh data. Write stands before ok so
        // that an earlier failure does not skip this file.
        ok = Write(folder + "/mesh" + std::to_string(n++), 0, [&](CArchive& ar) { mesh.Serialize(ar); }) && ok;
    };
    CScanMesh one;
    one.Create(1, 1);
    meshSeed(one);
    FreeMesh bent;
    bent.Create(2, 3);
    // Create has to come first, since it makes the nodes and links changed here. The moved link
    // and the node value make this mesh differ from a plain 2 by 3 one.
    bent.GetNet().GetFirst()->GetLink(MESH_EAST)->m_y = 0.3;
    bent.GetNet().GetFirst()->m_value = 200;
    meshSeed(bent);

    // The vector owns the fills. Raw pointers are used only where an object needs more settings
    // before or after it is added.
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
    // Both operands are temporaries that end with this statement; only the blend that is returned
    // stays in the vector.
    fills.emplace_back(WinDEFillLinear().BlendWith(WinDEFillSolid(), 40));
    auto* bitmap = new WinDEFillBitmap;
    bitmap->SetBitmapName(_T("picture.png"));
    fills.emplace_back(bitmap);
    auto* fractal = new WinDEFillFractal;
    fractal->SetResolution(32);
    fills.emplace_back(fractal);
    fills.emplace_back(new WinDEFillFourColour);
    fills.emplace_back(new WinDEFillThreeColour);
    auto* mesh = new WinDEFillMesh;
    auto* coloured = new CFillMesh;
    coloured->Create(2, 2);
    // The first node gets its own colour, so the stored mesh fill is not left wholly at its
    // defaults.
    coloured->SetNodeColour(coloured->GetNet().GetFirst(), CRefColour(RGB(200, 10, 10), nullptr));
    mesh->SetMesh(coloured);
    fills.emplace_back(mesh);
    for (auto& fill : fills) {
        // The box has the size of the 32 by 24 bitmap on which the fuzz target renders fills and
        // transparencies.
        fill->FromRelative(CRect(0, 0, 32, 24));
        // WriteObject records the class, which the reader needs because the selector says only
        // that a fill follows, not which kind.
        ok = Write(folder + "/fill" + std::to_string(n++), 1, [&](CArchive& ar) { ar.WriteObject(fill.get()); }) && ok;
    }
    std::vector<std::unique_ptr<WinDETrans>> transparencies;
    transparencies.emplace_back(new WinDETransNone);
    transparencies.emplace_back(new WinDETransSolid(77));
    transparencies.emplace_back(new WinDETransLinear);
    transparencies.emplace_back(new WinDETransRadial);
    transparencies.emplace_back(new WinDETransEllipse);
    transparencies.emplace_back(new WinDETransConical);
    transparencies.emplace_back(new WinDETransSquare);
    transparencies.emplace_back(new WinDETransBitmap);
    // Held by its own type because SetResolution is called on it before it goes into the list as a
    // base pointer.
    auto* plasma = new WinDETransFractal;
    plasma->SetResolution(32);
    transparencies.emplace_back(plasma);
    transparencies.emplace_back(new WinDETransFourColour);
    transparencies.emplace_back(new WinDETransThreeColour);
    // The blend is built from two temporaries, so it cannot rely on them after this line.
    transparencies.emplace_back(new WinDETransBlend(WinDETransLinear(), WinDETransSolid(5), 30));
    for (auto& trans : transparencies) {
        trans->FromRelative(CRect(0, 0, 32, 24));
        // Selector 2 leads to the default branch of the fuzz target's switch, which reads a
        // transparency.
        ok = Write(folder + "/trans" + std::to_string(n++), 2, [&](CArchive& ar) { ar.WriteObject(trans.get()); }) && ok;
    }
    return ok ? 0 : 1;
}
