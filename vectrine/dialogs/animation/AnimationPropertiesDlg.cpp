/*
 * Edits the loop count and frame time of a document's animation in a modal dialog. Edit runs the
 * whole path: it reads the offered values from the document, shows the dialog, and calls Apply
 * only when OK closed it. Since -1 has a special meaning in the document's offer, the constructor
 * turns it into a switch plus a number that can be shown, and OnOK turns the loop switch back into
 * -1.
 */
#include "dialogs/animation/AnimationPropertiesDlg.h"

#include "Vectrine/PageDialogsRes.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/UndoAnimationTiming.h"
#include "model/undo/UndoDoc.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>

#include <climits>

CAnimationPropertiesDlg::CAnimationPropertiesDlg(int loops, int frameTime, CWnd* pParent)
    : CAnsweredDialog(IDD_ANIMATION_PROPERTIES, pParent)
{
    // The edit fields take 1 and more, so -1 becomes a switch state, and 1 or 10 stands in the
    // field instead.
    if (loops == -1) {
        m_nRepeat = 0;
        m_nLoops = 1;
    } else {
        m_nRepeat = 1;
        m_nLoops = loops;
    }
    if (frameTime == -1) {
        m_bEachFrame = FALSE;
        m_nFrameTime = 10;
    } else {
        m_bEachFrame = TRUE;
        m_nFrameTime = frameTime;
    }
}

void CAnimationPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ANIM_LOOP_CONTINUOUSLY, m_nRepeat);
    m_loopsEdit.DDX_Int(pDX, IDC_ANIM_LOOPS, m_nLoops, kUnitPlainInteger);
    m_loopsEdit.DDV_MinMax(pDX, m_nLoops, 1, INT_MAX);
    m_frameTimeEdit.DDX_Int(pDX, IDC_ANIM_FRAME_TIME, m_nFrameTime, kUnitPlainInteger);
    m_frameTimeEdit.DDV_MinMax(pDX, m_nFrameTime, 1, INT_MAX);
    DDX_Check(pDX, IDC_ANIM_EACH_FRAME, m_bEachFrame);
    GetDlgItem(IDC_ANIM_FRAME_TIME)->EnableWindow(m_bEachFrame);
    // m_nRepeat doubles as the enable flag: 0 greys the loop count, 1 opens it.
    GetDlgItem(IDC_ANIM_LOOPS)->EnableWindow(m_nRepeat);
}

void CAnimationPropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // This must follow UpdateData, which would overwrite m_nLoops and whose range starts at 1.
    if (m_nRepeat == 0)
        m_nLoops = -1;
    EndDialog(IDOK);
}

int CAnimationPropertiesDlg::OfferedFrameTime(CVectrineDoc& doc)
{
    const CSpread* pSpread = doc.GetSpread(0);
    if (pSpread != nullptr && pSpread->GetLayerCount() >= 2) {
        const int first = pSpread->GetLayer(0)->GetFrameDuration();
        // With durations 10, 10 and 20 the third layer differs, so the result is -1 and the dialog
        // opens with its box cleared.
        for (int i = 1; i < pSpread->GetLayerCount(); ++i)
            if (pSpread->GetLayer(i)->GetFrameDuration() != first)
                return -1;
    }
    return doc.GetAnimationInfo().GetFirstValue();
}

int CAnimationPropertiesDlg::OfferedLoops(CVectrineDoc& doc) { return doc.GetAnimationInfo().GetSecondValue(); }

void CAnimationPropertiesDlg::Apply(CVectrineDoc& doc) const
{
    // The undo event receives the loop count and the layers before any value changes; filled
    // later, it would meet the new timing instead of the old.
    auto* pEvent = new CUndoAnimationTiming(&doc, 0);
    pEvent->AddLoopCount();
    CSpread* pSpread = doc.GetSpread(0);
    if (m_bEachFrame && pSpread != nullptr)
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            pEvent->AddLayer(pSpread->GetLayer(i));
    const CString description = QCResString(IDS_CMD_ANIMATION_PROPERTIES);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    doc.GetAnimationInfo().SetValues(m_nFrameTime, m_nLoops);
    if (m_bEachFrame && pSpread != nullptr)
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            pSpread->GetLayer(i)->SetFrameDuration(m_nFrameTime);
    doc.SetModifiedFlag();
    doc.BroadcastHint(DocHint::LayersChanged);
}

bool CAnimationPropertiesDlg::Edit(CWnd* pParent, CVectrineDoc& doc)
{
    CAnimationPropertiesDlg dialog(OfferedLoops(doc), OfferedFrameTime(doc), pParent);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.Apply(doc);
    return true;
}
