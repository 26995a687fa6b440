// The renderer preview: a graph of the engine's push source feeding the
// windowless video renderer, which draws each frame into the display window
// at its time on the playback clock. The graph is made once; it is connected
// as soon as both the format and the window are known. A graph that cannot be
// made leaves the preview without one (it then shows nothing); the reason goes
// to the engine's message sink.
#pragma once

#include "engine/preview/BaseVideoPreview.h"

#include <afxmt.h>

struct IBaseFilter;
struct IFilterGraph2;
struct IMediaControl;
struct IAVPushSource;
struct IVMRWindowlessControl9;

namespace QuarnAV {

class CVideoSourceCallback;

namespace DShow {

class CRefClock;

class CVideoPreviewDS : public CBaseVideoPreview
{
public:
    explicit CVideoPreviewDS(IEngineServices* engine);
    ~CVideoPreviewDS() override;

    bool HasGraph() const { return m_graph != nullptr; }
    bool IsConnected() const { return m_connected; }
    CVideoSourceCallback* GetCallback() const { return m_callback; }

    void SetVideoWarehouse(CVideoWarehouse* warehouse) override;
    void SetClock(CClock* clock) override;
    CClock* GetClock() override;
    void SetVideoFormat(const CVideoStreamInfo& format) override;
    bool WaitForFrame(DWORD) override { return false; }
    HANDLE GetFrameEvent() override { return nullptr; }
    int GetRenderedFrames() override;

    void SetDisplayWindow(HWND window) override;
    HWND GetDisplayWindow() override { return m_window; }
    void RepaintFrame(HWND window, HDC dc) override;
    CRect GetDrawRect() override;
    void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) override;
    void GetViewTransform(Q2DLtGeneral& transform) override;

protected:
    bool StopToPause() override;
    void PauseToStop() override;

private:
    HRESULT Build();
    void TearDown();
    // Connects the source to the renderer once the format and the window are
    // known; a connection that fails is undone, reported, and tried again
    // with the next format or window.
    void ConnectIfReady();
    void Disconnect();

    // Guards the graph's objects and the connection; taken before the draw lock.
    CCriticalSection m_graphLock;
    HWND m_window { nullptr };
    bool m_windowTaken { false };
    bool m_formatTaken { false };
    bool m_connected { false };
    bool m_forced { false };
    CRefClock* m_refClock { nullptr };
    CVideoSourceCallback* m_callback { nullptr };
    IBaseFilter* m_source { nullptr };
    IAVPushSource* m_push { nullptr };
    IFilterGraph2* m_graph { nullptr };
    IMediaControl* m_control { nullptr };
    IBaseFilter* m_renderer { nullptr };
    IVMRWindowlessControl9* m_windowless { nullptr };
    IBaseFilter* m_converter { nullptr };
    // Guards the view transform.
    CCriticalSection m_drawLock;
    Q2DLtGeneral m_view;
};

} // namespace DShow
} // namespace QuarnAV
