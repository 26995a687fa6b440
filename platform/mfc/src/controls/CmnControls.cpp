// The smaller common control classes: tabs, sliders, spin buttons, progress
// bars, tool tips, headers and the bar controls used directly.
#include "afxcmn.h"
#include "afxbars.h"

// Wraps common controls in window classes whose methods turn typed arguments into control
// messages. Each Create names the system window class and leaves the rest to CWnd, and the methods
// then go through Send, packing structures on the way in and unpacking words from the result. The
// tool tip methods that name a tool share FillInToolInfo, so a tool is identified the same way
// when it is added, changed or removed. The bar classes hand out their own objects as control
// objects.
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

CTabCtrl::~CTabCtrl() { DestroyWindow(); }
// The window is destroyed while the object still has its own class; by the time ~CWnd runs,
// virtual calls no longer reach this class's overrides.
CSliderCtrl::~CSliderCtrl() { DestroyWindow(); }
CSpinButtonCtrl::~CSpinButtonCtrl() { DestroyWindow(); }
CProgressCtrl::~CProgressCtrl() { DestroyWindow(); }
CToolTipCtrl::~CToolTipCtrl() { DestroyWindow(); }
CHeaderCtrl::~CHeaderCtrl() { DestroyWindow(); }
CToolBarCtrl::~CToolBarCtrl() { DestroyWindow(); }
CStatusBarCtrl::~CStatusBarCtrl() { DestroyWindow(); }

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TABCONTROLW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList *CTabCtrl::GetImageList() const
{
    // FromHandle gives the object attached to the handle, or a temporary one that the caller must
    // not delete; with no list set the result is null.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(TCM_GETIMAGELIST)));
}

CImageList *CTabCtrl::SetImageList(CImageList *pImageList)
{
    // The result is the list that was set before. It is not destroyed here, so its owner still has
    // to do that.
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(Send(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList->GetSafeHandle()))));
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    // The old size comes back packed in one value: 0x00180060 is 96 wide (low word) and 24 high
    // (high word).
    const DWORD old = static_cast<DWORD>(Send(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy)));
    return CSize(LOWORD(old), HIWORD(old));
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEMW item {};
    // The control reads just the fields named in nMask, so the other arguments are ignored even if
    // they are given.
    item.mask = nMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(UPDOWN_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(WC_HEADERW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount)
{
    // A negative count means all items, and piArray must then have room for GetItemCount()
    // entries.
    if (iCount < 0)
        iCount = GetItemCount();
    return static_cast<BOOL>(Send(HDM_GETORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
}

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(TOOLBARCLASSNAMEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CToolBarCtrl::AddBitmap(int, CBitmap *pBitmap)
{
    TBADDBITMAP add {};
    // add.hInst stays null, which tells the toolbar that nID holds a bitmap handle and not a
    // resource id.
    add.nID = reinterpret_cast<UINT_PTR>(pBitmap ? static_cast<HBITMAP>(*pBitmap) : nullptr);
    return static_cast<int>(Send(TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)));
}

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create(STATUSCLASSNAMEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CString CStatusBarCtrl::GetText(int nPane, int *pType) const
{
    // The length is fetched first because SB_GETTEXTW takes no buffer size. "Ready" gives 5, so 6
    // characters are reserved for text and terminator, and ReleaseBuffer(5) sets the final length.
    const int length = GetTextLength(nPane);
    CString text;
    const DWORD result = static_cast<DWORD>(
        Send(SB_GETTEXTW, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(text.GetBuffer(length + 1))));
    text.ReleaseBuffer(length);
    if (pType)
        *pType = HIWORD(result);
    return text;
}

int CStatusBarCtrl::GetText(LPTSTR lpszText, int nPane, int *pType) const
{
    // The message can't be told how large lpszText is: the caller must provide
    // GetTextLength(nPane) + 1 characters.
    const DWORD result
        = static_cast<DWORD>(Send(SB_GETTEXTW, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpszText)));
    if (pType)
        *pType = HIWORD(result);
    return LOWORD(result);
}

int CStatusBarCtrl::GetTextLength(int nPane, int *pType) const
{
    // The low word is the length without the terminator, the high word the pane's drawing type.
    const DWORD result = static_cast<DWORD>(Send(SB_GETTEXTLENGTHW, static_cast<WPARAM>(nPane)));
    if (pType)
        *pType = HIWORD(result);
    return LOWORD(result);
}

// --- CToolTipCtrl ------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd *pParentWnd, DWORD dwStyle)
{
    // A tip is a popup, so pParentWnd becomes its owner and does not clip it; topmost keeps it
    // above ordinary windows.
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
}

// A tool is the window itself when no id is given, or an id within it.
void CToolTipCtrl::FillInToolInfo(TOOLINFO &ti, CWnd *pWnd, UINT_PTR nIDTool) const
{
    ti = {};
    // The control uses the size to tell which version of the structure it was given, so it must be
    // set before any message is sent.
    ti.cbSize = sizeof(TOOLINFO);
    HWND hwnd = pWnd->GetSafeHwnd();
    if (nIDTool == 0) {
        // The control finds a tool by the pair of hwnd and uId. For a whole window that is its
        // parent and its own handle, and TTF_IDISHWND says that uId is a handle. Changing the pair
        // here changes it for adding, updating and deleting alike.
        ti.hwnd = ::GetParent(hwnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    } else {
        ti.hwnd = hwnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd *pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // A rectangle needs an id: a tool that is a whole window takes its area from that window.
    if (!pWnd || (nIDTool == 0 && lpRectTool))
        return FALSE;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd *pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || (nIDTool == 0 && lpRectTool))
        return FALSE;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // With a module and an id in place of a pointer, the control loads the text from the string
    // resources itself.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = MAKEINTRESOURCEW(nIDText);
    return static_cast<BOOL>(Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd *pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    // The identifying pair is enough to find the tool; neither text nor rectangle has to match.
    FillInToolInfo(ti, pWnd, nIDTool);
    Send(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString &str, CWnd *pWnd, UINT_PTR nIDTool) const
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Zeroed, so an unknown tool gives an empty string. Text beyond 1023 characters is cut off, as
    // the terminator needs the last place.
    wchar_t buffer[1024] {};
    ti.lpszText = buffer;
    Send(TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&ti));
    str = buffer;
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO &ToolInfo, CWnd *pWnd, UINT_PTR nIDTool) const
{
    // Clears whatever the caller had in ToolInfo, so nothing needs to be set beforehand.
    FillInToolInfo(ToolInfo, pWnd, nIDTool);
    ToolInfo.lpszText = nullptr;
    return static_cast<BOOL>(Send(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ToolInfo)));
}

void CToolTipCtrl::SetToolRect(CWnd *pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // With no rectangle given, the all-zero one from FillInToolInfo is sent.
    if (lpRect)
        ti.rect = *lpRect;
    Send(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd *pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Only the text changes; the tool must already have been added with the same window and id.
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    Send(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd *pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = MAKEINTRESOURCEW(nIDText);
    Send(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::HitTest(CWnd *pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const
{
    TTHITTESTINFOW hit {};
    hit.hwnd = pWnd->GetSafeHwnd();
    // The point is in client coordinates of pWnd, not of the screen.
    hit.pt = pt;
    hit.ti.cbSize = sizeof(TOOLINFO);
    if (!Send(TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)))
        return FALSE;
    // Written only on a hit; after FALSE the caller's structure is unchanged.
    if (lpToolInfo)
        *lpToolInfo = hit.ti;
    return TRUE;
}

// The bars' objects are their controls' window objects: the controls' calls
// read nothing of an object but its window handle.
CToolBarCtrl &CToolBar::GetToolBarCtrl() const
{
    return *reinterpret_cast<CToolBarCtrl *>(const_cast<CToolBar *>(this));
}

CStatusBarCtrl &CStatusBar::GetStatusBarCtrl() const
{
    return *reinterpret_cast<CStatusBarCtrl *>(const_cast<CStatusBar *>(this));
}
