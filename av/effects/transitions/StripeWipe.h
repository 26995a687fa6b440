// What the bands and the blinds share: their fields' arithmetic and archive
// form, and how they hand their shape to the polygon wipe.
#pragma once

#include <afx.h>

class Q2DPolyPolygon;
class Q2DLtGeneral;

namespace QuarnAV {
class CParamsTarget;
}

namespace QuarnAV::Compositors {

struct StripeFields
{
    double angle;
    double feather;
    double count;
};

void SerializeStripeFields(CArchive& ar, StripeFields& fields);
// Angle and count within +-1e100, the feather within 0 ... 1000.
StripeFields TweenStripeFields(const StripeFields& a, const StripeFields& b, double t);
bool StripeFieldsEqual(const StripeFields& a, const StripeFields& b);
// False for a target other than the polygon wipe.
bool SetStripeTarget(CParamsTarget* target, const CRect& project, const Q2DPolyPolygon& polygons,
                     const Q2DLtGeneral& transform, double feather);

} // namespace QuarnAV::Compositors
