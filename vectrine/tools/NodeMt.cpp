#include "tools/NodeMt.h"

#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/document/DocHint.h"

void CNodeMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    if (hint == 0 || (hint & DocHint::EndChange) != 0) {
        // The 3-D rotate tools hand back to the pointer; the others let the
        // Node Tool command choose again (it switches only on a change).
        CRuntimeClass* pRotate3d = CRuntimeClass::FromName("CRotate3dMt");
        SendCommand(pRotate3d != nullptr && IsKindOf(pRotate3d) ? ID_TOOL_POINTER : ID_TOOL_NODE);
    }
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CNodeMt::FillContextToolbarIds()
{
    for (UINT id : { 32891u, 32892u, 0u, 32890u, 0u, 32896u, 32893u, 32894u, 32895u, 1606u })
        AddContextToolbarId(id);
}

bool CNodeMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode != HitNothing && m_nHitCode != HitMarquee)
        return CBaseMt::GetCursor(cursor);
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(148) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}
