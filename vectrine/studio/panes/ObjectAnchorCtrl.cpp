/*
 * Shows nine anchor handles on a box turned by the selection's angle, and lets the user pick one.
 * OnSize lays out the cells unturned; painting turns their corners forward, while hit testing
 * turns the mouse point back, so both share the same plain rectangles. A click stores the anchor
 * before the parent is told, so the parent can read it at once.
 */
#include "studio/panes/ObjectAnchorCtrl.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CObjectAnchorCtrl, CWnd)

BEGIN_MESSAGE_MAP(CObjectAnchorCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, &CObjectAnchorCtrl::OnMouseLeave)
    ON_WM_ENABLE()
END_MESSAGE_MAP()

namespace {

// The grid row by row: which anchor each cell is.
constexpr int kGrid[9] = { 4, 0, 5, 2, 8, 3, 6, 1, 7 };

// Indexed by anchor number, not by grid position.
const wchar_t* const kTips[9] = { L"Anchor top",      L"Anchor bottom",       L"Anchor left",
                                  L"Anchor right",    L"Anchor top left",     L"Anchor top right",
                                  L"Anchor bottom left", L"Anchor bottom right", L"Anchor centre" };

} // namespace

CObjectAnchorCtrl::CObjectAnchorCtrl() = default;

BOOL CObjectAnchorCtrl::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    const CString windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    return CWnd::CreateEx(0, windowClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, id);
}

CString CObjectAnchorCtrl::GetTooltip(int anchor)
{
    return anchor >= 0 && anchor < 9 ? CString(kTips[anchor]) : CString();
}

void CObjectAnchorCtrl::SetAngle(unsigned short angle)
{
    m_angle = angle;
    if (GetSafeHwnd() != nullptr && IsWindowVisible())
        Invalidate(TRUE);
}

void CObjectAnchorCtrl::SetSelectedAnchor(int anchor)
{
    // A number out of range leaves the old choice standing. Unlike a click, this call doesn't
    // notify the parent.
    if (anchor < 0 || anchor > 8)
        return;
    m_selected = anchor;
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

CPoint CObjectAnchorCtrl::Turn(CPoint point, bool back) const
{
    CRect client;
    GetClientRect(&client);
    const CPoint centre = client.CenterPoint();
    // Anticlockwise on the screen, as the page turns.
    const double a = (back ? 1 : -1) * m_angle * 3.14159265358979323846 / 18000.0;
    // With y growing downwards, a negative angle turns anticlockwise. At 9000 (90 degrees) a point
    // 10 right of the centre lands 10 above it.
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    return CPoint(centre.x + static_cast<int>(std::lround(dx * std::cos(a) - dy * std::sin(a))),
                  centre.y + static_cast<int>(std::lround(dx * std::sin(a) + dy * std::cos(a))));
}

CPoint CObjectAnchorCtrl::GetHandleCentre(int anchor) const
{
    // The anchor must be 0 to 8; it isn't checked here.
    return Turn(m_cells[size_t(anchor)].CenterPoint(), false);
}

int CObjectAnchorCtrl::HitTest(CPoint point) const
{
    // PtInRect leaves out the right and bottom edges, so a point on a shared border belongs to
    // just one cell.
    const CPoint unturned = Turn(point, true);
    for (int anchor = 0; anchor < 9; ++anchor)
        if (m_cells[size_t(anchor)].PtInRect(unturned))
            return anchor;
    return -1;
}

void CObjectAnchorCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1)
        return;
    CRect inner(0, 0, cx, cy);
    inner.DeflateRect(4, 4);
    // Whole division leaves spare pixels at the right and bottom: 100 x 70 gives an inner 92 x 62
    // and cells of 30 x 20.
    const int w = inner.Width() / 3, h = inner.Height() / 3;
    for (int i = 0; i < 9; ++i) {
        const int col = i % 3, row = i / 3;
        m_cells[size_t(kGrid[i])] = CRect(inner.left + col * w, inner.top + row * h, inner.left + (col + 1) * w, inner.top + (row + 1) * h);
    }
    // Runs between the centres of the top left and bottom right cells, so the handles sit on its
    // corners and edges. In the 100 x 70 case it is (19, 14) to (79, 54).
    m_object = CRect(m_cells[4].CenterPoint(), m_cells[7].CenterPoint());
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CObjectAnchorCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CObjectAnchorCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    CDC* pDC = CDC::FromHandle(BeginPaint(&ps));
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    const auto turned = [&](const CRect& r, POINT* points) {
        const CPoint corners[4] = { r.TopLeft(), CPoint(r.right, r.top), r.BottomRight(), CPoint(r.left, r.bottom) };
        for (int i = 0; i < 4; ++i)
            points[i] = Turn(corners[i], false);
    };
    POINT points[4];
    if (IsWindowEnabled()) {
        CPen outline(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
        CBrush window(GetSysColor(COLOR_WINDOW));
        CPen* pOldPen = pDC->SelectObject(&outline);
        CBrush* pOldBrush = pDC->SelectObject(&window);
        turned(m_object, points);
        pDC->Polygon(points, 4);
        pDC->SelectStockObject(NULL_PEN);
        for (int anchor = 0; anchor < 9; ++anchor) {
            CRect cell = m_cells[size_t(anchor)];
            const bool marked = anchor == m_selected || anchor == m_hovered;
            // Handles are drawn smaller than the cells that take the click; a marked one is 2
            // pixels larger each way.
            cell.DeflateRect(marked ? 3 : 4, marked ? 3 : 4);
            CBrush fill(GetSysColor(anchor == m_selected ? COLOR_HIGHLIGHT : COLOR_GRAYTEXT));
            pDC->SelectObject(&fill);
            turned(cell, points);
            pDC->Polygon(points, 4);
            // Takes fill out of the DC before it is destroyed at the end of this pass, as GDI
            // objects mustn't be deleted while selected.
            pDC->SelectObject(&window);
        }
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    } else {
        // Disabled, the control shows just the grey box, unturned and without handles.
        CPen outline(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        CPen* pOldPen = pDC->SelectObject(&outline);
        CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(m_object);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    EndPaint(&ps);
}

void CObjectAnchorCtrl::OnLButtonUp(UINT, CPoint point)
{
    const int anchor = HitTest(point);
    if (anchor < 0)
        return;
    m_selected = anchor;
    Invalidate(TRUE);
    GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
}

void CObjectAnchorCtrl::OnMouseMove(UINT, CPoint point)
{
    const int anchor = HitTest(point);
    // Between or beyond the handles the last hovered one stays marked until the pointer leaves the
    // window.
    if (anchor < 0)
        return;
    if (anchor != m_hovered) {
        m_hovered = anchor;
        Invalidate(TRUE);
    }
    // Windows drops the request once it has sent WM_MOUSELEAVE, so it is made anew on moves over a
    // handle.
    TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
    ::TrackMouseEvent(&track);
}

LRESULT CObjectAnchorCtrl::OnMouseLeave(WPARAM, LPARAM)
{
    m_hovered = -1;
    Invalidate(TRUE);
    return 0;
}

void CObjectAnchorCtrl::OnEnable(BOOL)
{
    Invalidate(TRUE);
}
