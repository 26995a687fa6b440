// The Video Mixing Renderer 9: 32-bit RGB frames drawn through the GDI layer
// at their stream times. Windowless, into the clipping window the owner
// gives it; windowed (the mode a new renderer is in), into a window of its
// own, "Video Renderer", made and shown when the connected renderer first
// pauses, sized to the video, and repainted from the last frame.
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

class VideoRenderer : public CBaseFilter, public IVMRFilterConfig9, public IVMRWindowlessControl9, public IQualProp {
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

private:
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
