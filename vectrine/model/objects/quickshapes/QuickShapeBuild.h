// What the kinds' sources share while building: the design box in the
// notation of their construction (l, t, r, b, W, H) and small helpers for
// handing curves out and formatting label values.
#pragma once

#include "model/objects/quickshapes/QuickShapeCurves.h"
#include "model/objects/quickshapes/QuickShapeInfo.h"

#include "Vectrine/QuickShapesRes.h"
#include "model/units/Measure.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>

#include <windows.h>

#include <climits>
#include <cmath>

namespace QuickShapeBuild {

struct Box
{
    explicit Box(const CRect& r) : l(r.left), t(r.top), r(r.right), b(r.bottom), W(r.right - r.left), H(r.bottom - r.top) {}
    int cx() const { return l + W / 2; }
    int cy() const { return t + H / 2; }

    int l, t, r, b, W, H;
};

// A new member of out holding the curves (owned from here on).
inline void AppendMember(Q2DPolyPolyCurve& out, Q2DCurve* pCurve)
{
    auto* pMember = new Q2DPolyCurve;
    pMember->Add(pCurve);
    out.Add(pMember);
}

// The text of one value through the units module (" %d", " %1.3h" ...).
template <class... Args>
CString Format(LPCWSTR format, Args... args)
{
    CString text;
    FormatUnits(text, format, args...);
    return text;
}

} // namespace QuickShapeBuild

namespace QuickShapeBuild {

// MulDiv over 64-bit operands (where a doubled maximum could pass the int
// range): rounded half away from zero, -1 for a zero divisor or a result
// beyond the int range, as MulDiv answers.
inline int MulDivLong(long long number, long long numerator, long long denominator)
{
    if (denominator == 0)
        return -1;
    const long double exact = static_cast<long double>(number) * numerator / denominator;
    const long double rounded = exact < 0 ? -std::floor(-exact + 0.5L) : std::floor(exact + 0.5L);
    if (rounded > INT_MAX || rounded < INT_MIN)
        return -1;
    return static_cast<int>(rounded);
}

} // namespace QuickShapeBuild
