// Small drawing objects for the tests: rectangles and lines as curve
// objects with a solid fill and, when asked, a solid line.
#pragma once

#include "model/objects/BaseDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>

#include <initializer_list>

namespace ObjectsTest {

// A width of zero or less sets no line style at all, leaving the one a new curve object starts
// with.
inline Kernel::CPtr<CPolyCurveDo> MakeRect(const CRect& r, double lineWidth = 0, bool filled = true)
{
    Q2DCurve curve;
    curve.AddRect(r);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    if (lineWidth > 0)
        object->SetLineStyle(QuarnGDI::CLineStyle(lineWidth), QuarnGDI::CLineStyle::MaskAll);
    if (filled)
        object->SetFill(QuarnGDI::CFillSolid(RGB(200, 40, 40)), false, true);
    else
        object->SetFill(QuarnGDI::CFillNone(), false, true);
    return object;
}

// The curve is left open and its fill is not touched.
inline Kernel::CPtr<CPolyCurveDo> MakeLine(const CPoint& a, const CPoint& b, double lineWidth = 0)
{
    Q2DCurve curve;
    curve.StartCurve(a);
    curve.AddLine(b);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    if (lineWidth > 0)
        object->SetLineStyle(QuarnGDI::CLineStyle(lineWidth), QuarnGDI::CLineStyle::MaskAll);
    return object;
}

inline Kernel::CPtr<CGroupDo> MakeGroup(std::initializer_list<CBaseDo*> children, int kind = 0)
{
    CBaseDoVector objects;
    // Callers may pass temporaries, as in MakeGroup({ MakeRect(r) }). Those live until the
    // caller's whole expression ends, by which time the group has been built from this list.
    for (CBaseDo* child : children)
        objects.emplace_back(child);
    return new CGroupDo(objects, kind);
}

} // namespace ObjectsTest
