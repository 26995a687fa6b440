#include "model/tables/brushes/ObjectStrokePressureUpdateVisitor.h"

#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Pressure.h>

// With a null pressure the walk leaves the strokes as they are and IsChanged stays false.
void CObjectStrokePressureUpdateVisitor::VisitStrokeObject(CFilledDo*, QuarnGDI::CLineStyleStroke* pStyle)
{
    if (m_pPressure == nullptr)
        return;
    pStyle->GetStroke().SetPressure(*m_pPressure);
    m_changed |= 1;
}
