/*
 * A horizontal slider whose value runs from 0 to 1 along a track. Dragging turns a point into a
 * value, and drawing turns the value back into a knob position. Points are kept in logical units
 * and converted to device units just for drawing.
 */
#include "dialogs/controls/canvas/MtSlider.h"

#include <QuarnGDI/contexts/RenderContextStack.h>
#include <afxwin.h>

#include <algorithm>
#include <cmath>

void CMtSlider::SetTrack(const CPoint& start, const CPoint& end)
{
    m_start = start;
    m_end = end;
}

void CMtSlider::SetValue(double value)
{
    // Clamp would let a NaN through, so non-finite input becomes 0.
    m_dValue = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

void CMtSlider::DragTo(const CPoint& point)
{
    // The signed width lets a track run leftwards: from 100 to 0, a point at 25 gives 0.75.
    const double width = static_cast<double>(m_end.x) - m_start.x;
    if (width == 0)
        return;
    SetValue((point.x - m_start.x) / width);
}

CPoint CMtSlider::GetKnobPoint() const
{
    const double x = m_start.x + (static_cast<double>(m_end.x) - m_start.x) * m_dValue;
    // Rounds to the nearest unit; the height is that of the track's start.
    return CPoint(static_cast<int>(std::floor(x + 0.5)), m_start.y);
}

void CMtSlider::Draw(QuarnGDI::CRenderContextStack& stack) const
{
    HDC hdc = stack.GetDeviceDC();
    if (hdc == nullptr)
        return;
    POINT points[3] = { m_start, m_end, GetKnobPoint() };
    if (!stack.LPtoDP(points, 3))
        return;
    // In this mode, drawing the same shape a second time restores the pixels beneath.
    const int oldMode = ::SetROP2(hdc, R2_NOTXORPEN);
    HPEN blue = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ oldPen = ::SelectObject(hdc, blue);
    ::MoveToEx(hdc, points[0].x, points[0].y, nullptr);
    ::LineTo(hdc, points[1].x, points[1].y);
    // LineTo leaves out its end point, hence the extra 1 below.
    for (const POINT& end : { points[0], points[1] }) {
        ::MoveToEx(hdc, end.x, end.y - kEndTick, nullptr);
        ::LineTo(hdc, end.x, end.y + kEndTick + 1);
    }
    HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    ::SelectObject(hdc, black);
    // Under this mode white leaves the pixels inside the knob unchanged.
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(WHITE_BRUSH));
    const int half = kKnob / 2;
    ::Rectangle(hdc, points[2].x - half, points[2].y - half, points[2].x + half + 1, points[2].y + half + 1);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(blue);
    ::DeleteObject(black);
    ::SetROP2(hdc, oldMode);
}
