/*
 * Gives a plain window the behaviour of a button. Painting goes from OnPaint to DrawAll, where
 * edge, selection frame and contents are drawn in turn, each within the rectangle the one before
 * left over. Mouse, keyboard and BM_SETCHECK all change the state through SetCheck, and the parent
 * hears of it by WM_COMMAND. Panes of a radio group hold no pointers to each other: they find
 * their neighbours by sibling order and WS_GROUP and talk by button messages, so ordinary radio
 * buttons can share a group with them.
 */
#include "dialogs/CheckPane.h"

namespace {

constexpr DWORD kCheckPaneSunkenEdge = 0x1000;

bool StartsGroup(HWND window) { return (::GetWindowLongW(window, GWL_STYLE) & WS_GROUP) != 0; }

// Walks back to the window that has WS_GROUP, or to the first sibling when none has it.
HWND FirstOfGroup(HWND window)
{
    HWND first = window;
    while (!StartsGroup(first)) {
        HWND previous = ::GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    return first;
}

HWND LastOfGroup(HWND first)
{
    HWND last = first;
    // The starting window is not tested, since its own WS_GROUP opens this group; the next one
    // found opens another.
    for (HWND next = ::GetWindow(first, GW_HWNDNEXT); next && !StartsGroup(next); next = ::GetWindow(next, GW_HWNDNEXT))
        last = next;
    return last;
}

// Moves one window and wraps within the group. With siblings A, B, C, D, where A and D have
// WS_GROUP, forward from C gives A and backward from A gives C.
HWND Step(HWND window, bool forward)
{
    if (forward) {
        HWND next = ::GetWindow(window, GW_HWNDNEXT);
        return next && !StartsGroup(next) ? next : FirstOfGroup(window);
    }
    if (StartsGroup(window) || !::GetWindow(window, GW_HWNDPREV))
        return LastOfGroup(window);
    return ::GetWindow(window, GW_HWNDPREV);
}

bool IsRadioStop(HWND window)
{
    // Disabled windows and those that do not answer as a radio button, such as labels, are passed
    // over.
    return ::IsWindowEnabled(window) && (::SendMessageW(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON);
}

}  // namespace

IMPLEMENT_DYNCREATE(CCheckPane, CWnd)

BEGIN_MESSAGE_MAP(CCheckPane, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_MESSAGE(BM_SETCHECK, &CCheckPane::OnBmSetCheck)
    ON_MESSAGE(BM_GETCHECK, &CCheckPane::OnBmGetCheck)
    ON_MESSAGE(BM_GETSTATE, &CCheckPane::OnBmGetState)
END_MESSAGE_MAP()

BOOL CCheckPane::Create(CWnd* pParent, const RECT& rect, UINT id)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kCheckPaneSunkenEdge;
    // The tab stop is decided here alone: SetSelectable does not change the style later, so call
    // it before Create.
    if (m_bSelectable)
        style |= WS_TABSTOP;
    return CWnd::Create(nullptr, L"", style, rect, pParent, id);
}

BOOL CCheckPane::ReplaceControl(CWnd* pDialog, UINT id)
{
    CWnd* placeholder = pDialog ? pDialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!placeholder)
        return FALSE;
    CRect rect;
    placeholder->GetWindowRect(&rect);
    pDialog->ScreenToClient(&rect);
    placeholder->ShowWindow(SW_HIDE);
    // The pane takes the placeholder's id as well. It is then raised to the top of the sibling
    // order, so a search by id meets it before the hidden control.
    if (!Create(pDialog, rect, id))
        return FALSE;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

void CCheckPane::SetCheck(int checked)
{
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    if (!m_hWnd)
        return;
    // Only checking spreads to the group. The others are sent an uncheck, which stops at this
    // test, so the messages do not go round in circles.
    if (m_bRadio && m_bChecked)
        UncheckOthers();
    RedrawFrame();
}

void CCheckPane::SetSelectable(int selectable)
{
    m_bSelectable = selectable;
    if (m_hWnd)
        Invalidate();
}

void CCheckPane::SetRadio(int radio)
{
    // The two go together: turning radio off also makes the pane unselectable.
    SetSelectable(radio);
    m_bRadio = radio;
}

void CCheckPane::RedrawFrame()
{
    if (!m_bSelectable || !m_hWnd)
        return;
    CClientDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    // Repaints the edge and the frame without the contents, which a change of check leaves as they
    // are.
    DrawSelection(&dc, DrawEdge(&dc, rect));
}

void CCheckPane::DrawAll(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    DrawContents(pDC, DrawSelection(pDC, DrawEdge(pDC, rect)));
}

CRect CCheckPane::DrawEdge(CDC* pDC, CRect rect)
{
    if (GetStyle() & kCheckPaneSunkenEdge)
        pDC->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    return rect;
}

CRect CCheckPane::DrawSelection(CDC* pDC, CRect rect)
{
    if (!m_bSelectable)
        return rect;
    // The unchecked frame is drawn in the window colour, which wipes out the checked one. Its two
    // pixels are taken off in both states, so the contents do not shift.
    const COLORREF colour = ::GetSysColor(m_bChecked ? COLOR_WINDOWFRAME : COLOR_WINDOW);
    CBrush brush(colour);
    CRect frame = rect;
    for (int i = 0; i < 2; ++i) {
        pDC->FrameRect(&frame, &brush);
        frame.DeflateRect(1, 1);
    }
    rect.DeflateRect(2, 2);
    return rect;
}

void CCheckPane::DrawContents(CDC*, CRect) {}

void CCheckPane::NotifyParent(int code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

CRect CCheckPane::FitRect(int w, int h, const CRect& target)
{
    // A source without width or height has no proportions to keep and gets the whole target.
    if (w <= 0 || h <= 0)
        return target;
    CRect fitted = target;
    // Tries the full height first. A 200 x 100 source in a 100 x 100 target would need a width of
    // 200, so the width is kept, the height becomes 50 and the top moves down by 25.
    const int width = ::MulDiv(target.Height(), w, h);
    if (target.Width() < width) {
        const int height = ::MulDiv(target.Width(), h, w);
        fitted.top = target.top + (target.Height() - height) / 2;
        fitted.bottom = fitted.top + height;
    } else {
        fitted.left = target.left + (target.Width() - width) / 2;
        fitted.right = fitted.left + width;
    }
    return fitted;
}

void CCheckPane::OnPaint()
{
    CWaitCursor wait;
    CPaintDC dc(this);
    if (m_bDoubleBuffer) {
        CRect client;
        GetClientRect(&client);
        CDC memory;
        CBitmap bitmap;
        if (memory.CreateCompatibleDC(&dc) && bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
            CBitmap* old = memory.SelectObject(&bitmap);
            DrawAll(&memory);
            dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
            // The bitmap must be out of the DC before it is destroyed. If either object cannot be
            // made, the pane is drawn directly below.
            memory.SelectObject(old);
            return;
        }
    }
    DrawAll(&dc);
}

// Reports the background as erased, so nothing is filled before OnPaint; a kind has to cover its
// own content area.
BOOL CCheckPane::OnEraseBkgnd(CDC*) { return TRUE; }

void CCheckPane::OnLButtonDown(UINT, CPoint)
{
    if (!m_bSelectable)
        return;
    SetFocus();
    // A click does not uncheck a checked pane. The state changes before the parent is told, so the
    // parent can read the new one.
    if (!m_bChecked) {
        SetCheck(1);
        NotifyParent(BN_CLICKED);
    }
}

void CCheckPane::OnLButtonDblClk(UINT, CPoint)
{
    if (m_bSelectable)
        NotifyParent(BN_DOUBLECLICKED);
}

UINT CCheckPane::OnGetDlgCode()
{
    // Asking for the arrows keeps the dialog manager from using them, so they reach OnKeyDown.
    if (m_bRadio)
        return DLGC_RADIOBUTTON | DLGC_WANTARROWS;
    return m_bSelectable ? DLGC_BUTTON : DLGC_STATIC;
}

void CCheckPane::OnKeyDown(UINT nChar, UINT, UINT)
{
    CWnd* parent = GetParent();
    switch (nChar) {
    case VK_TAB:
        if (parent) {
            const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
            const HWND next = ::GetNextDlgTabItem(parent->m_hWnd, m_hWnd, back);
            if (next && next != m_hWnd)
                ::SetFocus(next);
        }
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        const HWND other = WalkGroup(nChar == VK_RIGHT || nChar == VK_DOWN);
        // Getting this window back means the group has no other choice. The check goes before the
        // focus, because an unchecked radio pane that gets the focus passes it on to the checked
        // one.
        if (other && other != m_hWnd) {
            ::SendMessageW(other, BM_SETCHECK, 1, 0);
            ::SetFocus(other);
        }
        break;
    }
    default: break;
    }
}

void CCheckPane::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    if (!m_bRadio || m_bChecked)
        return;
    // Hands the focus to the group's checked button; when none is checked, it stays here.
    for (HWND other = WalkGroup(true); other && other != m_hWnd; other = Step(other, true)) {
        if (!IsRadioStop(other))
            continue;
        if (::SendMessageW(other, BM_GETCHECK, 0, 0) == 1) {
            ::SetFocus(other);
            return;
        }
    }
}

LRESULT CCheckPane::OnBmSetCheck(WPARAM wParam, LPARAM)
{
    // Any value but 0 counts as checked. The parent is told even when the pane was checked
    // already, but hears nothing of an uncheck.
    SetCheck(wParam != 0);
    if (m_bChecked)
        NotifyParent(BN_CLICKED);
    return 0;
}

LRESULT CCheckPane::OnBmGetCheck(WPARAM, LPARAM) { return m_bChecked ? 1 : 0; }

LRESULT CCheckPane::OnBmGetState(WPARAM, LPARAM)
{
    LRESULT state = m_bChecked ? BST_CHECKED : 0;
    if (::GetFocus() == m_hWnd)
        state |= BST_FOCUS;
    return state;
}

HWND CCheckPane::WalkGroup(bool forward) const
{
    HWND window = m_hWnd;
    // Moves at least once and ends at this pane when the group has no other enabled radio button.
    do {
        window = Step(window, forward);
    } while (window != m_hWnd && !IsRadioStop(window));
    return window;
}

void CCheckPane::UncheckOthers()
{
    for (HWND other = Step(m_hWnd, true); other && other != m_hWnd; other = Step(other, true))
        if (IsRadioStop(other))
            ::SendMessageW(other, BM_SETCHECK, 0, 0);
}
