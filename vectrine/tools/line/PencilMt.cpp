/*
 * Fills the pencil's context toolbar: CLineMt's own ids first, then two curve commands, the
 * smoothness slider and select-on-create.
 */
#include "tools/line/PencilMt.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ToolsRes.h"

IMPLEMENT_DYNCREATE(CPencilMt, CFreehandMt)

void CPencilMt::FillContextToolbarIds()
{
    CLineMt::FillContextToolbarIds();
    constexpr UINT kCloseCurve = 32891, kBreakCurve = 32892;
    for (UINT id : { 0u, kCloseCurve, kBreakCurve, 0u, UINT(IDC_FREEHAND_SMOOTHNESS), 0u, UINT(ID_TOOL_SELECT_ON_CREATE) })
        AddContextToolbarId(id);
}
