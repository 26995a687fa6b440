/*
 * Fills the DV device's samples with encoded frames and sound, paced by the device clock.
 * SetFormat fixes the standard, sizes and media type; FillSample then picks a frame slot, waits
 * for it, and either encodes a warehouse frame and stores it with Remember or repeats one from the
 * history, before Interleave lays in the sound. FillSample holds m_warehouseLock from choosing a
 * frame until the sample is done, so the clock and warehouse setters wait for it; m_audioLock
 * covers the sample counts. Flushes nest, and the last EndFlush makes the next fill start over.
 */
#include "engine/preview/dv/DVSourceCallback.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/clock/Clock.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "engine/formats/StandardVideoRender.h"
#include "export/push/IAVPushSource.h"
#include "readers/dv/DVUtils.h"

#include <dvcodec.h>
#include <dvinfo.h>
#include <streams.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuarnAV::DShow {

namespace {

// Both frame lengths are whole in this unit: 352800000 ticks at 25 frames a second and 294294000
// at 30000/1001.
constexpr LONGLONG kTicksPerSecond = 8820000000LL;
// Ticks per 100-ns unit of the device clock.
constexpr LONGLONG kTicksPer100ns = 882;
constexpr size_t kSequenceBytes = 12000;

// Accepts 720x576 at 25 and 720x480 at 30000/1001 frames a second, ignoring the height's sign. The
// tolerance lets a rounded 29.97 through (0.00003 off) but not 30. A refusal leaves is625 alone.
bool IsStandardDV(const CVideoStreamInfo& video, bool& is625)
{
    const CDIBFormat& dib = video.GetDIBFormat();
    if (dib.GetWidth() != 720)
        return false;
    const LONG height = std::abs(dib.GetHeight());
    if (height == 576 && std::fabs(video.GetFrameRate() - 25.0) < 1e-6) {
        is625 = true;
        return true;
    }
    if (height == 480 && std::fabs(video.GetFrameRate() - 30000.0 / 1001.0) < 1e-3) {
        is625 = false;
        return true;
    }
    return false;
}

short ClampSample(float value)
{
    // 1.0 scales to 32768, one more than a short holds, and is clamped to 32767; -1.0 fits exactly
    // as -32768.
    const float scaled = std::round(value * 32768.0f);
    return short(std::clamp(scaled, -32768.0f, 32767.0f));
}

} // namespace

// m_notFlushing starts set so that fills may run at once. m_flushEvent resets itself after waking
// one wait; the other three are manual and keep their state until reset.
CDVSourceCallback::CDVSourceCallback(CVideoWarehouse* video, CAudioWarehouse* audio)
    : m_adviseEvent(::CreateEvent(nullptr, TRUE, FALSE, nullptr)),
      m_flushEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_notFlushing(::CreateEvent(nullptr, TRUE, TRUE, nullptr)),
      m_encoded(::CreateEvent(nullptr, TRUE, FALSE, nullptr)), m_video(video), m_audio(audio)
{
}

CDVSourceCallback::~CDVSourceCallback()
{
    SetDevice(nullptr, nullptr);
    ::CloseHandle(m_adviseEvent);
    ::CloseHandle(m_flushEvent);
    ::CloseHandle(m_notFlushing);
    ::CloseHandle(m_encoded);
}

void CDVSourceCallback::SetClock(CClock* clock)
{
    CLockNow lock(&m_warehouseLock);
    m_clock = clock;
}

void CDVSourceCallback::SetDevice(IReferenceClock* clock, IGraphConfig* config)
{
    // New references are taken before the old ones are dropped, so passing the same objects again
    // cannot destroy them in between. No lock is taken, so FillSample must not be running.
    if (clock)
        clock->AddRef();
    if (config)
        config->AddRef();
    if (m_deviceClock)
        m_deviceClock->Release();
    if (m_config)
        m_config->Release();
    m_deviceClock = clock;
    m_config = config;
}

void CDVSourceCallback::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    CLockNow lock(&m_warehouseLock);
    m_video = warehouse;
}

void CDVSourceCallback::SetAudioWarehouse(CAudioWarehouse* warehouse)
{
    CLockNow lock(&m_warehouseLock);
    m_audio = warehouse;
}

HRESULT CDVSourceCallback::SetFormat(IAVPushSource* source, const CVideoStreamInfo& video,
                                     const CAudioStreamInfo* audio)
{
    if (!source)
        return E_POINTER;
    // Attached before the format is checked, so the callback stays attached when the format is
    // refused; the fields below change only after the check.
    HRESULT hr = source->SetCallback(this);
    if (FAILED(hr))
        return hr;
    bool is625 = true;
    if (!IsStandardDV(video, is625))
        return E_FAIL;
    // No audio is described as zero channels; the stored rate, bits and channels then keep their
    // earlier values.
    const CPCMFormat pcm = audio ? audio->GetPCMFormat() : CPCMFormat(44100, 16, 0);
    CMediaType type(&MEDIATYPE_Interleaved);
    type.SetSubtype(&MEDIASUBTYPE_dvsd);
    type.SetFormatType(&FORMAT_DvInfo);
    BYTE* block = type.AllocFormatBuffer(sizeof(DVINFO));
    if (!block)
        return E_FAIL;
    DVINFO info {};
    DVUtils::BuildFormatRecord(info, pcm, video);
    std::memcpy(block, &info, sizeof(DVINFO));
    if (audio) {
        m_rate = pcm.GetSampleRate();
        m_bits = pcm.GetBitsPerSample();
        m_channels = pcm.GetChannelCount();
    }
    m_is625 = is625;
    const tagVideoRender* standard
        = GetStandardVideoRender(is625 ? AnalogVideoStandard_PAL : AnalogVideoStandard_NTSC, OutputMedia_DVWide);
    // Wide is recognised by the pixel aspect ratio of the standard's wide DV entry; Encode passes
    // it on as a flag.
    m_wide = standard && std::fabs(video.GetDIBFormat().GetPixelAspectRatio() - standard->pixelAspect) < 1e-4;
    m_width = video.GetDIBFormat().GetWidth();
    m_height = std::abs(video.GetDIBFormat().GetHeight());
    m_frameTicks = FrameTicks();
    hr = source->SetBufferSize(long(is625 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525));
    if (FAILED(hr))
        return hr;
    return source->SetMediaType(&type);
}

LONGLONG CDVSourceCallback::FrameTicks() const
{
    return m_is625 ? kTicksPerSecond / 25 : kTicksPerSecond * 1001 / 30000;
}

LONGLONG CDVSourceCallback::FramesIn(LONGLONG ticks) const
{
    // Thirty thousand times the ticks of about ten hours no longer fits 64 bits, hence the wider
    // product. The fraction is dropped: 100 ms at 25 frames a second gives 2.
    const __int128 t = ticks;
    return LONGLONG(m_is625 ? t * 25 / kTicksPerSecond : t * 30000 / (__int128(kTicksPerSecond) * 1001));
}

LONGLONG CDVSourceCallback::TicksOf(LONGLONG frames) const
{
    const __int128 n = frames;
    return LONGLONG(m_is625 ? n * kTicksPerSecond / 25 : n * kTicksPerSecond * 1001 / 30000);
}

void CDVSourceCallback::StartFlush()
{
    // Only the outermost call acts. Resetting m_notFlushing holds back the next fill, and
    // m_flushEvent breaks a wait for a slot already begun.
    if (m_flushNesting.fetch_add(1) == 0) {
        ::ResetEvent(m_notFlushing);
        ::SetEvent(m_flushEvent);
    }
}

void CDVSourceCallback::EndFlush()
{
    if (m_flushNesting.load() > 0 && m_flushNesting.fetch_sub(1) == 1) {
        // Set before m_notFlushing lets a fill go on, or that fill could miss it. FillSample
        // resets the picture state itself; the sound counts are reset here.
        m_restart = 1;
        {
            CLockNow lock(&m_audioLock);
            m_samplesWritten = 0;
            m_samplesPerFrame.clear();
        }
        ::ResetEvent(m_encoded);
        ::SetEvent(m_notFlushing);
    }
}

bool CDVSourceCallback::WaitNotFlushing()
{
    const HANDLE wait[] = { GetStopEvent(), m_notFlushing };
    // False means stop or a failed wait. With both events set the lower index wins, so a stop
    // takes precedence.
    return ::WaitForMultipleObjects(2, wait, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

CTPos CDVSourceCallback::GetPlaybackTime()
{
    LONGLONG samples = 0;
    {
        CLockNow lock(&m_audioLock);
        samples = m_samplesWritten;
    }
    if (samples <= 0 || m_rate <= 0)
        return CTPos(0);
    // Sound is sent ahead by the delay, so that is taken off: 48000 samples at 48 kHz with a delay
    // of 200 ms give 0.8 s. At that rate a 64-bit product would overflow after about six hours.
    const LONGLONG ticks = LONGLONG(__int128(samples) * kTicksPerSecond / m_rate) - m_delay.load();
    return CTPos(ticks > 0 ? ticks : 0);
}

std::vector<int> CDVSourceCallback::GetSamplesPerFrame()
{
    CLockNow lock(&m_audioLock);
    return m_samplesPerFrame;
}

// At 30000/1001 frames a second the samples per frame are not whole, so the counts follow a
// pattern: at 48 kHz one frame of 1600 and four of 1602 make 8008 in five frames. An unlisted rate
// gives 0, and Interleave then places nothing.
int CDVSourceCallback::SamplesInFrame(LONG frame, LONG rate, bool is625)
{
    switch (rate) {
    case 48000:
        return is625 ? 1920 : (frame % 5 == 0 ? 1600 : 1602);
    case 44100: {
        if (is625)
            return 1764;
        const LONG b = frame % 300;
        return (b % 2 == 0 || b % 34 == 1 || b == 299) ? 1471 : 1472;
    }
    case 32000:
        return is625 ? 1280 : ((frame % 15 == 0 || frame % 15 == 7) ? 1066 : 1068);
    default:
        return 0;
    }
}

size_t CDVSourceCallback::SampleOffset(LONG sample, bool is625)
{
    // The audio shuffle: consecutive samples spread over the sequences and
    // blocks so that a lost block costs scattered samples, not a run.
    const LONG group = is625 ? 54 : 45;
    const LONG entry = sample % group;
    const LONG sequences = is625 ? 6 : 5;
    // Sample 1 of a 625-line frame has entry 1, sequence 2 and block 3, so its offset is 2 * 12000
    // + 3 * 1280 + 488 = 28328. Sample 55 has the same entry one group later and lands 2 bytes on,
    // at 28330.
    const LONG sequence = (entry / 3 + 2 * (entry % 3)) % sequences;
    const LONG block = 3 * (entry % 3) + entry / (group / 3);
    return size_t(sequence) * kSequenceBytes + size_t(block) * 1280 + 488 + 2 * size_t(sample / group);
}

// Places sound until the frame has its count of samples or the warehouse runs dry. A buffer may
// span frames: with 1920 needed and buffers of 1024, the frame takes 1024 and then 896, and
// m_audioOffset marks where the remaining 128 start for the next frame.
void CDVSourceCallback::Interleave(BYTE* frame, LONG frameNumber)
{
    const int samples = SamplesInFrame(frameNumber, m_rate, m_is625);
    const size_t frameBytes = m_is625 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
    DVUtils::WriteAudioPacks(frame, frameBytes, m_is625, CPCMFormat(m_rate, 16, m_channels), samples);
    // The second channel lies in the other half of the sequences: 72000 bytes on for 625 lines,
    // 60000 for 525.
    const size_t secondChannel = size_t(m_is625 ? 6 : 5) * kSequenceBytes;
    int placed = 0;
    while (placed < samples) {
        if (!m_currentAudio) {
            Kernel::CPtr<CMediaFrame> item;
            CTRange range;
            CAudioWarehouse* audio = m_audio.Get();
            if (!audio || !audio->GetItem(item, &range))
                break;
            audio->Remove(item.Get());
            // An item that is not sound gives null here; it has already been removed and is
            // skipped.
            m_currentAudio = dynamic_cast<CAudioFrame*>(item.Get());
            m_audioOffset = 0;
            if (!m_currentAudio)
                continue;
        }
        const CAudioBuffer* buffer = m_currentAudio->GetBuffer();
        const Kernel::CInterval<LONG> valid = m_currentAudio->GetValidRange();
        // The offset counts from the left edge of the valid range. A missing buffer or a spent
        // range gives nothing to take, and the next item is fetched.
        const LONG available = buffer ? LONG(valid.GetRight() - valid.GetLeft()) - LONG(m_audioOffset) : 0;
        if (available <= 0) {
            m_currentAudio = nullptr;
            continue;
        }
        const int take = std::min<int>(samples - placed, available);
        const int channels = std::min(buffer->GetChannelCount(), 2);
        const bool interleaved16
            = buffer->GetChannelLayout() == AudioLayout_Interleaved && buffer->GetSampleDataType() == AudioSample_Int16;
        const bool planarFloat = buffer->GetChannelLayout() == AudioLayout_Planar
            && buffer->GetSampleDataType() == AudioSample_Float32;
        for (int i = 0; i < take; ++i) {
            const DWORD at = DWORD(valid.GetLeft()) + m_audioOffset + DWORD(i);
            // A mono buffer fills just the first channel; a layout or type other than the two
            // tested is written as zeros.
            for (int c = 0; c < channels && c < m_channels; ++c) {
                short value = 0;
                if (interleaved16)
                    value = reinterpret_cast<const short*>(buffer->GetInterleavedData(at))[c];
                else if (planarFloat)
                    value = ClampSample(*buffer->GetDataFloat(c, at));
                const size_t offset = SampleOffset(placed + i, m_is625) + (c ? secondChannel : 0);
                // The high byte goes first, the reverse of a short's order in memory.
                frame[offset] = BYTE(USHORT(value) >> 8);
                frame[offset + 1] = BYTE(value & 0xFF);
            }
        }
        placed += take;
        m_audioOffset += DWORD(take);
        {
            CLockNow lock(&m_audioLock);
            // Counts what was placed, not what was asked for, so GetPlaybackTime stands still when
            // no sound arrives.
            m_samplesWritten += take;
        }
        if (LONG(m_audioOffset) >= LONG(valid.GetRight() - valid.GetLeft()))
            m_currentAudio = nullptr;
    }
    CLockNow lock(&m_audioLock);
    m_samplesPerFrame.push_back(placed);
}

bool CDVSourceCallback::Encode(CVideoFrame* frame, BYTE* out, size_t bytes)
{
    const CBitmap* bitmap = frame->GetBitmap();
    if (!bitmap || !bitmap->GetBits())
        return false;
    const Kernel::PixelFormat format = bitmap->GetPixelFormat();
    // A picture that is already DV is copied without encoding, provided it holds a whole frame.
    if (format == Kernel::PixelFormat_DVFrame) {
        if (bitmap->GetByteCount() < bytes)
            return false;
        std::memcpy(out, bitmap->GetBits(), bytes);
        DVUtils::WriteAudioPacks(out, bytes, m_is625, CPCMFormat(44100, 16, 0), 0);
        return true;
    }
    const LONG width = bitmap->Width();
    const LONG height = bitmap->Height();
    const LONG bpp = bitmap->GetBitsPerPixel();
    // Nothing is scaled: the size must be the one given to SetFormat.
    if (width != m_width || height != m_height || (bpp != 24 && bpp != 32))
        return false;
    const LONG stride = width * (bpp / 8) + bitmap->GetScanlinePadding();
    const BYTE* first = bitmap->GetBits();
    LONG step = stride;
    // A bottom-up bitmap is read from its last row in memory with a negative step, so the encoder
    // gets the top line first.
    if (!bitmap->IsTopDown()) {
        first += size_t(height - 1) * stride;
        step = -stride;
    }
    // 32-bit pictures (the engine's usual output) go through as their colour bytes.
    if (bpp == 32) {
        m_scratch.resize(size_t(width) * height * 3);
        for (LONG y = 0; y < height; ++y) {
            const BYTE* row = first + LONG(y) * step;
            BYTE* to = m_scratch.data() + size_t(y) * width * 3;
            for (LONG x = 0; x < width; ++x) {
                to[3 * x] = row[4 * x];
                to[3 * x + 1] = row[4 * x + 1];
                to[3 * x + 2] = row[4 * x + 2];
            }
        }
        first = m_scratch.data();
        step = width * 3;
    }
    return DVCodecEncode(first, step, width, height, DVCODEC_FOURCC_BGR3, m_wide ? DVCODEC_FLAG_WIDE : 0, out,
                         DWORD(bytes))
        == int(bytes);
}

void CDVSourceCallback::Remember(const BYTE* frame, const CTRange& range)
{
    const size_t bytes = m_is625 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
    // Room for the frames the delay spans plus one: 200 ms at 25 frames a second keeps 6. When
    // playback pauses, FillSample can then find the frame the clock has reached.
    const size_t keep = size_t(FramesIn(m_delay.load())) + 1;
    Sent entry;
    if (m_history.size() < keep || m_history.empty())
        entry.bytes.resize(bytes);
    else {
        // A full history hands its oldest buffer to the new entry instead of allocating another.
        entry.bytes = std::move(m_history.front().bytes);
        m_history.pop_front();
        entry.bytes.resize(bytes);
    }
    std::memcpy(entry.bytes.data(), frame, bytes);
    // Repeated frames carry no recording-start marks.
    for (size_t pair = 0; pair < size_t(m_is625 ? 6 : 5); ++pair) {
        // Clears the top three bits of one byte in each sequence, in the stored copy only; the
        // sample being filled is not changed.
        entry.bytes[2 * pair * kSequenceBytes + 456] &= 0x1F;
        entry.bytes[(2 * pair + 1) * kSequenceBytes + 251] &= 0x1F;
    }
    entry.range = range;
    m_history.push_back(std::move(entry));
    while (m_history.size() > keep)
        m_history.pop_front();
}

bool CDVSourceCallback::FillSample(IMediaSample* sample)
{
    for (;;) {
        if (!WaitNotFlushing())
            return false;
        // The device's frame slot: late frames are skipped, never sent late.
        const LONGLONG duration = FrameTicks();
        REFERENCE_TIME start = 0, now = 0;
        if (m_config)
            m_config->GetStartTime(&start);
        if (m_deviceClock)
            m_deviceClock->GetTime(&now);
        const LONGLONG elapsed = (now - start) * kTicksPer100ns;
        // The first slot still ahead: 100 ms after the start at 25 frames a second lies in slot 2,
        // so 3 is due.
        const LONG due = LONG(FramesIn(elapsed) + 1);
        LONG next = m_nextFrame.load();
        if (m_deviceClock && next < due)
            next = due;
        const LONGLONG slot = TicksOf(next);
        // Stepped on each pass, so a pass that ends in continue has used up its slot.
        m_nextFrame = next + 1;
        if (slot > 0 && m_deviceClock) {
            ::ResetEvent(m_adviseEvent);
            m_frameTicks = duration;
            // From slot 2 on, the wake-up comes one frame early: slot 3 at 25 frames a second lies
            // at 120 ms and wakes at 80 ms.
            const REFERENCE_TIME at = (slot > duration ? slot - duration : slot) / kTicksPer100ns;
            DWORD_PTR cookie = 0;
            if (SUCCEEDED(m_deviceClock->AdviseTime(start, at, HEVENT(m_adviseEvent), &cookie))) {
                const HANDLE wait[] = { GetStopEvent(), m_flushEvent, m_adviseEvent };
                const DWORD woke = ::WaitForMultipleObjects(3, wait, FALSE, INFINITE);
                m_deviceClock->Unadvise(cookie);
                if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
                    return false;
                if (woke == WAIT_OBJECT_0 + 1)
                    continue;
            }
        }

        CLockNow lock(&m_warehouseLock);
        const size_t frameBytes = m_is625 ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
        // The first fill after a flush drops the held frame and the history, and the sound pattern
        // starts again at frame 0.
        if (m_restart.exchange(0)) {
            m_current = nullptr;
            m_framesSent = 0;
            m_history.clear();
            m_skip = LONG(FramesIn(m_delay.load()));
        }

        // What to send: a frame that is due, else the history.
        const bool playing = m_playing.load();
        bool keepForLater = false;
        Kernel::CPtr<CVideoFrame> send;
        // While paused, a frame is fetched only until there is one to show; after that the history
        // serves.
        if (playing || m_history.empty()) {
            for (;;) {
                if (!m_current) {
                    Kernel::CPtr<CVideoFrame> item;
                    CTRange range;
                    if (!m_video || !m_video->GetFrame(item, &range))
                        break;
                    // Taken at once: the device never holds warehouse room.
                    m_video->Remove(item.Get());
                    if (!item)
                        continue;
                    m_current = item;
                    m_currentRange = range;
                }
                if (!playing) {
                    send = m_current;
                    break;
                }
                const CTPos clock = m_clock ? m_clock->GetPlaybackTime() : CTPos(0);
                // Without sound, the frames that the delay spans are dropped after a flush: 5 for
                // 200 ms at 25 frames a second.
                if (!m_audio && m_skip > 0) {
                    m_current = nullptr;
                    --m_skip;
                    continue;
                }
                const LONGLONG length = (m_currentRange.GetRight() - m_currentRange.GetLeft()).Ticks();
                // Too early means starting later than the clock plus the delay plus one frame:
                // with 200 ms, 40 ms frames and the clock at 1 s, a start past 1.24 s waits and
                // the newest history entry is sent again.
                if (m_currentRange.GetLeft().Ticks() > clock.Ticks() + m_delay.load() + length) {
                    keepForLater = true;
                    break;
                }
                send = m_current;
                break;
            }
        }

        BYTE* buffer = nullptr;
        if (FAILED(sample->GetPointer(&buffer)) || !buffer || size_t(sample->GetSize()) < frameBytes)
            return false;
        bool encoded = false;
        if (send) {
            if (!Encode(send.Get(), buffer, frameBytes)) {
                // Not a picture the device takes: nothing is sent for it.
                m_current = nullptr;
                // Unlocked before waiting so that the setters can get in.
                lock.Unlock();
                if (!WaitNotFlushing())
                    return false;
                continue;
            }
            // Stored before Interleave runs, so a repeat does not carry the sound placed below.
            Remember(buffer, m_currentRange);
            encoded = true;
        } else {
            if (m_history.empty()) {
                lock.Unlock();
                // Nothing yet: wait briefly for a frame without holding the device up for good.
                const HANDLE wait[] = { GetStopEvent(), m_flushEvent };
                if (::WaitForMultipleObjects(2, wait, FALSE, 5) == WAIT_OBJECT_0)
                    return false;
                continue;
            }
            // Playing repeats the newest entry; paused looks for the one whose range holds the
            // clock and falls back to the oldest.
            const Sent* chosen = &m_history.back();
            if (!playing) {
                const CTPos clock = m_clock ? m_clock->GetPlaybackTime() : CTPos(0);
                chosen = &m_history.front();
                for (const Sent& entry : m_history)
                    if (entry.range.GetLeft() <= clock && clock < entry.range.GetRight())
                        chosen = &entry;
            }
            std::memcpy(buffer, chosen->bytes.data(), frameBytes);
        }
        if (playing && m_audio)
            Interleave(buffer, m_framesSent.load());
        sample->SetActualDataLength(long(frameBytes));
        // Slot 3 at 25 frames a second runs from 1200000 to 1600000 in 100-ns units.
        REFERENCE_TIME first = slot / kTicksPer100ns;
        REFERENCE_TIME last = first + duration / kTicksPer100ns;
        sample->SetTime(&first, &last);
        sample->SetMediaTime(&first, &last);
        sample->SetSyncPoint(TRUE);
        ++m_framesSent;
        if (encoded)
            ::SetEvent(m_encoded);
        // A frame that came too early stays in m_current for the next fill.
        if (!keepForLater)
            m_current = nullptr;
        return true;
    }
}

} // namespace QuarnAV::DShow
