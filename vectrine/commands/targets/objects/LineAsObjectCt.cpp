/*
 * Turns the lines of the selected objects into objects that stand by themselves. BuildLineObjects
 * converts the selection to curves, flattens their paths and lets each line style generate its
 * pieces into a group through a visitor. OnDetachLine then strips the lines and adds the result,
 * so the building has to come first, while the styles are still there. The menu entry asks for a
 * single filled object with a line, although the builder itself walks through a selection of any
 * size.
 */
#include "commands/targets/objects/LineAsObjectCt.h"

#include "Vectrine/ShapeEditRes.h"
#include "commands/targets/objects/GetObjectsLineVisitor.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/lines/LineStyle.h>

IMPLEMENT_DYNAMIC(CLineAsObjectCt, CBaseCt)

BEGIN_MESSAGE_MAP(CLineAsObjectCt, CBaseCt)
    ON_COMMAND(ID_DETACH_LINE, &CLineAsObjectCt::OnDetachLine)
    ON_UPDATE_COMMAND_UI(ID_DETACH_LINE, &CLineAsObjectCt::OnUpdateDetachLine)
END_MESSAGE_MAP()

namespace {

// Paths are flattened this finely before the line is generated on them.
constexpr double kLineFlattening = 1.0;

// A missing style and a style that is none both count as no line.
bool HasLine(const CBaseDo& object)
{
    const QuarnGDI::CLineStyle* pStyle = object.GetLineStyle();
    return pStyle != nullptr && !pStyle->IsNone();
}

} // namespace

CBaseDoPtr CLineAsObjectCt::BuildLineObjects() const
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return nullptr;
    Kernel::CPtr<CGroupDo> group(new CGroupDo);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDoVector curves;
        // One object may give several curves, so the line is tested on each curve and not on the
        // selected object.
        pSelection->GetItem(i)->ConvertToCurves(curves);
        for (const CBaseDoPtr& listed : curves) {
            const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(listed.Get());
            if (pCurve == nullptr || !HasLine(*pCurve))
                continue;
            const QuarnGDI::CLineStyle& style = *pCurve->GetLineStyle();
            CGetObjectsLineVisitor visitor(*group, *pCurve);
            const Q2DPolyCurve* pPaths = pCurve->GetEditCurves();
            for (INT_PTR k = 0; pPaths != nullptr && k < pPaths->GetSize(); ++k) {
                Q2DArrayPoint points;
                pPaths->GetAt(k)->ExpandAdaptive(points, kLineFlattening);
                // A path that flattens to fewer than two points has no stretch for a line to
                // follow.
                if (points.GetSize() < 2)
                    continue;
                style.Generate(points.GetData(), static_cast<int>(points.GetSize()), pPaths->GetAt(k)->IsClosed() != FALSE,
                               visitor, 0);
                // The visitor serves all paths of the curve, so it is flushed after each one
                // before the next begins.
                visitor.Flush();
            }
        }
    }
    // No piece gives nothing, one piece itself, more the group.
    if (group->GetCount() == 0)
        return nullptr;
    if (group->GetCount() == 1) {
        // The pointer is taken before RemoveAt, so the piece outlives its place in the group and
        // is returned without a parent group around it.
        CBaseDoPtr only = group->GetAt(0);
        group->RemoveAt(0);
        return only;
    }
    return group.Get();
}

void CLineAsObjectCt::OnUpdateDetachLine(CCmdUI* pCmdUI)
{
    const CFilledDo* pFilled = GetSingleFilledDo(GetSelection());
    pCmdUI->Enable(pFilled != nullptr && HasLine(*pFilled));
}

void CLineAsObjectCt::OnDetachLine()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // Built before the command group opens, so a selection without lines leaves no undo step.
    const CBaseDoPtr lines = BuildLineObjects();
    if (lines == nullptr)
        return;
    const CString description = CResourceString(IDS_CMD_LINE_AS_OBJECT).Get();
    const int spread = pSelection->GetSpreadIndex();
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    // Recorded before the loop clears the styles, so that undo has the lines to give back.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(*pSelection), &description);
    for (int i = 0; i < pSelection->GetCount(); ++i)
        pSelection->GetItem(i)->SetLineStyle(QuarnGDI::CLineStyle::GetNull(), static_cast<unsigned long>(-1));
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    if (CSpread* pSpread = m_pDoc->GetSpread(spread))
        pSpread->AddObject(lines.Get());
    // The selection must name the new object before CUndoAdd is made from it below.
    pSelection->SetSingle(lines.Get(), spread);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), &description);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
}
