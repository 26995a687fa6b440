/*
 * Shows one centred popup with the product's name and version while the program starts, and takes
 * it down when its timer fires or HideSplashScreen is called. A single file-level pointer holds
 * the window, which lives on the heap and deletes itself once its handle is gone; the destructor
 * then clears the pointer, so IsShowing turns false. The switch starts off, so
 * EnableSplashScreen(true) has to run before ShowSplashScreen has any effect.
 */
#include "dialogs/SplashWnd.h"

#include <afxdc.h>

#include <Common/VersionString.h>

namespace {

bool g_enabled = false;
CSplashWnd* g_pSplash = nullptr;
constexpr UINT_PTR kHideTimer = 1;
constexpr UINT kShowMs = 2500;
constexpr int kWidth = 360;
constexpr int kHeight = 180;

} // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

void CSplashWnd::EnableSplashScreen(bool enable) { g_enabled = enable; }

bool CSplashWnd::IsEnabled() { return g_enabled; }

bool CSplashWnd::IsShowing() { return g_pSplash != nullptr; }

void CSplashWnd::ShowSplashScreen(CWnd* pParentWnd)
{
    if (!g_enabled || g_pSplash)
        return;
    g_pSplash = new CSplashWnd;
    // A failed creation may already have run PostNcDestroy, which deletes the object and nulls
    // g_pSplash; the delete below then acts on null and does nothing.
    if (!g_pSplash->Create(pParentWnd)) {
        delete g_pSplash;
        g_pSplash = nullptr;
        return;
    }
    // Paints at once, since start-up may not pump messages for a while.
    g_pSplash->UpdateWindow();
}

void CSplashWnd::HideSplashScreen()
{
    if (g_pSplash && g_pSplash->GetSafeHwnd())
        g_pSplash->DestroyWindow();
}

CSplashWnd::~CSplashWnd()
{
    if (g_pSplash == this)
        g_pSplash = nullptr;
}

BOOL CSplashWnd::Create(CWnd* pParentWnd)
{
    // Centres on the primary screen: at 1920 x 1080 this gives x = 780 and y = 450.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    return CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE | WS_BORDER, x, y, kWidth, kHeight,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

void CSplashWnd::PostNcDestroy() { delete this; }

int CSplashWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetTimer(kHideTimer, kShowMs, nullptr);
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
    // Destroying the window ends in delete this, so no member may be touched after this call.
    if (nIDEvent == kHideTimer)
        HideSplashScreen();
}
