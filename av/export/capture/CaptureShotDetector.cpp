/*
 * Runs a worker thread that takes frames from the inputs into the one-frame slots m_video and
 * m_audio, shifts their times to the start of the current file and pushes them to the outputs. Go
 * leads each picture through taking, measuring, the split decision and delivery, with the sound up
 * to it sent first. Slots, time bases and ended flags outlive the thread, so a Start after a split
 * goes on with what was held back. Requests from outside are flags under m_requestLock that
 * ApplyRequests carries out. Stop has to come before the next Start.
 */
#include "export/capture/CaptureShotDetector.h"

#include "Cmd/warehouses/DXWarehouse.h"
#include "caches/CacheTemporaries.h"
#include "caches/MediaFileKey.h"
#include "engine/dshow/DXMediaFrame.h"
#include "export/capture/CaptureRendererCallback.h"
#include "readers/dv/DVAudio.h"

#include <mmreg.h>
#include <uuids.h>

#include <cstring>
#include <vector>

namespace QuarnAV {

namespace {

// Ticks in one 100-nanosecond unit.
constexpr LONGLONG kTicksPerUnit = 882;

CComPtr<IMediaSample> SampleOf(CDXMediaFrame* frame)
{
    CComPtr<IMediaSample> sample;
    if (frame)
        frame->GetIMediaSample(&sample);
    return sample;
}

// Whether a DV frame's sound can be read; frames of other sizes are not DV
// frames and pass.
bool HasReadableDVSound(IMediaSample* sample)
{
    // True also means "do not drop": a frame of another size or without reachable bytes passes.
    // The decoded samples are thrown away, as the success alone counts.
    BYTE* data = nullptr;
    const LONG length = sample->GetActualDataLength();
    if ((length != 144000 && length != 120000) || FAILED(sample->GetPointer(&data)) || !data)
        return true;
    std::vector<short> pcm(size_t(DVAudio::MaxFrameSamples) * 2);
    DVAudio::FrameSound sound;
    return DVAudio::ExtractFrameAudio(data, size_t(length), pcm.data(), sound);
}

} // namespace

CCaptureShotDetector::CCaptureShotDetector(const CString& shotFolder) : m_shotFolder(shotFolder) {}

CCaptureShotDetector::~CCaptureShotDetector()
{
    // Go uses m_captureFile and m_shotFile, so the thread must have ended before either is closed.
    // A shot file still open here was not filed by Stop and is deleted.
    Abort();
    WaitUntilFinished(INFINITE);
    CloseCaptureFile();
    DiscardShotFile();
}

void CCaptureShotDetector::SetWarehouses(CDXWarehouse* videoInput, CDXWarehouse* audioInput,
                                         CDXWarehouse* videoOutput, CDXWarehouse* audioOutput,
                                         DX::CCaptureRendererCallback* allocatorSource)
{
    m_videoInput = videoInput;
    m_audioInput = audioInput;
    m_videoOutput = videoOutput;
    m_audioOutput = audioOutput;
    // A plain pointer without a reference: the caller keeps the object alive until the thread has
    // ended.
    m_allocatorSource = allocatorSource;
}

void CCaptureShotDetector::SetStreams(bool video, bool audio)
{
    m_videoPresent = video;
    m_audioPresent = audio;
}

void CCaptureShotDetector::UpdateFormat(IMediaSample* sample)
{
    AM_MEDIA_TYPE* type = nullptr;
    // DirectShow answers S_OK when a sample carries a new format and S_FALSE when nothing changed,
    // so m_formatAccepted keeps its verdict for the samples that follow. The returned type belongs
    // to the caller and is freed.
    if (sample && sample->GetMediaType(&type) == S_OK && type) {
        m_formatAccepted = ConfigureFromMediaType(*type);
        DeleteMediaType(type);
    }
}

void CCaptureShotDetector::Reset()
{
    {
        // A countdown asked for earlier is cancelled too, so SetDVCountdown has to come after
        // Reset. A running thread picks the flags up itself, which leaves the slots to that
        // thread.
        std::lock_guard lock(m_requestLock);
        m_resetRequested = true;
        m_countdownRequested = false;
    }
    if (!IsExecuting())
        ApplyRequests();
}

void CCaptureShotDetector::SetDVCountdown(int frames)
{
    {
        std::lock_guard lock(m_requestLock);
        m_countdownRequested = true;
        m_requestedCountdown = frames;
    }
    if (!IsExecuting())
        ApplyRequests();
}

void CCaptureShotDetector::ApplyRequests()
{
    std::lock_guard lock(m_requestLock);
    // The reset comes first because it zeroes m_dvCountdown: Reset followed by SetDVCountdown(5)
    // leaves 5, while the opposite order of these blocks would leave 0.
    if (m_resetRequested) {
        m_resetRequested = false;
        // What was held at the end of an earlier recording is not this one's.
        m_video = Pending();
        m_audio = Pending();
        m_videoEnded = m_audioEnded = false;
        // -1 marks a base not known yet; Deliver takes it from the first frame that has a time.
        m_videoBase = m_audioBase = -1;
        m_frameCounter = 0;
        m_dvCountdown = 0;
    }
    if (m_countdownRequested) {
        m_countdownRequested = false;
        m_dvCountdown = m_requestedCountdown;
    }
}

// The last thread must have ended. Slots, bases and ended flags stay as they are, so that a file
// after a split takes over what the one before held back; a new recording needs Reset as well.
void CCaptureShotDetector::Start(const CString& captureFile)
{
    // Named in full because this class has a Reset of its own that hides the inherited one.
    CShotDetect::Reset();
    m_shotFileOpen = false;
    if (!m_shotFolder.IsEmpty()) {
        // Named after the captured file only when it is complete.
        m_temporaryPath = MakeTemporaryName(m_shotFolder + _T("capture.sht"));
        m_shotFileOpen = m_shotFile.Open(m_temporaryPath, true);
        // The real key is made from the finished file, so a default one holds its place until Stop
        // rewrites the header.
        if (m_shotFileOpen && !m_shotFile.WriteHeader(CMediaFileKey())) {
            m_shotFile.Close();
            ::DeleteFileW(m_temporaryPath);
            m_shotFileOpen = false;
        }
    }
    m_captureFilePath = captureFile;
    // A handle left from the last file would have PastSizeLimit measure that file instead of the
    // new one.
    CloseCaptureFile();
    QCWorkerThread::Start();
}

// Joins the thread, then makes the key, rewrites the header, closes the shot file and moves it to
// the name derived from the key. A step that fails skips the later ones that need it, and the
// temporary file is deleted.
void CCaptureShotDetector::Stop(bool keep, const CString& captureFile)
{
    Abort();
    WaitUntilFinished(INFINITE);
    CloseCaptureFile();
    if (!m_shotFileOpen)
        return;
    CMediaFileKey key;
    // The captured file's video is its stream 0.
    if (keep)
        keep = MakeMediaFileKey(captureFile, 0, key);
    if (keep) {
        m_shotFile.SetKey(key);
        keep = m_shotFile.RewriteHeader();
    }
    m_shotFile.Close();
    m_shotFileOpen = false;
    // A shot file of the same name belongs to an older file of that key: the
    // new one replaces it.
    if (!keep || !::MoveFileExW(m_temporaryPath, MakeShotFileName(m_shotFolder, key.GetShortHash()),
                                MOVEFILE_REPLACE_EXISTING))
        ::DeleteFileW(m_temporaryPath);
}

void CCaptureShotDetector::DiscardShotFile()
{
    if (!m_shotFileOpen)
        return;
    m_shotFile.Close();
    ::DeleteFileW(m_temporaryPath);
    m_shotFileOpen = false;
}

void CCaptureShotDetector::CloseCaptureFile()
{
    if (m_captureFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_captureFile);
    m_captureFile = INVALID_HANDLE_VALUE;
}

// Hands the value to Go, which sets m_lastDifference to 0 before AnalyseFrame and reads it
// afterwards; a picture that is not measured thus counts as no change.
void CCaptureShotDetector::OnFrameDifference(LONGLONG /*position*/, double value)
{
    m_lastDifference = value;
}

bool CCaptureShotDetector::VideoInUse() const
{
    return m_videoInput && m_videoOutput && m_videoPresent;
}

bool CCaptureShotDetector::AudioInUse() const
{
    return m_audioInput && m_audioOutput && m_audioPresent;
}

bool CCaptureShotDetector::Aborted() const
{
    return ::WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0;
}

bool CCaptureShotDetector::WaitForData(CDXWarehouse* input)
{
    HANDLE handles[] = { m_hAbortEvent, input->GetDataEvent() };
    // With both events set the wait reports the lower index, so the abort wins over data.
    return ::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

// Fills the slot with the next picture, or leaves it empty after an abort or at the end of the
// stream. A full slot is left alone, which is how the picture held back at a split becomes the
// first of the next file.
void CCaptureShotDetector::TakeVideo()
{
    while (!m_videoEnded && !m_video.frame) {
        if (!WaitForData(m_videoInput))
            return;
        // A reset asked for while waiting comes before this recording's frames.
        ApplyRequests();
        Kernel::CPtr<CDXMediaFrame> frame;
        CTRange range;
        const bool got = m_videoInput->GetFrame(frame, &range);
        if (got)
            m_videoInput->Remove(frame);
        if (!got || !frame) {
            m_videoEnded = true;
            return;
        }
        // With a countdown of 3, at most three leading frames are dropped. The first frame that
        // passes sets it to 0, so a later one without sound is kept.
        if (m_dvCountdown > 0) {
            CComPtr<IMediaSample> sample = SampleOf(frame);
            if (sample && !HasReadableDVSound(sample)) {
                // A camcorder starting up gives pictures without sound first;
                // the stream's type they carry is kept.
                UpdateFormat(sample);
                --m_dvCountdown;
                continue;
            }
            m_dvCountdown = 0;
        }
        m_video.frame = frame;
        m_video.range = range;
    }
}

void CCaptureShotDetector::TakeAudio()
{
    if (m_audioEnded || m_audio.frame)
        return;
    if (!WaitForData(m_audioInput))
        return;
    ApplyRequests();
    Kernel::CPtr<CDXMediaFrame> frame;
    CTRange range;
    const bool got = m_audioInput->GetFrame(frame, &range);
    if (got)
        m_audioInput->Remove(frame);
    if (!got || !frame) {
        m_audioEnded = true;
        return;
    }
    CComPtr<IMediaSample> sample = SampleOf(frame);
    AM_MEDIA_TYPE* type = nullptr;
    if (sample && sample->GetMediaType(&type) == S_OK && type) {
        // Kept because later samples carry no type unless it changes, and SplitAudioAt needs the
        // layout.
        m_audioType = *type;
        DeleteMediaType(type);
    }
    m_audio.frame = frame;
    m_audio.range = range;
}

// Moves a frame to the file's own time and pushes it. With a base of 5000000, a sample at 5000000
// to 5400000 becomes 0 to 400000, and its range 0 to 352800000 ticks. The slot is emptied even
// when an abort kept the frame from being pushed.
void CCaptureShotDetector::Deliver(Pending& pending, LONGLONG& base, CDXWarehouse* output)
{
    if (!pending.frame)
        return;
    CComPtr<IMediaSample> sample = SampleOf(pending.frame);
    REFERENCE_TIME start = 0, end = 0;
    if (sample && SUCCEEDED(sample->GetTime(&start, &end))) {
        if (base < 0)
            base = start;
        start -= base;
        end -= base;
        sample->SetTime(&start, &end);
    }
    const CTRange range(CTPos(start * kTicksPerUnit), CTPos(end * kTicksPerUnit), true, false);
    // A slow writer holds the stage back rather than losing frames; a stop
    // ends the wait.
    HANDLE handles[] = { m_hAbortEvent, output->GetSpaceEvent() };
    if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        output->PushWait(pending.frame, range, 0);
    pending = Pending();
}

void CCaptureShotDetector::DeliverVideo()
{
    // TakeAudio may apply a reset while Go holds a picture, which empties this slot; the counter
    // must then stay at 0.
    if (!m_video.frame)
        return;
    Deliver(m_video, m_videoBase, m_videoOutput);
    ++m_frameCounter;
}

void CCaptureShotDetector::DeliverAudio()
{
    Deliver(m_audio, m_audioBase, m_audioOutput);
}

// Sends the sound that ends at or before the given source time and holds the first frame that ends
// later: at 400, one ending at 400 goes out and one ending at 500 stays. Since TakeAudio blocks, a
// picture waits until sound reaching past its start has come or the sound has ended.
void CCaptureShotDetector::DeliverAudioUpTo(LONGLONG ticks)
{
    TakeAudio();
    while (m_audio.frame && !Aborted()) {
        if (ticks < m_audio.range.GetRight().Ticks())
            return;
        DeliverAudio();
        TakeAudio();
    }
}

void CCaptureShotDetector::DeliverRemainingAudio()
{
    TakeAudio();
    while (m_audio.frame && !Aborted()) {
        DeliverAudio();
        TakeAudio();
    }
}

// Cuts the held sound at the picture's time: the head goes out to this file and the tail stays in
// the slot for the next. A frame starting at or after the cut stays whole, and one ending by then
// goes out whole. Sound that is not PCM, or for which no buffer is to be had, stays whole too.
void CCaptureShotDetector::SplitAudioAt(LONGLONG ticks)
{
    CComPtr<IMediaSample> sample = SampleOf(m_audio.frame);
    REFERENCE_TIME start = 0, end = 0;
    if (!sample || FAILED(sample->GetTime(&start, &end)))
        return;
    const REFERENCE_TIME at = ticks / kTicksPerUnit;
    if (!(start < at))
        return;
    if (at >= end) {
        DeliverAudio();
        return;
    }
    const AM_MEDIA_TYPE* type = m_audioType;
    if (!type || type->majortype != MEDIATYPE_Audio
        || (type->subtype != MEDIASUBTYPE_PCM && type->subtype != GUID_NULL) || !type->pbFormat
        || type->cbFormat < 18)
        return;
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    if (wave->wFormatTag != WAVE_FORMAT_PCM)
        return;
    // The count is truncated before it is multiplied, so the cut falls between whole sample frames
    // and the channels stay in order. For 16-bit stereo at 44100 Hz, a cut 10000 units in gives
    // 44.1, hence 44 frames of 4 bytes and offset 176.
    const LONGLONG frameBytes = LONGLONG(wave->nChannels) * wave->wBitsPerSample / 8;
    const LONGLONG offset = LONGLONG(double(at - start) * double(wave->nSamplesPerSec) * 1e-7) * frameBytes;
    const LONG length = sample->GetActualDataLength();
    if (offset < 0 || offset >= length || !m_allocatorSource)
        return;
    CComPtr<IMemAllocator> allocator;
    CComPtr<IMediaSample> tail;
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    // The head keeps the old sample, so the tail needs one of its own. Nothing has been changed up
    // to here, and a failure leaves the frame whole.
    if (FAILED(m_allocatorSource->GetAllocator(&allocator)) || !allocator
        || FAILED(allocator->GetBuffer(&tail, nullptr, nullptr, 0)) || !tail || FAILED(sample->GetPointer(&from))
        || FAILED(tail->GetPointer(&to)) || tail->GetSize() < length - offset)
        return;
    std::memcpy(to, from + offset, size_t(length - offset));
    tail->SetActualDataLength(LONG(length - offset));
    sample->SetActualDataLength(LONG(offset));
    REFERENCE_TIME tailStart = at, tailEnd = end;
    tail->SetTime(&tailStart, &tailEnd);
    sample->SetTime(&start, &tailStart);
    Kernel::CPtr<CDXMediaFrame> tailFrame(new CDXMediaFrame);
    tailFrame->SetIMediaSample(tail);
    // DeliverAudio empties the slot, so the end is read before it and the tail put in after it.
    const CTPos endTick = m_audio.range.GetRight();
    m_audio.range = CTRange(m_audio.range.GetLeft(), CTPos(ticks), true, false);
    DeliverAudio();
    m_audio.frame = tailFrame;
    m_audio.range = CTRange(CTPos(ticks), endTick, true, false);
}

// The file is opened once and, while that fails, tried again at the next call; until then the
// answer is false. With a limit of 2147483648 it turns true once the size exceeds 2142240768.
bool CCaptureShotDetector::PastSizeLimit()
{
    if (m_captureFile == INVALID_HANDLE_VALUE)
        m_captureFile = ::CreateFileW(m_captureFilePath, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size {};
    return m_captureFile != INVALID_HANDLE_VALUE && ::GetFileSizeEx(m_captureFile, &size)
        && size.QuadPart + kSizeMargin > m_sizeLimit;
}

void CCaptureShotDetector::EndOutput(CDXWarehouse* output)
{
    HANDLE handles[] = { m_hAbortEvent, output->GetSpaceEvent() };
    if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        output->PushWait(nullptr, CTRange(), 0);
}

void CCaptureShotDetector::EndOutputs()
{
    if (VideoInUse())
        EndOutput(m_videoOutput);
    if (AudioInUse() && !Aborted())
        EndOutput(m_audioOutput);
}

// One run serves one output file. It returns at a split, at the end of the streams or on an abort,
// and after an abort no end marker is pushed.
void CCaptureShotDetector::Go()
{
    while (!Aborted()) {
        ApplyRequests();
        if (VideoInUse()) {
            TakeVideo();
            if (Aborted())
                return;
            // No abort and still no picture means the stream has ended. The sound left over
            // belongs to this file and goes out before the sound's end marker.
            if (!m_video.frame) {
                EndOutput(m_videoOutput);
                if (AudioInUse()) {
                    DeliverRemainingAudio();
                    if (!Aborted())
                        EndOutput(m_audioOutput);
                }
                return;
            }
            // Source time, like the sound's ranges, as the bases are subtracted later in Deliver;
            // both inputs must therefore share one clock.
            const LONGLONG videoStart = m_video.range.GetLeft().Ticks();
            if (AudioInUse()) {
                DeliverAudioUpTo(videoStart);
                if (Aborted())
                    return;
            }
            CComPtr<IMediaSample> sample = SampleOf(m_video.frame);
            UpdateFormat(sample);
            m_lastDifference = 0.0;
            // Without a shot folder pictures are measured only for splitting.
            if (m_formatAccepted && sample && (m_shotFileOpen || m_shotFolder.IsEmpty())) {
                BYTE* data = nullptr;
                if (SUCCEEDED(sample->GetPointer(&data)) && data)
                    AnalyseFrame(m_frameCounter, data, sample->GetActualDataLength());
            }
            // A difference of 0.35 splits at picture 10 but not at picture 4, where it is merely
            // noted in the shot file.
            bool split = m_splitByShot && m_lastDifference > kSplitThreshold
                && m_frameCounter >= kMinimumFramesBeforeSplit;
            // The size limit holds whether pictures are measured or not.
            if (!split && m_sizeLimit > 0)
                split = PastSizeLimit();
            if (split) {
                // The picture that split stays for the next file, whose shot
                // file measures it afresh.
                if (AudioInUse())
                    SplitAudioAt(videoStart);
                EndOutputs();
                // The next run finds the picture and the sound's tail in the slots, and with the
                // bases unknown again their times start from 0.
                m_videoBase = m_audioBase = -1;
                m_frameCounter = 0;
                return;
            }
            if (m_shotFileOpen && m_lastDifference > kKeptValue)
                m_shotFile.AppendShot(m_frameCounter, m_lastDifference);
            DeliverVideo();
        } else if (AudioInUse()) {
            TakeAudio();
            DeliverAudio();
        } else {
            return;
        }
        // Ended pictures have already returned above, so this closes a recording of sound alone.
        if ((!VideoInUse() || m_videoEnded) && (!AudioInUse() || m_audioEnded)) {
            EndOutputs();
            return;
        }
    }
}

} // namespace QuarnAV
