// Glyph outlines of a run of text as curves: the glyphs come from the
// drawing layer's GetGlyphOutline at a reference size, unhinted, scaled to
// the run's font and placed by its advances, then mapped by the run's
// transform. The geometry library stays free of fonts; this is the
// program's bridge between the two.
#pragma once

#include <atltypes.h>
#include <wingdi.h>

class Q2DLtGeneral;
class Q2DPolyPolyCurve;

class CTextOutline
{
public:
    // One poly-curve per glyph with contours, appended; the run starts at the
    // origin of its own coordinates (baseline, y down), font height in those
    // units. False when the face gives no outlines. With a rectangle, only
    // the glyphs whose curves may have points in it are appended.
    static bool AddRun(const LOGFONTW& font, const wchar_t* text, int count, const double* advances,
                       const Q2DLtGeneral& runToDoc, Q2DPolyPolyCurve& out, const CRect* pNear = nullptr);
};
