#include "view/RulerMan.h"

#include "view/RulerOwner.h"

#include <algorithm>
#include <cmath>

void RulerOwner::OnRulerCornerDropped(UINT, const CPoint& window)
{
    if (m_pRulers == nullptr)
        return;
    const CPoint centre = m_pRulers->GetCornerCentre();
    m_pRulers->MoveCorner(window.x - centre.x, window.y - centre.y);
}

class RulerMan::RulerWnd : public CWnd
{
public:
    enum Kind { Corner, Horizontal, Vertical };
    RulerWnd(RulerMan& owner, Kind kind) : m_owner(owner), m_kind(kind) {}

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        if (m_kind == Corner)
            dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        else
            m_owner.PaintRuler(dc, client, m_kind == Horizontal);
    }
    // The corner box is dragged with the left button and dropped on the
    // measured window.
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        if (m_kind == Corner)
            SetCapture();
    }
    afx_msg void OnLButtonUp(UINT flags, CPoint point)
    {
        if (m_kind != Corner || GetCapture() != this)
            return;
        ReleaseCapture();
        if (m_owner.m_pOwner == nullptr || m_owner.m_pParent == nullptr)
            return;
        MapWindowPoints(m_owner.m_pParent, &point, 1);
        m_owner.m_pOwner->OnRulerCornerDropped(flags, point);
    }
    afx_msg void OnRButtonUp(UINT, CPoint point)
    {
        ClientToScreen(&point);
        if (m_owner.m_pOwner != nullptr)
            m_owner.m_pOwner->OnRulerRightClick(point);
    }
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    RulerMan& m_owner;
    Kind m_kind;
};

BEGIN_MESSAGE_MAP(RulerMan::RulerWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

RulerMan::RulerMan(UINT nBitmapId) : m_nBitmapId(nBitmapId) {}

RulerMan::~RulerMan()
{
    for (auto* pWnd : { m_pCorner.get(), m_pHorizontal.get(), m_pVertical.get() })
        if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
            pWnd->DestroyWindow();
}

BOOL RulerMan::Create(CWnd* pParent, UINT nId, RulerOwner* pOwner)
{
    if (pParent == nullptr || pParent->GetSafeHwnd() == nullptr)
        return FALSE;
    m_pParent = pParent;
    m_pOwner = pOwner;
    m_pCorner = std::make_unique<RulerWnd>(*this, RulerWnd::Corner);
    m_pHorizontal = std::make_unique<RulerWnd>(*this, RulerWnd::Horizontal);
    m_pVertical = std::make_unique<RulerWnd>(*this, RulerWnd::Vertical);
    const LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    const DWORD style = WS_CHILD | (m_bShown ? WS_VISIBLE : 0);
    const CRect none(0, 0, 0, 0);
    if (!m_pCorner->Create(windowClass, L"", style, none, pParent, nId) ||
        !m_pHorizontal->Create(windowClass, L"", style, none, pParent, nId + 1) ||
        !m_pVertical->Create(windowClass, L"", style, none, pParent, nId + 2))
        return FALSE;
    Layout();
    return TRUE;
}

void RulerMan::Show(bool show)
{
    m_bShown = show;
    for (auto* pWnd : { m_pCorner.get(), m_pHorizontal.get(), m_pVertical.get() })
        if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
            pWnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void RulerMan::SetTransforms(const Q2DLtGeneral& layoutToWindow)
{
    m_layoutToWindow = layoutToWindow;
    InvalidateRulers(m_origin.x, m_origin.y);
    for (auto* pWnd : { m_pHorizontal.get(), m_pVertical.get() })
        if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
            pWnd->Invalidate(FALSE);
}

void RulerMan::SetUnit(double unitLength, int unitId)
{
    if (unitLength > 0 && std::isfinite(unitLength))
        m_dUnit = unitLength;
    m_nUnitId = unitId;
}

void RulerMan::SetPageExtent(int left, int top, int width, int height)
{
    m_page = CRect(left, top, left + width, top + height);
}

void RulerMan::SetSelectionExtent(const CRect& layout)
{
    m_selection = layout;
    m_bSelection = true;
}

void RulerMan::ClearSelectionExtent()
{
    m_bSelection = false;
}

void RulerMan::SetCursorPosition(const CPoint& window)
{
    m_cursor = window;
}

void RulerMan::InvalidateRulers(int x, int y)
{
    const CPoint old = m_origin;
    m_origin = CPoint(x, y);
    if (old.x != x && m_pHorizontal && m_pHorizontal->GetSafeHwnd() != nullptr)
        m_pHorizontal->Invalidate(FALSE);
    if (old.y != y && m_pVertical && m_pVertical->GetSafeHwnd() != nullptr)
        m_pVertical->Invalidate(FALSE);
}

CPoint RulerMan::GetCornerCentre() const
{
    return CPoint(m_cornerOffset.x + kCornerHalf, m_cornerOffset.y + kCornerHalf);
}

void RulerMan::MoveCorner(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_cornerOffset.Offset(dx, dy);
    Layout();
    if (m_pParent != nullptr && m_pParent->GetSafeHwnd() != nullptr)
        m_pParent->UpdateWindow();
}

void RulerMan::Layout()
{
    if (m_pParent == nullptr || m_pParent->GetSafeHwnd() == nullptr || !m_pCorner)
        return;
    m_bUpdating = true;
    CRect client;
    m_pParent->GetClientRect(&client);
    m_pCorner->MoveWindow(client.left, client.top, kThickness, kThickness);
    m_pHorizontal->MoveWindow(client.left + kThickness, client.top, std::max(0, client.Width() - kThickness), kThickness);
    m_pVertical->MoveWindow(client.left, client.top + kThickness, kThickness, std::max(0, client.Height() - kThickness));
    m_bUpdating = false;
}

void RulerMan::PaintRuler(CDC& dc, const CRect& client, bool horizontal) const
{
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
    // The page's extent shows white.
    CRect page = m_page;
    m_layoutToWindow.ApplyToMaxRect(page);
    page.NormalizeRect();
    if (horizontal)
        dc.FillSolidRect(page.left - kThickness, client.top + 2, page.Width(), client.Height() - 4, RGB(255, 255, 255));
    else
        dc.FillSolidRect(client.left + 2, page.top - kThickness, client.Width() - 4, page.Height(), RGB(255, 255, 255));
    if (m_bSelection) {
        CRect selection = m_selection;
        m_layoutToWindow.ApplyToMaxRect(selection);
        selection.NormalizeRect();
        const COLORREF mark = ::GetSysColor(COLOR_HIGHLIGHT);
        if (horizontal)
            dc.FillSolidRect(selection.left - kThickness, client.bottom - 3, selection.Width(), 3, mark);
        else
            dc.FillSolidRect(client.right - 3, selection.top - kThickness, 3, selection.Height(), mark);
    }
    // Whole units from the origin, with tenths (or halves) where they fit.
    const double pixelsPerUnit = std::fabs(horizontal ? m_layoutToWindow.GetM11() : m_layoutToWindow.GetM22()) * m_dUnit;
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        return;
    // Labels every 1, 2 or 5 times a power of ten units, 40 pixels apart at least.
    static constexpr int kSteps[] = { 1, 2, 5 };
    int step = 1, decade = 1, k = 0;
    while (pixelsPerUnit * step < 40 && decade < 1000000) {
        if (++k == 3) {
            k = 0;
            decade *= 10;
        }
        step = kSteps[k] * decade;
    }
    const int subdivisions = pixelsPerUnit * step >= 100 ? 10 : pixelsPerUnit * step >= 30 ? 2 : 1;
    const double origin = horizontal ? m_layoutToWindow.GetM13() + m_layoutToWindow.GetM11() * m_origin.x
                                     : m_layoutToWindow.GetM23() + m_layoutToWindow.GetM22() * m_origin.y;
    const double pitch = pixelsPerUnit * step / subdivisions;
    const int length = horizontal ? client.Width() : client.Height();
    const int offset = kThickness;
    const long long first = static_cast<long long>(std::floor((offset - origin) / pitch));
    const long long last = static_cast<long long>(std::ceil((offset + length - origin) / pitch));
    CPen pen(PS_SOLID, 1, ink);
    CPen* pOld = dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ink);
    for (long long i = first; i <= last && last - first < 100000; ++i) {
        const int at = static_cast<int>(std::lround(origin + i * pitch)) - offset;
        const bool major = i % subdivisions == 0;
        const int tick = major ? kThickness - 2 : (subdivisions == 10 && i % 5 == 0 ? 7 : 4);
        if (horizontal) {
            dc.MoveTo(at, client.bottom - tick);
            dc.LineTo(at, client.bottom);
        } else {
            dc.MoveTo(client.right - tick, at);
            dc.LineTo(client.right, at);
        }
        if (major) {
            CString label;
            label.Format(L"%lld", i / subdivisions * step);
            if (horizontal)
                dc.TextOut(at + 2, client.top + 1, label);
        }
    }
    if (m_cursor.x >= 0) {
        const int at = horizontal ? m_cursor.x - offset : m_cursor.y - offset;
        if (horizontal) {
            dc.MoveTo(at, client.top);
            dc.LineTo(at, client.bottom);
        } else {
            dc.MoveTo(client.left, at);
            dc.LineTo(client.right, at);
        }
    }
    dc.SelectObject(pOld);
}
