/*
 * Lists a spread's layers and keeps the index of the row chosen on OK. Rows are added in layer
 * order and never remapped, so the list box must not sort. The spread is held by reference and
 * must outlive the dialog.
 */
#include "dialogs/document/MoveToLayerDlg.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/StudioPanesRes.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"

CMoveToLayerDlg::CMoveToLayerDlg(CWnd* pParent, const CSpread& spread)
    : CMoveToLayerDlg(IDD_MOVE_TO_LAYER, pParent, spread)
{
}

CMoveToLayerDlg::CMoveToLayerDlg(UINT templateId, CWnd* pParent, const CSpread& spread)
    : CAnsweredDialog(templateId, pParent), m_nLayer(spread.GetCurrentLayerIndex()), m_spread(spread)
{
}

void CMoveToLayerDlg::OnControlsReady()
{
    for (int i = 0; i < m_spread.GetLayerCount(); ++i)
        SendDlgItemMessage(IDC_LAYER_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_spread.GetLayer(i)->GetName())));
    // An index outside the layers leaves the list with no selection.
    if (m_nLayer >= 0 && m_nLayer < m_spread.GetLayerCount())
        SendDlgItemMessage(IDC_LAYER_LIST, LB_SETCURSEL, static_cast<WPARAM>(m_nLayer), 0);
}

void CMoveToLayerDlg::OnOK()
{
    const int row = static_cast<int>(SendDlgItemMessage(IDC_LAYER_LIST, LB_GETCURSEL, 0, 0));
    // With no row selected LB_GETCURSEL gives -1, so m_nLayer keeps its earlier value and the
    // dialog still closes.
    if (row >= 0 && row < m_spread.GetLayerCount()) {
        if (m_spread.GetLayer(row)->HasFlag(CLayer::FlagLocked)) {
            AfxMessageBox(IDS_LAYER_LOCKED_DESTINATION, 0);
            return;
        }
        m_nLayer = row;
    }
    CAnsweredDialog::OnOK();
}
