/*
 * Shows a horizontal and a vertical ruler and a movable corner box as child windows of the window
 * they measure. The setters store the transform, unit, extents, pointer and origin and invalidate
 * what changed; painting reads that state later through PaintRuler and PaintTicks, which gets its
 * step from ComputeTicks and its tick lengths from StepTicks. Mouse input on the corner moves the
 * box through the owner or sets a new origin, and an origin dropped or reset is reported to the
 * owner. Setters may run before Create, since they skip windows that do not exist yet.
 */
#include "view/RulerMan.h"

#include "view/BackBuffer.h"
#include "view/RulerOwner.h"
#include "model/units/Measure.h"

#include <afxdc.h>
#include <iterator>

#include <algorithm>
#include <cmath>

// Moves the corner box so that its centre lands on the drop point, given in the parent's client
// coordinates. MoveCorner takes an offset, hence the difference, and Layout then keeps the box
// within the client area.
void RulerOwner::OnRulerCornerDropped(UINT, const CPoint& window)
{
    if (m_pRulers == nullptr)
        return;
    const CPoint centre = m_pRulers->GetCornerCentre();
    m_pRulers->MoveCorner(window.x - centre.x, window.y - centre.y);
}

namespace {

bool SamePoint(const CPoint& a, const CPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// One window class serves all three windows. The kind decides what is painted, and only the corner
// reacts to the left button; a right click is passed to the owner from any of them.
class RulerMan::RulerWnd : public CWnd
{
public:
    enum Kind { Corner, Horizontal, Vertical };
    RulerWnd(RulerMan& owner, Kind kind) : m_owner(owner), m_kind(kind) {}

protected:
    afx_msg void OnPaint()
    {
        CPaintDC paint(this);
        CRect client;
        GetClientRect(&client);
        // Everything goes through the back buffer, so the ruler never flickers.
        CDC* pDC = m_buffer.Begin(paint, client);
        // Without a back buffer the ruler is painted straight to the window, and End is skipped
        // below.
        CDC& dc = pDC != nullptr ? *pDC : static_cast<CDC&>(paint);
        if (m_kind == Corner)
            m_owner.PaintCorner(dc, client);
        else
            m_owner.PaintRuler(dc, client, m_kind == Horizontal);
        if (pDC != nullptr)
            m_buffer.End(paint);
    }
    // Dragging the origin out of the corner's handle: a cross-hair across
    // the measured window follows the pointer.
    afx_msg void OnMouseMove(UINT, CPoint point)
    {
        // Nothing is drawn while the pointer is still on the pressed pixel, so a plain click on
        // the handle shows no cross-hair.
        if (m_kind == Corner && m_bOrigin && GetCapture() == this && !SamePoint(point, m_press))
            m_owner.DrawCrossHair(point.x, point.y);
    }
    // The corner box is dragged with the left button and dropped on the
    // measured window.
    // A press on the corner's handle drags the origin out instead.
    afx_msg void OnLButtonDown(UINT, CPoint point)
    {
        if (m_kind != Corner)
            return;
        CRect client;
        GetClientRect(&client);
        // Decided once at the press and kept for the whole drag: OnMouseMove and OnLButtonUp go by
        // this flag, not by where the pointer is by then.
        m_bOrigin = CornerHandle(client).PtInRect(point) != FALSE;
        m_press = point;
        SetCapture();
    }
    afx_msg void OnLButtonUp(UINT flags, CPoint point)
    {
        // Without the capture no drag is under way. The release that ends a double click arrives
        // here too and is ignored, because OnLButtonDblClk takes no capture.
        if (m_kind != Corner || GetCapture() != this)
            return;
        ReleaseCapture();
        // The cross-hair must go before the origin changes, as it is removed by inverting the same
        // pixels again.
        if (m_bOrigin)
            m_owner.DrawCrossHair(-1, -1);
        if (m_owner.m_pParent == nullptr)
            return;
        // Compared before the mapping below, while both points are still in the corner's own
        // coordinates.
        const bool moved = !SamePoint(point, m_press);
        MapWindowPoints(m_owner.m_pParent, &point, 1);
        if (m_bOrigin) {
            if (moved)
                m_owner.DropOrigin(point);
        } else if (m_owner.m_pOwner != nullptr) {
            m_owner.m_pOwner->OnRulerCornerDropped(flags, point);
        }
        m_bOrigin = false;
    }
    afx_msg void OnLButtonDblClk(UINT, CPoint)
    {
        if (m_kind == Corner)
            m_owner.ResetOrigin();
    }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message)
    {
        // The rulers keep the default cursor; the corner shows a cross over its handle, where a
        // press drags the origin, and an arrow elsewhere.
        if (m_kind != Corner)
            return CWnd::OnSetCursor(pWnd, hitTest, message);
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        CRect client;
        GetClientRect(&client);
        ::SetCursor(::LoadCursor(nullptr, CornerHandle(client).PtInRect(point) ? IDC_CROSS : IDC_ARROW));
        return TRUE;
    }
    afx_msg void OnRButtonUp(UINT, CPoint point)
    {
        ClientToScreen(&point);
        if (m_owner.m_pOwner != nullptr)
            m_owner.m_pOwner->OnRulerRightClick(point);
    }
    // Both paint methods fill the whole client area, so erasing it first would only cause flicker.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    RulerMan& m_owner;
    Kind m_kind;
    BackBuffer m_buffer;
    // True while the current drag started on the handle, false when it moves the box.
    bool m_bOrigin { false };
    // Where the button went down, in the corner's client coordinates.
    CPoint m_press { 0, 0 };
};

BEGIN_MESSAGE_MAP(RulerMan::RulerWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETCURSOR()
    ON_WM_RBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

RulerMan::RulerMan(UINT nBitmapId) : m_nBitmapId(nBitmapId) {}

// Windows that the parent has already destroyed have a null handle by now and are passed over.
RulerMan::~RulerMan()
{
    for (auto* pWnd : { m_pCorner.get(), m_pHorizontal.get(), m_pVertical.get() })
        if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
            pWnd->DestroyWindow();
}

// Makes the three windows with ids nId, nId + 1 and nId + 2, empty at first, and lets Layout place
// them. The parent must already have a window. Parent and owner are kept but not owned, and the
// owner may be null.
BOOL RulerMan::Create(CWnd* pParent, UINT nId, RulerOwner* pOwner)
{
    if (pParent == nullptr || pParent->GetSafeHwnd() == nullptr)
        return FALSE;
    m_pParent = pParent;
    m_pOwner = pOwner;
    m_pCorner = std::make_unique<RulerWnd>(*this, RulerWnd::Corner);
    m_pHorizontal = std::make_unique<RulerWnd>(*this, RulerWnd::Horizontal);
    m_pVertical = std::make_unique<RulerWnd>(*this, RulerWnd::Vertical);
    // Without CS_DBLCLKS the corner would get no double-click messages, and so could not reset the
    // origin.
    const LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    const DWORD style = WS_CHILD | (m_bShown ? WS_VISIBLE : 0);
    const CRect none(0, 0, 0, 0);
    // A child goes below the siblings made before it: the corner box stays
    // over both rulers, which leave it alone when they paint.
    if (!m_pCorner->Create(windowClass, L"", style, none, pParent, nId) ||
        !m_pHorizontal->Create(windowClass, L"", style | WS_CLIPSIBLINGS, none, pParent, nId + 1) ||
        !m_pVertical->Create(windowClass, L"", style | WS_CLIPSIBLINGS, none, pParent, nId + 2))
        return FALSE;
    Layout();
    return TRUE;
}

// Before Create this only stores the wish, which Create turns into the WS_VISIBLE style.
void RulerMan::Show(bool show)
{
    m_bShown = show;
    for (auto* pWnd : { m_pCorner.get(), m_pHorizontal.get(), m_pVertical.get() })
        if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
            pWnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Gives the window only while it has a handle, so callers need one null check for both a ruler not
// yet made and one already destroyed.
CWnd* RulerMan::Live(const std::unique_ptr<RulerWnd>& pWnd)
{
    return pWnd && pWnd->GetSafeHwnd() != nullptr ? pWnd.get() : nullptr;
}

void RulerMan::SetTransforms(const Q2DLtGeneral& layoutToWindow)
{
    // A ruler's pixels along its axis follow one row of the transform: the
    // view passes its transform on every mouse move, and only a scroll or a
    // zoom repaints.
    const Q2DLtGeneral& old = m_layoutToWindow;
    const bool xChanged = old.GetM11() != layoutToWindow.GetM11() || old.GetM12() != layoutToWindow.GetM12() ||
                          old.GetM13() != layoutToWindow.GetM13();
    const bool yChanged = old.GetM21() != layoutToWindow.GetM21() || old.GetM22() != layoutToWindow.GetM22() ||
                          old.GetM23() != layoutToWindow.GetM23();
    // old refers to this very member, so both comparisons have to be finished before it is
    // overwritten.
    m_layoutToWindow = layoutToWindow;
    if (CWnd* pWnd = Live(m_pHorizontal); pWnd != nullptr && xChanged)
        pWnd->Invalidate(FALSE);
    if (CWnd* pWnd = Live(m_pVertical); pWnd != nullptr && yChanged)
        pWnd->Invalidate(FALSE);
}

void RulerMan::InvalidateAll()
{
    for (const auto* pWnd : { &m_pCorner, &m_pHorizontal, &m_pVertical })
        if (CWnd* pLive = Live(*pWnd))
            pLive->Invalidate(FALSE);
}

// A length that is zero, negative or not finite leaves the present one in force, though the unit
// id is still taken. PaintTicks divides by the length, so it must stay positive.
void RulerMan::SetUnit(double unitLength, int unitId)
{
    const double length = unitLength > 0 && std::isfinite(unitLength) ? unitLength : m_dUnit;
    if (length == m_dUnit && unitId == m_nUnitId)
        return;
    m_dUnit = length;
    m_nUnitId = unitId;
    InvalidateAll();
}

// Position and size are in layout coordinates; PaintRuler converts them with the transform in
// force at the time, so a scroll needs no new call.
void RulerMan::SetPageExtent(int left, int top, int width, int height)
{
    const CRect page(left, top, left + width, top + height);
    if (page.EqualRect(&m_page))
        return;
    m_page = page;
    InvalidateAll();
}

void RulerMan::SetSelectionExtent(const CRect& layout)
{
    // The stored rectangle outlives ClearSelectionExtent, so an equal one counts as unchanged only
    // while a selection is showing.
    if (m_bSelection && layout.EqualRect(&m_selection))
        return;
    m_selection = layout;
    m_bSelection = true;
    InvalidateAll();
}

void RulerMan::ClearSelectionExtent()
{
    if (!m_bSelection)
        return;
    m_bSelection = false;
    InvalidateAll();
}

// The one-pixel strip across the band at a pixel along it: 40 on the horizontal ruler gives x from
// 40 to 41. It has to cover what PaintRuler inverts for the pointer, or old marks would stay
// behind.
CRect RulerMan::MarkRect(bool horizontal, int at)
{
    return horizontal ? CRect(at, 1, at + 1, kBand) : CRect(1, at, kBand, at + 1);
}

// The position is in the rulers' pixels. PaintRuler draws no mark for a negative coordinate, so
// passing one removes the mark from that ruler.
void RulerMan::SetCursorPosition(const CPoint& window)
{
    // Each ruler draws again only the pixels of its old mark and its new one.
    const CPoint old = m_cursor;
    m_cursor = window;
    const auto move = [](CWnd* pWnd, bool horizontal, int from, int to) {
        if (pWnd == nullptr || from == to)
            return;
        for (int at : { from, to }) {
            const CRect mark = MarkRect(horizontal, at);
            pWnd->InvalidateRect(&mark, FALSE);
        }
    };
    move(Live(m_pHorizontal), true, old.x, window.x);
    move(Live(m_pVertical), false, old.y, window.y);
}

// Besides repainting, this sets the origin, in layout coordinates. Only the ruler whose coordinate
// changed is drawn again, since its labels count from there.
void RulerMan::InvalidateRulers(int x, int y)
{
    const CPoint old = m_origin;
    m_origin = CPoint(x, y);
    if (old.x != x && m_pHorizontal && m_pHorizontal->GetSafeHwnd() != nullptr)
        m_pHorizontal->Invalidate(FALSE);
    if (old.y != y && m_pVertical && m_pVertical->GetSafeHwnd() != nullptr)
        m_pVertical->Invalidate(FALSE);
}

// Moves the cross-hair to a point given in the corner's coordinates; -1, -1 takes it away. It is
// drawn on the parent itself, across its full client area.
void RulerMan::DrawCrossHair(int x, int y)
{
    if (m_pParent == nullptr || m_pParent->GetSafeHwnd() == nullptr || !m_pCorner)
        return;
    CPoint at(x, y);
    if (x != -1 || y != -1)
        m_pCorner->MapWindowPoints(m_pParent, &at, 1);
    CRect client;
    m_pParent->GetClientRect(&client);
    CClientDC dc(m_pParent);
    // Drawn twice with NOTXOR a line disappears: the old line goes, then the
    // new one is drawn.
    CPen pen(PS_SOLID, 1, RGB(66, 0, 0));
    CPen* pOld = dc.SelectObject(&pen);
    const int mode = dc.SetROP2(R2_NOTXORPEN);
    const auto lines = [&](const CPoint& p) {
        if (p.x == -1 && p.y == -1)
            return;
        dc.MoveTo(p.x, client.top);
        dc.LineTo(p.x, client.bottom);
        dc.MoveTo(client.left, p.y);
        dc.LineTo(client.right, p.y);
    };
    // m_crossHair must match what is on the screen, because drawing it a second time is what
    // removes it. When there was none, it holds -1, -1 and this draws nothing.
    lines(m_crossHair);
    const CPoint next = (x == -1 && y == -1) ? CPoint(-1, -1) : at;
    lines(next);
    m_crossHair = next;
    dc.SetROP2(mode);
    dc.SelectObject(pOld);
}

CPoint RulerMan::GetCornerCentre() const
{
    return CPoint(m_corner.x + kCornerHalf, m_corner.y + kCornerHalf);
}

// The offset is added to the box's present place, and Layout may then pull the result back into
// the client area. An offset of zero returns without any repaint.
void RulerMan::MoveCorner(int dx, int dy)
{
    const CPoint moved(m_corner.x + dx, m_corner.y + dy);
    if (moved.x == m_corner.x && moved.y == m_corner.y)
        return;
    m_corner = moved;
    // The parent's size has not changed, so neither have the windows' sizes, and a move is enough.
    Layout(SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    // The parent paints the area the windows have just left at once, rather than when its next
    // paint message comes round.
    if (m_pParent != nullptr && m_pParent->GetSafeHwnd() != nullptr)
        m_pParent->UpdateWindow();
}

// Places the three windows from m_corner and the parent's client size, then repaints them at once.
// It does nothing until the corner exists.
void RulerMan::Layout(UINT flags)
{
    if (m_pParent == nullptr || m_pParent->GetSafeHwnd() == nullptr || !m_pCorner)
        return;
    m_bUpdating = true;
    CRect client;
    m_pParent->GetClientRect(&client);
    // The whole box stays inside the client area (or at home when that is
    // too small for it); at home its outer edge lies just outside.
    const auto keep = [](int at, int size) {
        // In a client area 400 pixels wide, the box's left edge goes no further than 399 -
        // kCornerSize. The outer max wins when the two limits conflict.
        return std::max(kCornerHome.x, std::min(at, size - kCornerSize - 1));
    };
    m_corner = CPoint(keep(m_corner.x, client.Width()), keep(m_corner.y, client.Height()));
    struct Place {
        CWnd* pWnd;
        CRect rect;
    };
    // Each ruler spans the whole client area and takes its place across from the corner, so moving
    // the box takes both rulers along.
    const Place places[] = {
        { m_pCorner.get(), CRect(m_corner, CSize(kCornerSize, kCornerSize)) },
        { m_pHorizontal.get(), CRect(CPoint(0, m_corner.y), CSize(client.Width(), kThickness)) },
        { m_pVertical.get(), CRect(CPoint(m_corner.x, 0), CSize(kThickness, client.Height())) },
    };
    // One batch moves the windows together, so they are not seen coming apart. If no batch can be
    // begun, each is moved on its own.
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(std::size(places)));
    for (const Place& place : places) {
        const CRect& r = place.rect;
        if (batch != nullptr)
            batch = ::DeferWindowPos(batch, place.pWnd->GetSafeHwnd(), nullptr, r.left, r.top, r.Width(), r.Height(),
                                     flags);
        else
            place.pWnd->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), flags);
    }
    if (batch != nullptr)
        ::EndDeferWindowPos(batch);
    for (const Place& place : places)
        place.pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    m_bUpdating = false;
}

namespace {

// The first four (major step, divisions) pairs of each unit, by unit id.
struct TickRow {
    int unit;
    // major[i] is the distance between labels, in units, and divisions[i] the number of equal
    // parts it is cut into: 20 inches make 2 parts of 10.
    double major[4];
    int divisions[4];
};
constexpr TickRow kTickRows[] = {
    { 1, { 1, 2, 5, 20 }, { 2, 2, 5, 2 } },           // inches
    { 14, { 1, 2, 5, 20 }, { 10, 10, 5, 4 } },        // tenths of an inch
    { 0, { 1, 2, 5, 50 }, { 5, 2, 5, 5 } },           // centimetres
    { 2, { 10, 20, 100, 500 }, { 5, 5, 5, 5 } },      // millimetres
    { 4, { 1, 6, 30, 120 }, { 5, 6, 5, 4 } },         // picas
    { 3, { 6, 72, 360, 1440 }, { 6, 12, 3, 3 } },     // points
    { 6, { 1, 6, 30, 120 }, { 6, 6, 5, 5 } },         // ciceros
    { 5, { 6, 72, 360, 1440 }, { 6, 12, 3, 3 } },     // didots
    { 7, { 10, 20, 100, 500 }, { 10, 5, 5, 5 } },     // pixels
    { 15, { 1, 2, 10, 50 }, { 12, 2, 5, 5 } },        // feet
    { 16, { 1, 2, 10, 50 }, { 3, 1, 5, 5 } },         // yards
    { 17, { 1, 2, 10, 50 }, { 10, 1, 5, 5 } },        // metres
    { 18, { 1, 2, 10, 50 }, { 10, 1, 5, 5 } },        // kilometres
    { 19, { 1, 2, 10, 50 }, { 10, 1, 5, 5 } },        // miles
};
// Units without a row of their own count like pixels.
constexpr TickRow kOtherUnits = { -1, { 10, 20, 100, 500 }, { 10, 5, 5, 5 } };
// ComputeTicks stops before the step reaches this, so its search ends even at a tiny scale.
constexpr double kLargestMajor = 536870911.0;
// Lengths in pixels, longest first. Entry 0 is the labelled tick's; StepTicks picks the others so
// that the finest level lands on entry 5, 3 pixels long.
constexpr int kTickLengths[] = { 9, 9, 8, 7, 5, 3, 2, 0 };
constexpr int kLabelRoomPerDigit = 15;

const TickRow& RowOf(int unitId)
{
    for (const TickRow& row : kTickRows)
        if (row.unit == unitId)
            return row;
    return kOtherUnits;
}

// An index outside the table gives 0, which the tick drawing takes as nothing to draw.
int TickLength(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kTickLengths)) ? kTickLengths[index] : 0;
}

// Rounds before counting, so 9.6 has two digits. The sign is not counted, as labels carry none,
// and zero has one digit.
int Digits(double value)
{
    long long whole = std::llround(std::fabs(value));
    int digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    return digits;
}

// Averages each channel on its own, rounding down: 255 and 240 give 247.
COLORREF Average(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

} // namespace

// Takes the first step whose labels have 15 pixels a digit and whose divisions are at least 5
// pixels apart. At 96 pixels an inch with two digits, the 1-inch step has 96 pixels against the 30
// needed and its two halves 48 each, so it is chosen.
RulerMan::Ticks RulerMan::ComputeTicks(int unitId, double pixelsPerUnit, int labelDigits)
{
    const TickRow& row = RowOf(unitId);
    const double room = kLabelRoomPerDigit * std::max(1, labelDigits);
    const auto fits = [&](double major, int divisions) {
        const double pixels = major * pixelsPerUnit;
        return pixels >= room && pixels / divisions >= 5.0;
    };
    Ticks ticks;
    bool found = false;
    for (int i = 0; i < 4 && !found; ++i) {
        ticks.major = row.major[i];
        ticks.divisions = row.divisions[i];
        found = fits(ticks.major, ticks.divisions);
    }
    // Past the table the step grows by 2 and 5 in turn, keeping the last divisions. At 0.1 pixels
    // an inch and three digits, 20 grows through 40, 200 and 400 to 2000, the first to reach the
    // 45 pixels needed. If the limit comes first, the last step stands.
    for (int i = 0; !found; ++i) {
        const double next = ticks.major * (i % 2 == 0 ? 2 : 5);
        if (next >= kLargestMajor)
            break;
        ticks.major = next;
        found = fits(ticks.major, ticks.divisions);
    }
    double spacing = std::round(ticks.major * pixelsPerUnit / ticks.divisions);
    ticks.levels = 0;
    // Each level halves the spacing until it is 7 pixels or less: 48 goes to 24, 12 and 6, which
    // makes 3 levels.
    while (spacing > 7.0 && ticks.levels < 30) {
        spacing /= 2.0;
        ++ticks.levels;
    }
    return ticks;
}

// Gives the tick length at each of the finest subdivisions of one step, with the labelled tick at
// index 0. Two divisions and 3 levels make 8 * 2 = 16 entries.
std::vector<int> RulerMan::StepTicks(const Ticks& ticks)
{
    // The cap keeps the shift and the product within int and bounds the vector's size.
    const int levels = std::min(ticks.levels, 20);
    const int finest = (1 << levels) * ticks.divisions;
    // Levels coarser than the first one drawn take its length.
    const int firstDrawn = levels <= 4 ? 0 : std::max(levels - 3, 1);
    std::vector<int> lengths(static_cast<size_t>(finest), 0);
    lengths[0] = kTickLengths[0];
    for (int k = 1; k < finest; ++k) {
        // The coarsest level whose ticks include k: level 0 holds the
        // divisions, level i their 2^i-th parts.
        int level = levels;
        // With 3 levels, k = 8 divides by 2, 4 and 8 and falls to level 0, 8 pixels long; k = 4
        // stops at level 1 with 7, k = 2 at level 2 with 5, and k = 1 stays at level 3 with 3.
        while (level > 0 && k % (1 << (levels - level + 1)) == 0)
            --level;
        lengths[static_cast<size_t>(k)] = TickLength(5 - levels + std::max(level, firstDrawn));
    }
    return lengths;
}

// The order matters, as each layer covers the one before: face, edge, page band, selection band,
// then ticks and labels. The pointer's mark comes last because it inverts what is already there.
void RulerMan::PaintRuler(CDC& dc, const CRect& client, bool horizontal) const
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF shadowColour = ::GetSysColor(COLOR_BTNSHADOW), highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    dc.FillSolidRect(&client, face);
    const int length = horizontal ? client.Width() : client.Height();
    // A line along the ruler at a depth across it, from a pixel along it.
    const auto along = [&](int across, int from, int to) {
        if (horizontal) {
            dc.MoveTo(from, across);
            dc.LineTo(to, across);
        } else {
            dc.MoveTo(across, from);
            dc.LineTo(across, to);
        }
    };
    // The edge towards the drawing.
    CPen edgeShadow(PS_SOLID, 1, shadowColour), edgeHighlight(PS_SOLID, 1, highlight);
    CPen* pOld = dc.SelectObject(&edgeShadow);
    along(kBand - 1, 1, length);
    dc.SelectObject(&edgeHighlight);
    along(kBand, 1, length);
    dc.SelectObject(pOld);

    // The page's extent: a band in the average of the window and face
    // colours, outlined in the shadow colour; the selection's the same in the
    // window colour.
    const auto band = [&](CRect extent, CBrush& fill) {
        // extent is a copy, so the stored layout rectangle survives the conversion to window
        // pixels. Normalising keeps left and top the smaller edges for the rectangle built next.
        m_layoutToWindow.ApplyToMaxRect(extent);
        extent.NormalizeRect();
        const CRect rect = horizontal ? CRect(extent.left, 0, extent.right, kBand) : CRect(0, extent.top, kBand, extent.bottom);
        CBrush shadow(shadowColour);
        dc.FillRect(&rect, &fill);
        dc.FrameRect(&rect, &shadow);
    };
    CBrush pageFill(Average(::GetSysColor(COLOR_WINDOW), face));
    band(m_page, pageFill);
    if (m_bSelection) {
        CBrush selectionFill(::GetSysColor(COLOR_WINDOW));
        band(m_selection, selectionFill);
    }

    // Ticks and labels over the clip box only; none reach the ruler's far
    // side.
    CRect clip;
    // If the clip box cannot be had, the whole ruler is drawn.
    if (dc.GetClipBox(&clip) == ERROR)
        clip = client;
    const int clipFrom = horizontal ? clip.left : clip.top, clipTo = horizontal ? clip.right : clip.bottom;
    const int clipAcross = horizontal ? clip.top : clip.left;
    if (clipAcross < kTicklessDepth && clipFrom < clipTo)
        PaintTicks(dc, horizontal, length, clipFrom, clipTo);
    // The mark that follows the pointer, inverted over whatever lies there.
    if (const int mark = horizontal ? m_cursor.x : m_cursor.y; mark >= 0) {
        CBrush markBrush(highlight);
        CBrush* pOldBrush = dc.SelectObject(&markBrush);
        if (horizontal)
            dc.PatBlt(mark, 2, 1, kBand - 2, PATINVERT);
        else
            dc.PatBlt(2, mark, kBand - 2, 1, PATINVERT);
        dc.SelectObject(pOldBrush);
    }
}

// Walks the labelled steps over the whole ruler and draws just the ticks and labels that touch the
// clip range, so a narrow repaint after a pointer move stays cheap.
void RulerMan::PaintTicks(CDC& dc, bool horizontal, int length, int clipFrom, int clipTo) const
{
    const double scale = std::fabs(horizontal ? m_layoutToWindow.GetM11() : m_layoutToWindow.GetM22());
    const double pixelsPerUnit = scale * m_dUnit;
    // Written as a negated comparison so that NaN is caught as well. It also rules out a zero
    // scale or unit, by which valueAt divides.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        return;
    // Window pixel of layout position p along the axis, and back.
    const double shift = horizontal ? m_layoutToWindow.GetM13() : m_layoutToWindow.GetM23();
    const double signedScale = horizontal ? m_layoutToWindow.GetM11() : m_layoutToWindow.GetM22();
    const int originLayout = horizontal ? m_origin.x : m_origin.y;
    // With a shift of 100, a scale of 0.5, a unit of 200 and the origin at 0, pixel 300 has the
    // value 200 / 0.5 / 200 = 2. The loop below goes the opposite way to find a value's pixel.
    const auto valueAt = [&](double windowPixel) {
        return ((windowPixel - shift) / signedScale - originLayout) / m_dUnit;
    };
    // The value at pixel 1000 sets the room for labels, whatever the ruler's length or clip box,
    // so a partial repaint picks the same step as a full one.
    const double farValue = valueAt(1000.0);
    const Ticks ticks = ComputeTicks(m_nUnitId, pixelsPerUnit, Digits(farValue));
    const std::vector<int> lengths = StepTicks(ticks);
    const int finest = static_cast<int>(lengths.size());

    // The steps of the whole ruler, widened by 7 pixels towards the end, so
    // that a clipped paint draws what a whole one draws.
    double from = valueAt(-1.0), to = valueAt(length + 7.0);
    // With a negative scale the values fall along the ruler.
    if (from > to)
        std::swap(from, to);
    // Rounded down to a whole step, so that a step starting before the ruler still draws the part
    // that shows: -0.3 with a step of 1 starts at -1.
    const double first = std::floor(from / ticks.major) * ticks.major;
    // Always at least half a unit beyond to, so a step that starts exactly there is still drawn.
    const double last = std::round(to + 1.0);
    // Pixels between neighbouring finest ticks, negative when the axis runs backwards: 96 pixels
    // for a step of 16 parts gives 6.
    const double pitch = pixelsPerUnit * ticks.major / finest * (signedScale < 0 ? -1.0 : 1.0);

    CPen tickPen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen zeroPen(PS_SOLID, 1, ::GetSysColor(COLOR_ACTIVECAPTION));
    CPen* pOld = dc.SelectObject(&tickPen);
    // A tick reaches from the band's edge into it.
    const auto tick = [&](double at, int tickLength) {
        const int pixel = static_cast<int>(std::lround(at));
        if (tickLength <= 0 || pixel < -1 || pixel > length + 1 || pixel < clipFrom - 1 || pixel > clipTo)
            return;
        if (horizontal) {
            // LineTo leaves out its end point, so the tick stops one pixel short of the highlight
            // line at kBand.
            dc.MoveTo(pixel, kBand - tickLength);
            dc.LineTo(pixel, kBand);
        } else {
            dc.MoveTo(kBand - tickLength, pixel);
            dc.LineTo(kBand, pixel);
        }
    };
    // The label fonts are made once: a ruler repaints on every scroll step.
    CFont& font = m_labelFonts[horizontal ? 0 : 1];
    // The angle 900 is in tenths of a degree, so labels on the vertical ruler read upwards.
    if (font.GetSafeHandle() == nullptr)
        font.CreateFont(-10, 0, horizontal ? 0 : 900, horizontal ? 0 : 900, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        FIXED_PITCH | FF_DONTCARE, L"Arial");
    CFont* pOldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    // How far a label may reach either side of its tick: a 10-pixel digit
    // is far narrower than 10 pixels; the bold 0 one pixel further.
    constexpr int kDigitReach = 10, kLabelSlack = 4;
    int count = 0;
    // The count bounds the work if the step is very small against the range.
    for (double v = first; v < last && count < 10000; v += ticks.major, ++count) {
        const double major = shift + signedScale * (originLayout + v * m_dUnit);
        const double stepEnd = major + finest * pitch;
        // v is built up by repeated addition and may miss zero by a rounding error, hence the
        // half-step margin.
        const bool zero = std::fabs(v) < ticks.major / 2;
        // The subdivisions of this step that fall on the clip box.
        const double low = std::min(major, stepEnd), high = std::max(major, stepEnd);
        if (high >= clipFrom - 2 && low <= clipTo + 1) {
            dc.SelectObject(zero ? &zeroPen : &tickPen);
            tick(major, lengths[0]);
            dc.SelectObject(&tickPen);
            // Finds the subdivisions at the two clip edges. With the step at pixel 100, a pitch of
            // 6 and a clip from 130 to 160, these are 4.67 and 10.17, so ticks 4 to 11 are tried.
            // A negative pitch swaps the two, which is why min and max are taken.
            const double a = (clipFrom - 2 - major) / pitch, b = (clipTo + 1 - major) / pitch;
            const int kFrom = std::max(1, static_cast<int>(std::floor(std::min(a, b))));
            const int kTo = std::min(finest - 1, static_cast<int>(std::ceil(std::max(a, b))));
            for (int k = kFrom; k <= kTo; ++k)
                tick(major + k * pitch, lengths[static_cast<size_t>(k)]);
        }
        // Labels read as distances from the origin: no sign.
        const long long value = std::llabs(std::llround(v));
        // Half the label's greatest width plus some slack: 12 has two digits and reaches 14
        // pixels. A label may touch the clip box when its tick does not, so this test stands apart
        // from the one for ticks.
        const double reach = Digits(static_cast<double>(value)) * kDigitReach / 2.0 + kLabelSlack;
        if (major + reach < clipFrom || major - reach > clipTo)
            continue;
        CString label;
        label.Format(L"%lld", value);
        const CSize extent = dc.GetTextExtent(label);
        const int pixel = static_cast<int>(std::lround(major));
        // Zero is drawn twice, one pixel apart, to look bold. Vertical text starts at its lower
        // end, so centring it adds half the width where the horizontal case subtracts it.
        for (int bold = 0; bold < (zero ? 2 : 1); ++bold) {
            if (horizontal)
                dc.TextOut(pixel - extent.cx / 2 + bold, 0, label);
            else
                dc.TextOut(0, pixel + extent.cx / 2 + bold, label);
        }
    }
    // The pens are locals and must be out of the context before they are destroyed.
    dc.SelectObject(pOldFont);
    dc.SelectObject(pOld);
}

// An 8-pixel square one pixel in from the lower right corner: a client of 20 by 20 gives 11 to 19
// both ways. Both the press and the cursor test use it, so they agree.
CRect RulerMan::CornerHandle(const CRect& client)
{
    return CRect(client.right - 9, client.bottom - 9, client.right - 1, client.bottom - 1);
}

void RulerMan::PaintCorner(CDC& dc, const CRect& client) const
{
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect frame = client;
    frame.DeflateRect(1, 1);
    dc.Draw3dRect(&frame, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    // The unit's short name in the interface font, centred on the box.
    CFont* pOldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    const CString unit = GetUnitAbbreviation(m_nUnitId);
    const CSize extent = dc.GetTextExtent(unit);
    const CPoint centre = client.CenterPoint();
    dc.TextOut(centre.x - extent.cx / 2, centre.y - extent.cy / 2 - 1, unit);
    dc.SelectObject(pOldFont);
    // The origin handle.
    frame.InflateRect(1, 1);
    // For a client of 20 by 20 the points are (20, 12), (12, 20) and (20, 20). Its right and
    // bottom edges fall just outside the window, so only the slanted edge shows an outline.
    const POINT triangle[] = { { frame.right, frame.bottom - 8 }, { frame.right - 8, frame.bottom }, { frame.right, frame.bottom } };
    CBrush fill(::GetSysColor(COLOR_WINDOW));
    CPen outline(PS_SOLID, 1, RGB(66, 0, 0));
    CBrush* pOldBrush = dc.SelectObject(&fill);
    CPen* pOldPen = dc.SelectObject(&outline);
    dc.Polygon(triangle, 3);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

// Turns a drop point in the parent's coordinates into the layout position that the rulers count
// from. If the transform has no inverse, the origin stays and the owner is not told.
void RulerMan::DropOrigin(const CPoint& window)
{
    // Invert works in place, so it is given a copy; painting still needs the original.
    Q2DLtGeneral windowToLayout = m_layoutToWindow;
    if (!windowToLayout.Invert())
        return;
    CPoint layout = window;
    windowToLayout.ApplyTo(layout);
    InvalidateRulers(layout.x, layout.y);
    if (m_pOwner != nullptr)
        m_pOwner->OnRulersChanged();
}

// Puts the origin back to 0, 0 and the box back to its home place. The owner is told even when
// neither had moved.
void RulerMan::ResetOrigin()
{
    InvalidateRulers(0, 0);
    MoveCorner(kCornerHome.x - m_corner.x, kCornerHome.y - m_corner.y);
    if (m_pOwner != nullptr)
        m_pOwner->OnRulersChanged();
}

// Null before Create. Unlike Live, this does not check the handle, so the object returned may no
// longer have a window.
CWnd* RulerMan::GetRulerWindow(bool horizontal) const
{
    return horizontal ? m_pHorizontal.get() : m_pVertical.get();
}
