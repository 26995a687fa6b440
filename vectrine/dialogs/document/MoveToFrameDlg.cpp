/*
 * Runs the layer dialog's list and checks on the frame template.
 */
#include "dialogs/document/MoveToFrameDlg.h"

#include "Vectrine/StudioPanesRes.h"

CMoveToFrameDlg::CMoveToFrameDlg(CWnd* pParent, const CSpread& spread)
    : CMoveToLayerDlg(IDD_MOVE_TO_FRAME, pParent, spread)
{
}
