// The capture graph of a capturer and the builders that fill it from the
// capture option set: the devices it names, their formats, a Smart Tee behind
// each recorded stream whose capture output feeds the engine's renderer and
// its capture callback, and the audio levels meter.
#pragma once

#include "engine/dshow/MinerRenderer.h"
#include "export/graph/DXCreateCaptureFilter.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/GraphOptionIds.h"

namespace QuarnAV {
class CCaptureManager;
}

namespace QuarnAV::DX {

class CCaptureRendererCallback;
class CDShowCapturer;
class CDXCaptureGraphBuilder;

class CDXCaptureGraph : public CDXFilterGraph
{
public:
    explicit CDXCaptureGraph(CDShowCapturer* capturer);
    // Only the capture filters, for the device property pages.
    HRESULT CreateCaptureDevices();
    CNotifyWnd* GetNotifyWnd() override;

protected:
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override;
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override;

private:
    CDShowCapturer* m_capturer;
};

class CDXCaptureGraphBuilder : public CDXStandardGraphBuilder
{
public:
    CDXCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph, CCaptureManager* manager);

    HRESULT RenderOutputPins() override { return E_FAIL; }
    HRESULT EnableGraphSeek() override { return S_OK; }
    HRESULT DisableGraphSeek() override { return S_OK; }
    HRESULT DestroyGraph() override;
    virtual HRESULT CreateCaptureFilters() = 0;
    virtual bool IsVideoCapture() const { return Flag(GO_IncludeVideo); }
    virtual bool IsAudioCapture() const { return Flag(GO_IncludeAudio); }
    virtual bool IsVideoPreview() const { return Flag(GO_PreviewVideo); }
    virtual bool IsAudioPreview() const { return Flag(GO_PreviewAudio); }
    virtual HRESULT ConfigureVideoStream();
    virtual HRESULT SetVideoFrameRate(IAMStreamConfig* config, double rate);
    virtual HRESULT ConfigureAudioStream();
    virtual void ReleaseFilterCreators();

    void SetOnlyCreateCaptureFilters(bool on) { m_onlyCaptureFilters = on; }
    HRESULT CreateVideoCaptureFilter();
    HRESULT CreateAudioCaptureFilter();
    HRESULT AddLevelsMeter();
    // The tee's preview sound through the levels meter into a renderer that
    // only takes it: the meters show the input whether or not it records.
    HRESULT AddAudioPreviewBranch(CDXCreateFilter* tee);
    // The tee's preview picture into a renderer that keeps the last frame
    // for the manager's video surface.
    HRESULT AddVideoPreviewBranch(CDXCreateFilter* tee);

protected:
    bool Flag(const GUID& id) const;
    // The renderer behind the tee's capture output, with its callback.
    HRESULT AddRecordingBranch(CDXCreateFilter* tee, const GUID& type, CCaptureRendererCallback* callback,
                               CComPtr<IMinerRenderer>& renderer);
    // The device's stream into a new Smart Tee, again without a category
    // when the capture category is refused.
    HRESULT ConnectTee(CDXCreateFilter* device, const GUID& type, bool retryWithoutCategory,
                       Kernel::CPtr<CDXCreateFilter>& tee);
    static void Attach(CCaptureRendererCallback* callback, IMinerRenderer* renderer);

    Kernel::CPtr<CDXCreateVideoCaptureFilter> m_videoCreator;
    Kernel::CPtr<CDXCreateFilter> m_audioCreator;
    CCaptureManager* m_manager;
    CDShowCapturer* m_capturer;
    bool m_onlyCaptureFilters { false };
};

class CDXAviCaptureGraphBuilder : public CDXCaptureGraphBuilder
{
public:
    CDXAviCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph, CCaptureManager* manager,
                              CCaptureRendererCallback* video, CCaptureRendererCallback* audio);
    HRESULT BuildGraph() override;
    HRESULT CreateCaptureFilters() override;

private:
    CCaptureRendererCallback* m_video;
    CCaptureRendererCallback* m_audio;
};

// A DV device's interleaved stream through a Smart Tee into the renderer.
class CDXDVCaptureGraphBuilder : public CDXCaptureGraphBuilder
{
public:
    CDXDVCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph, CCaptureManager* manager,
                             CCaptureRendererCallback* dv);
    HRESULT BuildGraph() override;
    HRESULT CreateCaptureFilters() override;
    bool IsAudioCapture() const override { return false; }
    bool IsAudioPreview() const override { return false; }

private:
    CCaptureRendererCallback* m_dv;
};

class CDXWavCaptureGraphBuilder : public CDXCaptureGraphBuilder
{
public:
    CDXWavCaptureGraphBuilder(CDShowCapturer* capturer, CDXFilterGraph* graph, CCaptureManager* manager,
                              CCaptureRendererCallback* audio);
    HRESULT BuildGraph() override;
    HRESULT CreateCaptureFilters() override;

private:
    CCaptureRendererCallback* m_audio;
};

} // namespace QuarnAV::DX
