// The manufacture thread of video frames: one frame per item at the output's
// frame rate, skipping the frames the playback clock has already passed.
#pragma once

#include "pipeline/AVQuality.h"
#include "pipeline/ManufactureThread.h"

#include "engine/formats/VideoStreamInfo.h"

#include <Q2DLtGeneral.h>
#include <atltypes.h>

#include <atomic>

namespace QuarnAV {

class CBitmapAllocator;
namespace Cmd {
class CDataCache;
}

class CVideoManufactureThread : public CManufactureThread
{
public:
    static constexpr int SkipWindow = 25;

    explicit CVideoManufactureThread(IEngineServices* engine);
    // Ends the thread while this object is still whole: its exit reports through
    // virtual calls.
    ~CVideoManufactureThread() override;

    void Go() override;
    bool DoSample(CMediaFrame** frame, CTRange& range) override;
    // Video frames are made by DoSample itself.
    bool DoSampleAt(CMediaFrame**, const CTRange&, const CTimeXForm&) override { return false; }
    double GetSampleRate() override;
    bool IsSkippingFrames() const override { return true; }
    // The frame of timeline frame index k; a blank frame when the graph gives none.
    virtual bool MakeFrame(CMediaFrame** frame, const CTPos& k);

    void SetVideoFormat(const CVideoStreamInfo& format);
    CVideoStreamInfo GetVideoFormat();
    void OnVideoDeviceParams(const CRect& rect, const Q2DLtBase& transform);
    void SetVideoRenderOptions(const CVideoRenderOptions& options);
    CVideoRenderOptions GetVideoRenderOptions();
    void SetVideoQuality(const CVideoQuality& quality);
    CVideoQuality GetVideoQuality();
    void SetDataCache(Cmd::CDataCache* cache) { m_cache = cache; }
    void SetFrameAllocator(CBitmapAllocator* allocator) { m_allocator = allocator; }
    // 1.0 while every frame is made, less when frames are skipped.
    double GetManufactureRate();

    // Switches the engine sets without a lock; each takes effect with the next frame.
    std::atomic<bool> m_optimizePipeline { true };
    std::atomic<bool> m_allowAlpha { false };
    std::atomic<bool> m_singleOutputFormat { false };
    std::atomic<bool> m_realTime { true };
    std::atomic<bool> m_extraOutputFormat { false };
    std::atomic<LONG> m_outputOrigin { -1 };

private:
    Cmd::CDataCache* m_cache { nullptr };
    CVideoStreamInfo m_format;
    CCriticalSection m_videoLock;
    CVideoRenderOptions m_options;
    CVideoQuality m_quality;
    CRect m_deviceRect;
    Q2DLtGeneral m_deviceTransform;
    LONG m_skips[SkipWindow] {};
    LONG m_skipSum { 0 };
    int m_skipIndex { 0 };
    CBitmapAllocator* m_allocator { nullptr };
};

} // namespace QuarnAV
