// Points given as percentages (or per-mille) of the design box, as the
// heart, the tear drop and the badge are drawn.
#pragma once

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace QuickShapeBuild {

struct PercentBox
{
    PercentBox(const Box& box, int scale) : k(box), whole(scale) {}
    CPoint operator()(int p, int q) const { return CPoint(k.l + MulDiv(p, k.W, whole), k.t + MulDiv(q, k.H, whole)); }

    Box k;
    int whole;
};

} // namespace QuickShapeBuild
