// CScrollBar: the control's scroll information.
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    if (!lpScrollInfo)
        return FALSE;
    // Windows rejects the structure unless cbSize is set, so the caller need not fill it in.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

int CScrollBar::GetScrollLimit()
{
    SCROLLINFO info { sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0 };
    if (!::GetScrollInfo(m_hWnd, SB_CTL, &info))
        return 0;
    // The last position the thumb can reach: a range up to 99 with a page of 10 gives 90. A page
    // of 0 or 1 takes nothing off.
    return info.nMax - std::max<int>(static_cast<int>(info.nPage) - 1, 0);
}
