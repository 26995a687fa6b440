// Ends a change of an object's curves: the object hears of it and the
// selection measures itself again, so that the view repaints all of the
// changed object, not just where it was.
#pragma once

#include "model/document/VectrineDoc.h"
#include "model/objects/CurveEditInterface.h"
#include "model/selection/Selection.h"

inline void CurvesChanged(CVectrineDoc* pDoc, CCurveEditInterface* pEdit)
{
    if (pEdit != nullptr)
        pEdit->EndCurveEdit();
    if (pDoc != nullptr)
        pDoc->GetSelection().SetDirty();
}
