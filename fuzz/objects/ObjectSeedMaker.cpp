// Writes one record of each drawing-object class into the folder given.
#include "model/objects/CombineDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DCurve.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <afx.h>

#include <cstdio>
#include <string>

namespace {

Kernel::CPtr<CPolyCurveDo> Rect(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(10, 200, 30)), false, true);
    object->SetLineStyle(QuarnGDI::CLineStyleDashed(40), QuarnGDI::CLineStyle::MaskAll);
    return object;
}

// The record starts at the first byte with no kind byte before it, because the object fuzz target
// hands its whole input to the archive. WriteObject stores the class along with the data, which
// lets the reader create the right type.
bool Write(const std::string& path, CBaseDo* pObject)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
        // Flushes what the archive still buffers, so that the length taken below covers the whole
        // record.
        ar.Close();
    }
    const ULONGLONG size = mem.GetLength();
    // The buffer now belongs to this function and is freed below whether or not the file could be
    // opened.
    BYTE* pBytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(pBytes, 1, static_cast<size_t>(size), f) == size;
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    free(pBytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto curve = Rect(CRect(0, 0, 1000, 500));
    // The point (500, 250) is the middle of the 1000 by 500 rectangle.
    curve->Transform(Q2DLtGeneral(CPoint(500, 250), Q2DLtRotate(3000)));
    auto watcher = Rect(CRect(2000, 0, 2100, 100));
    // Both ends of this link go into the outer group, so group.rec holds the observed object and
    // its observer in one record.
    curve->AddObserver(watcher);
    Kernel::CPtr<CCombineDo> combination = new CCombineDo;
    combination->Add(Rect(CRect(0, 0, 100, 50)));
    // Called after Add so that the combination takes its new child into account before it is
    // stored.
    combination->OnChildrenChanged();
    // The combination sits inside a group that itself goes into the outer group, so group.rec
    // nests containers three deep; combination.rec holds the same combination alone.
    CBaseDoVector inner { CBaseDoPtr(Rect(CRect(5, 5, 50, 50))), CBaseDoPtr(combination) };
    Kernel::CPtr<CGroupDo> nested = new CGroupDo(inner, 0);
    CBaseDoVector outer { CBaseDoPtr(curve), CBaseDoPtr(watcher), CBaseDoPtr(nested) };
    Kernel::CPtr<CGroupDo> group = new CGroupDo(outer, 2);
    // A graded fill whose first stretch is shaped through knots.
    auto graded = Rect(CRect(0, 0, 200, 100));
    QuarnGDI::CFillLinear linear;
    QuarnGDI::ColourIntPairs stops;
    QuarnGDI::CColourIntPair first(QuarnGDI::CRGBColour(RGB(200, 0, 0)), 0);
    // The second values go 0, 0.7, 0.2, 1, so the curve falls between its inner knots instead of
    // rising all the way.
    first.SetKnots({ { 0, 0 }, { 0.3, 0.7 }, { 0.6, 0.2 }, { 1, 1 } });
    stops.Add(first);
    // The two stops sit at positions 0 and 10000, and the knots belong to the stretch that starts
    // at the first.
    stops.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(0, 0, 200)), 10000));
    linear.SetColourIntPairs(stops);
    linear.SetDefaultControls(CRect(0, 0, 200, 100));
    graded->SetFill(linear, false, true);
    bool ok = Write(folder + "/curve.rec", Rect(CRect(0, 0, 10, 10)));
    // Write comes before && ok so that every record is tried even after an earlier failure.
    ok = Write(folder + "/graded.rec", graded) && ok;
    ok = Write(folder + "/combination.rec", combination) && ok;
    ok = Write(folder + "/group.rec", group) && ok;
    return ok ? 0 : 1;
}
