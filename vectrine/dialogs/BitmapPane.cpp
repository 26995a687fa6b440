/*
 * Turns a window's text into a picture: the text names a bitmap resource, a frame and a grid, and
 * the window is resized to fit one frame. The text is read at creation and again on WM_SETTEXT,
 * and both go through ReadText to Measure. Drawing looks the resource up afresh and copies the
 * chosen frame straight from its packed DIB. Windows made from a dialog template get their C++
 * object in the class procedure and delete it themselves.
 */
#include "dialogs/BitmapPane.h"

#include <cstdio>

namespace {

// The same bit as kCheckPaneSunkenEdge, by which the base class draws the edge. Measure adds room
// for that edge, so the two must agree.
constexpr DWORD kSunkenEdge = 0x1000;
constexpr DWORD kCentred = 0x200;
constexpr wchar_t kClassName[] = L"BitmapPane";

}  // namespace

IMPLEMENT_DYNCREATE(CBitmapPane, CCheckPane)

BEGIN_MESSAGE_MAP(CBitmapPane, CCheckPane)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SETTEXT, &CBitmapPane::OnSetText)
END_MESSAGE_MAP()

LRESULT CALLBACK BitmapPaneClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A template creates the window without a C++ object, so one is attached here. Once
    // SubclassWindow has succeeded, the message is sent again and reaches the pane; when it comes
    // back here the pane is found and DefWindowProcW takes it.
    if (message == WM_NCCREATE && !CWnd::FromHandlePermanent(hWnd)) {
        auto* pane = new CBitmapPane;
        pane->m_bOwnedByClass = true;
        if (!pane->SubclassWindow(hWnd)) {
            delete pane;
            return FALSE;
        }
        // The pane's own handling of this message and all that follow.
        return ::SendMessageW(hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

BOOL RegisterBitmapPaneClass()
{
    WNDCLASSW wc {};
    if (::GetClassInfoW(AfxGetInstanceHandle(), kClassName, &wc))
        return TRUE;
    // Without CS_DBLCLKS the window would get no double-click messages, and OnLButtonDblClk would
    // not run.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = &BitmapPaneClassProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return ::RegisterClassW(&wc) != 0;
}

void CBitmapPane::PostNcDestroy()
{
    CCheckPane::PostNcDestroy();
    // Only a pane made by the class procedure deletes itself; others belong to whoever made them.
    // No member may be touched after this.
    if (m_bOwnedByClass)
        delete this;
}

int CBitmapPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CCheckPane::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Text given at creation sends no WM_SETTEXT, so it is read here.
    ReadText();
    return 0;
}

LRESULT CBitmapPane::OnSetText(WPARAM, LPARAM)
{
    // Default stores the new text first; ReadText then gets it back from the window.
    const LRESULT result = Default();
    ReadText();
    return result;
}

void CBitmapPane::ReadText()
{
    CString text;
    GetWindowText(text);
    int id = 0, frame = 0, columns = 1, rows = 1;
    // "#120,5/4,2" gives bitmap 120, frame 5, 4 columns and 2 rows. The count of fields read
    // decides which values hold.
    const int fields = swscanf(text, L"# %d , %d / %d , %d", &id, &frame, &columns, &rows);
    if (fields < 1)
        id = 0;
    // A frame number counts only together with a column count: "#120,5" shows frame 0 of a
    // single-column grid.
    if (fields < 3) {
        frame = 0;
        columns = 1;
    }
    if (fields < 4)
        rows = 1;
    m_nBitmapId = id;
    m_nFrame = frame;
    // Columns and rows stay at 1 or more because Measure and DrawContents divide by them.
    m_nColumns = columns > 0 ? columns : 1;
    m_nRows = rows > 0 ? rows : 1;
    m_bSystemColours = (GetStyle() & 1) != 0;
    Measure();
}

const BITMAPINFOHEADER* CBitmapPane::FindPacked() const
{
    if (m_nBitmapId <= 0)
        return nullptr;
    const LPCWSTR name = MAKEINTRESOURCEW(m_nBitmapId);
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    HRSRC found = ::FindResourceW(module, name, RT_BITMAP);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(::LockResource(loaded)) : nullptr;
    // A negative height is valid and marks a DIB stored from the top down.
    if (!header || header->biWidth <= 0 || header->biHeight == 0)
        return nullptr;
    return header;
}

void CBitmapPane::Measure()
{
    const BITMAPINFOHEADER* header = FindPacked();
    // A missing resource leaves the window and the last frame size unchanged.
    if (!header)
        return;
    // Whole pixels only: a bitmap 128 wide in 4 columns has frames 32 wide, and a remainder is cut
    // off.
    m_nFrameWidth = header->biWidth / m_nColumns;
    m_nFrameHeight = std::abs(header->biHeight) / m_nRows;
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect rect;
    GetWindowRect(&rect);
    // SetWindowPos places a child in its parent's client coordinates, so the screen rectangle is
    // converted first.
    parent->ScreenToClient(&rect);
    const int border = (GetStyle() & kSunkenEdge) ? 2 : 0;
    const CSize size(m_nFrameWidth + border, m_nFrameHeight + border);
    CPoint at = rect.TopLeft();
    // Keeps the old centre: from 10 to 110 across the centre is 60, so a pane 34 wide starts at
    // 43.
    if (GetStyle() & kCentred)
        at = CPoint(rect.CenterPoint().x - size.cx / 2, rect.CenterPoint().y - size.cy / 2);
    SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
}

void CBitmapPane::SetBitmap(int id)
{
    if (id == m_nBitmapId)
        return;
    m_nBitmapId = id;
    if (m_hWnd)
        Measure();
}

void CBitmapPane::SetFrame(int frame)
{
    if (frame == m_nFrame)
        return;
    m_nFrame = frame;
    if (m_hWnd)
        Invalidate();
}

void CBitmapPane::SetCheck(int checked)
{
    CCheckPane::SetCheck(checked);
    SetFrame(checked ? 1 : 0);
}

void CBitmapPane::RedrawFrame()
{
    if (m_hWnd)
        Invalidate();
}

// No selection frame here: the check shows through the frame number, and the contents reach up to
// the edge.
CRect CBitmapPane::DrawSelection(CDC*, CRect rect) { return rect; }

void CBitmapPane::DrawContents(CDC* pDC, CRect rect)
{
    const BITMAPINFOHEADER* header = FindPacked();
    if (!header) {
        pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNSHADOW));
        CString text;
        GetWindowText(text);
        pDC->TextOut(0, 0, text);
        return;
    }
    int colours = static_cast<int>(header->biClrUsed);
    // A count of 0 means a full palette below 24 bits. At 8 bits that is 256 entries of 4 bytes,
    // so after a 40 byte header the pixels start at byte 1064.
    if (colours == 0 && header->biBitCount < 24)
        colours = 1 << header->biBitCount;
    const auto* bits = reinterpret_cast<const BYTE*>(header) + header->biSize + colours * sizeof(RGBQUAD);
    // Frames run along the rows: frame 5 in 4 columns is column 1, row 1. In a bottom-up bitmap 64
    // high with frames 32 high, its source starts at 64 - 2 * 32 = 0.
    const int column = m_nFrame % m_nColumns;
    const int row = m_nFrame / m_nColumns;
    const int height = std::abs(header->biHeight);
    // Rows are counted from the top; a bottom-up DIB counts its source from the bottom.
    const int ySource = header->biHeight > 0 ? height - (row + 1) * m_nFrameHeight : row * m_nFrameHeight;
    // This branch copies pixels one to one; the call after it stretches the frame to the content
    // rectangle.
    if (m_bSystemColours) {
        ::SetDIBitsToDevice(pDC->GetSafeHdc(), rect.left, rect.top, m_nFrameWidth, m_nFrameHeight,
                            column * m_nFrameWidth, ySource, 0, static_cast<UINT>(height), bits,
                            reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
        return;
    }
    ::StretchDIBits(pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), column * m_nFrameWidth,
                    ySource, m_nFrameWidth, m_nFrameHeight, bits, reinterpret_cast<const BITMAPINFO*>(header),
                    DIB_RGB_COLORS, SRCCOPY);
}
