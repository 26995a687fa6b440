/*
 * Implements a self-drawn horizontal slider whose position is a fraction from 0 to 1. OnSize
 * derives the track from the client size, and both the thumb's place and the mapping of points to
 * positions rest on that track. The mouse handlers do not move the thumb; they pass the drag to
 * DoDragBegin, DoDrag and DoDragEnd, and SetPos stores and repaints a new position. The window
 * starts disabled and shows no thumb until it is enabled.
 */
#include "AVUI/SliderEdit.h"

#include "AVUI/Module.h"

#include <algorithm>

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

const CSize CTimeSlider::s_imageSize(8, 9);

BEGIN_MESSAGE_MAP(CTimeSlider, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CTimeSlider::Create(UINT id, CWnd* parent, CRect* rect, bool bestSize)
{
    if (!parent)
        return FALSE;
    CRect area;
    if (rect) {
        area = *rect;
    } else if (CWnd* placeholder = parent->GetDlgItem(id)) {
        // The template's static marks where the slider goes.
        placeholder->GetWindowRect(&area);
        // GetWindowRect gives screen coordinates, but a child window is placed in its parent's.
        // The placeholder is then destroyed so that its id belongs to the slider alone.
        parent->ScreenToClient(&area);
        placeholder->DestroyWindow();
    }
    if (bestSize && !area.IsRectEmpty()) {
        const CSize size = GetBestSize(area.Size());
        area.right = area.left + size.cx;
        area.bottom = area.top + size.cy;
    }
    return CWnd::Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, area, parent, id);
}

CSize CTimeSlider::GetBestSize(CSize wanted)
{
    // The height asked for is ignored: 60 by 40 becomes 100 by 20.
    return CSize(std::max<LONG>(wanted.cx, 100), 20);
}

int CTimeSlider::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    CResourceScope scope;
    // Pixels of the mask colour, full magenta, are left transparent.
    m_thumb.Create(IDB_AVUI_TIME_THUMB, s_imageSize.cx, 0, RGB(255, 0, 255));
    return 0;
}

void CTimeSlider::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The 6 pixel margin leaves room for half the 8 pixel thumb at both ends. A client of 200 by
    // 20 gives a track from 6 to 194 and from 4 to 16.
    m_track.SetRect(6, 4, cx - 6, cy - 4);
}

void CTimeSlider::SetPos(double position)
{
    CRect before;
    // Taken before m_position changes, so that the thumb's old place is repainted too.
    GetThumbRect(before);
    m_position = std::clamp(position, 0.0, 1.0);
    if (!GetSafeHwnd())
        return;
    CRect after;
    GetThumbRect(after);
    InvalidateRect(&before, TRUE);
    InvalidateRect(&after, TRUE);
    UpdateWindow();
}

double CTimeSlider::GetPosFromPoint(CPoint point) const
{
    if (m_track.Width() <= 0)
        return 0.0;
    return std::clamp(static_cast<double>(point.x - m_track.left) / m_track.Width(), 0.0, 1.0);
}

void CTimeSlider::GetThumbRect(CRect& rect) const
{
    // On a track from 6 to 194, position 0.5 gives 6 + 94 - 4 = 96, which centres the thumb on x =
    // 100.
    const int left = m_track.left + static_cast<int>(m_track.Width() * m_position) - s_imageSize.cx / 2;
    const int top = m_track.top + (m_track.Height() - s_imageSize.cy) / 2;
    rect.SetRect(left, top, left + s_imageSize.cx, top + s_imageSize.cy);
}

void CTimeSlider::DrawBackground(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CRect track = m_track;
    track.InflateRect(1, 1);
    CPen outline(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CBrush fill(IsWindowEnabled() ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNFACE));
    CPen* oldPen = dc.SelectObject(&outline);
    CBrush* oldBrush = dc.SelectObject(&fill);
    dc.Rectangle(&track);
    const int tick = std::max(m_track.Height() / 3, 2);
    for (int i = 1; i <= 9; ++i) {
        // Multiplying before dividing keeps the ticks even: for width 188 the third lies at 56,
        // where 188 / 10 * 3 would give 54.
        const int x = m_track.left + m_track.Width() * i / 10;
        dc.MoveTo(x, m_track.bottom);
        dc.LineTo(x, m_track.bottom - tick);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CTimeSlider::DrawThumb(CDC& dc)
{
    if (!IsWindowEnabled() || !m_thumb.GetSafeHandle())
        return;
    CRect thumb;
    GetThumbRect(thumb);
    const CPoint centre = thumb.CenterPoint();
    m_thumb.Draw(&dc, 0, CPoint(centre.x - s_imageSize.cx / 2, centre.y - s_imageSize.cy / 2), ILD_NORMAL);
}

void CTimeSlider::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Drawn off the screen, then copied at once.
    CDC memory;
    ::CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&paint) || !bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) {
        DrawBackground(paint);
        DrawThumb(paint);
        return;
    }
    ::CBitmap* old = memory.SelectObject(&bitmap);
    DrawBackground(memory);
    DrawThumb(memory);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, so it must be selected out first.
    memory.SelectObject(old);
}

void CTimeSlider::OnLButtonDown(UINT flags, CPoint point)
{
    SetCapture();
    m_dragging = true;
    DoDragBegin(flags, point);
    // Asked again because DoDragBegin may have ended the drag; otherwise the press is also the
    // first drag step.
    if (m_dragging)
        DoDrag(flags, point);
}

void CTimeSlider::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging)
        DoDrag(flags, point);
}

void CTimeSlider::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_dragging)
        return;
    ReleaseCapture();
    m_dragging = false;
    DoDragEnd(flags, point);
}

} // namespace QuarnAV::UI
