/*
 * Keeps a zoom, a paper rectangle and a scroll position in pixels of the zoomed paper, and derives
 * everything else from them. Paper, unit, zoom and size changes end in UpdateLayout, which clamps
 * the scroll, rebuilds both transforms and the visible rectangle, then refreshes the bars. Scroll
 * bar and plain wheel moves go through ScrollBy, so clamping and the scroll notification happen in
 * one place. A zoom to a rectangle asked for before there is a client area is kept until OnSize
 * can carry it out.
 */
#include "Q2DScrollView32.h"

#include <Q2DDblPoint.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(Q2DScrollView32, CView)

BEGIN_MESSAGE_MAP(Q2DScrollView32, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// A line of a scroll bar or one wheel notch, in pixels.
constexpr int kLinePixels = 40;
constexpr int kWheelNotch = 120;

long long RoundToPixel(double value)
{
    return static_cast<long long>(std::llround(value));
}

} // namespace

Q2DScrollView32::Q2DScrollView32() = default;

int Q2DScrollView32::GetScreenPixelsPerInch()
{
    static const int dpi = [] {
        HDC hdc = ::GetDC(nullptr);
        int value = hdc != nullptr ? ::GetDeviceCaps(hdc, LOGPIXELSX) : 0;
        if (hdc != nullptr)
            ::ReleaseDC(nullptr, hdc);
        // The fallback of 96 keeps the value positive, so the scale is never zero on its account
        // and the transform can be inverted.
        return value > 0 ? value : 96;
    }();
    return dpi;
}

double Q2DScrollView32::PixelsPerUnit() const
{
    // At zoom 1, 96 pixels and 72000 units per inch, 72000 units come to 96 pixels.
    return m_dZoom * GetScreenPixelsPerInch() / m_nUnitsPerInch;
}

void Q2DScrollView32::SetUnitsPerInch(int unitsPerInch)
{
    m_nUnitsPerInch = unitsPerInch > 0 ? unitsPerInch : 72000;
    UpdateLayout();
}

void Q2DScrollView32::SetPaperRect(const CRect& paper)
{
    m_rcPaper = paper;
    m_rcPaper.NormalizeRect();
    UpdateLayout();
}

void Q2DScrollView32::SetZoomRange(double minimum, double maximum, double reference)
{
    // Written as negated comparisons so that not-a-number limits are refused too; a refused range
    // leaves the old one in force.
    if (!(minimum > 0) || !(maximum >= minimum))
        return;
    m_dMinZoom = minimum;
    m_dMaxZoom = maximum;
    m_dReferenceZoom = reference > 0 ? reference : 1.0;
    m_dZoom = std::clamp(m_dZoom, m_dMinZoom, m_dMaxZoom);
    UpdateLayout();
}

CRect Q2DScrollView32::GetViewArea() const
{
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    CRect borders(0, 0, 0, 0);
    GetBorderSizes(borders);
    client.left += borders.left;
    client.top += borders.top;
    client.right -= borders.right;
    client.bottom -= borders.bottom;
    // Borders wider than the client area, or no window yet, give an empty area rather than an
    // inverted one.
    if (client.right < client.left)
        client.right = client.left;
    if (client.bottom < client.top)
        client.bottom = client.top;
    return client;
}

void Q2DScrollView32::GetBorderSizes(CRect& borders) const
{
    borders.SetRect(0, 0, 0, 0);
}

CPoint Q2DScrollView32::LayoutToWindow(const CPoint& layout) const
{
    CPoint point = layout;
    m_ltLayoutToWindow.ApplyTo(point);
    return point;
}

CPoint Q2DScrollView32::WindowToLayout(const CPoint& window) const
{
    CPoint point = window;
    m_ltWindowToLayout.ApplyTo(point);
    return point;
}

// Paper that fits is centred, which makes the scroll negative when the paper starts at 0: paper
// pixels 0 to 96 in a view of 300 give 48 - 150 = -102, so the paper begins 102 pixels in. Larger
// paper limits the scroll so that the view stays on it: 0 to 960 in a view of 300 allows 0 to 660.
void Q2DScrollView32::ClampScroll()
{
    const CRect area = GetViewArea();
    const double s = PixelsPerUnit();
    auto clampAxis = [](long long& scroll, double from, double to, int size) {
        if (to - from <= size)
            scroll = RoundToPixel((from + to) / 2 - size / 2.0);
        else
            scroll = std::clamp(scroll, static_cast<long long>(std::floor(from)),
                                static_cast<long long>(std::ceil(to)) - size);
    };
    clampAxis(m_scrollX, m_rcPaper.left * s, m_rcPaper.right * s, area.Width());
    clampAxis(m_scrollY, m_rcPaper.top * s, m_rcPaper.bottom * s, area.Height());
}

void Q2DScrollView32::UpdateLayout()
{
    // The scroll must be final before the transforms are built, since their offsets contain it.
    ClampScroll();
    const CRect area = GetViewArea();
    const double s = PixelsPerUnit();
    m_ltLayoutToWindow.Set(s, 0, static_cast<double>(area.left - m_scrollX), 0, s,
                           static_cast<double>(area.top - m_scrollY));
    m_ltWindowToLayout = m_ltLayoutToWindow.GetInverse();
    CRect visible = area;
    m_ltWindowToLayout.ApplyToMaxRect(visible);
    visible.NormalizeRect();
    m_rcVisible = visible;
    // Comes last because showing or hiding a bar can change the client area and bring OnSize, and
    // so this method, in again.
    UpdateBars();
}

BOOL Q2DScrollView32::SetZoom(double zoom, const CPoint* pAbout)
{
    if (!std::isfinite(zoom))
        return FALSE;
    zoom = std::clamp(zoom, m_dMinZoom, m_dMaxZoom);
    // Compared after clamping, so zooming further in at the maximum changes nothing and notifies
    // nobody.
    if (zoom == m_dZoom)
        return FALSE;
    OnHideFeedback();
    const CRect area = GetViewArea();
    const CPoint about = pAbout != nullptr ? *pAbout : area.CenterPoint();
    // Taken through the old transform, before the zoom changes, and in doubles so that the point
    // is not rounded to whole units.
    Q2DDblPoint layout(about.x, about.y);
    m_ltWindowToLayout.ApplyTo(layout);
    m_dZoom = zoom;
    const double s = PixelsPerUnit();
    // Solves window = layout * s + area.left - scroll for the scroll. With area.left 0, a point at
    // pixel 100 and scroll 0, doubling the zoom puts it at 200, and a scroll of 100 brings it back
    // to 100.
    m_scrollX = RoundToPixel(layout.x * s + area.left - about.x);
    m_scrollY = RoundToPixel(layout.y * s + area.top - about.y);
    UpdateLayout();
    OnZoomChanged();
    return TRUE;
}

BOOL Q2DScrollView32::SetZoomToRect(const CRect& layout, int)
{
    CRect target = layout;
    target.NormalizeRect();
    const CRect area = GetViewArea();
    if (area.IsRectEmpty() || target.IsRectEmpty()) {
        // An empty rectangle cancels a waiting request instead of replacing it.
        m_bPendingZoom = !target.IsRectEmpty();
        m_rcPendingZoom = target;
        return FALSE;
    }
    m_bPendingZoom = false;
    OnHideFeedback();
    const double perInch = static_cast<double>(GetScreenPixelsPerInch()) / m_nUnitsPerInch;
    // The tighter axis decides: a target 192 pixels square at zoom 1, in an area of 960 by 480,
    // gives min(5, 2.5) = 2.5.
    const double zoom = std::min(area.Width() / (target.Width() * perInch), area.Height() / (target.Height() * perInch));
    m_dZoom = std::clamp(zoom, m_dMinZoom, m_dMaxZoom);
    const double s = PixelsPerUnit();
    // The sums are made in doubles because two large int edges could overflow.
    const Q2DDblPoint centre((target.left + static_cast<double>(target.right)) / 2,
                             (target.top + static_cast<double>(target.bottom)) / 2);
    m_scrollX = RoundToPixel(centre.x * s - area.Width() / 2.0);
    m_scrollY = RoundToPixel(centre.y * s - area.Height() / 2.0);
    UpdateLayout();
    OnZoomChanged();
    return TRUE;
}

void Q2DScrollView32::ZoomInPlace()
{
    const double saveMin = m_dMinZoom, saveMax = m_dMaxZoom;
    // The limits are widened for this one fit. The zoom reached may lie outside the restored
    // range, and the next SetZoom or SetZoomRange clamps it.
    m_dMinZoom = 1e-9;
    m_dMaxZoom = 1e9;
    SetZoomToRect(m_rcPaper, ZoomFit);
    m_dMinZoom = saveMin;
    m_dMaxZoom = saveMax;
}

void Q2DScrollView32::SetBarsVisibility(int horizontal, int vertical)
{
    m_nBarsH = horizontal;
    m_nBarsV = vertical;
    UpdateBars();
}

CSize Q2DScrollView32::ScrollBy(int dx, int dy)
{
    const long long oldX = m_scrollX, oldY = m_scrollY;
    m_scrollX += dx;
    m_scrollY += dy;
    UpdateLayout();
    // Measured after clamping: at 640 with a limit of 660, a request for 40 moves 20, and a move
    // of nothing calls no hooks.
    const CSize moved(static_cast<int>(m_scrollX - oldX), static_cast<int>(m_scrollY - oldY));
    if (moved.cx != 0 || moved.cy != 0) {
        OnHideFeedback();
        OnScrolledBy(moved.cx, moved.cy);
    }
    return moved;
}

void Q2DScrollView32::ScrollLayoutTo(const CPoint& layout, const CPoint& window)
{
    const CPoint now = LayoutToWindow(layout);
    // A larger scroll moves content left and up, so a point now at 150 that belongs at 100 needs
    // +50.
    ScrollBy(now.x - window.x, now.y - window.y);
}

void Q2DScrollView32::UpdateBars()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const CRect area = GetViewArea();
    const double s = PixelsPerUnit();
    auto update = [&](int bar, int mode, double from, double to, int size, long long pos) {
        const bool overflow = to - from > size;
        const bool show = mode == BarsAlways || (mode == BarsAuto && overflow);
        SCROLLINFO info {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = static_cast<int>(std::floor(std::min(from, static_cast<double>(pos))));
        // The range's end is inclusive. For paper 0 to 960 and a page of 300, nMax is 959 and the
        // last thumb position 959 - 300 + 1 = 660, the same limit as in ClampScroll.
        info.nMax = static_cast<int>(std::ceil(std::max(to, static_cast<double>(pos + size)))) - 1;
        info.nPage = static_cast<UINT>(std::max(size, 0));
        info.nPos = static_cast<int>(pos);
        SetScrollInfo(bar, &info, TRUE);
        // Follows SetScrollInfo, which can itself hide a bar whose page covers the range.
        ShowScrollBar(static_cast<UINT>(bar), show);
    };
    update(SB_HORZ, m_nBarsH, m_rcPaper.left * s, m_rcPaper.right * s, area.Width(), m_scrollX);
    update(SB_VERT, m_nBarsV, m_rcPaper.top * s, m_rcPaper.bottom * s, area.Height(), m_scrollY);
}

int Q2DScrollView32::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    UpdateLayout();
    return 0;
}

void Q2DScrollView32::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_bPendingZoom && !GetViewArea().IsRectEmpty()) {
        // Runs UpdateLayout itself and clears the pending flag, so later sizes take the ordinary
        // path.
        SetZoomToRect(m_rcPendingZoom, ZoomFit);
        return;
    }
    UpdateLayout();
}

void Q2DScrollView32::OnScrollBar(int bar, UINT code, UINT pos)
{
    const CRect area = GetViewArea();
    const int page = bar == SB_HORZ ? area.Width() : area.Height();
    const long long now = bar == SB_HORZ ? m_scrollX : m_scrollY;
    long long delta = 0;
    // The line and page codes have the same values for left and right as for up and down, so one
    // switch serves both bars.
    switch (code) {
    case SB_LINEUP: delta = -kLinePixels; break;
    case SB_LINEDOWN: delta = kLinePixels; break;
    case SB_PAGEUP: delta = -page; break;
    case SB_PAGEDOWN: delta = page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: delta = static_cast<int>(pos) - now; break;
    default: return;
    }
    const int step = static_cast<int>(std::clamp<long long>(delta, INT_MIN / 2, INT_MAX / 2));
    if (bar == SB_HORZ)
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
}

void Q2DScrollView32::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScrollBar(SB_HORZ, nSBCode, nPos);
}

void Q2DScrollView32::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScrollBar(SB_VERT, nSBCode, nPos);
}

BOOL Q2DScrollView32::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Wheel messages carry screen coordinates, while the zoom point is in window pixels.
    ScreenToClient(&pt);
    return DoMouseWheel(nFlags, pt.x, pt.y, zDelta);
}

BOOL Q2DScrollView32::DoMouseWheel(UINT flags, int x, int y, short delta)
{
    // Kept fractional for fine-grained wheels: a delta of 60 is half a notch and scrolls 20
    // pixels.
    const double notches = static_cast<double>(delta) / kWheelNotch;
    if ((flags & MK_CONTROL) != 0) {
        const CPoint about(x, y);
        // Each notch multiplies the zoom by 1.5, so one notch forward and one back cancel out,
        // apart from rounding and the zoom limits.
        return SetZoom(m_dZoom * std::pow(1.5, notches), &about);
    }
    const int pixels = static_cast<int>(std::lround(-notches * kLinePixels));
    if ((flags & MK_SHIFT) != 0)
        ScrollBy(pixels, 0);
    else
        ScrollBy(0, pixels);
    return TRUE;
}
