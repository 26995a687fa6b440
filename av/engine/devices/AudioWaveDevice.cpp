/*
 * Plays frames through the wave-out service, with one heap record per buffer. Render hands the
 * record to the service, WaveOutProc files it in the done list on the completion thread, and
 * ClearBuffers later unprepares the header, gives the frame back and deletes the record. The done
 * list is shared by those threads under its lock. Pauses are counted, and the count also carries
 * over an Open or a Flush.
 */
#include "engine/devices/AudioWaveDevice.h"

#include "engine/devices/AudioRenderCallback.h"

#include <algorithm>

namespace QuarnAV {

CAudioWaveDevice::~CAudioWaveDevice()
{
    Close();
}

bool CAudioWaveDevice::Open(const CPCMFormat& format)
{
    m_format = format;
    const WAVEFORMATEX wave = format;
    if (waveOutOpen(&m_waveOut, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(&CAudioWaveDevice::WaveOutProc), 0,
                    CALLBACK_FUNCTION)
        != MMSYSERR_NOERROR) {
        m_waveOut = nullptr;
        return false;
    }
    // Pause only counts while the device is closed, so a pause asked for earlier takes effect
    // here.
    if (m_pauseCount.load() > 0)
        waveOutPause(m_waveOut);
    return true;
}

bool CAudioWaveDevice::Render(CAudioFrame* frame, HANDLE event)
{
    if (!IsOpen() || !frame)
        return false;
    const CAudioBuffer* buffer = frame->GetBuffer();
    if (!buffer || !buffer->GetInterleavedData(0))
        return false;

    // Only the valid samples play: a short last block holds stale samples
    // beyond its range, and the clock counts what was played.
    const LONG samples = LONG(buffer->GetSampleCount());
    const Kernel::CInterval<LONG> valid = frame->GetValidRange();
    // Both ends are held inside the buffer, and the end never falls before the start. In a buffer
    // of 1024 samples with 4-byte frames, a range of 1000 to 1100 becomes 1000 to 1024, which is
    // 96 bytes.
    const LONG first = std::clamp<LONG>(valid.GetLeft(), 0, samples);
    const LONG end = std::clamp<LONG>(valid.GetRight(), first, samples);
    const DWORD length = std::min<DWORD>(DWORD(end - first) * buffer->GetFrameBytes(),
                                         buffer->GetInterleavedByteCount(DWORD(first)));
    // A range wholly past the end makes first equal to samples, where there is no data; an empty
    // buffer points at sample 0 instead.
    const BYTE* data = buffer->GetInterleavedData(length ? DWORD(first) : 0);

    auto* record = new CWaveCallback;
    record->m_device = this;
    record->m_frame = frame;
    record->m_event = event;
    if (event) {
        // One nested pause is undone, so a paused device plays this buffer.
        ResetEvent(event);
        Resume();
    }
    WAVEHDR& header = record->m_header;
    header.lpData = reinterpret_cast<LPSTR>(const_cast<BYTE*>(data));
    header.dwBufferLength = length;
    header.dwLoops = 1;
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    // The callback is opened without instance data, so the header is its only way back to the
    // record.
    header.dwUser = reinterpret_cast<DWORD_PTR>(record);
    const bool prepared = waveOutPrepareHeader(m_waveOut, &header, sizeof header) == MMSYSERR_NOERROR;
    if (prepared && waveOutWrite(m_waveOut, &header, sizeof header) == MMSYSERR_NOERROR) {
        m_bufferCount.fetch_add(1);
        return true;
    }
    // A buffer the service did not take is never reaped: it goes now, and
    // the device is left as it was.
    if (prepared)
        waveOutUnprepareHeader(m_waveOut, &header, sizeof header);
    delete record;
    if (event)
        Pause();
    return false;
}

bool CAudioWaveDevice::Pause()
{
    // Only the step from 0 to 1 stops the output; deeper pauses just count. Calls must balance: a
    // surplus Resume takes the count to -1, and the next Pause would then stop nothing.
    if (m_pauseCount.fetch_add(1) + 1 == 1 && IsOpen())
        return waveOutPause(m_waveOut) == MMSYSERR_NOERROR;
    return true;
}

bool CAudioWaveDevice::Resume()
{
    if (m_pauseCount.fetch_sub(1) - 1 == 0 && IsOpen())
        return waveOutRestart(m_waveOut) == MMSYSERR_NOERROR;
    return true;
}

bool CAudioWaveDevice::Flush()
{
    if (!IsOpen())
        return false;
    // The reset marks the waiting buffers done, so they arrive in the done list and still need
    // ClearBuffers.
    if (waveOutReset(m_waveOut) != MMSYSERR_NOERROR)
        return false;
    // A reset plays on; the device stays paused if it was.
    if (m_pauseCount.load() > 0)
        waveOutPause(m_waveOut);
    return true;
}

DWORD CAudioWaveDevice::GetRenderedSamples()
{
    if (!IsOpen())
        return kNoSampleCount;
    MMTIME time {};
    time.wType = TIME_SAMPLES;
    // The service may answer in another time format than the one asked for, so the type is checked
    // again.
    if (waveOutGetPosition(m_waveOut, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_SAMPLES)
        return kNoSampleCount;
    return time.u.sample;
}

void CAudioWaveDevice::ClearBuffers()
{
    for (;;) {
        CWaveCallback* record = nullptr;
        {
            // Held only to take one record, so the completion thread can file others while this
            // one is handled.
            CSingleLock lock(&m_doneLock, TRUE);
            if (m_doneList.empty())
                break;
            record = m_doneList.front();
            m_doneList.pop_front();
        }
        if (record->m_event) {
            // The pause the completion thread could not make; its owner is
            // woken only once output has stopped.
            Pause();
            SetEvent(record->m_event);
        }
        if (m_waveOut)
            waveOutUnprepareHeader(m_waveOut, &record->m_header, sizeof record->m_header);
        m_bufferCount.fetch_sub(1);
        if (m_callback && !record->m_event)
            m_callback->OnFrameDone(record->m_frame.Get());
        record->m_frame = nullptr;
        delete record;
    }
}

bool CAudioWaveDevice::Close()
{
    if (!IsOpen())
        return true;
    // The order matters: the service refuses to close while it holds buffers, and headers must be
    // unprepared while the handle is still open. The pause count is zeroed after the reaping,
    // which may itself add a pause.
    if (!Flush())
        return false;
    ClearBuffers();
    if (m_pauseCount.exchange(0) > 0)
        waveOutRestart(m_waveOut);
    if (waveOutClose(m_waveOut) != MMSYSERR_NOERROR)
        return false;
    m_waveOut = nullptr;
    return true;
}

void CAudioWaveDevice::OnBufferDone(CWaveCallback* record)
{
    {
        CSingleLock lock(&m_doneLock, TRUE);
        m_doneList.push_back(record);
    }
    if (m_callback)
        m_callback->OnBufferDone(record->m_frame.Get());
}

void CALLBACK CAudioWaveDevice::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR)
{
    // Opening and closing send messages too, and those carry no header.
    if (message != WOM_DONE)
        return;
    auto* record = reinterpret_cast<CWaveCallback*>(reinterpret_cast<WAVEHDR*>(param1)->dwUser);
    record->m_device->OnBufferDone(record);
}

} // namespace QuarnAV
