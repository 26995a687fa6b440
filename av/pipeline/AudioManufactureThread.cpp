/*
 * Renders sound block by block. For each block DoSampleAt copies the quality and format, builds a
 * CAudioPipeline over the play tree, runs it and takes its output frame; whenever no frame
 * results, MakeSilence supplies one of the same length. The settings are guarded by locks, so
 * other threads may change them and the next block picks them up.
 */
#include "pipeline/AudioManufactureThread.h"

#include "pipeline/AudioPipeline.h"

#include "engine/state/EngineServices.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/module/LockNow.h"
#include "engine/time/TimeScale.h"
#include "records/Rec/RecList.h"

#include <windows.h>

#include <cmath>

namespace QuarnAV {

CAudioManufactureThread::CAudioManufactureThread(IEngineServices* engine) : CManufactureThread(engine)
{
    m_duration = BlockSamples;
    SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
}

CAudioManufactureThread::~CAudioManufactureThread()
{
    // The wait has no time limit, so the caller must not hold a lock that DoSampleAt needs, such
    // as the audio or position lock.
    Abort();
    WaitUntilFinished(INFINITE);
}

double CAudioManufactureThread::GetSampleRate()
{
    CLockNow lock(&m_positionLock);
    return double(m_format.GetPCMFormat().GetSampleRate());
}

void CAudioManufactureThread::SetAudioFormat(const CAudioStreamInfo& format)
{
    // Code that needs both locks must take them in this order, or two threads could block each
    // other. Readers of the format take only the position lock.
    CLockNow thread(&m_threadLock);
    CLockNow position(&m_positionLock);
    m_format = format;
}

CAudioStreamInfo CAudioManufactureThread::GetAudioFormat()
{
    CLockNow position(&m_positionLock);
    return m_format;
}

void CAudioManufactureThread::SetAudioQuality(const CAudioQuality& quality)
{
    CLockNow lock(&m_audioLock);
    m_quality = quality;
}

CAudioQuality CAudioManufactureThread::GetAudioQuality()
{
    CLockNow lock(&m_audioLock);
    return m_quality;
}

Kernel::CPtr<CAudioFrame> CAudioManufactureThread::MakeSilence(LONGLONG count, const CAudioStreamInfo& format)
{
    const CPCMFormat& pcm = format.GetPCMFormat();
    // The count is narrowed to DWORD and LONG below, so anything beyond the largest LONG is
    // refused with null. Zero passes this test.
    if (count < 0 || count > 0x7FFFFFFF)
        return nullptr;
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    if (!buffer->Create(DWORD(count), int(pcm.GetChannelCount()), AudioSampleDataType(pcm.GetBitsPerSample()),
                        AudioLayout_Interleaved, true))
        return nullptr;
    Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
    frame->SetBuffer(buffer);
    frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(count)));
    frame->SetDevicePos(0);
    frame->SetSampleRate(pcm.GetSampleRate());
    return frame;
}

bool CAudioManufactureThread::DoSampleAt(CMediaFrame** out, const CTRange& periods, const CTimeXForm& toTimeline)
{
    // Working from copies keeps one block consistent when a setter is called while it renders.
    const CAudioQuality quality = GetAudioQuality();
    const CAudioStreamInfo format = GetAudioFormat();
    const double rate = double(format.GetPCMFormat().GetSampleRate());
    Kernel::CPtr<CAudioFrame> made;
    // Ticks per sample are whole at the standard rates, so a speed of exactly 5
    // comes out as 5.
    const double speed = std::abs(toTimeline.GetScale() / GetScaleToStandard(rate));
    // The sign was dropped above, so reverse play at 5 is rendered like forward play at 5.
    // Anything faster leaves made null and ends in silence.
    if (speed <= MaxSpeed) {
        Kernel::CPtr<CAudioPipeline> pipeline(new CAudioPipeline(GetEngine()));
        const Kernel::CPtr<Rec::CRecList> records = GetPlayTree();
        pipeline->Prepare(periods, toTimeline, records.Get(), rate, format, quality);
        pipeline->Build(true, false);
        if (TakeDumpRequest()) {
            CString title;
            title.Format(_T("Time %04d"), int(DWORD(periods.GetLeft().Ticks())));
            pipeline->DumpGraph(title);
        }
        pipeline->Start(m_dataEvent, false, 2, 0);
        if (RunPipeline(*pipeline)) {
            // GetOutputBlock returns a reference of its own. The smart pointer adds another, so
            // the first is released, and the frame outlives the pipeline.
            CAudioFrame* block = pipeline->GetOutputBlock();
            made = block;
            if (block)
                block->Release();
        }
        pipeline->Finish();
    }
    // The range counts samples here: 8192 to 16384 gives 8192 samples of silence.
    if (!made)
        made = MakeSilence(periods.GetRight().Ticks() - periods.GetLeft().Ticks(), format);
    if (!made)
        return false;
    // This reference goes to the caller, because the smart pointer drops its own on return. On
    // failure out is not written.
    made->AddRef();
    *out = made.Get();
    return true;
}

} // namespace QuarnAV
