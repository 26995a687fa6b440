#include "export/Exporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "export/ExportObserver.h"
#include "export/ExportPump.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <winerror.h>

namespace QuarnAV {

CExporter::CExporter()
    : m_videoPump(new CExportPump(this, true)), m_audioPump(new CExportPump(this, false))
{
    // Until the option set says otherwise: CD-quality stereo.
    m_audioFormat.GetPCMFormat() = CPCMFormat(44100, 16, 2);
}

CExporter::~CExporter()
{
    // The pumps call back into this object: they end first.
    m_videoPump = nullptr;
    m_audioPump = nullptr;
}

void CExporter::SetObserver(CExportObserver* observer)
{
    CLockNow lock(&m_observerLock);
    m_observer = observer;
}

bool CExporter::SetOptions(CExportOptions* options)
{
    m_options = options;
    if (!options)
        return false;
    SIZE size {};
    if (SUCCEEDED(options->Get(GO_VideoSize, size)) && size.cx > 0 && size.cy > 0)
        m_videoFormat.SetDIBFormat(CDIBFormat(CSize(size.cx, size.cy)));
    double rate = 0.0;
    if (SUCCEEDED(options->Get(GO_FrameRate, rate)) && rate > 0.0)
        m_videoFormat.SetFrameRate(rate);
    CPCMFormat& pcm = m_audioFormat.GetPCMFormat();
    long samplesPerSecond = 0, channels = 0, bits = 0;
    options->Get(GO_AudioSamplingRate, samplesPerSecond);
    options->Get(GO_AudioChannels, channels);
    options->Get(GO_AudioBitdepth, bits);
    if (samplesPerSecond > 0)
        pcm.SetSampleRate(samplesPerSecond);
    if (channels > 0)
        pcm.SetChannelCount(channels);
    if (bits > 0)
        pcm.SetBitsPerSample(bits);
    return true;
}

bool CExporter::HasVideo()
{
    bool include = false;
    return m_options && SUCCEEDED(m_options->Get(GO_IncludeVideo, include)) && include;
}

bool CExporter::HasAudio()
{
    bool include = false;
    return m_options && SUCCEEDED(m_options->Get(GO_IncludeAudio, include)) && include;
}

void CExporter::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    m_videoPump->SetInput(warehouse);
}

void CExporter::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    m_audioPump->SetInput(warehouse);
}

void CExporter::SetPreviewWarehouse(CVideoWarehouse* warehouse)
{
    m_videoPump->SetPreview(warehouse);
}

void CExporter::StartFlush()
{
    CPlayable::StartFlush();
    m_videoPump->StartFlush();
    m_audioPump->StartFlush();
}

void CExporter::EndFlush()
{
    m_audioPump->EndFlush();
    m_videoPump->EndFlush();
    CPlayable::EndFlush();
}

int CExporter::GetChildObjectCount()
{
    return 2;
}

CPlayable* CExporter::GetChildObject(int index)
{
    return index == 0 ? static_cast<CPlayable*>(m_videoPump.Get())
        : index == 1  ? static_cast<CPlayable*>(m_audioPump.Get())
                      : nullptr;
}

bool CExporter::StopToPause()
{
    m_done = false;
    m_failed = !BeginExport();
    if (m_failed) {
        Done(E_FAIL);
        return false;
    }
    return CPlayable::StopToPause();
}

void CExporter::OnItem(bool video, CMediaFrame* frame, const CTRange& range)
{
    if (m_failed.load() || m_done.load())
        return;
    bool written = false;
    if (video) {
        if (auto* picture = dynamic_cast<CVideoFrame*>(frame))
            written = WriteVideo(picture, range);
    } else if (auto* sound = dynamic_cast<CAudioFrame*>(frame)) {
        written = WriteAudio(sound, range);
    }
    if (!written) {
        m_failed = true;
        Done(E_FAIL);
        return;
    }
    CLockNow lock(&m_observerLock);
    if (m_observer)
        m_observer->OnExportProgress(range.GetLeft());
}

void CExporter::OnStreamEnded(bool)
{
    const bool videoDone = !HasVideo() || m_videoPump->IsEnded();
    const bool audioDone = !HasAudio() || m_audioPump->IsEnded();
    if (videoDone && audioDone)
        Done(S_OK);
}

void CExporter::Done(long result)
{
    // Both pumps can see their ends at once: only one reports.
    if (m_done.exchange(true))
        return;
    const long final = EndExport(result);
    CLockNow lock(&m_observerLock);
    if (m_observer)
        m_observer->OnExportDone(final);
}

} // namespace QuarnAV
