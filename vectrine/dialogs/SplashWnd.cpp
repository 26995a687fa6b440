/*
 * Puts up one small popup with the product's name and version, and takes it down by polling. The
 * enable switch starts off, so EnableSplash(true) has to come before ShowSplash. The single splash
 * lives in g_pSplash, which ShowSplash fills and the destructor clears. OnCreate starts a timer
 * whose ticks call HideSplash, and destroying the window deletes the object through PostNcDestroy.
 */
#include "dialogs/SplashWnd.h"

#include "dialogs/AboutDlg.h"

#include <afxdc.h>

#include <Common/VersionString.h>

namespace {

bool g_enabled = false;
CSplashWnd* g_pSplash = nullptr;
// The splash looks for the main window this often.
constexpr UINT_PTR kHideTimer = 104;
constexpr UINT kCheckMs = 750;
constexpr UINT kIdsLoading = 1327;
constexpr int kWidth = 360;
constexpr int kHeight = 180;

} // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

void CSplashWnd::EnableSplash(bool enable)
{
    g_enabled = enable;
    if (!enable)
        HideSplash();
}

bool CSplashWnd::IsSplashEnabled() { return g_enabled; }

bool CSplashWnd::IsSplashShowing() { return g_pSplash != nullptr; }

void CSplashWnd::ShowSplash(CWnd* pParentWnd)
{
    if (!g_enabled || g_pSplash)
        return;
    g_pSplash = new CSplashWnd;
    // A creation that fails late can already have deleted the object through PostNcDestroy. The
    // destructor has then nulled g_pSplash, so the delete below does nothing.
    if (!g_pSplash->Create(pParentWnd)) {
        delete g_pSplash;
        g_pSplash = nullptr;
        return;
    }
    // Paints at once, without waiting for a message loop that may not be running yet during
    // startup.
    g_pSplash->UpdateWindow();
}

void CSplashWnd::HideSplash()
{
    if (!g_pSplash || !g_pSplash->GetSafeHwnd())
        return;
    // The object is gone after this call, so nothing below may use g_pSplash as a splash.
    g_pSplash->DestroyWindow();
    if (CWnd* pMainWnd = AfxGetMainWnd(); pMainWnd && pMainWnd->GetSafeHwnd())
        pMainWnd->UpdateWindow();
}

CSplashWnd::~CSplashWnd()
{
    if (g_pSplash == this)
        g_pSplash = nullptr;
}

BOOL CSplashWnd::Create(CWnd* pParentWnd)
{
    // On the monitor the main window will open on.
    const CRect place = CAboutDlg::PlaceOnMonitor(CSize(kWidth, kHeight), nullptr);
    CString title;
    title.LoadString(kIdsLoading);
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), QCVersionString::Expand(title),
                    WS_POPUP | WS_VISIBLE | WS_BORDER, place.left, place.top, kWidth, kHeight,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

void CSplashWnd::PostNcDestroy() { delete this; }

int CSplashWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetTimer(kHideTimer, kCheckMs, nullptr);
    return 0;
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(32, 48, 96));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    const CString text = QCVersionString::Expand(L"%=ProductName% %=ProductVersion%");
    dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CSplashWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHideTimer)
        return;
    CWnd* pMainWnd = AfxGetMainWnd();
    // GetActiveWindow sees only this thread's windows, so another program's active window does not
    // end the splash.
    if ((pMainWnd && pMainWnd->GetSafeHwnd()) || ::GetActiveWindow()) {
        KillTimer(kHideTimer);
        HideSplash();
    }
}
