/*
 * Applies or removes drop shadows across the selection when the toolbar's preset notification
 * arrives. The payload of the notification is the list entry, and one edit scope around the loop
 * makes the change a single step. Objects that can't carry effects are skipped and stay as they
 * are.
 */
#include "commands/targets/styles/ShadowCt.h"

#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/effects/ObjectShadow.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StartupGlobals.h"
#include "model/stdobj/StudioNotify.h"
#include "model/undo/DocEditScope.h"

#include <Q2DLtGeneral.h>
#include <Raster/DropShadowEffect.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(CShadowCt, CBaseCt)

BEGIN_MESSAGE_MAP(CShadowCt, CBaseCt)
    ON_NOTIFY(1, ID_CONTEXT_SHADOW_PRESETS, &CShadowCt::OnShadowPreset)
END_MESSAGE_MAP()

void CShadowCt::OnShadowPreset(NMHDR* pNotify, LRESULT* pResult)
{
    ApplyShadow(static_cast<int>(StudioPayload(pNotify)));
    if (pResult != nullptr)
        *pResult = 0;
}

void CShadowCt::ApplyShadow(int entry)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // Removal sets a disabled effect on each object through the same SetObjectShadow call that
    // adds one.
    if (entry == 0) {
        const CString description = CResourceString(IDS_REMOVE_SHADOW).Get();
        CDocEditScope scope(*m_pDoc, &description);
        Raster::CDropShadowEffect none;
        none.SetEnabled(false);
        for (int i = 0; i < pSelection->GetCount(); ++i)
            if (CBaseDo* pObject = pSelection->GetItem(i); pObject != nullptr && pObject->IsEffectsCapable())
                SetObjectShadow(pObject, none);
        return;
    }
    const Q2DLtGeneral* pPreset = StartupGlobals::GetShadowPreset(entry - 1);
    // Tested before the scope opens, so an unknown preset or an empty selection opens no step.
    if (pPreset == nullptr || pSelection->GetCount() == 0)
        return;
    const CString description = CResourceString(IDS_SHADOW).Get();
    CDocEditScope scope(*m_pDoc, &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        if (pObject == nullptr || !pObject->IsEffectsCapable())
            continue;
        const CRect& bounds = pObject->GetBoundsRect(0);
        // Only the translation terms M13 and M23 are scaled. On a 200 by 80 object the side is 80,
        // so an M13 of 0.1 becomes an offset of 8.
        const double side = std::min(bounds.Width(), bounds.Height());
        // The preset's translation is in units of the object's smaller side.
        const Q2DLtGeneral placed(pPreset->GetM11(), pPreset->GetM12(), pPreset->GetM13() * side, pPreset->GetM21(),
                                  pPreset->GetM22(), pPreset->GetM23() * side);
        // The caller owns the effect made here, and it is freed at the end of each pass.
        std::unique_ptr<Raster::CDropShadowEffect> shadow(pObject->GetEffectsHolder()->MakeShadowEffect(placed));
        SetObjectShadow(pObject, *shadow);
    }
}
