// The vector description of a brush made from drawing objects: what they
// draw, shape by shape, with the fill and transparency each shape is drawn
// with, mapped into the unit square the brush is laid out in.
#pragma once

#include <QuarnGDI/lines/StrokeVectorDesc.h>

#include <atltypes.h>
#include <vector>

class CBaseDo;

// The objects are drawn in the order given (the caller passes a selection
// last to first) and the box is mapped onto the unit square with y upward,
// its top edge at 1. Every drawn shape with a fill that shows becomes an item
// (curves, fill, transparency); lines and pictures are left out. Empty when
// the box is empty or nothing usable is drawn.
QuarnGDI::CStrokeVectorDesc MakeVectorBrushDesc(const std::vector<CBaseDo*>& objects, const CRect& box);
