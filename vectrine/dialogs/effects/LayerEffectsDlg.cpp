/*
 * Lets the user switch raster effects on and off for the selection, with the result shown live.
 * The check boxes are read into one working set of effects, which goes to the preview and is then
 * copied into each capable object. Live changes are made between edit hints, outside an undo
 * scope, and m_liveChanged remembers that they happened. Both ways of closing first put the saved
 * holders back; OK then applies the working set again inside an undo scope.
 */
#include "dialogs/effects/LayerEffectsDlg.h"

#include "Vectrine/AttributesRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"

#include <Common/ResString.h>
#include <Raster/LayerEffect.h>

// The slot is the control id less IDC_EFFECT_SLOT0, so the check boxes need consecutive ids in
// slot order.
BEGIN_MESSAGE_MAP(CVectrineLayerEffectsDlg, CAnsweredDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_EFFECT_SLOT0, IDC_EFFECT_SLOT0 + Raster::CLayerEffects::s_nSlots - 1,
                     &CVectrineLayerEffectsDlg::OnSlot)
END_MESSAGE_MAP()

CVectrineLayerEffectsDlg::CVectrineLayerEffectsDlg(CVectrineDoc& doc, CWnd* pParent)
    : CAnsweredDialog(IDD_LAYER_EFFECTS, pParent), m_doc(doc)
{
    const CSelection& selection = doc.GetSelection();
    if (selection.GetCount() > 0)
        if (const Raster::CLayerEffects* pFirst = selection.GetItem(0)->GetEffectsHolder()->FindLayerEffects())
            m_effects = *pFirst;
    // Cloned before any control can change an object. An entry is added even for a missing holder,
    // so that indexes in m_saved match those in the selection.
    for (int i = 0; i < selection.GetCount(); ++i) {
        const CDoFX* pHolder = selection.GetItem(i)->GetEffectsHolder();
        m_saved.emplace_back(pHolder != nullptr ? pHolder->Clone() : nullptr);
    }
}

CVectrineLayerEffectsDlg::~CVectrineLayerEffectsDlg() = default;

void CVectrineLayerEffectsDlg::OnControlsReady()
{
    CSelection& selection = m_doc.GetSelection();
    if (selection.GetCount() > 0 && m_preview.Create(this, IDC_EFFECT_PREVIEW)) {
        m_preview.SetObject(selection.GetItem(0));
        m_preview.SetEffects(m_effects);
        m_preview.UpdatePreview();
    }
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot) {
        // The const overload only looks. The other one can make the missing effect, which would
        // fill slots the user never touched.
        const Raster::CLayerEffect* pEffect = std::as_const(m_effects).GetEffect(slot);
        CheckDlgButton(IDC_EFFECT_SLOT0 + slot, pEffect != nullptr && pEffect->IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CVectrineLayerEffectsDlg::EnableSlot(int slot, bool on)
{
    const bool made = std::as_const(m_effects).GetEffect(slot) != nullptr;
    // A slot that was never made and stays off is left unmade.
    if (!made && !on)
        return;
    Raster::CLayerEffect* pEffect = m_effects.GetEffect(slot);
    if (pEffect == nullptr)
        return;
    // Scaled only when newly made. Doing it at each switch would multiply the sizes again every
    // time.
    if (!made)
        pEffect->ScaleBy(CDoFX::s_dPixelUnits);
    pEffect->SetEnabled(on);
}

void CVectrineLayerEffectsDlg::ReadSlots()
{
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        EnableSlot(slot, IsDlgButtonChecked(IDC_EFFECT_SLOT0 + slot) == BST_CHECKED);
}

// A slot switched: the preview and the selected objects show it at once.
void CVectrineLayerEffectsDlg::OnSlot(UINT)
{
    ReadSlots();
    m_preview.SetEffects(m_effects);
    m_preview.UpdatePreview();
    CSelection& selection = m_doc.GetSelection();
    m_doc.BroadcastHint(DocHint::BeginEdit, &selection);
    ApplyToSelection();
    m_doc.BroadcastHint(DocHint::EndEdit, &selection);
    m_liveChanged = true;
}

void CVectrineLayerEffectsDlg::OnOK()
{
    // Read before the restore, so that the working set holds the final state of the boxes.
    ReadSlots();
    // The undo record starts from the objects as they were before the dialog.
    RestoreSaved();
    CSelection& selection = m_doc.GetSelection();
    if (selection.GetCount() > 0) {
        const CString description = QCResString(IDS_CMD_FILTER_EFFECT);
        // Opened only after the restore, and closed at the end of this block, before the dialog
        // itself ends.
        CDocEditScope scope(m_doc, &description);
        ApplyToSelection();
    }
    CAnsweredDialog::OnOK();
}

void CVectrineLayerEffectsDlg::OnCancel()
{
    RestoreSaved();
    CAnsweredDialog::OnCancel();
}

void CVectrineLayerEffectsDlg::RestoreSaved()
{
    // With no live change the objects still have their own effects, so no hints are sent.
    if (!m_liveChanged)
        return;
    CSelection& selection = m_doc.GetSelection();
    m_doc.BroadcastHint(DocHint::BeginEdit, &selection);
    // Holders are matched to objects by position, which relies on the selection staying the same
    // while the dialog is open.
    for (int i = 0; i < selection.GetCount() && i < static_cast<int>(m_saved.size()); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        // An object that had no holder gets a default one, which it drops.
        CDoFX earlier(pObject);
        if (m_saved[i] != nullptr)
            earlier.CopyFrom(*m_saved[i]);
        pObject->SetEffects(&earlier);
    }
    m_doc.BroadcastHint(DocHint::EndEdit, &selection);
    m_liveChanged = false;
}

void CVectrineLayerEffectsDlg::ApplyToSelection()
{
    CSelection& selection = m_doc.GetSelection();
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject == nullptr || !pObject->IsEffectsCapable())
            continue;
        CDoFX effects(pObject);
        // Starts from a copy of the object's own holder, so settings other than the layer effects
        // are kept.
        effects.CopyFrom(*pObject->GetEffectsHolder());
        effects.SetEffects(m_effects);
        // With no effect left in the set, the holder is reduced before the object receives it.
        effects.DropIfEmpty();
        pObject->SetEffects(&effects);
    }
}
