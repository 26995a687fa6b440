/*
 * Registers a window class whose procedure attaches a CHintPane to a window while it is being
 * created, and paints that window's text. Once attached, the object takes the window's messages
 * through its message map. The class has to be registered before the first window of it is
 * created. Only the handle of the font from WM_SETFONT is kept, so its sender must keep the font
 * alive.
 */
#include "dialogs/controls/HintPane.h"

#include <afxdc.h>

namespace {

constexpr DWORD kHintSunkenEdge = 0x1000;
constexpr wchar_t kHintClassName[] = L"HintPane";
constexpr int kHintMargin = 4;

} // namespace

IMPLEMENT_DYNCREATE(CHintPane, CWnd)

BEGIN_MESSAGE_MAP(CHintPane, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_SETFONT, &CHintPane::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &CHintPane::OnGetFont)
END_MESSAGE_MAP()

LRESULT CALLBACK HintPaneClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window that already has a permanent object, such as one being made through CWnd::Create,
    // keeps it and gets no second one.
    if (message == WM_NCCREATE && !CWnd::FromHandlePermanent(hWnd)) {
        auto* pane = new CHintPane;
        pane->m_bOwnedByClass = true;
        if (!pane->SubclassWindow(hWnd)) {
            delete pane;
            return FALSE;
        }
        // Sent again, the message now reaches the new object. Its default handling comes back to
        // this procedure, finds the object attached and goes on to DefWindowProc.
        return ::SendMessageW(hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

BOOL RegisterHintPaneClass()
{
    WNDCLASSW wc {};
    if (::GetClassInfoW(AfxGetInstanceHandle(), kHintClassName, &wc))
        return TRUE;
    wc.lpfnWndProc = &HintPaneClassProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHintClassName;
    return ::RegisterClassW(&wc) != 0;
}

void CHintPane::SplitText(const CString& text, CString& heading, CString& hint)
{
    // Only the first line feed splits: "A\nB\nC" gives the heading "A" and the hint "B\nC".
    const int feed = text.Find(L'\n');
    if (feed < 0) {
        heading.Empty();
        hint = text;
        return;
    }
    heading = text.Left(feed);
    hint = text.Mid(feed + 1);
}

void CHintPane::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    // Deleting must come last, since no member may be touched after it. Objects made elsewhere are
    // left to their owner.
    if (m_bOwnedByClass)
        delete this;
}

LRESULT CHintPane::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam) != 0)
        Invalidate();
    return 0;
}

LRESULT CHintPane::OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hFont); }

void CHintPane::OnPaint()
{
    CPaintDC dc(this);
    Paint(dc);
}

void CHintPane::Paint(CDC& dc)
{
    CRect rect;
    GetClientRect(&rect);
    if (GetStyle() & kHintSunkenEdge)
        dc.DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    CFont* pFont = CFont::FromHandle(m_hFont != nullptr ? m_hFont : static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)));
    CString text, heading, hint;
    GetWindowText(text);
    SplitText(text, heading, hint);
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_INFOBK));
    rect.DeflateRect(kHintMargin, kHintMargin);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    CFont* pOld = dc.SelectObject(pFont);
    if (!heading.IsEmpty()) {
        LOGFONTW logFont {};
        pFont->GetLogFont(&logFont);
        logFont.lfWeight = FW_BOLD;
        // A font height can be negative or positive, so the step goes away from zero to enlarge
        // it: -11 becomes -13 and 16 becomes 18.
        logFont.lfHeight = logFont.lfHeight < 0 ? logFont.lfHeight - 2 : logFont.lfHeight + 2;
        CFont bold;
        bold.CreateFontIndirect(&logFont);
        dc.SelectObject(&bold);
        const int height = dc.DrawText(heading, &rect, DT_WORDBREAK | DT_NOCLIP);
        rect.top += height + 2;
        // The bold font must leave the DC before it is destroyed at the end of this block.
        dc.SelectObject(pFont);
    }
    if (!hint.IsEmpty())
        dc.DrawText(hint, &rect, DT_WORDBREAK | DT_NOCLIP);
    dc.SelectObject(pOld);
}
