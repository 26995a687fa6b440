/*
 * Edits the name, style and duration of one layer, addressed as a frame index in a spread. The
 * constructor copies the layer's values into members, the data exchange moves them to and from the
 * controls and refuses a name already in use, and Apply writes them back after registering an undo
 * event. FrameLayer guards each lookup by index, so a bad index ends in no change.
 */
#include "dialogs/animation/FramePropertiesDlg.h"

#include "Vectrine/PageDialogsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsLayers.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>

#include <climits>

namespace {

// Gives null for a negative index or one at or past the layer count; with 3 layers, 0 to 2 are
// valid.
CLayer* FrameLayer(const CSpread& spread, int frame)
{
    return frame >= 0 && frame < spread.GetLayerCount() ? spread.GetLayer(frame) : nullptr;
}

} // namespace

CFramePropertiesDlg::CFramePropertiesDlg(CWnd* pParent, CSpread& spread, int frame,
                                         const std::vector<CString>* pNames)
    : CAnsweredDialog(IDD_FRAME_PROPERTIES, pParent), m_spread(spread), m_nFrame(frame), m_pNames(pNames)
{
    if (const CLayer* pLayer = FrameLayer(spread, frame)) {
        m_strName = pLayer->GetName();
        m_nStyle = pLayer->GetFrameStyle();
        m_nDuration = pLayer->GetFrameDuration();
    }
    // Kept apart from m_strName, which each exchange overwrites, so that the name test still knows
    // the starting name after a refused attempt.
    m_strOpeningName = m_strName;
}

void CFramePropertiesDlg::OnControlsReady()
{
    if (CEdit* pName = static_cast<CEdit*>(GetDlgItem(IDC_FRAME_NAME))) {
        pName->SetSel(0, -1);
        pName->SetFocus();
    }
}

BOOL CFramePropertiesDlg::OnInitDialog()
{
    CAnsweredDialog::OnInitDialog();
    // The name has the focus.
    return FALSE;
}

// The edited frame's own layer is not excluded, so callers must first rule out an unchanged name.
// A given list replaces the spread's layers rather than adding to them. The comparison respects
// case: "Title" does not clash with "title".
bool CFramePropertiesDlg::IsTaken(const CString& name) const
{
    if (m_pNames != nullptr) {
        for (const CString& other : *m_pNames)
            if (other == name)
                return true;
        return false;
    }
    for (int i = 0; i < m_spread.GetLayerCount(); ++i)
        if (m_spread.GetLayer(i)->GetName() == name)
            return true;
    return false;
}

void CFramePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FRAME_NAME, m_strName);
    // The test stands directly after the name's exchange because Fail returns the focus to the
    // last edit control prepared. Fail also throws, so style and duration are not read after a
    // refusal.
    if (pDX->m_bSaveAndValidate && m_strName != m_strOpeningName && IsTaken(m_strName)) {
        CString message;
        message.Format(QCResString(IDS_DLG_NAME_TAKEN), m_strName.GetString());
        AfxMessageBox(message, MB_OK);
        pDX->Fail();
    }
    DDX_Radio(pDX, IDC_FRAME_NORMAL, m_nStyle);
    m_durationEdit.DDX_Int(pDX, IDC_FRAME_DURATION, m_nDuration, kUnitPlainInteger);
    m_durationEdit.DDV_MinMax(pDX, m_nDuration, 1, INT_MAX);
}

void CFramePropertiesDlg::Apply(CVectrineDoc& doc) const
{
    CLayer* pLayer = FrameLayer(m_spread, m_nFrame);
    if (pLayer == nullptr)
        return;
    auto* pEvent = new CUndoEditLayer(&doc, &m_spread);
    pEvent->AddLayer(pLayer);
    const CString description = QCResString(IDS_CMD_FRAME_RENAME);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pLayer->SetName(m_strName);
    pLayer->SetFrameStyle(m_nStyle);
    pLayer->SetFrameDuration(m_nDuration);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.BroadcastHint(0);
    doc.SetModifiedFlag();
}

bool CFramePropertiesDlg::Edit(CWnd* pParent, CVectrineDoc& doc, CSpread& spread, int frame)
{
    if (FrameLayer(spread, frame) == nullptr)
        return false;
    CFramePropertiesDlg dialog(pParent, spread, frame);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.Apply(doc);
    return true;
}
