// A vector brush's items drawn flat, as previews show a brush: the unit
// square (y upward) on a rectangle of the stack's world, each item filled in
// its fill and transparency without outline.
#pragma once
#include <atltypes.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CRenderContextStack;

void DrawVectorBrushItems(CRenderContextStack &stack, const CStrokeVectorDesc &desc, const CRect &rect);

}  // namespace QuarnGDI
