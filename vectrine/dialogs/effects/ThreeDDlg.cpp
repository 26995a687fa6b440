#include "dialogs/effects/ThreeDDlg.h"

#include "Vectrine/AttributesRes.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"

#include <Common/ResString.h>

#include <algorithm>
#include <cmath>

CThreeDDlg::CThreeDDlg(CVectrineDoc& doc, CWnd* pParent) : CAnsweredDialog(IDD_INSTANT_3D, pParent), m_doc(doc)
{
    const CSelection& selection = doc.GetSelection();
    if (selection.GetCount() > 0)
        if (const CDo3dBaseEffects* p3d = std::as_const(*selection.GetItem(0)).Get3dEffects()) {
            m_parameters = p3d->GetParameters();
        }
}

void CThreeDDlg::OnControlsReady()
{
    CheckDlgButton(IDC_THREED_ON, m_bOn ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_THREED_DEPTH, static_cast<UINT>(std::lround(m_parameters.GetDepth())), FALSE);
    SetDlgItemInt(IDC_THREED_DIRECTION, static_cast<UINT>(std::lround(m_parameters.GetDirection())), FALSE);
}

void CThreeDDlg::OnOK()
{
    m_bOn = IsDlgButtonChecked(IDC_THREED_ON) == BST_CHECKED;
    BOOL read = FALSE;
    const UINT depth = GetDlgItemInt(IDC_THREED_DEPTH, &read, FALSE);
    if (read)
        m_parameters.SetDepth(std::min(static_cast<double>(depth), Q3dApplet::Parameters::s_dMaxDepth));
    const UINT direction = GetDlgItemInt(IDC_THREED_DIRECTION, &read, FALSE);
    if (read)
        m_parameters.SetDirection(direction % 360);
    ApplyToSelection();
    CAnsweredDialog::OnOK();
}

void CThreeDDlg::ApplyToSelection()
{
    CSelection& selection = m_doc.GetSelection();
    if (selection.GetCount() == 0)
        return;
    const CString description = QCResString(IDS_CMD_INSTANT_3D);
    CDocEditScope scope(m_doc, &description);
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject == nullptr || !pObject->Is3dCapable())
            continue;
        pObject->Set3dEffectsEnabled(m_bOn);
        if (m_bOn)
            if (CDo3dBaseEffects* p3d = pObject->Get3dEffects())
                p3d->SetParameters(m_parameters);
        pObject->InvalidateCaches();
    }
}
