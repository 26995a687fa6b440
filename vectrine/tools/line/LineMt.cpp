/*
 * Decides by hovering what a press would start and draws the marks that show it. HitTest leaves
 * its answer in m_nHitCode, m_nHitEnd and m_nHitCurve; OnPress turns an end hit into an extension
 * and everything else into a new line, and the cursor and the feedback then read the code of the
 * running drag. Node positions are compared in layout coordinates, the curves are hit tested in
 * spread coordinates and the squares are drawn in window pixels, so points must be converted
 * before they meet. The target follows the selection, through Activate and OnDocumentUpdate.
 */
#include "tools/line/LineMt.h"

#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "tools/line/StrokeJoin.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

IMPLEMENT_DYNAMIC(CLineMt, CBaseMt)

namespace {

// The context toolbar's line controls.
constexpr UINT kLineColour = 1199, kLineWidth = 183, kLineStart = 1748, kLineStyle = 184, kLineEnd = 1747;

} // namespace

// Several selected objects give null even when one of them is a line, and so does a single object
// of another type, because the cast fails. A tool therefore has either one unambiguous target or
// none.
CPolyCurveDo* CLineMt::GetSelectedLine() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return nullptr;
    return dynamic_cast<CPolyCurveDo*>(pSelection->GetItem(0));
}

int CLineMt::SelectionSpread() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr && pSelection->GetCount() > 0 ? pSelection->GetSpreadIndex() : -1;
}

// Only sub-curve 0 supplies the end nodes a stroke can extend. HitTarget and FindJoinCurve, in
// contrast, search all the sub-curves.
const Q2DCurve* CLineMt::GetTargetCurve() const
{
    if (m_target == nullptr)
        return nullptr;
    const Q2DPolyCurve* pCurves = m_target->GetEditCurves();
    return pCurves != nullptr && pCurves->GetSize() > 0 ? pCurves->GetAt(0) : nullptr;
}

// A negative spread, which elsewhere means that there is none, is converted as spread 0 here and
// in ToLayout. Callers that must tell the two apart have to check before they convert.
CPoint CLineMt::ToSpread(const CPoint& layout, int spread) const
{
    CPoint point = layout;
    GetLayoutToSpread(spread < 0 ? 0 : spread).ApplyTo(point);
    return point;
}

CPoint CLineMt::ToLayout(const CPoint& spreadPoint, int spread) const
{
    CPoint point = spreadPoint;
    GetSpreadToLayout(spread < 0 ? 0 : spread).ApplyTo(point);
    return point;
}

CPoint CLineMt::ToWindow(const CPoint& spreadPoint, int spread) const
{
    return m_pView != nullptr ? m_pView->LayoutToWindow(ToLayout(spreadPoint, spread)) : spreadPoint;
}

void CLineMt::DrawSquare(CDC& dc, const CPoint& window, int size) const
{
    const int half = size / 2;
    // With size 5, half is 2 and the rectangle runs from x - 2 to x + 4. GDI leaves out the right
    // and bottom edges, so the square covers x - 2 to x + 3.
    dc.Rectangle(window.x - half, window.y - half, window.x - half + size + 1, window.y - half + size + 1);
}

HCURSOR CLineMt::LoadToolCursor(int id) const
{
    HCURSOR cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(MapCursor(id)) : nullptr;
    return cursor != nullptr ? cursor : ::LoadCursor(nullptr, IDC_CROSS);
}

void CLineMt::Activate(CVectrineView* pView)
{
    CBaseMt::Activate(pView);
    m_target = GetSelectedLine();
    m_nSpread = SelectionSpread();
}

void CLineMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    // Other hints leave the target as it is. For these two it is cleared first, so a selection
    // that is no longer a single line ends with a null target and spread -1 instead of keeping the
    // old pair.
    if (hint == 0 || (hint & DocHint::EndChange) != 0) {
        m_target = nullptr;
        m_nSpread = -1;
        if (CPolyCurveDo* pLine = GetSelectedLine()) {
            m_target = pLine;
            m_nSpread = SelectionSpread();
        }
    }
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CLineMt::FillContextToolbarIds()
{
    ResetContextToolbarIds();
    // The zeros are written 0u because a braced list in a range loop needs elements of one type.
    for (UINT id : { kLineColour, kLineWidth, kLineStart, 0u, kLineStyle, 0u, kLineEnd })
        AddContextToolbarId(id);
}

int CLineMt::GetHitTolerance() const
{
    if (SelectionSpread() < 0 || m_pView == nullptr)
        return 0;
    return m_pView->WindowToLayoutLength(5);
}

// Points off the curve are skipped, so a position in the list is not a point number; the index
// field keeps that. With points 0 and 3 on the curve and 1 and 2 off it, the result is two nodes
// with indexes 0 and 3.
void CLineMt::GetTargetNodes(std::vector<TargetNode>& nodes) const
{
    nodes.clear();
    const int spread = SelectionSpread();
    const Q2DCurve* pCurve = GetTargetCurve();
    if (pCurve == nullptr || spread < 0)
        return;
    for (INT_PTR i = 0; i < pCurve->GetPointCount(); ++i)
        if (pCurve->IsOnCurve(i))
            nodes.push_back({ ToLayout(pCurve->GetPoint(i), spread), i });
}

bool CLineMt::HitTarget(const CPoint& layout, int& index) const
{
    index = -1;
    const int spread = SelectionSpread();
    if (m_target == nullptr || spread < 0)
        return false;
    const CPoint point = ToSpread(layout, spread);
    const Q2DPolyCurve* pCurves = m_target->GetEditCurves();
    for (INT_PTR i = 0; pCurves != nullptr && i < pCurves->GetSize(); ++i)
        if (pCurves->GetAt(i)->HitTest(point, GetHitTolerance())) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}

// Holds only for a target with one sub-curve. Each code other than HitExtendStart is taken as
// extending from the end, and so is compared with the first node.
bool CLineMt::IsOnOtherEnd(int hitCode) const
{
    if (m_target == nullptr || m_target->GetCurveCount() != 1)
        return false;
    std::vector<TargetNode> nodes;
    GetTargetNodes(nodes);
    if (nodes.empty())
        return false;
    const CPoint& other = hitCode == HitExtendStart ? nodes.back().layout : nodes.front().layout;
    return IsClose(other, m_ptDragCurrent, 5);
}

// The stroke is already in the curves' coordinates, so nothing is converted. Both ends must touch
// the same sub-curve: a stroke that runs from one sub-curve to another gives -1, and where several
// qualify the first wins.
int CLineMt::FindJoinCurve(const Q2DCurve& stroke) const
{
    if (m_target == nullptr || stroke.GetPointCount() < 2)
        return -1;
    const Q2DPolyCurve* pCurves = m_target->GetEditCurves();
    const int tolerance = GetHitTolerance();
    for (INT_PTR i = 0; pCurves != nullptr && i < pCurves->GetSize(); ++i) {
        const Q2DCurve& curve = *pCurves->GetAt(i);
        if (curve.HitTest(stroke.GetPoint(0), tolerance) &&
            curve.HitTest(stroke.GetPoint(stroke.GetPointCount() - 1), tolerance))
            return static_cast<int>(i);
    }
    return -1;
}

void CLineMt::TrimStroke(Q2DCurve& stroke, const CPoint& a, const CPoint& b)
{
    StrokeJoin::TrimStroke(stroke, a, b, GetHitTolerance());
}

bool CLineMt::JoinStroke(Q2DCurve& target, const Q2DCurve& stroke)
{
    return StrokeJoin::JoinStroke(target, stroke, GetHitTolerance());
}

void CLineMt::ApplyDefaults(CBaseDo* pObject, bool closed)
{
    if (m_pDoc != nullptr && pObject != nullptr)
        m_pDoc->GetObjectDefaults().ApplyTo(pObject, closed);
}

// --- hover and press ------------------------------------------------------------------------

void CLineMt::HitTest(UINT, const CPoint& layout)
{
    // An empty selection also drops the target here, so a hover never tests a line that has been
    // deselected.
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        m_target = nullptr;
    if (m_target == nullptr) {
        m_nHitEnd = -1;
        m_nHitCode = HitNothing;
    } else if (SelectionSpread() >= 0) {
        std::vector<TargetNode> nodes;
        GetTargetNodes(nodes);
        if (!nodes.empty()) {
            const Q2DCurve* pCurve = GetTargetCurve();
            bool done = false;
            // The ends are tested before the body because they lie on the line as well and would
            // otherwise be reported as HitOnTarget. A closed curve has no end to extend, so it
            // goes straight to the body test. When both ends are within reach, the start wins.
            if (pCurve != nullptr && !pCurve->IsClosed()) {
                if (IsClose(nodes.front().layout, layout, 5)) {
                    m_nHitEnd = 0;
                    m_nHitCode = HitTargetEnd;
                    done = true;
                } else if (IsClose(nodes.back().layout, layout, 5)) {
                    m_nHitEnd = 1;
                    m_nHitCode = HitTargetEnd;
                    done = true;
                }
            }
            if (!done) {
                int index = -1;
                if (HitTarget(layout, index)) {
                    m_nHitCurve = index;
                    // The end is 0 here too, so m_nHitEnd names an end only together with
                    // HitTargetEnd. OnPress checks the code first for that reason.
                    m_nHitEnd = 0;
                    m_nHitCode = HitOnTarget;
                } else {
                    m_nHitCurve = -1;
                    m_nHitEnd = -1;
                    m_nHitCode = HitNothing;
                }
            }
        }
    }
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(3);
}

void CLineMt::OnPress(UINT flags, const CPoint& layout)
{
    if (!IsCurrentLayerEditableAt(layout))
        return;
    // A press on the body of the target also begins as a new line. m_nHitCurve still holds the
    // sub-curve found by the hover, which lets GetCursor recognise a stroke that comes back to it.
    int code = IsBrushTool() ? HitNewBrushLine : HitNewLine;
    if (m_nHitCode == HitTargetEnd)
        code = m_nHitEnd == 0 ? HitExtendStart : HitExtendEnd;
    BeginDrag(code, flags, layout);
}

bool CLineMt::GetCursor(HCURSOR& cursor)
{
    int id = GetDefaultCursor();
    switch (m_nHitCode) {
    case HitTargetEnd:
        id = 162;
        break;
    case HitPan:
        id = 439;
        break;
    case HitNewLine:
    case HitNewBrushLine: {
        int index = -1;
        // Being back on the sub-curve where the press began takes precedence over being back at
        // the stroke's own start. The start is kept in spread coordinates and must be converted
        // before it is compared with the pointer.
        if (m_nHitCurve >= 0 && HitTarget(m_ptDragCurrent, index) && index == m_nHitCurve)
            id = 270;
        else if (m_bDragging && IsClose(ToLayout(m_ptStrokeStart, m_nSpread), m_ptDragCurrent, 5))
            id = 163;
        break;
    }
    case HitExtendStart:
    case HitExtendEnd:
        id = IsOnOtherEnd(m_nHitCode) ? 163 : GetDefaultCursor();
        break;
    case HitOnTarget:
        id = 270;
        break;
    default:
        break;
    }
    cursor = LoadToolCursor(id);
    return true;
}

// --- feedback -------------------------------------------------------------------------------

void CLineMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (pScreen == nullptr || pScreen->GetDeviceDC() == nullptr) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CDC& dc = *CDC::FromHandle(pScreen->GetDeviceDC());
    if (m_bDragging && m_nHitCode != HitPan) {
        DrawStroke(dc);
        // Within a drag step only the stroke is drawn. The marks below use an inverting mode, so
        // drawing them once more would take them off the screen.
        if (m_bInDragStep)
            return;
    }
    if (m_nHitCode == HitNewLine || m_nHitCode == HitNewBrushLine)
        DrawNewStrokeMarks(dc);
    else if (m_target != nullptr)
        DrawTargetEnds(dc);
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (pView != nullptr && pView->GetFeedbackSuspendCount() > 0)
        OnSelectionChanged(pSelection, 5);
    else
        DrawSelection(&dc, 2);
}

void CLineMt::DrawNewStrokeMarks(CDC& dc)
{
    if (m_nSpread < 0)
        return;
    // The pen is a local object, so the old one must be selected back before the method returns;
    // GDI does not delete a pen that is still selected in a device context.
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOldPen = dc.SelectObject(&red);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // With R2_NOTXORPEN the same drawing made twice restores the pixels. Showing and erasing are
    // thus one call, provided the position and the state it depends on have not changed in
    // between.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    DrawSquare(dc, ToWindow(m_ptStrokeStart, m_nSpread), 5);
    if (CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr)
        Draw3dOutlines(dc, *pSelection, false);
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void CLineMt::DrawTargetEnds(CDC& dc)
{
    std::vector<TargetNode> nodes;
    GetTargetNodes(nodes);
    if (nodes.empty() || m_pView == nullptr)
        return;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOldPen = dc.SelectObject(&red);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    // The end being extended gets no red square: HitExtendStart leaves out the first node and
    // HitExtendEnd the last. A closed curve or a single node has no separate last square, since a
    // second one on the same spot would cancel the first.
    if (m_nHitCode != HitExtendStart)
        DrawSquare(dc, m_pView->LayoutToWindow(nodes.front().layout), 5);
    const Q2DCurve* pCurve = GetTargetCurve();
    if (m_nHitCode != HitExtendEnd && pCurve != nullptr && !pCurve->IsClosed() && nodes.size() > 1)
        DrawSquare(dc, m_pView->LayoutToWindow(nodes.back().layout), 5);
    if (CSelection* pSelection = m_pView->GetSelection())
        Draw3dOutlines(dc, *pSelection, false);
    // The red pen is replaced without keeping the result, because pOldPen already holds the one to
    // restore.
    dc.SelectStockObject(BLACK_PEN);
    // Inner nodes only: with five nodes this draws 1, 2 and 3.
    for (size_t i = 1; i + 1 < nodes.size(); ++i)
        DrawSquare(dc, m_pView->LayoutToWindow(nodes[i].layout), 5);
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}
