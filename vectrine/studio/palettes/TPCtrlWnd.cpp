/*
 * Gives custom control windows their number, their prompt and tip texts and their tooltip
 * registration. On creation OnCreate walks the tools through the virtual GetToolCount and
 * GetToolRect, so a derived class can register several areas, which share one tip text. Later
 * mouse messages are relayed to the palette's tooltips before normal handling.
 */
#include "studio/palettes/TPCtrlWnd.h"

IMPLEMENT_DYNCREATE(CTPCtrlWnd, CWnd)

BEGIN_MESSAGE_MAP(CTPCtrlWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
// Each control's number: -3, -4, ... in the order they are made.
int g_lastNumber = -2;
} // namespace

CTPCtrlWnd::CTPCtrlWnd(int hostKind) : CTPCtrl(hostKind, this), m_uniqueNumber(--g_lastNumber) {}

CTPCtrlWnd::~CTPCtrlWnd()
{
    m_toolRects.DeleteAt(0, m_toolRects.GetSize());
    // The object in m_pOwned belongs to this window and is deleted with it; null is allowed.
    delete m_pOwned;
    if (GetSafeHwnd())
        DestroyWindow();
}

int CTPCtrlWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Must precede the loop, because GetToolTipText returns empty text until it is set.
    m_created = true;
    for (int tool = 0; tool < GetToolCount(); ++tool) {
        CRect rect;
        if (GetToolRect(tool, rect))
            AddPaletteTool(rect, GetToolTipText());
    }
    return 0;
}

CString CTPCtrlWnd::IdText() const
{
    CString text;
    if (GetSafeHwnd())
        text.LoadString(static_cast<UINT>(GetDlgCtrlID()));
    return text;
}

CString CTPCtrlWnd::GetStatusPrompt() const
{
    const CString text = IdText();
    // Without a line feed the whole string serves as both prompt and tip.
    const int newline = text.Find(L'\n');
    return newline < 0 ? text : text.Left(newline);
}

CString CTPCtrlWnd::GetToolTipText() const
{
    if (!m_created)
        return CString();
    const CString text = IdText();
    const int newline = text.Find(L'\n');
    CString tip;
    tip.Format(L"%s", (newline < 0 ? text : text.Mid(newline + 1)).GetString());
    return tip;
}

BOOL CTPCtrlWnd::GetToolRect(int, CRect& rect) const
{
    if (!GetSafeHwnd())
        return FALSE;
    // The index is ignored, as the whole window is one tool; the rectangle is in screen
    // coordinates, as AddPaletteTool expects.
    GetWindowRect(&rect);
    return TRUE;
}

BOOL CTPCtrlWnd::PreTranslateMessage(MSG* pMsg)
{
    RelayToPaletteTips(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}
