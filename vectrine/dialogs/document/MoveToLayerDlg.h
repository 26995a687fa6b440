// Move Object(s) to Layer: the layers of a spread, from layer 0 up, so that
// a list position is a layer index; the choice is a layer index of the
// spread. A locked layer is refused with a message and the dialog stays.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <vector>

class CSpread;

class CMoveToLayerDlg : public CAnsweredDialog
{
public:
    CMoveToLayerDlg(CWnd* pParent, const CSpread& spread);

    // The chosen layer's index in the spread (its current layer at first).
    int m_nLayer { 0 };

protected:
    // The frames dialog shows the same list under its own template.
    CMoveToLayerDlg(UINT templateId, CWnd* pParent, const CSpread& spread);

    void OnControlsReady() override;
    void OnOK() override;

private:
    const CSpread& m_spread;
};
