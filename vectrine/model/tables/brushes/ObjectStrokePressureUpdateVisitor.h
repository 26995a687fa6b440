// Gives every brush stroke a new pen pressure (the Pressure pane). The
// objects change in place: the caller records the undo state before the walk
// and redraws after it.
#pragma once

#include "model/tables/brushes/ObjectStrokeBrushVisitorBase.h"

#include <afxdef.h>

class CObjectStrokePressureUpdateVisitor : public CObjectStrokeBrushVisitorBase
{
public:
    // Borrowed; each stroke takes a copy.
    explicit CObjectStrokePressureUpdateVisitor(const QuarnGDI::CStroke_Pressure* pPressure) : m_pPressure(pPressure) {}

    bool IsChanged() const { return (m_changed & 1) != 0; }

protected:
    void VisitStrokeObject(CFilledDo* pObject, QuarnGDI::CLineStyleStroke* pStyle) override;

private:
    const QuarnGDI::CStroke_Pressure* m_pPressure;
    BYTE m_changed { 0 };
};
