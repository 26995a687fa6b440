/*
 * Paints video frames into a window through GDI. Open and SetDisplayWindow obtain the window's
 * device context, Render keeps the newest frame and paints it there, and RepaintFrame paints the
 * kept frame again into a context from the caller. The frame, the device context and the view
 * transform have a lock each; the transform lock is taken last.
 */
#include <AVPreview/VideoWindowDevice.h>

#include "engine/devices/VideoRenderCallback.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/TryEnter.h"

#include <QuarnGDI/bitmaps/DevicePainter.h>
#include <afxdc.h>
#include <windows.h>

namespace QuarnAV {

// A manual-reset event: it stays set for as long as a device context is held, however many threads
// wait on it.
CVideoWindowDevice::CVideoWindowDevice() : m_renderable(::CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_header.biCompression = BI_RGB;
}

CVideoWindowDevice::~CVideoWindowDevice()
{
    CloseSurface();
    if (m_ownWindow.GetSafeHwnd())
        m_ownWindow.DestroyWindow();
    ::CloseHandle(m_renderable);
}

bool CVideoWindowDevice::Open(const CDIBFormat& format)
{
    // Opens are counted. The first takes the format and the device context; the format of a later
    // one is ignored.
    if (m_openCount++ > 0)
        return true;
    format.FillBitmapInfoHeader(m_header);
    OpenSurface();
    // No DrawDib context is ever held: every frame goes through GDI.
    return false;
}

void CVideoWindowDevice::Close()
{
    // Two Opens need two Closes before anything is released, and a Close too many does nothing.
    if (m_openCount == 0 || --m_openCount > 0)
        return;
    CloseSurface();
    {
        CLockNow lock(&m_frameLock);
        m_frame.Reset();
    }
    if (m_ownWindow.GetSafeHwnd()) {
        m_ownWindow.DestroyWindow();
        // Cleared only along with the device's own window; a window set from outside is kept for
        // the next Open.
        m_window = nullptr;
    }
}

void CVideoWindowDevice::SetDisplayWindow(HWND window)
{
    m_window = window;
    // While the device is closed the handle is merely stored, and Open takes the device context
    // later.
    if (IsOpen()) {
        CloseSurface();
        if (window)
            OpenSurface();
    }
}

bool CVideoWindowDevice::OpenSurface()
{
    if (!m_window)
        return false;
    {
        CLockNow lock(&m_drawLock);
        m_dc = ::GetDC(m_window);
        if (!m_dc)
            return false;
        if (m_drawMode == DrawMode_GDI)
            ::SetStretchBltMode(m_dc, COLORONCOLOR);
    }
    ::SetEvent(m_renderable);
    return true;
}

void CVideoWindowDevice::CloseSurface()
{
    ::ResetEvent(m_renderable);
    // Waits for a Render that is painting, which holds this lock while it uses m_dc.
    CLockNow lock(&m_drawLock);
    if (m_dc) {
        ::ReleaseDC(m_window, m_dc);
        m_dc = nullptr;
    }
}

bool CVideoWindowDevice::Render(CVideoFrame* frame)
{
    CLockNow lock(&m_frameLock);
    // Remembered before the assignment, so that a repeat of the same frame can be told from a new
    // one.
    Kernel::CPtr<CVideoFrame> previous(m_frame.Get());
    m_frame = frame;
    if (!frame)
        return true;
    CRect painted(0, 0, 0, 0);
    // Only tries the draw lock, because a painter that holds it may be waiting in RepaintFrame for
    // the frame lock held here; blocking would deadlock the two. A repeated frame is neither
    // painted nor counted.
    if (frame != previous.Get()) {
        // A painter holding the window (the preview window repainting) makes
        // this frame go unpainted rather than keep the dispatch thread waiting.
        if (TryEnter(m_drawLock)) {
            if (m_dc)
                painted = PaintFrame(m_dc);
            m_drawLock.Unlock();
        }
        ++m_rendered;
    }
    // Called also for a frame that went unpainted, with an empty rectangle. The frame lock is
    // still held, so the callback must not wait for a thread that needs it.
    if (m_callback)
        m_callback->OnFrameShown(frame, &painted);
    return true;
}

bool CVideoWindowDevice::Flush()
{
    CLockNow lock(&m_frameLock);
    m_frame.Reset();
    m_rendered = 0;
    return true;
}

CVideoFrame* CVideoWindowDevice::GetFrame()
{
    CLockNow lock(&m_frameLock);
    CVideoFrame* frame = m_frame.Get();
    // Referenced under the lock, before Render can let the frame go. The caller has to release it.
    if (frame)
        frame->AddRef();
    return frame;
}

void CVideoWindowDevice::RepaintFrame(HWND window, HDC dc)
{
    // A paint from a window that is no longer the display window draws nothing.
    if (window != m_window || !dc)
        return;
    CLockNow lock(&m_frameLock);
    PaintFrame(dc);
}

// Callers hold m_frameLock, so the frame cannot change during the painting. The result is the area
// painted.
CRect CVideoWindowDevice::PaintFrame(HDC dc)
{
    if (!m_frame)
        return CRect(0, 0, 0, 0);
    // A copy, so that a transform set by the user-interface thread meanwhile
    // is never seen half written.
    Q2DLtGeneral view;
    GetViewTransform(view);
    return m_frame->PaintToDevice(CDC::FromHandle(dc), view, true);
}

CRect CVideoWindowDevice::GetDrawRect()
{
    CLockNow lock(&m_frameLock);
    if (!m_frame)
        return CRect(0, 0, 0, 0);
    CLockNow transformLock(&m_transformLock);
    CRect rect = m_frame->GetHighResRect();
    m_view.ApplyToMaxRect(rect);
    return rect;
}

void CVideoWindowDevice::SetViewTransform(const Q2DLtGeneral& transform, bool repaint)
{
    CRect client(0, 0, 0, 0);
    {
        CLockNow lock(&m_transformLock);
        m_view = transform;
        if (m_window)
            ::GetClientRect(m_window, &client);
    }
    // Outside the lock, so that a slow callback does not hold up painting. The device itself does
    // not repaint; the callback gets the flag, and an empty client rectangle when there is no
    // window.
    if (m_callback)
        m_callback->OnDeviceParams(client, transform, repaint);
}

void CVideoWindowDevice::GetViewTransform(Q2DLtGeneral& transform)
{
    CLockNow lock(&m_transformLock);
    transform = m_view;
}

namespace {

CVideoDevice* NewWindowDevice()
{
    return new CVideoWindowDevice;
}

struct CInstallAtLoad
{
    CInstallAtLoad() { InstallVideoWindowDevice(); }
};

// Its constructor installs the device during static initialization, so the setters called must
// work before main.
const CInstallAtLoad g_installAtLoad;

} // namespace

void InstallVideoWindowDevice()
{
    // Frames reach device contexts through the drawing layer's painter.
    QuarnGDI::InstallDevicePainter();
    SetVideoWindowDeviceMaker(&NewWindowDevice);
    CWindowServices services;
    services.sysColor = &::GetSysColor;
    services.clientRect = &::GetClientRect;
    SetWindowServices(services);
}

} // namespace QuarnAV
