#include "dialogs/effects/LayerEffectsDlg.h"

#include "Vectrine/AttributesRes.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"

#include <Common/ResString.h>
#include <Raster/LayerEffect.h>

CVectrineLayerEffectsDlg::CVectrineLayerEffectsDlg(CVectrineDoc& doc, CWnd* pParent)
    : CAnsweredDialog(IDD_LAYER_EFFECTS, pParent), m_doc(doc)
{
    const CSelection& selection = doc.GetSelection();
    if (selection.GetCount() > 0)
        if (const Raster::CLayerEffects* pFirst = selection.GetItem(0)->GetEffectsHolder()->FindLayerEffects())
            m_effects = *pFirst;
}

void CVectrineLayerEffectsDlg::OnControlsReady()
{
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot) {
        const Raster::CLayerEffect* pEffect = std::as_const(m_effects).GetEffect(slot);
        CheckDlgButton(IDC_EFFECT_SLOT0 + slot, pEffect != nullptr && pEffect->IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CVectrineLayerEffectsDlg::EnableSlot(int slot, bool on)
{
    const bool made = std::as_const(m_effects).GetEffect(slot) != nullptr;
    if (!made && !on)
        return;
    Raster::CLayerEffect* pEffect = m_effects.GetEffect(slot);
    if (pEffect == nullptr)
        return;
    if (!made)
        pEffect->ScaleBy(CDoFX::s_dPixelUnits);
    pEffect->SetEnabled(on);
}

void CVectrineLayerEffectsDlg::OnOK()
{
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        EnableSlot(slot, IsDlgButtonChecked(IDC_EFFECT_SLOT0 + slot) == BST_CHECKED);
    ApplyToSelection();
    CAnsweredDialog::OnOK();
}

void CVectrineLayerEffectsDlg::ApplyToSelection()
{
    CSelection& selection = m_doc.GetSelection();
    if (selection.GetCount() == 0)
        return;
    const CString description = QCResString(IDS_CMD_FILTER_EFFECT);
    CDocEditScope scope(m_doc, &description);
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject == nullptr || !pObject->IsEffectsCapable())
            continue;
        CDoFX effects(pObject);
        effects.CopyFrom(*pObject->GetEffectsHolder());
        effects.SetEffects(m_effects);
        effects.DropIfEmpty();
        pObject->SetEffects(&effects);
    }
}
