#include "commands/targets/styles/EffectCt.h"

#include "Vectrine/MainFrameRes.h"
#include "model/document/SpreadRect.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNAMIC(CEffectCt, CBaseCt)

BEGIN_MESSAGE_MAP(CEffectCt, CBaseCt)
    ON_COMMAND(ID_REMOVE_3D_EFFECTS, &CEffectCt::OnRemove3dEffects)
    ON_UPDATE_COMMAND_UI(ID_REMOVE_3D_EFFECTS, &CEffectCt::EnableAlways)
END_MESSAGE_MAP()

void CEffectCt::OnRemove3dEffects()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    const CSpreadRect before(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds());
    {
        const CString description(_T("Remove 3D Effects"));
        CDocEditScope scope(*m_pDoc, &description);
        for (const CBaseDoPtr& object : pSelection->GetObjects()) {
            if (!object)
                continue;
            object->Set3dEffectsEnabled(false);
            object->InvalidateCaches();
        }
        pSelection->RecalcBounds();
    }
    if (m_pView != nullptr) {
        m_pView->InvalidateSpreadRect(before);
        m_pView->InvalidateSpreadRect(CSpreadRect(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds()));
    }
}
