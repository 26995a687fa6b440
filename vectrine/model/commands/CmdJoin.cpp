/*
 * Combines the outlines of the selected objects into one new curve object. Execute checks the
 * selection, sorts it by stacking, flattens curve copies of the objects to rings and hands these
 * to JoinPolygons, which clips them one after another and fits curves to the outcome. The
 * document's objects change only after that has succeeded, when the old ones are deleted and the
 * new one is added within one command group. JoinPolygons itself needs neither document nor
 * selection.
 */
#include "model/commands/CmdJoin.h"

#include "Vectrine/FileCmdsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/host/DocumentHost.h"
#include "model/undo/ObjectPlacing.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"

#include <Common/Progress.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <Q2DShapeMan.h>

#include <afxwin.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Flattening of the outlines before clipping, in document units.
constexpr double kFlattenTolerance = 1.0;

// The closed sub-curves of an object's outline as rings.
Q2DPolyPolygon Flatten(const CPolyCurveDo& curveCopy)
{
    // The sub-curves all expand into the same polygon set; an object without edit curves gives an
    // empty set.
    Q2DPolyPolygon rings;
    const Q2DPolyCurve* pCurves = curveCopy.GetEditCurves();
    for (INT_PTR i = 0; pCurves != nullptr && i < pCurves->GetSize(); ++i)
        pCurves->GetAt(i)->ExpandAdaptive(rings, kFlattenTolerance);
    return rings;
}

} // namespace

CCmdJoin::CCmdJoin(CVectrineDoc& doc, int operation) : m_doc(doc), m_operation(operation) {}

int CCmdJoin::ClipOperation(int operation)
{
    switch (operation) {
    case Add: return Q2DShapeMan::ClipUnion;
    case Subtract: return Q2DShapeMan::ClipDifference;
    case Intersect: return Q2DShapeMan::ClipIntersection;
    default: return -1;
    }
}

bool CCmdJoin::CanJoin(const CSelection& selection)
{
    if (selection.GetCount() < 2)
        return false;
    for (int i = 0; i < selection.GetCount(); ++i) {
        // A null or unfilled object leaves pFilled null, and that test comes first, so the calls
        // after it never run on a null pointer.
        const CBaseDo* pObject = selection.GetAt(i);
        const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject);
        if (pFilled == nullptr || pObject->IsWebObject() || !pFilled->IsCurveClosed())
            return false;
    }
    return true;
}

CString CCmdJoin::GetDescription() const
{
    switch (m_operation) {
    case Add: return CResourceString(IDS_JOIN_ADD).Get();
    case Subtract: return CResourceString(IDS_JOIN_SUBTRACT).Get();
    case Intersect: return CResourceString(IDS_JOIN_INTERSECT).Get();
    default: return CString();
    }
}

double CCmdJoin::GetCurveError()
{
    CWinApp* pApp = AfxGetApp();
    // When there is no MFC application object, the same default stands in for the registry value.
    return pApp ? pApp->GetProfileInt(L"Preferences", L"CurveError", 100) : 100;
}

int CCmdJoin::GetSmallCurveSize()
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt(L"Preferences", L"Smooth Small Curves", 7200)) : 7200;
}

bool CCmdJoin::JoinPolygons(const Q2DPolyPolygon* const* outlines, int count, int operation, Q2DPolyCurve& result,
                            double curveError, int smallSize, QCProgress* pProgress)
{
    const int op = ClipOperation(operation);
    if (op < 0 || count < 1 || outlines == nullptr || outlines[0] == nullptr)
        return false;
    Q2DPolyPolygon current(*outlines[0]);
    for (int i = 1; i < count; ++i) {
        if (outlines[i] == nullptr)
            return false;
        Q2DPolyPolygon next;
        if (!Q2DShapeMan::GpcPolygonClip(current, *outlines[i], next, op))
            return false;
        // The result becomes the left operand of the next clip, so order matters for Subtract: A,
        // B and C give (A - B) - C, the back-most object less the others.
        current = next;
    }
    // The caller's curves are emptied only once every clip has succeeded, so a false return leaves
    // them as they were.
    result.DeleteAll();
    if (pProgress == nullptr) {
        Q2DShapeMan::FitPolygons(current, result, curveError, smallSize);
        return true;
    }
    const INT_PTR rings = current.GetPolygonCount();
    // The progress object counts in int while the ring count is an INT_PTR, so larger values are
    // capped at INT_MAX before the cast.
    pProgress->SetRange(0, static_cast<int>(std::min<INT_PTR>(rings, INT_MAX)), 1);
    pProgress->Restart();
    Q2DShapeMan::FitPolygons(current, result, curveError, smallSize,
                             [&](INT_PTR ring) { pProgress->SetPos(static_cast<int>(std::min<INT_PTR>(ring, INT_MAX))); });
    pProgress->Complete();
    return true;
}

bool CCmdJoin::Execute()
{
    CSelection& selection = m_doc.GetSelection();
    if (ClipOperation(m_operation) < 0 || !CanJoin(selection))
        return false;
    CWaitCursor wait;
    selection.Sort(CSelection::SortStacking);

    // Curve copies of every object, back first; the first keeps the attributes.
    std::vector<Kernel::CPtr<CPolyCurveDo>> copies;
    std::vector<Q2DPolyPolygon> outlines;
    for (int i = 0; i < selection.GetCount(); ++i) {
        copies.emplace_back(new CPolyCurveDo(*selection.GetAt(i), true));
        outlines.push_back(Flatten(*copies.back()));
    }
    // Addresses are taken only after outlines is full, because push_back may move its elements and
    // leave earlier pointers dangling.
    std::vector<const Q2DPolyPolygon*> pointers;
    for (const Q2DPolyPolygon& outline : outlines)
        pointers.push_back(&outline);
    Q2DPolyCurve joined;
    // Whatever is not Add or Subtract must be Intersect here, as ClipOperation has already turned
    // other values away.
    const UINT caption = m_operation == Add        ? IDS_JOIN_ADDING
                         : m_operation == Subtract ? IDS_JOIN_SUBTRACTING
                                                   : IDS_JOIN_INTERSECTING;
    const std::unique_ptr<QCProgress> progress = GetDocumentHost().MakeProgress(caption, 0, 0, 1);
    if (!JoinPolygons(pointers.data(), static_cast<int>(pointers.size()), m_operation, joined, GetCurveError(),
                      GetSmallCurveSize(), progress.get()))
        return false;

    Kernel::CPtr<CPolyCurveDo> result = new CPolyCurveDo(joined);
    result->CopyAttributes(copies.front().Get());
    const int spread = selection.GetSpreadIndex();
    const CString description = GetDescription();
    m_doc.OpenCmdGroup();
    DeleteSelection(selection, &description);
    AddNewObject(&m_doc, result.Get(), spread, CString());
    m_doc.CloseCmdGroup();
    return true;
}
