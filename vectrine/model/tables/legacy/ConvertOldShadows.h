// The shadow styles of older documents as the drop-shadow effect. The
// converted effect keeps the older offsets (percent of the object's smaller
// side) and shears until the object is first used, when they are placed on
// the object's bounds and anchor.
#pragma once

#include <afx.h>

class CDoFX;
class CSsSimple;

// Puts the shadow into the effects as a drop shadow waiting for its object
// (mode 1 for a plain shadow, 2 for a slanted one; angles in hundredths of
// a degree).
void ConvertOldShadow(CDoFX& effects, const CSsSimple& shadow, int mode, int angleX, int angleY);
// Reads an older shadow style and converts it; a shadow of another kind is
// dropped.
void ReadOldShadow(CArchive& ar, CDoFX& effects);
// Places a waiting shadow on its owner and ends the wait (legacy mode 0).
void FinishOldShadow(CDoFX& effects);
