/*
 * Gives the stripe-shaped wipes one set of helpers for three shared numbers and for filling the
 * polygon operation. The functions keep no state, and the archive form carries no schema of its
 * own, so a caller that needs one has to write it.
 */
#include "effects/transitions/StripeWipe.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/PolygonTweenOp.h"
#include "engine/archive/PersistRef.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Compositors {

void SerializeStripeFields(CArchive& ar, StripeFields& fields)
{
    SerializeDouble(ar, fields.angle);
    SerializeDouble(ar, fields.feather);
    SerializeDouble(ar, fields.count);
}

StripeFields TweenStripeFields(const StripeFields& a, const StripeFields& b, double t)
{
    // The values must follow the order of the struct's members; all three are doubles, so a swap
    // would still compile.
    return { Effects::TweenReal(a.angle, b.angle, t, -1e100, 1e100), Effects::TweenReal(a.feather, b.feather, t, 0, 1000),
             Effects::TweenReal(a.count, b.count, t, -1e100, 1e100) };
}

bool StripeFieldsEqual(const StripeFields& a, const StripeFields& b)
{
    return std::fabs(a.angle - b.angle) <= 1e-6 && std::fabs(a.feather - b.feather) <= 1e-6 &&
           std::fabs(a.count - b.count) <= 1e-6;
}

bool SetStripeTarget(CParamsTarget* target, const CRect& project, const Q2DPolyPolygon& polygons,
                     const Q2DLtGeneral& transform, double feather)
{
    // The type is checked before anything is set, so a refused target stays unchanged.
    auto* op = dynamic_cast<CPolygonTweenOp*>(target);
    if (!op)
        return false;
    op->SetProjectRect(project);
    op->SetPolygons(polygons);
    op->SetTransform(transform);
    op->SetFeather(feather);
    return true;
}

} // namespace QuarnAV::Compositors
