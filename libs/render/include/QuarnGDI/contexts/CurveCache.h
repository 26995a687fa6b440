// CCurveCache: a drawing object's curves as they were last drawn on a bitmap
// context, flattened and stroked: the fill and line outlines in device
// pixels for the scale and rotation of that draw, without its shift. A later
// draw at the same scale and rotation with the same line only moves them
// and rasterises them, pixel for pixel what drawing the curves gives.
//
// The owner empties it whenever its geometry or line changes (wherever its
// bounds are invalidated). Drawing threads may read and fill one cache at
// the same time at one scale; Clear is for the owner's thread while nothing
// draws.
// Outlines kept by every cache together stay under a budget; past it, a
// draw is not kept.
#pragma once
#include <atomic>
#include <cstddef>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

struct CCachedCurves;

class CCurveCache {
public:
    CCurveCache();
    ~CCurveCache();
    // A copy of an object starts without outlines.
    CCurveCache(const CCurveCache &) : CCurveCache() {}
    CCurveCache &operator=(const CCurveCache &) { return *this; }

    void Clear();
    bool IsEmpty() const;

    // Bytes of outlines all caches hold, and the most they may hold.
    static size_t GetTotalBytes();
    static size_t GetBudget();
    static void SetBudget(size_t bytes);

    // What is kept (null when nothing): valid until the cache is cleared or
    // what it keeps replaced, which a draw at the scale it was kept for
    // never does; so readers take no lock and no count.
    const CCachedCurves *Get() const { return m_pCurves.load(std::memory_order_acquire); }
    // Keeps the outlines (taking a count) in place of what was, when that is
    // still what the caller saw; false (nothing kept) when another thread
    // kept outlines meanwhile.
    bool Keep(const CCachedCurves *pCurves, const CCachedCurves *pSeen);

private:
    std::atomic<const CCachedCurves *> m_pCurves { nullptr };  // counted
};

}  // namespace QuarnGDI
