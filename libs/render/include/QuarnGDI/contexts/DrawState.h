// CDrawState: everything a render context needs to draw one thing: the map
// from world coordinates to its device pixels, the brush and pen, and the
// stack's fill mode, quality, shade, re-colour, font and device clip (a
// rectangle and, when areas are pushed, their coverage).
#pragma once
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include "GDIPen.h"
#include <QuarnGDI/bitmaps/PolygonFill.h>

// The drawing layer's font record; declared here so that this header needs
// none of the drawing layer's own.
struct tagLOGFONTW;
typedef tagLOGFONTW LOGFONTW;

namespace QuarnGDI {

struct CDrawState {
    Q2DLtGeneral toDevice;
    CGDIBrush brush;
    CGDIPen pen;
    TagPolyFillMode fillMode { PolyFill_Alternate };
    TagDrawQuality quality { DrawQuality_High };
    int shade { 0 };
    bool recolour { false };  // bitmaps show their brightness in recolourRGB
    COLORREF recolourRGB { 0 };
    CRect clip;                               // device pixels
    const CClipMask *pClipMask { nullptr };   // coverage of pushed clip areas, null when none
    CRenderContextStack *pStack { nullptr };  // for chain elements that draw objects
    const LOGFONTW *pFont { nullptr };        // the font of text runs (world units), null when none
};

}  // namespace QuarnGDI
