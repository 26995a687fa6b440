#include "tools/effects/PerspectiveMt.h"

#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/document/DocHint.h"

IMPLEMENT_DYNCREATE(CPerspectiveMt, CRotate3dMt)

void CPerspectiveMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    // Unlike the 3-D rotate tool it stays current after an edit; only the
    // loss of its object hands over.
    if ((hint & DocHint::ObjectsDeleted) != 0)
        SendCommand(ID_TOOL_NODE);
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CPerspectiveMt::FillContextToolbarIds()
{
    CRotate3dMt::FillContextToolbarIds();
    for (UINT id : std::initializer_list<UINT> { ID_PERSPECTIVE_REMOVE, 0u, ID_PERSPECTIVE_PRESETS, 0u, 1199u, 183u, 0u,
                                                 184u })
        AddContextToolbarId(id);
}
