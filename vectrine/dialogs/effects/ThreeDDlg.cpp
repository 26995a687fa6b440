/*
 * Edits the extrusion of the selected objects, with each change applied live. The controls are
 * read into one switch and one parameter set, which ApplyToSelection gives to each object that can
 * be 3-D. The state saved by the constructor lets RestoreSaved undo the live changes, both on
 * Cancel and on OK, where the same values are then applied again within an undo scope. Change
 * messages are ignored until OnControlsReady has filled the controls.
 */
#include "dialogs/effects/ThreeDDlg.h"

#include "Vectrine/AttributesRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"

#include <Common/ResString.h>

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CThreeDDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_THREED_ON, &CThreeDDlg::OnChange)
    ON_EN_CHANGE(IDC_THREED_DEPTH, &CThreeDDlg::OnChange)
    ON_EN_CHANGE(IDC_THREED_DIRECTION, &CThreeDDlg::OnChange)
END_MESSAGE_MAP()

CThreeDDlg::CThreeDDlg(CVectrineDoc& doc, CWnd* pParent) : CAnsweredDialog(IDD_INSTANT_3D, pParent), m_doc(doc)
{
    const CSelection& selection = doc.GetSelection();
    if (selection.GetCount() > 0)
        if (const CDo3dBaseEffects* p3d = std::as_const(*selection.GetItem(0)).Get3dEffects()) {
            m_parameters = p3d->GetParameters();
        }
    for (int i = 0; i < selection.GetCount(); ++i) {
        const CBaseDo& object = *selection.GetItem(i);
        const CDo3dBaseEffects* p3d = object.Get3dEffects();
        // An object without an effect gets default parameters as a filler; hasEffect tells the two
        // cases apart.
        m_saved.push_back({ object.Has3dEffects(), p3d != nullptr,
                            p3d != nullptr ? p3d->GetParameters() : Q3dApplet::Parameters() });
    }
}

void CThreeDDlg::OnControlsReady()
{
    CheckDlgButton(IDC_THREED_ON, m_bOn ? BST_CHECKED : BST_UNCHECKED);
    // The fields hold whole numbers, so a depth of 12.6 shows as 13.
    SetDlgItemInt(IDC_THREED_DEPTH, static_cast<UINT>(std::lround(m_parameters.GetDepth())), FALSE);
    SetDlgItemInt(IDC_THREED_DIRECTION, static_cast<UINT>(std::lround(m_parameters.GetDirection())), FALSE);
    // Set last, because filling the edit fields above already sends EN_CHANGE. Handling that would
    // read fields not yet filled and change the objects on opening.
    m_ready = true;
}

// A change of the switch, depth or direction shows on the objects at once.
void CThreeDDlg::OnChange()
{
    if (!m_ready)
        return;
    // EN_CHANGE comes with each keystroke, so typing 45 applies 4 first and then 45.
    ReadControls();
    CSelection& selection = m_doc.GetSelection();
    m_doc.BroadcastHint(DocHint::BeginEdit, &selection);
    ApplyToSelection();
    m_doc.BroadcastHint(DocHint::EndEdit, &selection);
    m_liveChanged = true;
}

void CThreeDDlg::OnOK()
{
    // Must come before the restore only in the sense that both precede the scope: the controls
    // give the final values, the restore gives the state to undo to.
    ReadControls();
    // The undo record starts from the objects as they were before the dialog.
    RestoreSaved();
    if (m_doc.GetSelection().GetCount() > 0) {
        const CString description = QCResString(IDS_CMD_INSTANT_3D);
        CDocEditScope scope(m_doc, &description);
        ApplyToSelection();
    }
    CAnsweredDialog::OnOK();
}

void CThreeDDlg::OnCancel()
{
    RestoreSaved();
    CAnsweredDialog::OnCancel();
}

void CThreeDDlg::RestoreSaved()
{
    if (!m_liveChanged)
        return;
    CSelection& selection = m_doc.GetSelection();
    m_doc.BroadcastHint(DocHint::BeginEdit, &selection);
    // Entries pair with objects by position, so the selection must not change while the dialog is
    // open.
    for (int i = 0; i < selection.GetCount() && i < static_cast<int>(m_saved.size()); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (!m_saved[i].hasEffect)
            continue;
        if (CDo3dBaseEffects* p3d = pObject->Get3dEffects())
            p3d->SetParameters(m_saved[i].parameters);
        pObject->Set3dEffectsEnabled(m_saved[i].on);
        // Anything the object cached was built with the live parameters.
        pObject->InvalidateCaches();
    }
    m_doc.BroadcastHint(DocHint::EndEdit, &selection);
    m_liveChanged = false;
}

void CThreeDDlg::ReadControls()
{
    m_bOn = IsDlgButtonChecked(IDC_THREED_ON) == BST_CHECKED;
    BOOL read = FALSE;
    const UINT depth = GetDlgItemInt(IDC_THREED_DEPTH, &read, FALSE);
    // An empty or unreadable field leaves read FALSE and the former depth in place. A depth beyond
    // the limit is cut to s_dMaxDepth, though the field keeps the typed number.
    if (read)
        m_parameters.SetDepth(std::min(static_cast<double>(depth), Q3dApplet::Parameters::s_dMaxDepth));
    const UINT direction = GetDlgItemInt(IDC_THREED_DIRECTION, &read, FALSE);
    // Wraps into 0 to 359: 360 becomes 0 and 370 becomes 10.
    if (read)
        m_parameters.SetDirection(direction % 360);
}

void CThreeDDlg::ApplyToSelection()
{
    CSelection& selection = m_doc.GetSelection();
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject == nullptr || !pObject->Is3dCapable())
            continue;
        // Switched before the effect is looked up, so the parameters go to the effect the object
        // has once it is on. Switching off leaves the parameters alone.
        pObject->Set3dEffectsEnabled(m_bOn);
        if (m_bOn)
            if (CDo3dBaseEffects* p3d = pObject->Get3dEffects())
                p3d->SetParameters(m_parameters);
        pObject->InvalidateCaches();
    }
}
