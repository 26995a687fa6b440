/*
 * Turns a press and the drag after it into cubic handles: the press fixes the node, the pointer
 * its leaving handle, and the point opposite the pointer its arriving handle. The base helper
 * keeps the gesture state and calls AddSegment and FixClosing for the preview as well as for the
 * final curve. While C is held, the offsets m_arriving and m_leaving take the place of the
 * mirroring.
 */
#include "tools/line/CurveMtBezier.h"

#include "Vectrine/LineToolsRes.h"
#include "tools/line/CurveMt.h"

UINT CCurveMtBezier::GetHint() const { return IDS_CURVE_HINT_HANDLE; }

void CCurveMtBezier::OnDragStart(const CPoint& layout)
{
    CCurveMtHelper::OnDragStart(layout);
    INT_PTR index = 0;
    if (HitEndHandle(m_ptPress, index)) {
        // HitEndHandle reports -1 or the point count for the mirrored handle, which has no point
        // in the curve, so an index out of range means the leaving handle was grabbed.
        const Q2DCurve* pCurve = GetCurve();
        m_bLeavingGrabbed = pCurve == nullptr || index < 0 || index >= pCurve->GetPointCount();
    }
}

bool CCurveMtBezier::OnKeyDown(UINT key, UINT, UINT)
{
    if ((key == 'C' || key == 'c') && !CCurveMt::IsControlHeld() && !CCurveMt::IsAltHeld()) {
        SetCusp(true);
        return true;
    }
    return false;
}

bool CCurveMtBezier::OnKeyUp(UINT key, UINT, UINT)
{
    if (key == 'C' || key == 'c') {
        SetCusp(false);
        return true;
    }
    return false;
}

void CCurveMtBezier::SetCusp(bool held)
{
    m_bCuspHeld = held;
    if (held) {
        // A repeated key-down finds m_bExplicitHandle set and leaves the frozen offsets alone.
        // Press (100,100) and pointer (130,110) give m_leaving (30,10) and m_arriving (-30,-10);
        // while a segment is being added, further dragging changes only m_leaving.
        if (!m_bExplicitHandle) {
            m_leaving = m_ptCurrent - m_ptPress;
            m_arriving = CPoint(0, 0) - m_leaving;
            m_bExplicitHandle = true;
        }
    } else if (m_nState == StateAddSegment) {
        m_bExplicitHandle = false;
    }
}

bool CCurveMtBezier::HitEndHandle(const CPoint& point, INT_PTR& index) const
{
    const Q2DCurve* pCurve = GetCurve();
    if (m_curve == nullptr || pCurve == nullptr || m_nWorkingEnd == 0)
        return false;
    const INT_PTR n = pCurve->GetPointCount();
    const bool cubic = m_nWorkingEnd == 1 ? FirstIsCubic(*pCurve) : LastIsCubic(*pCurve);
    if (!cubic)
        return false;
    const INT_PTR e = GetWorkingEndNode();
    const INT_PTR a = m_nWorkingEnd == 1 ? 1 : n - 2;
    const CPoint end = pCurve->GetPoint(e);
    const CPoint offset = m_bExplicitHandle ? m_leaving : CPoint(end - pCurve->GetPoint(a));
    if (Near(pCurve->GetPoint(a), point)) {
        index = a;
        return true;
    }
    if (Near(end + offset, point)) {
        index = m_nWorkingEnd == 1 ? -1 : n;
        return true;
    }
    return false;
}

void CCurveMtBezier::AddSegment(const CPoint& press, const CPoint& current, Q2DCurve& curve) const
{
    if (curve.IsEmpty())
        return;
    // Without a cusp, press (100,100) and pointer (130,110) put the arriving handle at (70,90).
    const CPoint arriving = m_bCuspHeld ? press + m_arriving : Mirror(current, press);
    int kind = Q2DNK_SHARP;
    const CPoint leaving = LeavingHandleOfEnd(curve, kind);
    if (kind == 0)
        kind = Q2DNK_SHARP;
    curve.AddCubic(leaving, arriving, press, kind, m_bCuspHeld ? Q2DNK_SHARP : Q2DNK_SYMMETRIC, TRUE);
}

void CCurveMtBezier::FixClosing(INT_PTR last, Q2DCurve& curve) const
{
    if (last <= 0 || last >= curve.GetPointCount())
        return;
    const CPoint node = curve.GetPoint(last);
    curve.GetPoints()[0] = node;
    const bool first = FirstIsCubic(curve), lastCubic = LastIsCubic(curve);
    // A click on the first node without a drag keeps that node's handle.
    const CPoint current = m_ptCurrent == node && first ? curve.GetPoint(1) : m_ptCurrent;
    if (first) {
        // A smooth join needs a cubic on both sides and no explicit handles; the two handles then
        // mirror each other about the node. Otherwise each handle that exists is marked sharp.
        if (lastCubic && !m_bExplicitHandle) {
            SetKind(curve, 1, Q2DNK_SYMMETRIC);
            curve.GetPoints()[1] = current;
        } else {
            SetKind(curve, 1, Q2DNK_SHARP);
            curve.GetPoints()[1] = m_bExplicitHandle ? node + m_leaving : current;
        }
    }
    if (lastCubic) {
        if (first && !m_bExplicitHandle) {
            SetKind(curve, last - 1, Q2DNK_SYMMETRIC);
            curve.GetPoints()[last - 1] = Mirror(current, node);
        } else {
            SetKind(curve, last - 1, Q2DNK_SHARP);
            curve.GetPoints()[last - 1] = m_bExplicitHandle ? node + m_arriving : Mirror(current, node);
        }
    }
}
