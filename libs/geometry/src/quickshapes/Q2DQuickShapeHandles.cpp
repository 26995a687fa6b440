/*
 * Stores raw handle values and maxima, and answers with ones fit for building. M picks the maximum
 * to divide by, and V clamps the value to it, using the kind's spec where there is one.
 */
#include "Q2DQuickShapeHandles.h"
#include "Q2DQuickShapeKind.h"
#include <algorithm>

void Q2DQuickShapeHandles::Set(int n, int value, int maximum)
{
    // An index out of range is ignored here and reads as 0 in the getters.
    if (n < 0 || n >= MaxHandles) return;
    m_values[n] = value;
    m_maxima[n] = maximum;
}

int Q2DQuickShapeHandles::GetValue(int n) const { return n >= 0 && n < MaxHandles ? m_values[n] : 0; }

int Q2DQuickShapeHandles::GetMaximum(int n) const { return n >= 0 && n < MaxHandles ? m_maxima[n] : 0; }

int Q2DQuickShapeHandles::M(int n) const
{
    const int maximum = GetMaximum(n);
    const Q2DQuickShapeHandleSpec *pSpec = m_pKind != nullptr ? m_pKind->GetSpec(n) : nullptr;
    if (pSpec == nullptr) return std::max(maximum, 0);
    // Absolute handles keep the spec's scale whatever maximum is stored; the others use it only
    // when the stored one is not positive.
    if (pSpec->absolute || maximum <= 0) return pSpec->maximum;
    return maximum;
}

int Q2DQuickShapeHandles::V(int n) const
{
    int limit = M(n);
    const Q2DQuickShapeHandleSpec *pSpec = m_pKind != nullptr ? m_pKind->GetSpec(n) : nullptr;
    // A smaller stored maximum still limits an absolute value: with a spec of 36000 and 18000
    // stored, M gives 36000 but V stops at 18000.
    if (pSpec != nullptr && pSpec->absolute && GetMaximum(n) > 0) limit = std::min(limit, GetMaximum(n));
    return std::clamp(GetValue(n), 0, limit);
}
