// The filter effects dialog: which of the raster layer effects (drop shadow,
// glows, bevels, emboss, cast shadow) the selected objects have. It starts
// from the first selected object's effects; OK gives every selected object
// that can take filter effects the chosen effects, as one undoable change.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Raster/LayerEffects.h>

class CVectrineDoc;

class CVectrineLayerEffectsDlg : public CAnsweredDialog
{
public:
    CVectrineLayerEffectsDlg(CVectrineDoc& doc, CWnd* pParent);

    const Raster::CLayerEffects& GetEffects() const { return m_effects; }

protected:
    void OnControlsReady() override;
    void OnOK() override;

private:
    // Sets the slot on or off; a slot turned on for the first time takes its
    // kind's defaults in document units.
    void EnableSlot(int slot, bool on);
    void ApplyToSelection();

    CVectrineDoc& m_doc;
    Raster::CLayerEffects m_effects;
};
