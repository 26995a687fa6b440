// The older style renderer's polygon painter: a shape's coverage, its
// transparency's opacity and its fill's colours painted tile by tile (one
// tile per clip rectangle) into maps and composited onto a bitmap.
#pragma once

#include <Kernel/BaseBitmap.h>
#include <Q2DLtGeneral.h>
#include <Raster/BlendMode.h>
#include <afxtempl.h>

class WinDEFill;
class WinDETrans;

struct CStyleRenderTarget {
    // With this flag each polygon is laid on in one pass with the blend mode
    // and amount, in the first clip rectangle that meets it only.
    static constexpr BYTE SinglePassBlend = 8;

    CArray<CRect, CRect&> clipRects;
    Q2DLtGeneral transform;  // object units to the bitmap's pixels
    int level { 4 };         // samples per side of a pixel in the coverage
    Kernel::CBaseBitmap* bitmap { nullptr };
    const WinDEFill* fill { nullptr };
    const WinDETrans* transparency { nullptr };
    BYTE flags { 0 };
    BlendMode::Type blendMode { BlendMode::Normal };
    BYTE blendAmount { 255 };
};

// Polygons of counts[i] points each, one after another in points.
void RenderStylePolygon(CStyleRenderTarget& target, const POINT* points, const int* counts, int polygonCount);
// One polygon; nothing for fewer than 2 points.
void RenderStylePolygon(CStyleRenderTarget& target, const CArray<CPoint, CPoint&>& points);
