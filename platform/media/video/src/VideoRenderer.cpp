/*
 * Draws 32-bit RGB samples from one input pin onto a GDI window, each at its stream time, and
 * answers the COM interfaces that control window, position and statistics. A sample enters through
 * Receive, which applies a format change the sample carries, then goes to Render; that waits for
 * the due time, copies the bits into m_frame and calls Draw. Window messages and RepaintVideo call
 * Draw too, so the last frame can be shown again without a new sample. m_mutex guards the frame,
 * rectangles and counters shared by the streaming and window threads. Draw locks it itself, and
 * std::mutex is not recursive, so callers must have released it.
 */
#include "VideoRenderer.h"
#include <dshow/ClassRegistration.h>
#include <dvdmedia.h>
#include <vngdi.h>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace vn::dshow {
namespace {

HRESULT CreateVideoRenderer(REFIID riid, void **ppv);
// Ties the class id to its factory when the module's static objects are constructed, which is why
// the factory is declared ahead of its body.
ClassRegistration g_rendererClass(CLSID_VideoMixingRenderer9, &CreateVideoRenderer);

// The picture's header of either video format block; null for none.
const BITMAPINFOHEADER *PictureHeader(const CMediaType *pmt)
{
    if (const VIDEOINFOHEADER *vih = VnVideoInfo(pmt)) return &vih->bmiHeader;
    // The length is checked before the cast, so a truncated block is never read past its end. The
    // pointer returned here points into pmt's own format block and is good only as long as that
    // block is.
    if (*pmt->FormatType() == FORMAT_VideoInfo2 && pmt->Format() && pmt->FormatLength() >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2 *>(pmt->Format())->bmiHeader;
    return nullptr;
}

// The single test for a drawable format, used at connection and for format changes in mid-stream.
// A true result also means that PictureHeader is not null for this type, which SetMediaType relies
// on.
bool IsRgb32(const CMediaType *pmt)
{
    if (*pmt->Type() != MEDIATYPE_Video) return false;
    if (*pmt->Subtype() != MEDIASUBTYPE_RGB32 && *pmt->Subtype() != MEDIASUBTYPE_ARGB32) return false;
    const BITMAPINFOHEADER *bmi = PictureHeader(pmt);
    return bmi && bmi->biBitCount == 32 && bmi->biCompression == BI_RGB && VnDibImageSize(*bmi) != 0;
}

// Inverted rectangles count as empty too. Draw needs this, because a destination reaching past the
// client area yields border bands whose right or bottom edge lies before the left or top one.
bool EmptyRect(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

HRESULT CreateVideoRenderer(REFIID riid, void **ppv) { return CreateUnknown<VideoRenderer>(riid, ppv); }

} // namespace

// The back pointer is not owned: the pin is a member of the renderer and so cannot outlive it.
VideoRendererInput::VideoRendererInput(VideoRenderer *pRenderer, CCritSec *pLock, HRESULT *phr)
    : CBaseInputPin(L"Video renderer input", pRenderer, pLock, phr, L"VMR Input0"), m_pRenderer(pRenderer)
{
}

HRESULT VideoRendererInput::CheckMediaType(const CMediaType *pmt) { return IsRgb32(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }

// The pin has no types of its own to propose, so the list ends at position 0 and the upstream pin
// must offer one that CheckMediaType accepts.
HRESULT VideoRendererInput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

// The type must already have passed CheckMediaType, because the header is dereferenced without a
// null test. The renderer learns the format only after the base class has accepted it.
HRESULT VideoRendererInput::SetMediaType(const CMediaType *pmt)
{
    HRESULT hr = CBasePin::SetMediaType(pmt);
    if (SUCCEEDED(hr)) m_pRenderer->SetFormat(*PictureHeader(pmt));
    return hr;
}

HRESULT STDMETHODCALLTYPE VideoRendererInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // Anything but S_OK, including the success code S_FALSE that is given during a flush, means
    // the sample must not be drawn.
    if (hr != S_OK) return hr;
    // A sample may carry a new format, which must itself be one we draw.
    AM_MEDIA_TYPE *pmt = nullptr;
    if (pSample->GetMediaType(&pmt) == S_OK && pmt) {
        // The sample hands out an allocated copy of the type that the caller must free. It is
        // copied into mt first, so every return below leaves nothing to release.
        CMediaType mt(*pmt);
        DeleteMediaType(pmt);
        if (CheckMediaType(&mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
        // This comes before Render, so that m_bmi describes the bits of this very sample when they
        // are measured and copied.
        hr = SetMediaType(&mt);
        if (FAILED(hr)) return hr;
    }
    return m_pRenderer->Render(pSample);
}

HRESULT STDMETHODCALLTYPE VideoRendererInput::EndOfStream() { return CheckStreaming() == VFW_E_WRONG_STATE ? VFW_E_WRONG_STATE : S_OK; }

// The base class is told first so that it turns further samples away. Then the flag is set and
// Wake releases a streaming thread that may be held in WaitForPresentation; without the wake, a
// sample held by a pause would stay blocked.
HRESULT STDMETHODCALLTYPE VideoRendererInput::BeginFlush()
{
    CBaseInputPin::BeginFlush();
    m_pRenderer->m_bFlushing = true;
    m_pRenderer->Wake();
    return S_OK;
}

// The base class gets the address of m_filterLock before that member is constructed, so nothing
// may lock it until construction is done. m_filterLock is declared before m_input and is therefore
// ready when the pin is built.
VideoRenderer::VideoRenderer(LPUNKNOWN pUnk, HRESULT *phr)
    : CBaseFilter(L"Video Mixing Renderer 9", pUnk, &m_filterLock, CLSID_VideoMixingRenderer9, phr),
      m_input(this, &m_filterLock, phr)
{
}

VideoRenderer::~VideoRenderer()
{
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        window = m_ownWindow;
        m_ownWindow = nullptr;
    }
    if (window && IsWindow(window)) {
        // DestroyWindow sends messages to OwnWindowProc. With the pointer cleared first, they find
        // no renderer and do not reach the object being destroyed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

namespace {
const wchar_t kOwnWindowClass[] = L"VnVideoRendererWindow";
}

// Runs on the thread that made the window. The renderer pointer is null while the window is being
// created and once the destructor has cleared it, so each use tests it first.
LRESULT CALLBACK VideoRenderer::OwnWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *renderer = reinterpret_cast<VideoRenderer *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND:
        // Answering 1 skips the background wipe, which would flicker under the video; Draw paints
        // both the picture and its border.
        return renderer ? 1 : DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a renderer, because they validate the window;
        // otherwise WM_PAINT would keep coming back.
        HDC hdc = BeginPaint(hwnd, &ps);
        if (renderer) renderer->Draw(hdc, hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // Closing hides the video; the window lives as long as the renderer.
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    default:
        // The mouse and the keys go to the drain when there is one.
        if (renderer && ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST))) {
            HWND drain = nullptr;
            {
                std::lock_guard lock(renderer->m_mutex);
                drain = renderer->m_drain;
            }
            // The lock is already released here. If the drain window has gone, the message falls
            // through to the default handling instead of being lost.
            if (drain && IsWindow(drain)) {
                PostMessageW(drain, msg, wParam, lParam);
                return 0;
            }
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Called by Pause. It copies the settings under the lock, creates the window without holding it,
// then locks again to publish the handle. The lock must be free during creation and placing, since
// those send messages to OwnWindowProc, which may take it.
void VideoRenderer::MakeOwnWindow()
{
    LONG width = 0, height = 0;
    LONG style = WS_OVERLAPPEDWINDOW;
    HWND owner = nullptr;
    bool visible = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_mode != VMR9Mode_Windowed) return;
        if (m_ownWindow && IsWindow(m_ownWindow)) {
            // m_visible is not changed when the user closes the window, so a window hidden that
            // way comes back at the next pause, while one hidden through put_Visible stays hidden.
            if (m_visible) ShowWindow(m_ownWindow, SW_SHOWNOACTIVATE);
            return;
        }
        width = m_bmi.biWidth;
        height = std::abs(m_bmi.biHeight);
        owner = m_owner && IsWindow(m_owner) ? m_owner : nullptr;
        // An owned window becomes a plain child without caption or sizing frame. m_style itself
        // keeps those bits for the time when there is no owner.
        style = owner ? (m_style | WS_CHILD) & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME) : m_style;
        visible = m_visible;
    }
    // The class is registered once for the process, on first use. The result is kept even if it is
    // 0, in which case later calls make no window either.
    static const ATOM registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = &VideoRenderer::OwnWindowProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kOwnWindowClass;
        return RegisterClassW(&wc);
    }();
    if (!registered) return;
    RECT frame { 0, 0, std::max<LONG>(width, 1), std::max<LONG>(height, 1) };
    // A top-level window is enlarged by its borders and caption, so that a 640x480 picture gets a
    // 640x480 client area. A child has no frame here, and its outer size is the picture's. The
    // minimum of 1 covers a format with no size.
    if (!owner) AdjustWindowRect(&frame, DWORD(style), FALSE);
    const int x = owner ? 0 : CW_USEDEFAULT;
    // WS_VISIBLE is masked out so that the window does not appear before it has its renderer
    // pointer and its place.
    HWND window = CreateWindowExW(0, kOwnWindowClass, L"Video Renderer", DWORD(style & ~WS_VISIBLE), x, owner ? 0 : CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, nullptr, nullptr);
    if (!window) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    {
        std::lock_guard lock(m_mutex);
        m_ownWindow = window;
    }
    ApplyPlace(window);
    if (visible) ShowWindow(window, SW_SHOWNOACTIVATE);
}

// Does nothing until a place has been put. Must be called without m_mutex: it locks it itself, and
// MoveWindow with repainting sends WM_PAINT, which leads to Draw and the same lock.
void VideoRenderer::ApplyPlace(HWND window)
{
    RECT place;
    {
        std::lock_guard lock(m_mutex);
        if (!m_placed) return;
        place = m_place;
    }
    MoveWindow(window, place.left, place.top, std::max<LONG>(place.right, 0), std::max<LONG>(place.bottom, 0), TRUE);
}

// --- IVideoWindow ---------------------------------------------------------------

HRESULT VideoRenderer::Place(LONG *field, LONG value)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_placed && m_ownWindow && IsWindow(m_ownWindow)) {
            // The first change keeps the rest of the window's place.
            RECT r {};
            GetWindowRect(m_ownWindow, &r);
            POINT corner { r.left, r.top };
            if (HWND parent = GetParent(m_ownWindow)) ScreenToClient(parent, &corner);
            m_place = { corner.x, corner.y, r.right - r.left, r.bottom - r.top };
        } else if (!m_placed) {
            m_place = { 0, 0, m_bmi.biWidth, std::abs(m_bmi.biHeight) };
        }
        *field = value;
        m_placed = true;
        window = m_ownWindow;
    }
    if (window && IsWindow(window)) ApplyPlace(window);
    return S_OK;
}

// The index picks 0 left, 1 top, 2 width or 3 height. Without a window the screen position is
// worked out: with the owner's client origin at (200, 100) and a place of { 10, 20, 640, 480 }, r
// becomes { 210, 120, 850, 600 }, so left reads 210 and width reads 640.
HRESULT VideoRenderer::ReadPlace(LONG *value, int which)
{
    if (!value) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    RECT r {};
    if (m_ownWindow && IsWindow(m_ownWindow)) {
        GetWindowRect(m_ownWindow, &r);
    } else {
        // Not made yet: where it will be, as the owner's client area is on
        // the screen.
        const RECT p = m_placed ? m_place : RECT { 0, 0, m_bmi.biWidth, std::abs(m_bmi.biHeight) };
        POINT corner { p.left, p.top };
        if (m_owner && IsWindow(m_owner)) ClientToScreen(m_owner, &corner);
        r = { corner.x, corner.y, corner.x + p.right, corner.y + p.bottom };
    }
    const LONG values[4] = { r.left, r.top, r.right - r.left, r.bottom - r.top };
    *value = values[which];
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::put_WindowStyle(LONG style)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    // Visibility goes through put_Visible.
    if (style & (WS_DISABLED | WS_ICONIC | WS_MAXIMIZE | WS_MINIMIZE | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE))
        return E_INVALIDARG;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_style = style;
        window = m_ownWindow;
    }
    if (window && IsWindow(window)) {
        // The present visibility bit is carried over, since writing the style without it would
        // contradict whether the window is really shown.
        const LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
        SetWindowLongPtrW(window, GWL_STYLE, style | visible);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_WindowStyle(LONG *style)
{
    if (!style) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    // WS_VISIBLE is taken out of the answer, as put_WindowStyle refuses it.
    std::lock_guard lock(m_mutex);
    *style = m_ownWindow && IsWindow(m_ownWindow) ? LONG(GetWindowLongPtrW(m_ownWindow, GWL_STYLE) & ~WS_VISIBLE) : m_style;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::put_Visible(LONG visible)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_visible = visible != OAFALSE;
        window = m_ownWindow;
    }
    if (window && IsWindow(window)) ShowWindow(window, visible != OAFALSE ? SW_SHOWNOACTIVATE : SW_HIDE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_Visible(LONG *visible)
{
    if (!visible) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    // The real window is asked when there is one, because closing it hides it without touching
    // m_visible.
    const bool shown = m_ownWindow && IsWindow(m_ownWindow) ? IsWindowVisible(m_ownWindow) != FALSE : m_visible;
    *visible = shown ? OATRUE : OAFALSE;
    return S_OK;
}

// A null owner makes the window top-level again. The handle and style are stored even when no
// window exists yet, so MakeOwnWindow can use the owner later.
HRESULT STDMETHODCALLTYPE VideoRenderer::put_Owner(OAHWND owner)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    HWND parent = reinterpret_cast<HWND>(owner);
    if (parent && !IsWindow(parent)) return E_INVALIDARG;
    HWND window = nullptr;
    LONG style = 0;
    {
        std::lock_guard lock(m_mutex);
        m_owner = parent;
        window = m_ownWindow;
        style = parent ? (m_style | WS_CHILD) & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME) : m_style & ~WS_CHILD;
    }
    if (window && IsWindow(window)) {
        const LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
        // The style is changed before SetParent so that the window already is a child when it gets
        // its parent. The place is applied again afterwards, because its coordinates now count
        // from another client area.
        SetWindowLongPtrW(window, GWL_STYLE, style | visible);
        SetParent(window, parent);
        ApplyPlace(window);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_Owner(OAHWND *owner)
{
    if (!owner) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    *owner = reinterpret_cast<OAHWND>(m_owner);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::put_MessageDrain(OAHWND drain)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    m_drain = reinterpret_cast<HWND>(drain);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_MessageDrain(OAHWND *drain)
{
    if (!drain) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    *drain = reinterpret_cast<OAHWND>(m_drain);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::SetWindowForeground(LONG)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        window = m_ownWindow;
    }
    // Raises the window in the stacking order without moving, sizing or activating it, so the
    // keyboard focus stays where it is.
    if (window && IsWindow(window)) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::NotifyOwnerMessage(OAHWND, LONG message, LONG_PTR, LONG_PTR)
{
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        window = m_ownWindow;
    }
    // The owner's colours changed: the picture is drawn again.
    if (window && IsWindow(window)
        && (message == WM_SYSCOLORCHANGE || message == WM_PALETTECHANGED))
        InvalidateRect(window, nullptr, FALSE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_VideoWidth(LONG *width)
{
    if (!width) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    *width = m_bmi.biWidth;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_VideoHeight(LONG *height)
{
    if (!height) return E_POINTER;
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_mutex);
    *height = std::abs(m_bmi.biHeight);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    // Each cast selects a different base subobject with its own method table; passing plain this
    // would hand out the wrong one.
    if (riid == IID_IVMRFilterConfig9) return GetInterface(static_cast<IVMRFilterConfig9 *>(this), ppv);
    if (riid == IID_IVMRWindowlessControl9) return GetInterface(static_cast<IVMRWindowlessControl9 *>(this), ppv);
    if (riid == IID_IQualProp) return GetInterface(static_cast<IQualProp *>(this), ppv);
    if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow *>(this), ppv);
    if (riid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo *>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin *VideoRenderer::GetPin(int n) { return n == 0 ? &m_input : nullptr; }

// The lock matters even though the state and flush flags are atomic. A waiter tests them while
// holding m_mutex and lets go only inside the wait, so a notification sent under the lock cannot
// slip in between its test and its sleep.
void VideoRenderer::Wake()
{
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

HRESULT STDMETHODCALLTYPE VideoRenderer::Stop()
{
    {
        // The state changes and the waiter is woken before the base class stops, so that a
        // streaming thread held in WaitForPresentation can leave. Clearing m_bPrerolled lets the
        // next pause show its first frame at once.
        std::lock_guard lock(m_mutex);
        m_state = State_Stopped;
        m_bPrerolled = false;
        m_changed.notify_all();
    }
    return CBaseFilter::Stop();
}

HRESULT STDMETHODCALLTYPE VideoRenderer::Pause()
{
    // The window is made before the base class pauses, so that the first sample already has
    // somewhere to be drawn.
    if (m_input.IsConnected()) MakeOwnWindow();
    HRESULT hr = CBaseFilter::Pause();
    m_bFlushing = false;
    m_state = State_Paused;
    Wake();
    return hr;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::Run(REFERENCE_TIME tStart)
{
    // The base class stores the start time that WaitForPresentation adds to sample times. It has
    // to be in place before a waiter sees the running state.
    HRESULT hr = CBaseFilter::Run(tStart);
    m_state = State_Running;
    Wake();
    return hr;
}

// A source rectangle chosen by the application survives a format of the same size, even if the row
// order flips, as from height 480 to -480. A new size resets it to the whole picture. The stored
// frame is dropped in either case, since its bytes must not be read with the new header.
void VideoRenderer::SetFormat(const BITMAPINFOHEADER &bmi)
{
    std::lock_guard lock(m_mutex);
    const bool sizeChanged = bmi.biWidth != m_bmi.biWidth || std::abs(bmi.biHeight) != std::abs(m_bmi.biHeight);
    m_bmi = bmi;
    m_bmi.biSizeImage = VnDibImageSize(bmi);
    if (sizeChanged || EmptyRect(m_src)) m_src = { 0, 0, bmi.biWidth, std::abs(bmi.biHeight) };
    m_frame.clear();
}

// Returns true when the sample should be drawn now. Every wake-up goes back to the top of the
// loop, so a stop, flush, pause or run that happened meanwhile is seen before the time is looked
// at again.
bool VideoRenderer::WaitForPresentation(IMediaSample *pSample)
{
    using namespace std::chrono;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_bFlushing || m_state == State_Stopped) return false;
        if (m_state == State_Paused) {
            // The first frame of a pause is shown at once; then we hold.
            if (!m_bPrerolled) {
                m_bPrerolled = true;
                return true;
            }
            m_changed.wait(lock);
            continue;
        }
        REFERENCE_TIME start = 0, end = 0;
        IReferenceClock *clock = m_pClock;
        // Without a clock or a time stamp there is nothing to wait for, so the frame is drawn at
        // once.
        if (!clock || FAILED(pSample->GetTime(&start, &end))) return true;
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        const REFERENCE_TIME due = m_tStart + start;
        if (now >= due) return true;
        const auto wait = std::min<REFERENCE_TIME>(due - now, 100000);  // look again every 10 ms
        // Times are in units of 100 ns, and dividing by 10 gives microseconds. A frame due in
        // 250000 units (25 ms) is capped to 100000 and waits 10001 µs before the next look. The
        // added 1 keeps a remainder below 10 units from becoming a wait of zero.
        m_changed.wait_for(lock, microseconds(wait / 10 + 1));
    }
}

// Runs on the streaming thread, and blocks it until the frame is due. S_FALSE tells the caller
// that a stop or flush ended the wait; a short frame is counted as dropped but returns S_OK, so
// the stream goes on.
HRESULT VideoRenderer::Render(IMediaSample *pSample)
{
    if (!WaitForPresentation(pSample)) return S_FALSE;
    BYTE *data = nullptr;
    pSample->GetPointer(&data);
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const LONG length = pSample->GetActualDataLength();
        // A frame shorter than its format says is not drawn from.
        if (!data || m_bmi.biSizeImage == 0 || length < static_cast<long>(m_bmi.biSizeImage)) {
            ++m_framesDropped;
            return S_OK;
        }
        // The bits are copied because the sample goes back to its owner after this call, while
        // repaints need them later. The copy is made even if there is no window to draw on now.
        m_frame.assign(data, data + m_bmi.biSizeImage);
        hwnd = m_mode == VMR9Mode_Windowless ? m_hwnd : m_ownWindow;
    }
    if (hwnd && IsWindow(hwnd)) {
        HDC hdc = GetDC(hwnd);
        if (hdc) {
            Draw(hdc, hwnd);
            ReleaseDC(hwnd, hdc);
        }
    }
    std::lock_guard lock(m_mutex);
    ++m_framesDrawn;
    REFERENCE_TIME now = 0;
    if (m_pClock && SUCCEEDED(m_pClock->GetTime(&now))) {
        // The initial -1 marks that no frame has been timed yet; first and last times together
        // give get_AvgFrameRate its span.
        if (m_firstDrawn < 0) m_firstDrawn = now;
        m_lastDrawn = now;
    }
    return S_OK;
}

// Takes a snapshot of the frame and rectangles under the lock and paints from it afterwards, so
// slow GDI work does not hold up the other threads and a new format cannot change the header
// halfway. With no frame stored, nothing is painted, not even the border.
void VideoRenderer::Draw(HDC hdc, HWND hwnd)
{
    BITMAPINFO bmi {};
    RECT src, dst, client {};
    COLORREF border;
    std::vector<BYTE> frame;
    {
        std::lock_guard lock(m_mutex);
        if (m_frame.empty()) return;
        bmi.bmiHeader = m_bmi;
        src = m_src;
        dst = m_dst;
        border = m_border;
        frame = m_frame;
        // The own window shows the video over its whole client area.
        if (!m_bDstSet || hwnd == m_ownWindow) GetClientRect(hwnd, &dst);
    }
    GetClientRect(hwnd, &client);
    // The border: the client area outside the destination rectangle.
    HBRUSH brush = CreateSolidBrush(border);
    const RECT bands[4] = { { client.left, client.top, client.right, dst.top },
                            { client.left, dst.bottom, client.right, client.bottom },
                            { client.left, dst.top, dst.left, dst.bottom },
                            { dst.right, dst.top, client.right, dst.bottom } };
    // In an 800x600 client area with the destination { 80, 60, 720, 540 }, the bands are 800x60
    // above and below and 80x480 at each side. An empty destination of { 0, 0, 0, 0 } makes the
    // second band cover the whole area.
    for (const RECT &band : bands)
        if (!EmptyRect(band)) FillRect(hdc, &band, brush);
    DeleteObject(brush);
    if (EmptyRect(dst) || EmptyRect(src)) return;
    // Source rectangles count rows from the top; a bottom-up frame's rows
    // count from the bottom.
    const int height = std::abs(bmi.bmiHeader.biHeight);
    // For a bottom-up frame 480 rows high, the upper half (top 0, bottom 240) starts at row 480 -
    // 240 = 240 from the bottom. A top-down frame, with negative height, uses the top as it is.
    const int ySrc = bmi.bmiHeader.biHeight > 0 ? height - src.bottom : src.top;
    StretchDIBits(hdc, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, src.left, ySrc, src.right - src.left,
                  src.bottom - src.top, frame.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
}

HRESULT STDMETHODCALLTYPE VideoRenderer::SetNumberOfStreams(DWORD dwMaxStreams) { return dwMaxStreams == 1 ? S_OK : E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE VideoRenderer::GetNumberOfStreams(DWORD *pdwMaxStreams)
{
    if (!pdwMaxStreams) return E_POINTER;
    *pdwMaxStreams = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::SetRenderingMode(DWORD Mode)
{
    if (Mode != VMR9Mode_Windowed && Mode != VMR9Mode_Windowless) return E_INVALIDARG;
    // The mode is fixed once the input is connected, as it decides which window Pause and Render
    // use.
    if (m_input.IsConnected()) return VFW_E_WRONG_STATE;
    std::lock_guard lock(m_mutex);
    m_mode = Mode;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::GetRenderingMode(DWORD *pMode)
{
    if (!pMode) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *pMode = m_mode;
    return S_OK;
}

// The aspect ratio outputs are optional and repeat the picture size, which amounts to square
// pixels. Before a format is set, the size reads as zero.
HRESULT STDMETHODCALLTYPE VideoRenderer::GetNativeVideoSize(LONG *lpWidth, LONG *lpHeight, LONG *lpARWidth, LONG *lpARHeight)
{
    if (!lpWidth || !lpHeight) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *lpWidth = m_bmi.biWidth;
    *lpHeight = std::abs(m_bmi.biHeight);
    if (lpARWidth) *lpARWidth = *lpWidth;
    if (lpARHeight) *lpARHeight = *lpHeight;
    return S_OK;
}

// Either rectangle may be null to leave it unchanged. The source must not be empty and is checked
// against the frame size once one is known; the destination may be empty, and then only the border
// is drawn.
HRESULT STDMETHODCALLTYPE VideoRenderer::SetVideoPosition(const LPRECT lpSRCRect, const LPRECT lpDSTRect)
{
    if (!lpSRCRect && !lpDSTRect) return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (lpSRCRect) {
        const RECT &r = *lpSRCRect;
        // The source must lie within the frame.
        if (EmptyRect(r) || r.left < 0 || r.top < 0 || (m_bmi.biWidth && r.right > m_bmi.biWidth)
            || (m_bmi.biHeight && r.bottom > std::abs(m_bmi.biHeight)))
            return E_INVALIDARG;
        m_src = r;
    }
    if (lpDSTRect) {
        if (lpDSTRect->right < lpDSTRect->left || lpDSTRect->bottom < lpDSTRect->top) return E_INVALIDARG;
        m_dst = *lpDSTRect;
        m_bDstSet = true;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::GetVideoPosition(LPRECT lpSRCRect, LPRECT lpDSTRect)
{
    if (!lpSRCRect && !lpDSTRect) return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (lpSRCRect) *lpSRCRect = m_src;
    if (lpDSTRect) *lpDSTRect = m_dst;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::SetVideoClippingWindow(HWND hwnd)
{
    // Null is accepted and takes the clipping window away.
    if (hwnd && !IsWindow(hwnd)) return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    if (m_mode != VMR9Mode_Windowless) return VFW_E_WRONG_STATE;
    m_hwnd = hwnd;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::RepaintVideo(HWND hwnd, HDC hdc)
{
    if (!hdc) return E_POINTER;
    {
        std::lock_guard lock(m_mutex);
        if (m_mode != VMR9Mode_Windowless) return VFW_E_WRONG_STATE;
        // A null window stands for the clipping window. The lock ends with this block because Draw
        // takes it again.
        if (!hwnd) hwnd = m_hwnd;
    }
    if (!hwnd || !IsWindow(hwnd)) return E_INVALIDARG;
    Draw(hdc, hwnd);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::SetBorderColor(COLORREF Clr)
{
    std::lock_guard lock(m_mutex);
    m_border = Clr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::GetBorderColor(COLORREF *lpClr)
{
    if (!lpClr) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *lpClr = m_border;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_FramesDroppedInRenderer(int *pcFrames)
{
    if (!pcFrames) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *pcFrames = m_framesDropped;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_FramesDrawn(int *pcFramesDrawn)
{
    if (!pcFramesDrawn) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *pcFramesDrawn = m_framesDrawn;
    return S_OK;
}

// Counts the intervals between frames, one fewer than the frames; 100 seconds are 1000000000 units
// of 100 ns. For 31 frames over 10000000 units (1 second), 30 * 1000000000 / 10000000 gives 3000,
// or 30.00 frames a second. Fewer than two frames, or no time between them, gives 0 and avoids a
// division by zero.
HRESULT STDMETHODCALLTYPE VideoRenderer::get_AvgFrameRate(int *piAvgFrameRate)
{
    if (!piAvgFrameRate) return E_POINTER;
    std::lock_guard lock(m_mutex);
    // Frames per 100 seconds, as the figure is given.
    const REFERENCE_TIME span = m_lastDrawn - m_firstDrawn;
    *piAvgFrameRate = m_framesDrawn > 1 && span > 0 ? static_cast<int>((m_framesDrawn - 1) * 1000000000LL / span) : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_Jitter(int *iJitter)
{
    if (!iJitter) return E_POINTER;
    *iJitter = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_AvgSyncOffset(int *piAvg)
{
    if (!piAvg) return E_POINTER;
    *piAvg = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VideoRenderer::get_DevSyncOffset(int *piDev)
{
    if (!piDev) return E_POINTER;
    *piDev = 0;
    return S_OK;
}

} // namespace vn::dshow
