// CDrawState: everything a render context needs to draw one thing: the map
// from world coordinates to its device pixels, the brush and pen, and the
// stack's fill mode, quality, shade and device clip.
#pragma once
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include "GDIPen.h"
#include "PolygonFill.h"

namespace QuarnGDI {

struct CDrawState {
    Q2DLtGeneral toDevice;
    CGDIBrush brush;
    CGDIPen pen;
    TagPolyFillMode fillMode { PolyFill_Alternate };
    TagDrawQuality quality { DrawQuality_High };
    int shade { 0 };
    CRect clip;                             // device pixels
    CRenderContextStack *pStack { nullptr };  // for chain elements that draw objects
};

}  // namespace QuarnGDI
