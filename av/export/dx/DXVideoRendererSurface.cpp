/*
 * Drives a video renderer's window through a counted IVideoWindow pointer. SetVideoWindow must
 * supply the window first; ReleaseVideoWindow drops it, after which the operations that need one
 * fail again. Handles are converted between HWND and the automation type OAHWND on the way.
 * Operations made of several calls run them all and OR the results together instead of stopping at
 * the first failure.
 */
#include "export/dx/DXVideoRendererSurface.h"

#include "engine/module/NotifyWnd.h"

#include <winerror.h>

namespace QuarnAV::DX {

void CDXVideoRendererSurface::SetVideoWindow(IVideoWindow* window)
{
    // The smart pointer references the new window and releases the one held before.
    m_window = window;
    if (m_window)
        m_window->put_WindowStyle(WS_CHILD);
}

namespace {

// A window handle the window answers, cleared first.
HRESULT ReadHandle(IVideoWindow* window, HRESULT (STDMETHODCALLTYPE IVideoWindow::*get)(OAHWND*), HWND* out)
{
    // The getter arrives as a member pointer, so owner and message drain share these checks:
    // window first, then the out pointer.
    if (!window)
        return VFW_E_NOT_CONNECTED;
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    OAHWND value = 0;
    const HRESULT hr = (window->*get)(&value);
    if (SUCCEEDED(hr))
        *out = reinterpret_cast<HWND>(value);
    return hr;
}

} // namespace

HRESULT CDXVideoRendererSurface::GetOwner(HWND* owner)
{
    return ReadHandle(m_window, &IVideoWindow::get_Owner, owner);
}

HRESULT CDXVideoRendererSurface::SetOwner(HWND owner)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    return m_window->put_Owner(reinterpret_cast<OAHWND>(owner));
}

HRESULT CDXVideoRendererSurface::GetNotifyWnd(HWND* window)
{
    // The notify window is the renderer's message drain, the window to which it passes mouse and
    // keyboard messages.
    return ReadHandle(m_window, &IVideoWindow::get_MessageDrain, window);
}

HRESULT CDXVideoRendererSurface::SetNotifyWnd(HWND window)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    return m_window->put_MessageDrain(reinterpret_cast<OAHWND>(window));
}

HRESULT CDXVideoRendererSurface::GetSurfaceRect(RECT* rect)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    if (!rect)
        return E_INVALIDARG;
    *rect = RECT {};
    LONG left = 0, top = 0, width = 0, height = 0;
    HRESULT hr = m_window->get_Left(&left);
    // A failure keeps its top bit through the OR, so FAILED still works, but two different
    // failures can blend into a code that is neither: 0x80004005 and 0x80070057 give 0x80074057.
    // Test the result with FAILED, not against one code.
    hr |= m_window->get_Top(&top);
    hr |= m_window->get_Width(&width);
    hr |= m_window->get_Height(&height);
    HWND owner = nullptr;
    hr |= GetOwner(&owner);
    // The window reports its place on the screen; its owner's client area
    // is what the caller places it in.
    POINT corner { left, top };
    const CNotifyWindowServices services = GetNotifyWindowServices();
    // Without an owner or the service the corner stays in screen coordinates. For a 320 by 240
    // window at (300, 200) and an owner whose client area starts at (100, 50), the corner becomes
    // (200, 150) and the rectangle {200, 150, 520, 390}.
    if (owner && services.screenToClient)
        services.screenToClient(owner, &corner);
    *rect = RECT { corner.x, corner.y, corner.x + width, corner.y + height };
    return hr;
}

HRESULT CDXVideoRendererSurface::SetSurfaceRect(LONG left, LONG top, LONG right, LONG bottom)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = m_window->put_Left(left);
    hr |= m_window->put_Top(top);
    // The renderer takes a size, not a far corner: 10, 20, 330, 260 sets 320 by 240 at (10, 20).
    hr |= m_window->put_Width(right - left);
    hr |= m_window->put_Height(bottom - top);
    return hr;
}

HRESULT CDXVideoRendererSurface::SetSurfaceRect(const RECT* rect)
{
    if (!rect)
        return E_INVALIDARG;
    return SetSurfaceRect(rect->left, rect->top, rect->right, rect->bottom);
}

HRESULT CDXVideoRendererSurface::SetSurfaceSize(LONG width, LONG height)
{
    // Tested before the window, so a negative side answers E_INVALIDARG even when there is no
    // window.
    if (width < 0 || height < 0)
        return E_INVALIDARG;
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = m_window->put_Width(width);
    hr |= m_window->put_Height(height);
    return hr;
}

HRESULT CDXVideoRendererSurface::IsVisible(bool* visible)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    if (!visible)
        return E_INVALIDARG;
    LONG value = OAFALSE;
    const HRESULT hr = m_window->get_Visible(&value);
    *visible = SUCCEEDED(hr) && value == OATRUE;
    return hr;
}

HRESULT CDXVideoRendererSurface::SetVisible(bool visible)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    // OATRUE is -1, so a bool is mapped to it explicitly rather than converted to 1.
    const HRESULT hr = m_window->put_Visible(visible ? OATRUE : OAFALSE);
    if (visible && SUCCEEDED(hr))
        m_window->SetWindowForeground(OATRUE);
    return hr;
}

HRESULT CDXVideoRendererSurface::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_window)
        m_window->NotifyOwnerMessage(reinterpret_cast<OAHWND>(window), LONG(message), LONG_PTR(wParam),
                                     LONG_PTR(lParam));
    return 0;
}

HRESULT CDXVideoRendererSurface::GetVideoSize(SIZE* size)
{
    if (!m_window)
        return VFW_E_NOT_CONNECTED;
    if (!size)
        return E_INVALIDARG;
    // Asks the renderer's window for IBasicVideo; the smart pointer releases that interface on
    // return.
    CComQIPtr<IBasicVideo> video(m_window);
    if (!video)
        return VFW_E_NOT_CONNECTED;
    LONG width = 0, height = 0;
    HRESULT hr = video->get_VideoWidth(&width);
    hr |= video->get_VideoHeight(&height);
    *size = SIZE { width, height };
    return hr;
}

void CDXVideoRendererSurface::ReleaseVideoWindow()
{
    m_window.Release();
}

} // namespace QuarnAV::DX
