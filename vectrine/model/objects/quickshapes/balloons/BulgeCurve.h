// The bulge construction of the cloud and the thought balloon: n inner
// points and 4n outer points spread evenly over two ellipses about one
// centre, each bulge two cubics from an inner point out over the outer
// ellipse and back to the next inner point.
#pragma once

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DArrayPoint.h>

namespace QuickShapeBuild {

inline Q2DCurve* MakeBulgeCurve(int n, CSize inner, CSize outer, CPoint centre)
{
    Q2DArrayPoint a, c;
    a.AppendEllipse(inner.cx, inner.cy, 0, 36000, n, centre.x, centre.y);
    c.AppendEllipse(outer.cx, outer.cy, 0, 36000, 4 * n, centre.x, centre.y);
    auto* pCurve = new Q2DCurve;
    if (a.GetSize() != n || c.GetSize() != 4 * n)
        return pCurve;
    pCurve->StartCurve(a[0]);
    for (int i = 0; i < n; ++i) {
        pCurve->AddCubic(c[4 * i + 1], c[4 * i + 1], c[4 * i + 2], 1, 1, TRUE);
        pCurve->AddCubic(c[4 * i + 3], c[4 * i + 3], a[(i + 1) % n], 1, 1, TRUE);
    }
    pCurve->AddClose();
    return pCurve;
}

} // namespace QuickShapeBuild
