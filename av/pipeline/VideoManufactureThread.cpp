/*
 * Produces video frames for the manufacture loop, one frame period per item. DoSample skips ahead
 * when the playback clock has overtaken the next position, maps the frame to the timeline and lets
 * MakeFrame build and run a pipeline for it. The position lock guards the format and the skip
 * counts; the video lock guards device placement, options and quality, so these can change while a
 * frame is being made.
 */
#include "pipeline/VideoManufactureThread.h"

#include "pipeline/VideoPipeline.h"

#include "engine/state/EngineServices.h"
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "engine/clock/Clock.h"
#include "records/Rec/RecList.h"

#include <Raster/GPUContext.h>

#include <windows.h>

namespace QuarnAV {

CVideoManufactureThread::CVideoManufactureThread(IEngineServices* engine) : CManufactureThread(engine)
{
    // Position and duration count frames here, at 25 per second until SetVideoFormat says
    // otherwise.
    m_duration = 1;
    m_format.SetFrameRate(25.0);
}

CVideoManufactureThread::~CVideoManufactureThread()
{
    // The thread must end before this class's members go, because Go runs overrides that use them.
    // The wait in the base destructor would come too late.
    Abort();
    WaitUntilFinished(INFINITE);
}

double CVideoManufactureThread::GetSampleRate()
{
    CLockNow lock(&m_positionLock);
    return m_format.GetFrameRate();
}

void CVideoManufactureThread::Go()
{
    const LONG threeD = GetVideoRenderOptions().threeDImpl;
    (void)threeD;
    Raster::InitGPUContext();
    try {
        CManufactureThread::Go();
    } catch (...) {
        Raster::ExitGPUContext();
        throw;
    }
    Raster::ExitGPUContext();
}

void CVideoManufactureThread::SetVideoFormat(const CVideoStreamInfo& format)
{
    {
        // The thread lock comes before the position lock, as in Go and EndFlush; the reverse order
        // could deadlock with them.
        CLockNow thread(&m_threadLock);
        CLockNow position(&m_positionLock);
        m_format = format;
    }
    CLockNow lock(&m_videoLock);
    // This overwrites the device placement, so OnVideoDeviceParams has to come after
    // SetVideoFormat for its values to last.
    m_deviceRect.SetRect(0, 0, format.GetDIBFormat().GetWidth(), format.GetDIBFormat().GetHeight());
    m_deviceTransform.SetToIdentity();
}

CVideoStreamInfo CVideoManufactureThread::GetVideoFormat()
{
    CLockNow position(&m_positionLock);
    return m_format;
}

void CVideoManufactureThread::OnVideoDeviceParams(const CRect& rect, const Q2DLtBase& transform)
{
    CLockNow lock(&m_videoLock);
    m_deviceRect = rect;
    m_deviceTransform = Q2DLtGeneral(transform);
}

void CVideoManufactureThread::SetVideoRenderOptions(const CVideoRenderOptions& options)
{
    CLockNow lock(&m_videoLock);
    m_options = options;
}

CVideoRenderOptions CVideoManufactureThread::GetVideoRenderOptions()
{
    CLockNow lock(&m_videoLock);
    return m_options;
}

void CVideoManufactureThread::SetVideoQuality(const CVideoQuality& quality)
{
    CLockNow lock(&m_videoLock);
    m_quality = quality;
}

CVideoQuality CVideoManufactureThread::GetVideoQuality()
{
    CLockNow lock(&m_videoLock);
    return m_quality;
}

double CVideoManufactureThread::GetManufactureRate()
{
    CLockNow lock(&m_positionLock);
    // Without skips the result is 1. When the frames skipped add up to the length of the window,
    // it is 0.5.
    return double(SkipWindow) / double(SkipWindow + m_skipSum);
}

bool CVideoManufactureThread::DoSample(CMediaFrame** frame, CTRange& range)
{
    const double rate = GetSampleRate();
    {
        CLockNow lock(&m_positionLock);
        range = CTRange(CTPos(m_position), CTPos(m_position + m_duration), true, false);
        range.SetToStandardRate(rate);
        LONGLONG late = 0;
        IEngineServices* engine = GetEngine();
        if (CClock* clock = engine ? engine->GetClock() : nullptr) {
            const CTPos now = clock->GetPlaybackTime();
            // At 25 frames per second, position 10 starts at 0.40 s. With the clock at 0.48 s it
            // is 0.08 s behind, so 2 frames are skipped and the range moves to frame 12.
            if (now > range.GetLeft()) {
                CTPos behind((now - range.GetLeft()).Ticks());
                behind.SetFromStandardRate(rate);
                late = behind.Ticks();
                m_position += late;
                range = CTRange(CTPos(m_position), CTPos(m_position + m_duration), true, false);
                range.SetToStandardRate(rate);
            }
        }
        // The slot's old entry leaves the sum before the new one replaces it, so the window need
        // not be added up again. An item on time stores 0.
        m_skipSum -= m_skips[m_skipIndex];
        m_skips[m_skipIndex] = LONG(late);
        m_skipSum += LONG(late);
        m_skipIndex = (m_skipIndex + 1) % SkipWindow;
    }
    CTimeXForm x;
    CTRange timeline, ordered;
    if (!MapToTimeline(range, x, timeline, ordered))
        return true;
    // Reverse play shows the frame at the earlier end.
    CTPos k = ordered.GetLeft();
    k.SetFromStandardRate(rate);
    return MakeFrame(frame, k);
}

bool CVideoManufactureThread::MakeFrame(CMediaFrame** out, const CTPos& k)
{
    CRect rect;
    Q2DLtGeneral transform;
    CVideoRenderOptions options;
    CVideoQuality quality;
    {
        // Copied under one lock, so the four values belong together and the lock is free during
        // the slow work.
        CLockNow lock(&m_videoLock);
        rect = m_deviceRect;
        transform = m_deviceTransform;
        options = m_options;
        quality = m_quality;
    }
    const CVideoStreamInfo format = GetVideoFormat();
    const double rate = format.GetFrameRate();
    Kernel::CPtr<CVideoPipeline> pipeline(new CVideoPipeline(GetEngine(), options.useCache ? m_cache : nullptr));

    unsigned flags = m_singleOutputFormat ? VideoOutput_Single : VideoOutput_Plain;
    const LONG pixel = format.GetDIBFormat().GetPixelFormat();
    if (m_allowAlpha && (pixel == 3 || pixel == 6 || pixel == 7))
        flags |= VideoOutput_Alpha;
    if (m_extraOutputFormat)
        flags |= VideoOutput_Extra;
    const LONG origin = m_outputOrigin;
    flags |= origin == 1 ? VideoOutput_TopDown : origin == 0 ? VideoOutput_BottomUp : VideoOutput_TopDown | VideoOutput_BottomUp;

    CTPos ticksPerFrame(1);
    ticksPerFrame.SetToStandardRate(rate);
    const CTimeXForm frameToTicks(double(ticksPerFrame.Ticks()), CDouble128());
    // The reference keeps this list alive if SetPlayTree swaps in another meanwhile.
    const Kernel::CPtr<Rec::CRecList> records = GetPlayTree();
    pipeline->Prepare(k, records.Get(), frameToTicks, format, options, quality, flags, transform, rect);
    pipeline->Build(m_optimizePipeline, false);
    if (TakeDumpRequest()) {
        CString title;
        title.Format(_T("Frame %04d"), int(DWORD(k.Ticks())));
        pipeline->DumpGraph(title);
    }
    pipeline->Start(m_dataEvent, m_realTime, 1, 0);
    Kernel::CPtr<CVideoFrame> made;
    if (RunPipeline(*pipeline)) {
        CVideoFrame* frame = pipeline->GetOutputFrame();
        made = frame;
        if (frame)
            frame->Release();
    }
    // Needed after failure as well as success: late answers must not signal m_dataEvent, which the
    // next pipeline uses too.
    pipeline->Finish();

    // With an allocator, a failed item becomes a frame of the output size that is pushed like any
    // other. When no bitmap can be made the answer is false, and Go moves on to the next position.
    if (!made && m_allocator) {
        const LONG w = format.GetDIBFormat().GetWidth(), h = format.GetDIBFormat().GetHeight();
        CBitmapPtr bitmap;
        if (m_allocator->CreateBitmap(bitmap, w, h, PixelFormat(4), true, OriginType_TopDown)) {
            made = new CVideoFrame;
            made->SetBitmap(bitmap.Get());
            const CRect whole(0, 0, w, h);
            made->SetValidRect(whole);
            made->SetLogicalRect(whole);
            made->SetHighResRect(whole);
        }
    }
    if (!made)
        return false;
    // This reference belongs to the caller; Go releases it after the push.
    made->AddRef();
    *out = made.Get();
    return true;
}

} // namespace QuarnAV
