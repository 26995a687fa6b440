// Transforms between a whole frame and one of its fields. The conversions need a
// scale-or-translate transform without vertical scale and with a whole-line
// vertical shift; otherwise they fail and change nothing.
#pragma once

#include <windef.h>

class Q2DLtPlanar;
class Q2DLtGeneral;

namespace QuarnAV {

class CEffectNode;
class CVideoParams;

LONG OtherField(LONG field);
// Field codes: 3 field 0 alone, 4 field 1 alone, anything else the whole frame (2).
LONG FieldIndexOfCode(LONG code);
LONG CodeOfFieldIndex(LONG index);
// Stream interlacing type 0 -> 2, 1 -> 0, 2 -> 1, anything else -1.
LONG CodeOfInterlaceType(LONG type);
// Field code 0 -> 1, 1 -> 2, 2 -> 0; false for other codes.
bool InterlaceTypeOfCode(LONG code, LONG& type);
// The vertical part of a frame-to-frame map between field codes; false for other pairs.
bool GetFieldTransform(LONG from, LONG to, Q2DLtPlanar& out);

bool FieldToFrameTransform(Q2DLtPlanar& t);
bool FrameToFieldTransform(Q2DLtPlanar& t, LONG& field);
bool SnapToFieldParity(Q2DLtPlanar& t, LONG field);
void SplitFieldTransform(Q2DLtPlanar& t, LONG& field, Q2DLtPlanar& before);
bool SplitTransformThroughEffects(Q2DLtPlanar& t, CEffectNode* effects, Q2DLtPlanar& residual);
bool SplitTransformThroughParams(Q2DLtPlanar& t, CVideoParams* params, Q2DLtPlanar& residual);
bool EffectsAllowFields(CEffectNode* effects);
// The scale part of the transform's polar decomposition.
void GetScaleFactors(const Q2DLtPlanar& t, double& sx, double& sy);

} // namespace QuarnAV
