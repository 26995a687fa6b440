/*
 * Shows the frames of a capture preview in a child window of an owner the caller names. SetOwner
 * creates that window and gives the frame source a notice that posts a message to it; the message
 * invalidates the window, and the following WM_PAINT fetches a frame and stretches it over the
 * client area. Frames are thus drawn on the window's own thread, wherever the notice is called
 * from. The rectangle may be set before there is a window and is used when one is created.
 */
#include "AVPreview/CaptureSurface.h"

#include "engine/requests/VideoSurface.h"
#include "export/capture/CapturePreviewFrames.h"

#include <Kernel/Ptr.h>
#include <afxwin.h>

#include <vector>

namespace QuarnAV {

namespace {

constexpr UINT WM_CAPTURE_FRAME = WM_APP + 0x311;

class CCaptureSurfaceWnd : public CWnd
{
public:
    explicit CCaptureSurfaceWnd(CCapturePreviewFrames* frames) : m_frames(frames) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CAPTURE_FRAME) {
            m_frames->FrameTaken();
            // Invalidations that arrive before the next paint fold into one WM_PAINT, so a slow
            // window skips frames instead of falling behind.
            Invalidate(FALSE);
            return 0;
        }
        // Claims the background as erased: Paint covers the whole client area in both of its
        // branches, and an erase before it would flicker.
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_PAINT) {
            Paint();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    void Paint()
    {
        PAINTSTRUCT paint;
        // BeginPaint validates the window, so it must run even when there is no frame; otherwise
        // WM_PAINT would keep coming.
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        CRect client;
        GetClientRect(client);
        SIZE size {};
        if (m_frames->GetFrame(m_rows, size) && size.cx > 0 && size.cy > 0) {
            BITMAPINFO info {};
            // The negative height marks the rows as top-down: a 640 by 480 frame gives biHeight
            // -480 and rows of 640 * 4 = 2560 bytes. The remaining fields are zero, which means
            // BI_RGB.
            info.bmiHeader = { sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32 };
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchDIBits(dc, 0, 0, client.Width(), client.Height(), 0, 0, size.cx, size.cy, m_rows.data(), &info,
                            DIB_RGB_COLORS, SRCCOPY);
        } else {
            HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
            ::FillRect(dc, &client, black);
        }
        ::EndPaint(m_hWnd, &paint);
    }

    Kernel::CPtr<CCapturePreviewFrames> m_frames;
    std::vector<BYTE> m_rows;
};

class CCaptureSurface : public CVideoSurface
{
public:
    explicit CCaptureSurface(CCapturePreviewFrames* frames) : m_frames(frames), m_window(frames) {}
    ~CCaptureSurface() override { ReleaseVideoWindow(); }

    HRESULT GetOwner(HWND* owner) override
    {
        if (!owner)
            return E_POINTER;
        *owner = m_owner;
        return S_OK;
    }
    HRESULT SetOwner(HWND owner) override
    {
        // The same owner again keeps the window. Another owner first destroys the old child, since
        // one CWnd can hold just one window at a time; a null owner leaves the surface without a
        // window.
        if (owner == m_owner)
            return S_OK;
        ReleaseVideoWindow();
        m_owner = owner;
        if (!owner)
            return S_OK;
        if (!m_window.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_CLIPSIBLINGS, m_rect,
                               CWnd::FromHandle(owner), 0))
            return E_FAIL;
        const HWND window = m_window.m_hWnd;
        // The notice captures the handle, not this object, and PostMessageW returns without
        // waiting, so the source is not held up by painting.
        m_frames->SetFrameNotice([window] { ::PostMessageW(window, WM_CAPTURE_FRAME, 0, 0); });
        return S_OK;
    }
    HRESULT GetNotifyWnd(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_notify;
        return S_OK;
    }
    HRESULT SetNotifyWnd(HWND window) override
    {
        m_notify = window;
        return S_OK;
    }
    HRESULT GetSurfaceRect(RECT* rect) override
    {
        if (!rect)
            return E_POINTER;
        *rect = m_rect;
        return S_OK;
    }
    HRESULT SetSurfaceRect(LONG left, LONG top, LONG right, LONG bottom) override
    {
        // Relative to the owner's client area, the window being a child. Without a window the
        // rectangle is just kept for CreateEx.
        m_rect = CRect(left, top, right, bottom);
        if (m_window.GetSafeHwnd())
            m_window.MoveWindow(m_rect, TRUE);
        return S_OK;
    }
    HRESULT SetSurfaceRect(const RECT* rect) override
    {
        return rect ? SetSurfaceRect(rect->left, rect->top, rect->right, rect->bottom) : E_POINTER;
    }
    HRESULT SetSurfaceSize(LONG width, LONG height) override
    {
        if (width < 0 || height < 0)
            return E_INVALIDARG;
        // The top left corner stays: (10, 20, 110, 70) resized to 200 by 100 becomes (10, 20, 210,
        // 120).
        return SetSurfaceRect(m_rect.left, m_rect.top, m_rect.left + width, m_rect.top + height);
    }
    HRESULT IsVisible(bool* visible) override
    {
        if (!visible)
            return E_POINTER;
        *visible = m_visible;
        return S_OK;
    }
    HRESULT SetVisible(bool visible) override
    {
        m_visible = visible;
        if (m_window.GetSafeHwnd())
            m_window.ShowWindow(visible ? SW_SHOW : SW_HIDE);
        return S_OK;
    }
    // Nothing needs forwarding from the owner: the child window handles its own messages.
    HRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    HRESULT GetVideoSize(SIZE* size) override
    {
        if (!size)
            return E_POINTER;
        const SIZE known = m_frames->GetSize();
        if (known.cx <= 0 || known.cy <= 0)
            return VFW_E_NOT_CONNECTED;
        *size = known;
        return S_OK;
    }
    void ReleaseVideoWindow() override
    {
        if (m_window.GetSafeHwnd()) {
            // The notice goes first, so that the source is not left posting to a destroyed handle,
            // which Windows may give to another window.
            m_frames->SetFrameNotice(nullptr);
            m_window.DestroyWindow();
        }
    }

private:
    Kernel::CPtr<CCapturePreviewFrames> m_frames;
    CCaptureSurfaceWnd m_window;
    HWND m_owner { nullptr };
    HWND m_notify { nullptr };
    CRect m_rect;
    bool m_visible { false };
};

CVideoSurface* MakeSurface(CCapturePreviewFrames* frames)
{
    return new CCaptureSurface(frames);
}

} // namespace

void InstallCaptureSurfaces()
{
    // No static object here does this at load, so it has to be called explicitly.
    SetCaptureSurfaceFactory(&MakeSurface);
}

} // namespace QuarnAV
