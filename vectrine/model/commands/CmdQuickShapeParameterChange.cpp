/*
 * Undoes and redoes a parameter change by exchanging the value held here with the one in the
 * shape. Swap does both, sending the document an edit hint before and after the exchange and
 * having the active view redraw the affected area. The shape is reached through the command's own
 * clone of the selection, so selecting something else later does not redirect the step.
 */
#include "model/commands/CmdQuickShapeParameterChange.h"

#include "Vectrine/AttributesRes.h"
#include "model/document/DocHint.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/host/DocumentHost.h"
#include "model/host/DocumentView.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/quickshapes/QuickShapeInfo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdQuickShapeParameterChange, QCCmd)

CCmdQuickShapeParameterChange::CCmdQuickShapeParameterChange(int parameter, const QCUnit& before,
                                                             const CSelection& selection,
                                                             const CString& description)
    : m_parameter(parameter), m_value(before), m_pSelection(selection.Clone()), m_description(description)
{
}

CCmdQuickShapeParameterChange::~CCmdQuickShapeParameterChange() = default;

CString CCmdQuickShapeParameterChange::GetDescription(int maxLength) const
{
    if (!m_description.IsEmpty())
        return Shorten(m_description, maxLength);
    CString text = QCResString(IDS_CMD_EDIT_QUICKSHAPE);
    if (m_pSelection->GetCount() > 0)
        if (const CBaseDo* pShape = m_pSelection->GetItem(0))
            text += pShape->GetTypeName();
    return Shorten(text, maxLength);
}

void CCmdQuickShapeParameterChange::Swap()
{
    auto* pShape = m_pSelection->GetCount() > 0 ? dynamic_cast<CQShapeDo*>(m_pSelection->GetItem(0)) : nullptr;
    CQuickShapeInfo* pGeometry = pShape != nullptr ? pShape->GetGeometry() : nullptr;
    // Leaving before BeginEdit is sent keeps the two hints paired.
    if (pGeometry == nullptr)
        return;
    CVectrineDoc* pDoc = m_pSelection->GetDocument();
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::BeginEdit, m_pSelection.get());
    // Measured before the value changes, since afterwards the shape no longer reports its old
    // extent.
    CRect area = pShape->GetBoundsRect(2);
    QCUnit present;
    // If the command holds 10 and the shape 25, the shape gets 10 and the command keeps 25 for the
    // next call.
    pGeometry->GetDisplayValue(m_parameter, present);
    pGeometry->SetDisplayValue(m_parameter, m_value);
    m_value = present;
    // Cached data has to go before the bounds are read again, or the union could miss the new
    // extent.
    pShape->InvalidateCaches();
    area.UnionRect(area, pShape->GetBoundsRect(2));
    // The old and the new extent both need drawing.
    if (IDocumentView* pView = GetDocumentHost().GetActiveDocumentView()) {
        CSpreadRect spreadArea(m_pSelection->GetSpreadIndex(), area, 1);
        pView->InvalidateSpreadRect(spreadArea);
    }
    if (pDoc != nullptr)
        pDoc->BroadcastHint(DocHint::EndEdit, m_pSelection.get());
}
