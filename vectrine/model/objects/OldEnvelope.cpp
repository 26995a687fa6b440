/*
 * Keeps an envelope as one closed curve of 13 points, four cubic sides that share their corners,
 * and derives each side's polynomial from it. The edges are a copy of what the curve says, so
 * whatever replaces or moves the curve must call BuildEdges afterwards, as construction,
 * assignment, SetBounds and loading do.
 */
#include "model/objects/OldEnvelope.h"

#include "model/base/LtGeneral.h"

#include <afxarchive.h>

#include <windows.h>

IMPLEMENT_SERIAL(CEnvelope, CObjectWa, 1)

void CEnvelopeEdge::Set(const POINT* edge)
{
    for (int i = 0; i < 4; ++i)
        points[i] = edge[i];
    // Turns four control values into a*t^3 + b*t^2 + c*t + p0. Evenly spaced values 0, 10, 20, 30
    // give a = 0, b = 0 and c = 30, a straight run from 0 to 30.
    const auto cubic = [](long p0, long p1, long p2, long p3, long& a, long& b, long& c) {
        a = 3 * p1 + p3 - 3 * p2 - p0;
        b = 3 * (p0 + p2 - 2 * p1);
        c = 3 * p1 - 3 * p0;
    };
    cubic(edge[0].x, edge[1].x, edge[2].x, edge[3].x, ax, bx, cx);
    cubic(edge[0].y, edge[1].y, edge[2].y, edge[3].y, ay, by, cy);
}

CEnvelope::CEnvelope()
{
    auto* curve = new CCurve;
    const int left = m_bounds.left;
    const int top = m_bounds.top;
    const int right = m_bounds.right;
    const int bottom = m_bounds.bottom;
    const int width = right - left;
    const int height = bottom - top;
    // MulDiv rounds to the nearest whole number: a width of 100 gives 33 and 67.
    const int w1 = MulDiv(1, width, 3);
    const int w2 = MulDiv(2, width, 3);
    const int h1 = MulDiv(1, height, 3);
    const int h2 = MulDiv(2, height, 3);
    // One start point and four curves of three points make the 13 that BuildEdges needs.
    curve->MoveTo(left, top);
    curve->CurveTo(POINT { left + w1, top }, POINT { left + w2, top }, POINT { right, top }, 1, 1);
    curve->CurveTo(POINT { right, top + h1 }, POINT { right, top + h2 }, POINT { right, bottom }, 1, 1);
    curve->CurveTo(POINT { right - w1, bottom }, POINT { right - w2, bottom }, POINT { left, bottom }, 1, 1);
    curve->CurveTo(POINT { left, bottom - h1 }, POINT { left, bottom - h2 }, POINT { left, top }, 1, 1);
    curve->Close();
    m_curves.Add(curve);
    BuildEdges();
}

CEnvelope& CEnvelope::operator=(const CEnvelope& other)
{
    if (this != &other) {
        m_bounds = other.m_bounds;
        m_curves = other.m_curves;
        BuildEdges();
    }
    return *this;
}

void CEnvelope::BuildEdges()
{
    if (m_curves.GetSize() == 0)
        AfxThrowInvalidArgException();
    const CCurve& curve = *m_curves.GetAt(0);
    // A curve of another length (damaged) has no edges to build.
    if (curve.GetSize() < 13)
        AfxThrowInvalidArgException();
    const CPoint* p = curve.GetData();
    // The sides follow the outline round, so the bottom runs right to left and the left side runs
    // bottom to top.
    m_left.Set(p + 9);
    m_top.Set(p + 0);
    m_right.Set(p + 3);
    m_bottom.Set(p + 6);
}

void CEnvelope::SetBounds(const RECT& bounds)
{
    // The map needs the old box, so m_bounds is replaced only after the curves have moved.
    const CLtGeneral map(bounds, m_bounds);
    m_curves.Transform(map);
    m_bounds = bounds;
    BuildEdges();
}

void CEnvelope::ConvertFrom25Points(CCurve& curve)
{
    if (curve.GetSize() != 25 || curve.GetFlags().GetSize() != 25)
        return;
    // Removing the odd points from the end keeps the lower indices valid. Points 0, 2, 4 and so on
    // to 24 remain, so the corners at 6, 12 and 18 become 3, 6 and 9.
    for (int i = 23; i >= 1; i -= 2) {
        curve.RemoveAt(i);
        curve.GetFlags().RemoveAt(i);
    }
    // Each side's two control points, 1 and 2, 4 and 5, 7 and 8, 10 and 11, exchange flags.
    for (int first = 1; first <= 10; first += 3) {
        const short flag = curve.GetFlag(first);
        curve.SetFlag(first, curve.GetFlag(first + 1));
        curve.SetFlag(first + 1, flag);
    }
    curve.SetSize(13);
    curve.GetFlags().SetSize(13);
}

void CEnvelope::Serialize(CArchive& ar)
{
    SerializeRect(ar, m_bounds);
    m_curves.Serialize(ar);
    if (ar.IsLoading()) {
        // This must come before BuildEdges, which would accept 25 points and take the first 13 as
        // the whole outline.
        if (m_curves.GetSize() > 0 && m_curves.GetAt(0)->GetSize() == 25)
            ConvertFrom25Points(*m_curves.GetAt(0));
        try {
            BuildEdges();
        } catch (CException* e) {
            // An envelope without its 13-point curve is damage, reported as such.
            e->Delete();
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        }
    }
}
