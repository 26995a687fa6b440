// The Video Mixing Renderer 9: 32-bit RGB frames drawn through the GDI layer
// at their stream times. Windowless, into the clipping window the owner
// gives it; windowed (the mode a new renderer is in), into a window of its
// own, "Video Renderer", made and shown when the connected renderer first
// pauses, sized to the video, and repainted from the last frame. Windowed,
// its window is also placed, owned (made a child of another window), shown
// and given a message drain through IVideoWindow, and IBasicVideo tells the
// picture's size; both answer VFW_E_NOT_CONNECTED while the input is not
// connected.
#pragma once
#include <streams.h>
#include <condition_variable>
#include <vector>

namespace vn::dshow {

class VideoRenderer;

class VideoRendererInput : public CBaseInputPin {
public:
    VideoRendererInput(VideoRenderer *pRenderer, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT SetMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;

private:
    VideoRenderer *m_pRenderer;
};

class VideoRenderer : public CBaseFilter, public IVMRFilterConfig9, public IVMRWindowlessControl9, public IQualProp,
                      public IVideoWindow, public IBasicVideo {
public:
    VideoRenderer(LPUNKNOWN pUnk, HRESULT *phr);
    ~VideoRenderer() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    // IVMRFilterConfig9
    HRESULT STDMETHODCALLTYPE SetNumberOfStreams(DWORD dwMaxStreams) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfStreams(DWORD *pdwMaxStreams) override;
    HRESULT STDMETHODCALLTYPE SetRenderingMode(DWORD Mode) override;
    HRESULT STDMETHODCALLTYPE GetRenderingMode(DWORD *pMode) override;
    // IVMRWindowlessControl9
    HRESULT STDMETHODCALLTYPE GetNativeVideoSize(LONG *lpWidth, LONG *lpHeight, LONG *lpARWidth, LONG *lpARHeight) override;
    HRESULT STDMETHODCALLTYPE SetVideoPosition(const LPRECT lpSRCRect, const LPRECT lpDSTRect) override;
    HRESULT STDMETHODCALLTYPE GetVideoPosition(LPRECT lpSRCRect, LPRECT lpDSTRect) override;
    HRESULT STDMETHODCALLTYPE SetVideoClippingWindow(HWND hwnd) override;
    HRESULT STDMETHODCALLTYPE RepaintVideo(HWND hwnd, HDC hdc) override;
    HRESULT STDMETHODCALLTYPE DisplayModeChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF Clr) override;
    HRESULT STDMETHODCALLTYPE GetBorderColor(COLORREF *lpClr) override;
    // IQualProp
    HRESULT STDMETHODCALLTYPE get_FramesDroppedInRenderer(int *pcFrames) override;
    HRESULT STDMETHODCALLTYPE get_FramesDrawn(int *pcFramesDrawn) override;
    HRESULT STDMETHODCALLTYPE get_AvgFrameRate(int *piAvgFrameRate) override;
    HRESULT STDMETHODCALLTYPE get_Jitter(int *iJitter) override;
    HRESULT STDMETHODCALLTYPE get_AvgSyncOffset(int *piAvg) override;
    HRESULT STDMETHODCALLTYPE get_DevSyncOffset(int *piDev) override;
    // IVideoWindow: places are in the owner's client area when put, on the
    // screen when got.
    HRESULT STDMETHODCALLTYPE put_WindowStyle(LONG style) override;
    HRESULT STDMETHODCALLTYPE get_WindowStyle(LONG *style) override;
    HRESULT STDMETHODCALLTYPE put_Visible(LONG visible) override;
    HRESULT STDMETHODCALLTYPE get_Visible(LONG *visible) override;
    HRESULT STDMETHODCALLTYPE put_Left(LONG left) override { return Place(&m_place.left, left); }
    HRESULT STDMETHODCALLTYPE get_Left(LONG *left) override { return ReadPlace(left, 0); }
    HRESULT STDMETHODCALLTYPE put_Width(LONG width) override { return Place(&m_place.right, width); }
    HRESULT STDMETHODCALLTYPE get_Width(LONG *width) override { return ReadPlace(width, 2); }
    HRESULT STDMETHODCALLTYPE put_Top(LONG top) override { return Place(&m_place.top, top); }
    HRESULT STDMETHODCALLTYPE get_Top(LONG *top) override { return ReadPlace(top, 1); }
    HRESULT STDMETHODCALLTYPE put_Height(LONG height) override { return Place(&m_place.bottom, height); }
    HRESULT STDMETHODCALLTYPE get_Height(LONG *height) override { return ReadPlace(height, 3); }
    HRESULT STDMETHODCALLTYPE put_Owner(OAHWND owner) override;
    HRESULT STDMETHODCALLTYPE get_Owner(OAHWND *owner) override;
    HRESULT STDMETHODCALLTYPE put_MessageDrain(OAHWND drain) override;
    HRESULT STDMETHODCALLTYPE get_MessageDrain(OAHWND *drain) override;
    HRESULT STDMETHODCALLTYPE SetWindowForeground(LONG focus) override;
    HRESULT STDMETHODCALLTYPE NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam) override;
    // IBasicVideo
    HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG *width) override;
    HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG *height) override;

private:
    // The window's place as put (left, top, width, height), applied to the
    // window when there is one.
    HRESULT Place(LONG *field, LONG value);
    HRESULT ReadPlace(LONG *value, int which);
    void ApplyPlace(HWND window);
    friend class VideoRendererInput;
    // The pin's new format: the frame size and the default source rectangle.
    void SetFormat(const BITMAPINFOHEADER &bmi);
    HRESULT Render(IMediaSample *pSample);
    // Waits for the sample's time while running, or for the run while
    // paused; false when the renderer stops or flushes meanwhile.
    bool WaitForPresentation(IMediaSample *pSample);
    void Draw(HDC hdc, HWND hwnd);
    void Wake();
    // Windowed mode: the renderer's own window, made on the thread that
    // pauses the renderer (the application's), so its messages go there.
    void MakeOwnWindow();
    static LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CCritSec m_filterLock;
    VideoRendererInput m_input;
    std::mutex m_mutex;  // below: the frame, positions and figures
    std::condition_variable m_changed;
    std::atomic<int> m_state { State_Stopped };
    std::atomic<bool> m_bFlushing { false };
    DWORD m_mode { VMR9Mode_Windowed };
    HWND m_hwnd { nullptr };     // windowless: the clipping window
    HWND m_ownWindow { nullptr };  // windowed: the renderer's window
    // Windowed: what IVideoWindow set, kept for a window made later.
    LONG m_style { WS_OVERLAPPEDWINDOW };
    HWND m_owner { nullptr };
    HWND m_drain { nullptr };
    bool m_visible { true };
    RECT m_place {};  // left, top, width, height
    bool m_placed { false };
    RECT m_src {};
    RECT m_dst {};
    bool m_bDstSet { false };
    bool m_bPrerolled { false };  // the first frame of a pause is shown
    COLORREF m_border { RGB(0, 0, 0) };
    BITMAPINFOHEADER m_bmi {};
    std::vector<BYTE> m_frame;  // the last frame drawn, for repaints
    int m_framesDrawn { 0 };
    int m_framesDropped { 0 };
    REFERENCE_TIME m_firstDrawn { -1 };
    REFERENCE_TIME m_lastDrawn { 0 };
};

} // namespace vn::dshow
