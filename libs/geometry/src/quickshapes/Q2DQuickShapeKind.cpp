/*
 * Holds what a kind tells about its handles: a spec table, and defaults read from it through
 * GetSpec, which answers null beyond the handle count.
 */
#include "Q2DQuickShapeKind.h"
#include "Q2DQuickShapeHandles.h"
#include <algorithm>

// The table is kept by pointer, not copied, so it must outlive the kind.
Q2DQuickShapeKind::Q2DQuickShapeKind(const Q2DQuickShapeHandleSpec *pSpecs, int count, bool closed, bool fillShows)
    : m_pSpecs(pSpecs),
      m_handleCount(std::clamp(count, 0, static_cast<int>(Q2DQuickShapeHandles::MaxHandles))),
      m_closed(closed),
      m_fillShows(fillShows)
{
}

const Q2DQuickShapeHandleSpec *Q2DQuickShapeKind::GetSpec(int n) const
{
    return n >= 0 && n < m_handleCount ? &m_pSpecs[n] : nullptr;
}

int Q2DQuickShapeKind::GetDefault(int n, const Q2DQuickShapeHandles &) const
{
    const Q2DQuickShapeHandleSpec *pSpec = GetSpec(n);
    return pSpec != nullptr ? pSpec->defaultValue : 0;
}
