// Move Object(s) to Layer: the layers of a spread, top first as a layer
// list shows them; the choice is a layer index of the spread.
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
    void OnControlsReady() override;
    void OnOK() override;

private:
    std::vector<CString> m_names;
};
