// A capturer owns one capture graph and the chain that carries its samples
// into a file: renderer callbacks, source warehouses, the live stage that can
// end a file at its size limit, output warehouses and the file writer thread.
// The capture manager holds one and drives it from the user-interface thread.
#pragma once

#include "export/ExportObserver.h"
#include "export/capture/CaptureGraph.h"
#include "export/capture/LevelsSampler.h"
#include "export/options/ExportOptions.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afxstr.h>
#include <atlbase.h>

#include <memory>

namespace QuarnAV {

class CCaptureManager;
class CCaptureShotDetector;
class CDXWarehouse;

class CCapturer : public Kernel::CRefCount, public CExportObserver
{
public:
    explicit CCapturer(CCaptureManager* manager) : m_manager(manager) {}

    virtual HRESULT Initialise() = 0;
    virtual HRESULT Uninitialise(bool terminate) = 0;
    virtual HRESULT StartPreview() = 0;
    virtual HRESULT StopPreview() = 0;
    virtual void GetReady() = 0;
    virtual void ReleaseWriter(bool keepSources) = 0;
    virtual void Record() = 0;
    virtual void Stop(bool flush) = 0;
    virtual const CExportOptions* GetCaptureOptions() const = 0;
    virtual CExportOptions* GetCaptureOptions() = 0;
    virtual void ShowDeviceProperties(bool /*video*/, bool /*pin*/, HWND /*owner*/) {}
    virtual bool CanShowDeviceProperties(bool /*video*/, bool /*pin*/) { return false; }
    virtual void StartShotDetection() = 0;
    virtual void EndShotDetection(bool succeeded, const CString& fileName) = 0;
    virtual void SetSplitByShot(bool on) = 0;
    virtual bool GetSplitByShot() = 0;
    virtual CLevelsSampler* GetLevelsSampler() { return nullptr; }
    virtual HRESULT CreateGraphBuilder(DX::CDXGraphBuilder** builder) = 0;
    virtual HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) = 0;

    CCaptureManager* GetManager() const { return m_manager; }

    // The writer's end, on its thread.
    void OnExportDone(long result) override;

protected:
    CCaptureManager* m_manager;
};

namespace DX {

class CCaptureRendererCallback;
class CDShowExporter;

class CDShowCapturer : public CCapturer, public CDXFilterGraphNotifyHandler
{
public:
    explicit CDShowCapturer(CCaptureManager* manager);
    ~CDShowCapturer() override;

    HRESULT Initialise() override;
    HRESULT Uninitialise(bool terminate) override;
    HRESULT StartPreview() override;
    HRESULT StopPreview() override;
    const CExportOptions* GetCaptureOptions() const override;
    CExportOptions* GetCaptureOptions() override;
    CLevelsSampler* GetLevelsSampler() override;
    void SetSplitByShot(bool on) override;
    bool GetSplitByShot() override;
    void StartShotDetection() override;
    void EndShotDetection(bool succeeded, const CString& fileName) override;
    void GetReady() override;
    void ReleaseWriter(bool keepSources) override;
    // The device's own pages (the capture pin's with pin, else the filter's)
    // in a property frame, over capture filters made for the purpose and
    // destroyed after; the graph must not be built.
    void ShowDeviceProperties(bool video, bool pin, HWND owner) override;
    // Asks the filter and pin of the built graph: false without one.
    bool CanShowDeviceProperties(bool video, bool pin) override;

    void SetVideoCapture(IBaseFilter* filter, IPin* pin);
    void SetAudioCapture(IBaseFilter* filter, IPin* pin);
    CDXCaptureGraph* GetGraph() const { return m_graph; }
    CCaptureShotDetector* GetShotDetector() const { return m_detector.get(); }
    // A writer that did not end in time: kept, never freed.
    static constexpr DWORD kWriterWait = 5000;

    // The size limit of a capture file: 2 GiB for a compatible AVI, 4 GiB on
    // a FAT volume, else 0 (none).
    static LONGLONG FileSizeLimit(const CString& fileName, bool compatibleAvi);

    // CDXFilterGraphNotifyHandler
    void NotifyDeviceLost(int available) override;
    void NotifyErrorAbort(long hr) override;
    void NotifyUserAbort() override;

protected:
    // The writer of the kind, set up from the warehouses.
    virtual CDShowExporter* MakeWriter() = 0;
    // The warehouses the writer reads, and the sources the callbacks fill.
    virtual void ForEachOutput(void (*action)(CDXWarehouse*)) = 0;
    virtual void ForEachSource(void (*action)(CDXWarehouse*)) = 0;

    Kernel::CPtr<CDXCaptureGraph> m_graph;
    CComPtr<IBaseFilter> m_audioFilter;
    CComPtr<IBaseFilter> m_videoFilter;
    CComPtr<IPin> m_videoPin;
    CComPtr<IPin> m_audioPin;
    std::unique_ptr<CCaptureShotDetector> m_detector;
    Kernel::CPtr<CDShowExporter> m_writer;
    bool m_comInitialised { false };
};

class CAVCapturer : public CDShowCapturer
{
public:
    explicit CAVCapturer(CCaptureManager* manager);
    ~CAVCapturer() override;

    void Record() override;
    void Stop(bool flush) override;
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override;
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override;

protected:
    CDShowExporter* MakeWriter() override;
    void ForEachOutput(void (*action)(CDXWarehouse*)) override;
    void ForEachSource(void (*action)(CDXWarehouse*)) override;

private:
    CCaptureRendererCallback* m_videoCallback;
    CCaptureRendererCallback* m_audioCallback;
    Kernel::CPtr<CDXWarehouse> m_videoSource, m_audioSource, m_videoOutput, m_audioOutput;
};

// The interleaved DV stream of a DV device into a type-1 AVI file; files
// are split at scene changes from the start.
class CDVCapturer : public CDShowCapturer
{
public:
    // Leading frames without readable sound a starting camcorder may give.
    static constexpr int kDVCountdown = 60;

    explicit CDVCapturer(CCaptureManager* manager);
    ~CDVCapturer() override;

    void Record() override;
    void Stop(bool flush) override;
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override;
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override;

protected:
    CDShowExporter* MakeWriter() override;
    void ForEachOutput(void (*action)(CDXWarehouse*)) override;
    void ForEachSource(void (*action)(CDXWarehouse*)) override;

private:
    CCaptureRendererCallback* m_callback;
    Kernel::CPtr<CDXWarehouse> m_source, m_output;
};

class CWavCapturer : public CDShowCapturer
{
public:
    explicit CWavCapturer(CCaptureManager* manager);
    ~CWavCapturer() override;

    void Record() override;
    void Stop(bool flush) override;
    // Always a full stop.
    void ReleaseWriter(bool keepSources) override;
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override;
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override;

protected:
    CDShowExporter* MakeWriter() override;
    void ForEachOutput(void (*action)(CDXWarehouse*)) override;
    void ForEachSource(void (*action)(CDXWarehouse*)) override;

private:
    CCaptureRendererCallback* m_audioCallback;
    Kernel::CPtr<CDXWarehouse> m_audioSource;
};

} // namespace DX
} // namespace QuarnAV
