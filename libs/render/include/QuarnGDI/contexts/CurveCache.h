// CCurveCache: a drawing object's curves as they were last drawn on a bitmap
// context, flattened and stroked: the fill and line outlines in device
// pixels for the scale and rotation of that draw, without its shift. A later
// draw at the same scale and rotation with the same line only moves them
// and rasterises them, pixel for pixel what drawing the curves gives.
//
// The owner empties it whenever its geometry or line changes (wherever its
// bounds are invalidated). Drawing threads may read and fill one cache at
// the same time; Clear is for the owner's thread while nothing draws.
// Outlines kept by every cache together stay under a budget; past it, a
// draw is not kept.
#pragma once
#include <Kernel/Ptr.h>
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

    // What was kept (null when nothing), and keeping a new one (the stack's).
    Kernel::CPtr<const CCachedCurves> Get() const;
    void Set(const CCachedCurves *pCurves);

private:
    const CCachedCurves *m_pCurves { nullptr };  // counted
};

}  // namespace QuarnGDI
