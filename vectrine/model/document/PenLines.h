// Page furniture (margins, guides) draws hairlines in the colour of a GDI
// pen through the render-context stack, so that it shows on every kind of
// render context, bitmaps included.
#pragma once

#include <QuarnGDI/contexts/RenderContextStack.h>

#include <atltypes.h>

class CPen;

// Draws the lines (pairs of points) in the pen's colour, one device pixel wide.
void DrawPenLines(QuarnGDI::CRenderContextStack& stack, CPen* pen, const CPoint* points, int pairCount);
void DrawColourLines(QuarnGDI::CRenderContextStack& stack, COLORREF colour, const CPoint* points, int pairCount);
