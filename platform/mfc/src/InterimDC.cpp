// Interim device contexts, until the drawing layer's CDC replaces them.
#include "WndState.h"

#if !__has_include("afxgdi.h")

// The window layer's own fill of its interim DCs.
BOOL VnInterimFillSolidRect(HDC hdc, const RECT *lpRect, COLORREF clr);

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() = default;

// Repeated calls for one handle return the same CDC while its entry stays in tempDCs. The map
// holds the new object, so callers must not delete the result.
CDC *PASCAL CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    auto &temps = mfcwnd::State().tempDCs;
    auto it = temps.find(hDC);
    if (it != temps.end())
        return it->second;
    CDC *pDC = new CDC;
    pDC->m_hDC = hDC;
    temps.emplace(hDC, pDC);
    return pDC;
}

BOOL CDC::Attach(HDC hDC)
{
    // Refusing a second handle keeps the one already held from being lost without release.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    RECT rect = *lpRect;
    // Callers pass logical coordinates, so the origin is added before the fill. With origin (10,
    // 5), a rectangle at (0, 0) is filled at (10, 5).
    OffsetRect(&rect, m_viewportOrg.x, m_viewportOrg.y);
    VnInterimFillSolidRect(m_hDC, &rect, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    const RECT rect { x, y, x + cx, y + cy };
    FillSolidRect(&rect, clr);
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    if (!lpRect)
        return ERROR;
    *lpRect = { 0, 0, 0, 0 };
    if (HWND hWnd = ::WindowFromDC(m_hDC))
        ::GetClientRect(hWnd, lpRect);
    // Device to logical: a 200 by 100 client area under origin (10, 5) comes back as (-10, -5,
    // 190, 95). With no window behind the DC the box stays empty but still shifts.
    OffsetRect(lpRect, -m_viewportOrg.x, -m_viewportOrg.y);
    return SIMPLEREGION;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::GetViewportOrg() const { return m_viewportOrg; }

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    const CPoint old = m_viewportOrg;
    m_viewportOrg.Offset(nWidth, nHeight);
    return old;
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    for (int i = 0; i < nCount; ++i) {
        lpPoints[i].x -= m_viewportOrg.x;
        lpPoints[i].y -= m_viewportOrg.y;
    }
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    for (int i = 0; i < nCount; ++i) {
        lpPoints[i].x += m_viewportOrg.x;
        lpPoints[i].y += m_viewportOrg.y;
    }
}

CPaintDC::CPaintDC(CWnd *pWnd) : m_hWnd(pWnd->m_hWnd)
{
    // If this throws, the destructor does not run, so EndPaint is not called for a failed
    // BeginPaint.
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd *pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

// Detach hands over the handle and clears m_hDC in one step, so the base destructor sees no
// released DC.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd *pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

#endif
