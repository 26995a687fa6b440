// The filter effects dialog: which of the raster layer effects (drop shadow,
// glows, bevels, emboss, cast shadow) the selected objects have. It starts
// from the first selected object's effects, which a preview shows on that
// object. Each change shows on the selected objects at once, with no undo
// record; Cancel gives every object its effects from before the dialog, and
// OK makes the change one undoable step from that earlier state.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/effects/EffectsPreview.h"

#include <Raster/LayerEffects.h>

#include <memory>
#include <vector>

class CDoFX;
class CVectrineDoc;

class CVectrineLayerEffectsDlg : public CAnsweredDialog
{
public:
    CVectrineLayerEffectsDlg(CVectrineDoc& doc, CWnd* pParent);
    ~CVectrineLayerEffectsDlg() override;

    const Raster::CLayerEffects& GetEffects() const { return m_effects; }
    const CEffectsPreview& GetPreview() const { return m_preview; }

protected:
    void OnControlsReady() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSlot(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    // Sets the slot on or off; a slot turned on for the first time takes its
    // kind's defaults in document units.
    void EnableSlot(int slot, bool on);
    void ReadSlots();
    void ApplyToSelection();
    // Every selected object's effects holder as it was on opening.
    void RestoreSaved();

    CVectrineDoc& m_doc;
    Raster::CLayerEffects m_effects;
    // Copies of the selected objects' effects holders, in selection order
    // (null for an object without one).
    std::vector<std::unique_ptr<CDoFX>> m_saved;
    CEffectsPreview m_preview;
    bool m_liveChanged { false };
};
