/*
 * Holds computed fill and line outlines for reuse while the conditions that shaped them stay the
 * same. A result records its key with SetKey, reports its size with CountBytes and is published
 * through Keep, which swaps a reference-counted pointer atomically. Matches then tells whether it
 * still fits a draw state. Two process-wide counters hold the bytes in use and the budget.
 */
#include <QuarnGDI/contexts/CurveCache.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyle.h>
#include "CachedCurves.h"
#include <atomic>
#include <cstdint>

namespace QuarnGDI {

namespace {

std::atomic<size_t> g_totalBytes { 0 };
std::atomic<size_t> g_budget { size_t(256) << 20 };

bool ShowsLine(const CDrawState &state)
{
    const CLineStyle *style = state.pen.GetLineStyle();
    return style && !style->IsNone() && state.pen.GetFill() && !state.pen.GetFill()->IsNone();
}

bool ShowsFill(const CDrawState &state)
{
    const CFill *fill = state.brush.GetFill();
    return fill && !fill->IsNone();
}

}  // namespace

CCachedCurves::~CCachedCurves()
{
    g_totalBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

void CCachedCurves::SetKey(const CDrawState &state)
{
    // The offsets M13 and M23 stay out of the key, so a shape that has merely moved still matches.
    m11 = state.toDevice.GetM11();
    m12 = state.toDevice.GetM12();
    m21 = state.toDevice.GetM21();
    m22 = state.toDevice.GetM22();
    line = ShowsLine(state);
    filled = ShowsFill(state);
    style = line ? state.pen.GetLineStyle() : nullptr;
    width = style ? style->GetEffectiveWidth() : 0;
}

bool CCachedCurves::Matches(const CDrawState &state) const
{
    if (state.toDevice.GetM11() != m11 || state.toDevice.GetM12() != m12 || state.toDevice.GetM21() != m21 ||
        state.toDevice.GetM22() != m22)
        return false;
    if (ShowsLine(state) != line || ShowsFill(state) != filled) return false;
    // With no line shown, style and width are not compared, so changing a hidden pen does not
    // spoil the match.
    return !line || (state.pen.GetLineStyle() == style && style->GetEffectiveWidth() == width);
}

// Meant to run once per object, when parts is final: the destructor subtracts bytes a single time,
// so a second call would leave the first amount in the total.
void CCachedCurves::CountBytes()
{
    size_t n = sizeof(*this) + parts.capacity() * sizeof(Part);
    for (const Part &p : parts)
        n += (p.fill.xy.capacity() + p.line.xy.capacity()) * sizeof(double) +
             (p.fill.counts.capacity() + p.line.counts.capacity()) * sizeof(int);
    bytes = n;
    g_totalBytes.fetch_add(bytes, std::memory_order_relaxed);
}

CCurveCache::CCurveCache() = default;

CCurveCache::~CCurveCache()
{
    Clear();
}

void CCurveCache::Clear()
{
    if (const CCachedCurves *old = m_pCurves.exchange(nullptr, std::memory_order_acq_rel)) old->Release();
}

bool CCurveCache::IsEmpty() const
{
    return Get() == nullptr;
}

bool CCurveCache::Keep(const CCachedCurves *pCurves, const CCachedCurves *pSeen)
{
    // The cache's reference is taken before the pointer becomes visible, as another thread may
    // swap it out and release it at once. If the slot no longer holds pSeen, that reference is
    // given back and the slot stays untouched.
    if (pCurves) pCurves->AddRef();
    if (!m_pCurves.compare_exchange_strong(pSeen, pCurves, std::memory_order_acq_rel)) {
        if (pCurves) pCurves->Release();
        return false;
    }
    if (pSeen) pSeen->Release();
    return true;
}

size_t CCurveCache::GetTotalBytes()
{
    return g_totalBytes.load(std::memory_order_relaxed);
}

size_t CCurveCache::GetBudget()
{
    return g_budget.load(std::memory_order_relaxed);
}

void CCurveCache::SetBudget(size_t bytes)
{
    g_budget.store(bytes, std::memory_order_relaxed);
}

}  // namespace QuarnGDI
