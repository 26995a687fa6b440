// Checks the effect containers make on objects they read beside their
// children (border pieces, roughen curves): such an object must be a tree of
// its own, never the container or anything holding it, or drawing a clone
// of it would clone the container again without end.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afx.h>

// Whether object is target or holds it at any depth.
bool ObjectHolds(const CBaseDo* pObject, const CBaseDo* pTarget);
// Raises the archive's badIndex exception when a loaded object is the
// owner, holds it, or already belongs to a list.
void CheckLoadedPart(CArchive& ar, const CBaseDo* pPart, const CBaseDo* pOwner);
