// Writes one record of each kind the older-geometry reader takes into the
// folder given: the first byte is the kind, the rest the record.
#include "model/base/Curve.h"
#include "model/base/LtGeneral.h"
#include "model/base/LtBasic.h"
#include "model/draw/Region.h"
#include "model/objects/OldEnvelope.h"

#include <afx.h>
#include <afxarchive.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Builds sample curves, transforms, points and a region in main and passes them to Write, which
// lets a callback store into an archive over a memory file and then copies the finished bytes to
// disk behind the kind byte. The envelope and the transforms go through WriteObject, which puts
// the class in front of the data; curves, points and region use a bare Serialize, so a reader must
// know their class from the kind. A file that cannot be written does not stop the rest, but it
// makes the exit code 1.
bool Write(const std::string& path, BYTE kind, const std::function<void(CArchive&)>& write)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        write(ar);
        // Close flushes the archive's buffer into mem; without it the length read below could be
        // short.
        ar.Close();
    }
    // The length is taken first, because Detach empties the memory file and hands over its
    // malloc'd buffer, which has to be freed here.
    const ULONGLONG size = mem.GetLength();
    BYTE* bytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(&kind, 1, 1, f) == 1 && std::fwrite(bytes, 1, size, f) == size;
    // fclose runs even after a short write, and its own result counts, since buffered bytes may
    // fail to reach the disk only then.
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    free(bytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CCurveList curves;
    auto* curve = new CCurve;
    curve->MoveTo(0, 0);
    curve->CurveTo(CPoint(40, -20), CPoint(80, -20), CPoint(120, 0), 2, 3);
    curve->LineTo(120, 60);
    curve->Close();
    curves.Add(curve);
    auto* line = new CCurve;
    line->MoveTo(-5, 5);
    line->LineTo(500, 700);
    curves.Add(line);
    CEnvelope envelope;
    envelope.SetBounds(CRect(0, 0, 1440, 720));
    CLtGeneral general(2, 0.5f, 10, -0.25f, 3, -7);
    CLtScale scale(0.5f, 4);
    CLtTranslate move(1.5, -2.5);
    CLtRotate turn(12345);
    CLtShearX shearX(0.3f);
    CLtShearY shearY(-2);
    CArrayPoint points;
    for (const CPoint& p : { CPoint(0, 0), CPoint(5, 0), CPoint(10, 0), CPoint(10, 10), CPoint(0, 0) })
        points.Add(p);
    bool ok = Write(folder + "/curves.bin", 0, [&](CArchive& ar) { curves.Serialize(ar); });
    // Write stands before ok so that it still runs after an earlier failure; the other order would
    // skip it.
    ok = Write(folder + "/envelope.bin", 1, [&](CArchive& ar) { ar.WriteObject(&envelope); }) && ok;
    int n = 0;
    for (CObject* transform : std::initializer_list<CObject*> { &general, &scale, &move, &turn, &shearX, &shearY })
        ok = Write(folder + "/transform" + std::to_string(n++) + ".bin", 2, [&](CArchive& ar) { ar.WriteObject(transform); }) && ok;
    ok = Write(folder + "/points.bin", 3, [&](CArchive& ar) { points.Serialize(ar); }) && ok;
    CRegion region;
    region.SetOutsideValue(9);
    region.CreateMask(CRect(3, 4, 40, 30), 200);
    ok = Write(folder + "/region.bin", 4, [&](CArchive& ar) { region.Serialize(ar); }) && ok;
    return ok ? 0 : 1;
}
