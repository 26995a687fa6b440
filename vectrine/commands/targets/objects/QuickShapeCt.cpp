/*
 * Lets the context toolbar edit the one selected shape: its type through a combo, its first four
 * parameters through sliders, and a reset of all of them. Slider messages end in SetParameter,
 * which writes a moving thumb's values straight into the shape and records one undo command at the
 * release. m_nDragIndex and m_dragStart carry the drag from call to call, and CancelDrag puts the
 * start value back. The update handlers bring the shape's values to the controls, but leave a
 * control alone while the user has the focus in it.
 */
#include "commands/targets/objects/QuickShapeCt.h"

#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "model/base/ResourceString.h"
#include "model/commands/CmdEditObject.h"
#include "model/commands/CmdQuickShapeParameterChange.h"
#include "model/document/DocHint.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/quickshapes/QuickShapeInfo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocCmdScope.h"
#include "tools/BaseMt.h"
#include "view/VectrineView.h"

#include <QUI/SpinEditSlider.h>

#include <algorithm>
#include <iterator>

IMPLEMENT_DYNCREATE(CQuickShapeCt, CBaseCt)

namespace {

// What the toolbar's combo sends when an entry is chosen.
constexpr UINT kTypeChosen = 0x203;

} // namespace

// Thumb, spin and edit box of the four sliders share OnSlider, which tells them apart by asking
// whether the slider is tracking. The ids must stay consecutive, since the parameter index is the
// id less ID_CONTEXT_QS_VALUE1.
BEGIN_MESSAGE_MAP(CQuickShapeCt, CBaseCt)
    ON_CONTROL(kTypeChosen, ID_CONTEXT_QS_KIND, &CQuickShapeCt::OnTypeChanged)
    ON_CONTROL(CBN_SELCHANGE, ID_CONTEXT_QS_KIND, &CQuickShapeCt::OnTypeChanged)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_QS_KIND, &CQuickShapeCt::OnUpdateType)
    ON_CONTROL_RANGE(QUI_SES_SLIDER, ID_CONTEXT_QS_VALUE1, ID_CONTEXT_QS_VALUE1 + 3, &CQuickShapeCt::OnSlider)
    ON_CONTROL_RANGE(QUI_SES_SPIN, ID_CONTEXT_QS_VALUE1, ID_CONTEXT_QS_VALUE1 + 3, &CQuickShapeCt::OnSlider)
    ON_CONTROL_RANGE(QUI_SES_EDIT, ID_CONTEXT_QS_VALUE1, ID_CONTEXT_QS_VALUE1 + 3, &CQuickShapeCt::OnSlider)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CONTEXT_QS_VALUE1, ID_CONTEXT_QS_VALUE1 + 3, &CQuickShapeCt::OnUpdateSlider)
    ON_COMMAND(ID_CONTEXT_QS_RESET, &CQuickShapeCt::OnReset)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_QS_RESET, &CQuickShapeCt::OnUpdateReset)
    ON_COMMAND(ID_QS_ABANDON_EDIT, &CQuickShapeCt::OnCancelDrag)
END_MESSAGE_MAP()

namespace {

// The combo's entries by shape type.
constexpr int kTypeOfEntry[] = { 0,  1,  2,  3,  4,  5,  10, 28, 29, 13, 6,  30, 7,  8,  14, 9,
                                 11, 12, 24, 22, 16, 15, 20, 21, 27, 17, 18, 19, 23, 26, 25 };

// A control of the context toolbar, by its command id.
template <class T>
T* ContextControl(UINT id)
{
    // Gives null without a main window, without such a control, or when the control is of another
    // class, so callers test the result.
    CWnd* pMain = AfxGetMainWnd();
    return pMain != nullptr ? dynamic_cast<T*>(pMain->GetDescendantWindow(static_cast<int>(id), FALSE)) : nullptr;
}

} // namespace

// The reverse of TypeOfEntry: type 10 is found at index 6 and type 6 at index 10. A type outside
// the table gives -1, which clears the combo's choice in OnUpdateType.
int CQuickShapeCt::EntryOfType(int type)
{
    const auto found = std::find(std::begin(kTypeOfEntry), std::end(kTypeOfEntry), type);
    return found == std::end(kTypeOfEntry) ? -1 : static_cast<int>(found - std::begin(kTypeOfEntry));
}

// An entry outside the table gives -1, which ChangeType turns away.
int CQuickShapeCt::TypeOfEntry(int entry)
{
    return entry >= 0 && entry < static_cast<int>(std::size(kTypeOfEntry)) ? kTypeOfEntry[entry] : -1;
}

CQShapeDo* CQuickShapeCt::GetSelectedQShape() const
{
    // Several selected objects give null too, so the toolbar edits one shape at a time.
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return nullptr;
    return dynamic_cast<CQShapeDo*>(pSelection->GetItem(0));
}

void CQuickShapeCt::UpdateViewNow() const
{
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->UpdateWindow();
}

void CQuickShapeCt::InvalidateShape(CQShapeDo& shape, const CRect& before) const
{
    if (m_pView == nullptr)
        return;
    CRect area;
    // The area joins the bounds before and after the change, so the old outline is wiped as well
    // as the new one drawn. The margin is 7 in window units, converted to layout units, so it
    // keeps its width on screen at any zoom.
    area.UnionRect(before, shape.GetBoundsRect(2));
    const int margin = m_pView->WindowToLayoutLength(7);
    area.InflateRect(margin, margin);
    CSelection* pSelection = GetSelection();
    m_pView->InvalidateSpreadRect(CSpreadRect(pSelection != nullptr ? pSelection->GetSpreadIndex() : 0, area, 1));
}

// The type combo.

void CQuickShapeCt::OnTypeChanged()
{
    CComboBox* pCombo = ContextControl<CComboBox>(ID_CONTEXT_QS_KIND);
    if (pCombo != nullptr && pCombo->GetCurSel() >= 0)
        ChangeType(pCombo->GetCurSel());
}

// The new type is set on a clone, and CCmdEditObject gets the clone and the shape, so the change
// goes through an undoable command. Choosing the type the shape already has returns early and
// leaves no undo step.
void CQuickShapeCt::ChangeType(int entry)
{
    CQShapeDo* pShape = GetSelectedQShape();
    const int type = TypeOfEntry(entry);
    if (pShape == nullptr || m_pDoc == nullptr || type < 0 || type == pShape->GetKind())
        return;
    Kernel::CPtr<CBaseDo> state(pShape->Clone());
    auto* pState = dynamic_cast<CQShapeDo*>(state.Get());
    if (pState == nullptr)
        return;
    pState->SetKind(type);
    pState->InvalidateCaches();
    {
        const CString description = L"Quickshape Changed";
        CDocCmdScope scope(*m_pDoc, description);
        scope.DoCmd(Kernel::CPtr<QCCmd>(new CCmdEditObject(pState, pShape, description)));
    }
    if (m_pView != nullptr && m_pView->GetTool() != nullptr)
        m_pView->GetTool()->RefreshHandles();
    UpdateViewNow();
}

void CQuickShapeCt::OnUpdateType(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* pCombo = dynamic_cast<CComboBox*>(pCmdUI->m_pOther);
    const CQShapeDo* pShape = GetSelectedQShape();
    // While the combo has the focus its choice is left alone, or the update would undo what the
    // user is picking.
    if (pCombo == nullptr || pShape == nullptr || ::GetFocus() == pCombo->GetSafeHwnd())
        return;
    const int entry = EntryOfType(pShape->GetKind());
    if (pCombo->GetCurSel() != entry)
        pCombo->SetCurSel(entry);
}

// The parameter sliders.

void CQuickShapeCt::OnSlider(UINT nID)
{
    const QUISpinEditSlider* pSlider = ContextControl<QUISpinEditSlider>(nID);
    if (pSlider == nullptr)
        return;
    // The thumb's moves are live; its release, the spin and the edit box
    // commit.
    SetParameter(static_cast<int>(nID - ID_CONTEXT_QS_VALUE1), pSlider->GetValue(), !pSlider->IsTracking());
}

// Handles both live moves and commits. In a drag from 10 over 14 to 20, the first move keeps 10 in
// m_dragStart and each move writes its value without an undo record. The release sets the shape
// back to 10 and runs one command to 20, so a single undo returns to 10.
void CQuickShapeCt::SetParameter(int index, double value, bool commit)
{
    CQShapeDo* pShape = GetSelectedQShape();
    CQuickShapeInfo* pInfo = pShape != nullptr ? pShape->GetGeometry() : nullptr;
    if (pInfo == nullptr || m_pDoc == nullptr || index < 0 || index >= pShape->GetHandleCount())
        return;
    QCUnit present;
    pInfo->GetDisplayValue(index, present);
    // An unchanged value outside a drag is no change (a release after the
    // keys moved the thumb, a spin at the end of the range).
    if (present.GetValue() == value && (!commit || !IsDragging())) {
        UpdateViewNow();
        return;
    }
    // A spin or edit commit without a drag also passes here, so the code below finds its index and
    // start value in the same fields.
    if (!IsDragging()) {
        m_nDragIndex = index;
        m_dragStart = present;
    }
    if (!commit) {
        // The bounds are taken before the value changes, because InvalidateShape needs the old
        // outline too.
        const CRect before = pShape->GetBoundsRect(2);
        QCUnit shown = present;
        shown.SetValue(value);
        pInfo->SetDisplayValue(index, shown);
        pShape->InvalidateCaches();
        InvalidateShape(*pShape, before);
        return;
    }
    // The shape goes back to the value before the drag; the one command
    // takes it to the value let go.
    const int dragged = m_nDragIndex;
    pInfo->SetDisplayValue(dragged, m_dragStart);
    pShape->InvalidateCaches();
    m_nDragIndex = -1;
    QCUnit released = m_dragStart;
    released.SetValue(value);
    m_pDoc->OpenCmdGroup();
    Kernel::CPtr<QCCmd> cmd(new CCmdQuickShapeParameterChange(dragged, released, m_pDoc->GetSelection()));
    cmd->Redo();
    m_pDoc->AddCmd(cmd);
    m_pDoc->CloseCmdGroup();
    UpdateViewNow();
}

void CQuickShapeCt::OnUpdateSlider(CCmdUI* pCmdUI)
{
    const int index = static_cast<int>(pCmdUI->m_nID - ID_CONTEXT_QS_VALUE1);
    const CQShapeDo* pShape = GetSelectedQShape();
    const CQuickShapeInfo* pInfo = pShape != nullptr ? pShape->GetGeometry() : nullptr;
    // Sliders beyond the shape's parameters are passed over: a shape with two handles uses only
    // the first two.
    if (pInfo == nullptr || index >= pShape->GetHandleCount())
        return;
    pCmdUI->Enable(TRUE);
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    // A value being typed must not be overwritten by the update.
    if (pSlider == nullptr || pSlider->HasEditFocus())
        return;
    QCUnit minimum;
    QCUnit maximum;
    QCUnit present;
    pInfo->GetRange(index, minimum, maximum);
    pInfo->GetDisplayValue(index, present);
    // The range is set before the value, so that the value meets the range it belongs to. Both are
    // written only when they differ.
    if (pSlider->GetMinimum() != minimum.GetValue() || pSlider->GetMaximum() != maximum.GetValue())
        pSlider->SetRange(minimum.GetValue(), maximum.GetValue());
    if (pSlider->GetValue() != present.GetValue())
        pSlider->SetValue(present.GetValue());
}

// Reset and the abandoned drag.

void CQuickShapeCt::OnReset() { Reset(); }

void CQuickShapeCt::Reset()
{
    CQShapeDo* pShape = GetSelectedQShape();
    CQuickShapeInfo* pInfo = pShape != nullptr ? pShape->GetGeometry() : nullptr;
    if (pInfo == nullptr || m_pDoc == nullptr)
        return;
    const CString description = CResourceString(IDS_QS_RESET).Get() + pShape->GetTypeName();
    CDocCmdScope scope(*m_pDoc, description);
    CSelection& selection = m_pDoc->GetSelection();
    m_pDoc->BroadcastHint(DocHint::BeginEdit, &selection);
    // Every parameter, the sliders' and the rest, holds its value from
    // before the reset.
    for (int i = 0; i < pShape->GetHandleCount(); ++i) {
        QCUnit present;
        pInfo->GetDisplayValue(i, present);
        m_pDoc->AddCmd(Kernel::CPtr<QCCmd>(new CCmdQuickShapeParameterChange(i, present, selection, description)));
    }
    // Comes after the loop, because the commands take the old values from the same geometry. The
    // scope stays open to the end of the method, so all parameters undo together.
    pInfo->Reset(-1);
    pShape->InvalidateCaches();
    m_pDoc->BroadcastHint(DocHint::EndEdit, &selection);
}

void CQuickShapeCt::OnUpdateReset(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    // The selection is read only after a shape was found, which means that there is one.
    pCmdUI->Enable(GetSelectedQShape() != nullptr && pSelection->GetSpreadIndex() >= 0);
}

void CQuickShapeCt::OnCancelDrag() { CancelDrag(); }

// Ends a drag without an undo record, as the live moves made none. The drag state is cleared even
// when no shape is selected any more, so a later slider move starts afresh.
void CQuickShapeCt::CancelDrag()
{
    CQShapeDo* pShape = GetSelectedQShape();
    if (!IsDragging())
        return;
    const int dragged = m_nDragIndex;
    m_nDragIndex = -1;
    if (pShape == nullptr || pShape->GetGeometry() == nullptr)
        return;
    const CRect before = pShape->GetBoundsRect(2);
    pShape->GetGeometry()->SetDisplayValue(dragged, m_dragStart);
    pShape->InvalidateCaches();
    InvalidateShape(*pShape, before);
}
