// The older base library's curves, curve lists and envelopes of older
// documents brought into the geometry library's types (coordinates of
// 1/1440 inch scaled by 50 where asked).
#pragma once

#include <Kernel/Ptr.h>

#include <afx.h>

class CCurve;
class CCurveList;
class CEnvelope;
class Q2DCurve;
class Q2DEnvelope;
class Q2DPolyCurve;

// A new curve of the same points; its types are the flags masked with 0x77,
// the first a plain node.
Q2DCurve* ConvertOldPolygon(const CCurve& polygon, bool scale);
void AppendOldPolygons(const CCurveList& polygons, Q2DPolyCurve& target, bool scale);
Q2DPolyCurve* ConvertOldPolygons(const CCurveList& polygons, bool scale);
// Reads an older curve list and appends its curves, scaled.
void ReadOldPolygons(CArchive& ar, Q2DPolyCurve& target);
Kernel::CPtr<Q2DEnvelope> ConvertOldEnvelope(const CEnvelope& envelope);
// Reads an older envelope object and replaces the target with its conversion.
void ReadOldEnvelope(CArchive& ar, Kernel::CPtr<Q2DEnvelope>& target);
