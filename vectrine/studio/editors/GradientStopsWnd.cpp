/*
 * Shows the model's gradient with its markers and brackets and turns mouse and keyboard input into
 * calls on the model. Nothing is redrawn directly by an edit: the model notifies this window like
 * any other receiver, the window invalidates the areas concerned, and OnPaint draws them from the
 * model's current keys. Drawing and hit testing share the same rectangles, which are derived from
 * the client size on every call. A drag lasts from button down to button up and may delete the key
 * and bring it back on the way.
 */
#include "studio/editors/GradientStopsWnd.h"

#include "studio/editors/GradientKeyModel.h"
#include "studio/editors/GradientPainters.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/fills/GradientFill.h>

#include <algorithm>
#include <cmath>

namespace {

// The heights in pixels of the bracket strip above the gradient and the marker strip below it. The
// bracket strip is left free even when no segments are shown.
constexpr int kSegmentStrip = 10;
constexpr int kMarkerStrip = 16;
// How many pixels above or below the marker strip the pointer must go before the dragged key is
// torn off.
constexpr int kTearOffBand = 20;
// The eyedropper over the gradient.
constexpr int kEyedropperCursor = 502;

} // namespace

BEGIN_MESSAGE_MAP(CGradientStopsWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CGradientStopsWnd::CGradientStopsWnd(GradientKeyModel& model, bool showSegments)
    : m_model(model), m_showSegments(showSegments)
{
    // The model's Init must already have run, as it would drop this entry. Notifications may
    // arrive before the window exists, so the handler checks for a handle.
    m_model.AddReceiver(this);
}

CGradientStopsWnd::~CGradientStopsWnd()
{
    // Done here, while the members still exist, so that messages sent during the destruction meet
    // a whole object.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CGradientStopsWnd::CreateInPlaceOf(CWnd* pDialog, UINT id)
{
    CWnd* pPlaceholder = pDialog != nullptr ? pDialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (pPlaceholder == nullptr)
        return FALSE;
    CRect rect;
    pPlaceholder->GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    pDialog->ScreenToClient(&rect);
    // The class has no cursor and no background brush, so this window sets and paints its own.
    // Without CS_DBLCLKS a quick second click arrives as another button down.
    const CString cls = AfxRegisterWndClass(0);
    // Created with id 0 because the placeholder still holds the real one. If this fails the
    // placeholder is left in place.
    if (!CreateEx(0, cls, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, pDialog, 0))
        return FALSE;
    // The placeholder's place in the tab order too: the editor opens with the
    // keys in the focus, and Enter is the dialog's OK.
    SetWindowPos(pPlaceholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pPlaceholder->DestroyWindow();
    // Taken over once the placeholder is gone, so the id is not held twice. The model also gets
    // this id as the sender of each edit made here.
    SetDlgCtrlID(static_cast<int>(id));
    return TRUE;
}

void CGradientStopsWnd::SetTransparencyMode(bool on)
{
    m_transparencyMode = on;
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(GetGradientRect(), FALSE);
}

// ---- geometry -----------------------------------------------------------------

CRect CGradientStopsWnd::GetSegmentStrip() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.left, client.top, client.right, client.top + kSegmentStrip);
}

CRect CGradientStopsWnd::GetMarkerStrip() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.left, client.bottom - kMarkerStrip, client.right, client.bottom);
}

CRect CGradientStopsWnd::GetGradientRect() const
{
    CRect client;
    GetClientRect(&client);
    // The inset of 5 plus the one-pixel frame drawn in Draw puts the first gradient pixel 6 from
    // the left, where PositionToX starts.
    return CRect(client.left + 5, client.top + kSegmentStrip, client.right - 5, client.bottom - kMarkerStrip);
}

int CGradientStopsWnd::PositionToX(int position) const
{
    CRect client;
    GetClientRect(&client);
    // In a client 213 pixels wide the span is 200, so position 0 lies at x = 6, 5000 at 106 and
    // 10000 at 206, the last pixel inside the frame.
    return client.left + 6 + static_cast<int>(std::floor((client.Width() - 13) * 0.0001 * position));
}

int CGradientStopsWnd::XToPosition(int x) const
{
    CRect client;
    GetClientRect(&client);
    // At least 1, so a very narrow window does not cause a division by zero. With a width of 213,
    // x = 106 gives 100 * 10000 / 200 = 5000; points beyond the ends give 0 or 10000.
    const int span = std::max(client.Width() - 13, 1);
    return std::clamp((x - client.left - 6) * 10000 / span, 0, 10000);
}

CRect CGradientStopsWnd::GetMarkerRect(int key) const
{
    const CRect strip = GetMarkerStrip();
    const int x = PositionToX(m_model.GetKey(key).GetPosition());
    // Eleven pixels wide with the key's x in the middle, as the right edge of a CRect is not part
    // of it.
    return CRect(x - 5, strip.top, x + 6, strip.bottom);
}

CRect CGradientStopsWnd::GetBracketRect(int segment) const
{
    const CRect strip = GetSegmentStrip();
    // Needs a key after the segment's own, so segment must be below GetSegmentCount(). Two keys at
    // one position give a rectangle of no width.
    return CRect(PositionToX(m_model.GetKey(segment).GetPosition()), strip.top,
                 PositionToX(m_model.GetKey(segment + 1).GetPosition()), strip.bottom);
}

int CGradientStopsWnd::MarkerAt(CPoint point) const
{
    // Markers are drawn in key order, so the last one under the point is on top.
    for (int key = m_model.GetKeyCount() - 1; key >= 0; --key)
        if (GetMarkerRect(key).PtInRect(point))
            return key;
    return -1;
}

int CGradientStopsWnd::SegmentAt(CPoint point) const
{
    if (!m_showSegments)
        return -1;
    // Runs not at all with fewer than two keys. Where two brackets meet, the shared tick belongs
    // to the earlier segment.
    for (int segment = 0; segment < m_model.GetSegmentCount(); ++segment) {
        CRect bracket = GetBracketRect(segment);
        // A bracket includes its end tick.
        bracket.right += 1;
        if (bracket.PtInRect(point))
            return segment;
    }
    return -1;
}

// ---- input ----------------------------------------------------------------------

void CGradientStopsWnd::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    // A click on the gradient gives the selected key the colour found there and starts no drag.
    if (GetGradientRect().PtInRect(point)) {
        const std::unique_ptr<QuarnGDI::CColour> colour(m_model.ColourAt(XToPosition(point.x)));
        m_model.SetSelectedColour(GetDlgCtrlID(), *colour);
        return;
    }
    CRect inStrip = GetMarkerStrip();
    // Leaves just the columns that PositionToX can yield, 6 to 206 in a client 213 wide, so a new
    // key appears where the click was.
    inStrip.DeflateRect(6, 0);
    // Markers are tested before the strip they lie in, since otherwise a click on a marker would
    // add a key instead of selecting it.
    if (const int key = MarkerAt(point); key >= 0) {
        m_model.SelectKey(GetDlgCtrlID(), key);
    } else if (inStrip.PtInRect(point)) {
        m_model.AddKeyAt(GetDlgCtrlID(), XToPosition(point.x));
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    } else {
        // Segment i is selected through key i, at which it starts. Neither this nor a miss starts
        // a drag.
        if (const int segment = SegmentAt(point); segment >= 0)
            m_model.SelectKey(GetDlgCtrlID(), segment);
        return;
    }
    // Decided once for the whole drag: after a tear-off the model's selection is a different key,
    // and asking again would answer for that one. A key just added is already selected, so the
    // same press can drag it.
    m_dragging = m_canTearOff = m_model.CanEditSelected();
    // Keeps the mouse moves coming when the pointer leaves the window, which tearing a key off may
    // require.
    SetCapture();
}

void CGradientStopsWnd::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() == this)
        ReleaseCapture();
    // A key let go of while torn off stays deleted.
    m_dragging = false;
    m_tornOff = false;
    m_pTornColour.reset();
}

void CGradientStopsWnd::DragTo(CPoint point)
{
    const int position = XToPosition(point.x);
    const CRect strip = GetMarkerStrip();
    // With the marker strip at 100 to 116, the key is away when y is below 80 or above 136.
    const bool away = point.y < strip.top - kTearOffBand || point.y > strip.bottom + kTearOffBand;
    if (away && m_canTearOff) {
        // The flag makes the deletion happen once; further moves outside the band would otherwise
        // delete the neighbouring keys one by one.
        if (!m_tornOff) {
            const QuarnGDI::CColourIntPair* pKey = m_model.GetSelectedColourKey();
            if (pKey == nullptr || pKey->GetColour() == nullptr)
                return;
            // Cloned before the deletion, because pKey points into the list the key is about to
            // leave.
            m_pTornColour.reset(pKey->GetColour()->Clone());
            m_model.DeleteSelectedKey(GetDlgCtrlID());
            m_tornOff = true;
        }
    } else if (m_tornOff) {
        // Back within the band: the key comes back at the pointer.
        m_model.AddKey(GetDlgCtrlID(), *m_pTornColour, position);
        m_pTornColour.reset();
        m_tornOff = false;
    } else {
        m_model.MoveSelectedKey(GetDlgCtrlID(), position);
    }
}

void CGradientStopsWnd::OnMouseMove(UINT, CPoint point)
{
    // Windows also sends this message when the pointer has not moved; such repeats must not edit
    // the key or change the cursor.
    if (point == m_lastPoint)
        return;
    if (m_dragging)
        DragTo(point);
    m_lastPoint = point;
    HCURSOR cursor = ::LoadCursor(nullptr, IDC_ARROW);
    if (!m_dragging) {
        if (GetGradientRect().PtInRect(point)) {
            // If the cursor resource cannot be loaded, the arrow chosen above stays.
            if (HCURSOR eyedropper = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kEyedropperCursor)))
                cursor = eyedropper;
        } else if (GetMarkerStrip().PtInRect(point) && MarkerAt(point) < 0) {
            cursor = ::LoadCursor(nullptr, IDC_HAND);
        }
    }
    ::SetCursor(cursor);
}

void CGradientStopsWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Ignored during a drag, which goes on working on whatever key is selected and would pick up a
    // neighbour.
    if (key == VK_DELETE && !m_dragging && m_model.CanEditSelected()) {
        m_model.DeleteSelectedKey(GetDlgCtrlID());
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CGradientStopsWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // The cursor is chosen as the mouse moves.
    return TRUE;
}

UINT CGradientStopsWnd::OnGetDlgCode()
{
    // Enter and Escape stay the dialog's; the Delete key comes as it is.
    return DLGC_WANTARROWS;
}

// ---- notifications and drawing ----------------------------------------------

void CGradientStopsWnd::InvalidateSelection()
{
    // Works from the model's present state, so it has to run both before and after a change to
    // cover the old and the new place. The range check matters for an empty list, where the
    // selection is still 0.
    const int selected = m_model.GetSelected();
    if (selected >= 0 && selected < m_model.GetKeyCount())
        InvalidateRect(GetMarkerRect(selected), FALSE);
    if (m_showSegments && m_model.GetSegmentCount() > 0) {
        CRect bracket = GetBracketRect(m_model.GetSelectedSegment());
        // The selected pen is 3 pixels wide.
        bracket.InflateRect(2, 0, 3, 0);
        InvalidateRect(bracket, FALSE);
    }
}

void CGradientStopsWnd::OnGradientNotification(int code, int)
{
    // The model may notify before the window is created or after it is destroyed.
    if (GetSafeHwnd() == nullptr)
        return;
    switch (code) {
    case GradientChanged:
        // Keys may have come or gone anywhere.
        Invalidate(FALSE);
        break;
    case SelectionChanging:
    case SelectionChanged:
    case KeyMoving:
    case KeyMoved:
    case ColourChanged:
        // Sent before and after a change: both the old and the new selection.
        InvalidateSelection();
        break;
    // ProfileChanged ends up here; SetSegmentProfile sends GradientChanged along with it, and that
    // repaints everything.
    default:
        break;
    }
}

BOOL CGradientStopsWnd::OnEraseBkgnd(CDC*)
{
    // Claims the erasing as done: OnPaint covers the update rectangle, and erasing first would
    // flicker.
    return TRUE;
}

void CGradientStopsWnd::OnPaint()
{
    CPaintDC paintDc(this);
    CRect update = paintDc.m_ps.rcPaint;
    CRect client;
    GetClientRect(&client);
    if (update.IsRectEmpty())
        update = client;
    // Drawn off screen and copied at once, so the markers do not flicker.
    CDC memory;
    memory.CreateCompatibleDC(&paintDc);
    CBitmap bitmap;
    // Made from the paint context, because a new memory context holds a monochrome bitmap and
    // would yield another one. It has the client's size, so the same coordinates serve for drawing
    // and copying.
    bitmap.CreateCompatibleBitmap(&paintDc, client.Width(), client.Height());
    CBitmap* pOld = memory.SelectObject(&bitmap);
    Draw(memory, update);
    paintDc.BitBlt(update.left, update.top, update.Width(), update.Height(), &memory, update.left, update.top, SRCCOPY);
    // The bitmap has to be out of the context before its destructor deletes it.
    memory.SelectObject(pOld);
}

void CGradientStopsWnd::Draw(CDC& dc, const CRect& update)
{
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));

    CRect area = GetGradientRect();
    dc.DrawEdge(&area, BDR_SUNKENOUTER, BF_RECT);
    area.DeflateRect(1, 1);
    const Kernel::CPtr<QuarnGDI::CGradientFill> gradient = m_model.GetRGBGradientFill();
    // The paint structure only refers to the gradient, so the pointer above must live until the
    // painter returns.
    const GradientPaint paint { *gradient, area, update, 0.0, 1.0 };
    if (m_transparencyMode)
        PaintTransparencyHorizontal(dc, paint, 8);
    else
        PaintGradientHorizontal(dc, paint);

    for (int key = 0; key < m_model.GetKeyCount(); ++key) {
        CRect meets;
        const CRect marker = GetMarkerRect(key);
        if (meets.IntersectRect(&marker, &update))
            DrawMarker(dc, key);
    }
    if (m_showSegments)
        for (int segment = 0; segment < m_model.GetSegmentCount(); ++segment)
            DrawBracket(dc, segment);
}

void CGradientStopsWnd::DrawMarker(CDC& dc, int key)
{
    const CRect marker = GetMarkerRect(key);
    // The marker is 11 wide in a strip 16 high, which leaves 5 rows for the triangle above the
    // square.
    const int width = marker.Width();
    // A square at the bottom of the strip, a triangle above it.
    CRect square(marker.left, marker.bottom - width, marker.right, marker.bottom);
    const QuarnGDI::CColour* pColour = m_model.GetKey(key).GetColour();
    COLORREF rgb = pColour != nullptr ? pColour->GetRGB() : 0;
    // Inverts the grey: 0x404040 is shown as 0xBFBFBF, so a higher level looks darker, as on the
    // bar.
    if (m_transparencyMode)
        rgb = 0xFFFFFF - (rgb & 0xFFFFFF);
    dc.FillSolidRect(&square, RGB(0, 0, 0));
    CRect inside = square;
    inside.DeflateRect(1, 1);
    dc.Draw3dRect(&inside, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, rgb);

    const bool selected = key == m_model.GetSelected();
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush fill(RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    // The selected key's triangle is filled black, the others are only outlined.
    CBrush* pOldBrush = selected ? dc.SelectObject(&fill) : static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
    // The tip falls on the key's own x: for a marker from 1 to 12 it is (1 + 12 - 1) / 2 = 6.
    const POINT triangle[3] = { { square.left, square.top },
                                { square.right - 1, square.top },
                                { (square.left + square.right - 1) / 2, marker.top } };
    dc.Polygon(triangle, 3);
    // The old pen and brush go back before the local ones are destroyed, as a GDI object should
    // not be deleted while selected.
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

void CGradientStopsWnd::DrawBracket(CDC& dc, int segment)
{
    const CRect bracket = GetBracketRect(segment);
    const bool selected = segment == m_model.GetSelectedSegment();
    CPen pen(PS_SOLID, selected ? 3 : 1, selected ? RGB(255, 0, 0) : RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&pen);
    // Two pixels down, so that the selected bracket's 3-pixel pen stays within the strip.
    const int line = bracket.top + 2;
    dc.MoveTo(bracket.left, bracket.bottom - 1);
    dc.LineTo(bracket.left, line);
    dc.LineTo(bracket.right, line);
    // Only the last bracket draws its right tick; elsewhere the next bracket's left tick closes
    // it. LineTo leaves out its end point, so bracket.bottom brings the tick down to the row where
    // the left one starts.
    if (segment == m_model.GetSegmentCount() - 1)
        dc.LineTo(bracket.right, bracket.bottom);
    dc.SelectObject(pOld);
}
