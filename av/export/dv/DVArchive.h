// Writes a media file back to a DV device and previews the device's output:
// the user interface's DV pages own one, choose one of the two DV graphs,
// set its options, run and stop it, show its picture through a video
// surface and follow the deck's transport. The graph's completion, errors
// and the device's loss arrive as messages posted to the archive's own
// notification window, handled there on the user-interface thread.
#pragma once

#include "engine/module/NotifyWnd.h"
#include "engine/time/TPos.h"
#include "export/capture/ExtDeviceObserver.h"
#include "export/graph/DXFilterGraph.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

namespace QuarnAV {

class CVideoSurface;

// Posted to the archive's window: the render finished (wParam its code, or
// E_FAIL after an error or an abort), and the device was lost (wParam 0
// when it went, non-zero when it came back).
constexpr UINT kDVArchiveDoneMessage = 0x8323;
constexpr UINT kDVArchiveDeviceLostMessage = 0x8324;

class CDVArchive : public Kernel::CRefCount, public CExtDeviceObserver, public DX::CDXFilterGraphNotifyHandler
{
public:
    CDVArchive();
    // Stops and tears down the graph before the window goes.
    ~CDVArchive() override;
    CDVArchive(const CDVArchive&) = delete;
    CDVArchive& operator=(const CDVArchive&) = delete;

    // Measures the file; false (duration 0) when it cannot be opened,
    // rendered or measured. The graph reads its file from GO_SourceFileName.
    bool SetPath(const CString& file);
    CTPos GetDuration() const { return m_duration; }

    // A new graph of the kind (the previous one terminated first); its Init.
    HRESULT CreateFileToDVGraph();
    HRESULT CreateDVPreviewGraph();
    // The graph's option set; null without a graph.
    CGraphOptions* GetOptions();
    // Builds the graph and makes the surface over its video window.
    HRESULT Initialise();
    bool IsInitialised() const { return m_graph != nullptr; }
    CVideoSurface* GetVideoSurface() const { return m_surface; }
    // Forgets the controller and lets the surface go; terminate releases the
    // graph, else it is only destroyed and can be initialised again.
    HRESULT Uninitialise(bool terminate);

    // Paused when writing to the device (the tape cued), running when
    // previewing it.
    HRESULT Ready();
    HRESULT Pause();
    HRESULT Run();
    HRESULT Stop();
    // -2 without a graph or when the graph cannot tell.
    QuarnGraphState GetState();
    HRESULT SeekToStart();

    // CExtDeviceObserver
    void SetExtDeviceController(CExtDeviceController* controller) override;
    CNotifyWnd* GetNotifyWnd() override { return m_window; }
    void OnExtDeviceStateChange(QuarnExtDeviceTransport state) override;

    // The graph's notifications, posted on to the window.
    void NotifyRenderComplete(long hr) override;
    void NotifyDeviceLost(int available) override;
    void NotifyErrorAbort(long hr) override;
    void NotifyUserAbort() override;

private:
    HRESULT CreateGraph(DX::CDXFilterGraph* graph);
    HRESULT SetState(QuarnGraphState state);
    void Post(UINT message, WPARAM wParam);
    // Stops and terminates the graph and lets it go.
    void ReleaseGraph();

    CNotifyWnd* m_window;
    CExtDeviceController* m_controller { nullptr };
    QuarnExtDeviceTransport m_transport { QuarnExtDevice_Unavailable };
    Kernel::CPtr<CVideoSurface> m_surface;
    Kernel::CPtr<DX::CDXFilterGraph> m_graph;
    CTPos m_duration;
    bool m_fileToDV { false };
};

} // namespace QuarnAV
