// Small helpers of the rendering tests: canvases and pixel reading, and the
// shared archives in memory.
#pragma once
#include <afx.h>
#include <QuarnGDI/QuarnGDI.h>
#include <Quarn2D.h>
#include <TestSupport/ArchiveBytes.h>
#include <cstdlib>
#include <vector>

namespace rendercheck {

using TestSupport::LoadArchive;
using TestSupport::LoadCause;
using TestSupport::StoreArchive;

// A 32-bit canvas of premultiplied pixels, every pixel the colour (0xAARRGGBB).
inline Kernel::CPtr<QuarnGDI::CLtBitmap> Canvas(int w, int h, DWORD argb = 0xFFFFFFFF)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> b(new QuarnGDI::CLtBitmap(w, h, 32));
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<DWORD *>(b->GetBits(CPoint(0, y)));
        for (int x = 0; x < w; ++x) row[x] = argb;
    }
    return b;
}

inline DWORD Pixel(const QuarnGDI::CLtBitmap &b, int x, int y)
{
    return reinterpret_cast<const DWORD *>(b.GetBits(CPoint(0, y)))[x];
}
inline int Red(DWORD p) { return (p >> 16) & 0xFF; }
inline int Green(DWORD p) { return (p >> 8) & 0xFF; }
inline int Blue(DWORD p) { return p & 0xFF; }
inline int Alpha(DWORD p) { return p >> 24; }
inline bool Near(int a, int b, int tol) { return std::abs(a - b) <= tol; }

// A closed rectangle ring in document units.
inline Q2DPolyPolygon RectRing(int l, int t, int r, int b)
{
    Q2DArrayPoint pts;
    pts.Add(l, t);
    pts.Add(r, t);
    pts.Add(r, b);
    pts.Add(l, b);
    return Q2DPolyPolygon(pts);
}

}  // namespace rendercheck
