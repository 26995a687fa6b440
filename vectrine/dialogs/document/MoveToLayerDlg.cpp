#include "dialogs/document/MoveToLayerDlg.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"

CMoveToLayerDlg::CMoveToLayerDlg(CWnd* pParent, const CSpread& spread)
    : CAnsweredDialog(IDD_MOVE_TO_LAYER, pParent), m_nLayer(spread.GetCurrentLayerIndex())
{
    for (int i = 0; i < spread.GetLayerCount(); ++i)
        m_names.push_back(spread.GetLayer(i)->GetName());
}

void CMoveToLayerDlg::OnControlsReady()
{
    // Row r shows layer count - 1 - r.
    const int count = static_cast<int>(m_names.size());
    for (int r = 0; r < count; ++r)
        SendDlgItemMessage(IDC_LAYER_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_names[count - 1 - r])));
    if (m_nLayer >= 0 && m_nLayer < count)
        SendDlgItemMessage(IDC_LAYER_LIST, LB_SETCURSEL, static_cast<WPARAM>(count - 1 - m_nLayer), 0);
}

void CMoveToLayerDlg::OnOK()
{
    const int row = static_cast<int>(SendDlgItemMessage(IDC_LAYER_LIST, LB_GETCURSEL, 0, 0));
    const int count = static_cast<int>(m_names.size());
    if (row >= 0 && row < count)
        m_nLayer = count - 1 - row;
    CAnsweredDialog::OnOK();
}
