// What the kinds' sources share: small helpers for formatting label values
// (the kinds' building is the geometry library's, Q2DQuickShapeKind).
#pragma once

#include "model/objects/quickshapes/QuickShapeInfo.h"

#include "Vectrine/QuickShapesRes.h"
#include "model/units/Measure.h"

#include <Q2DQuickShapeHandles.h>

#include <windows.h>

namespace QuickShapeBuild {

// The text of one value through the units module (" %d", " %1.3h" ...).
template <class... Args>
CString Format(LPCWSTR format, Args... args)
{
    CString text;
    FormatUnits(text, format, args...);
    return text;
}

} // namespace QuickShapeBuild
