/*
 * Reads video frames and sound through a DirectShow graph, for stream types that have no reader of
 * their own. ConfigureRenderer and InitTimeFormat settle the output format and the seeking unit;
 * PlanRun then either lets the current run go on or describes a new one, and DeliverSample turns
 * what the graph renders into frames for the mine. Video delivers one frame per sample, while
 * sound is gathered into fixed-size blocks. The position m_current and the end m_runEnd are shared
 * by planning and delivery, so both use them under m_positionLock.
 */
#include "readers/dshow/DSMiners.h"

#include "readers/MinerFactory.h"
#include "readers/ReaderFrames.h"
#include "readers/dshow/MineAllocator.h"
#include "readers/mine/caches/AudioBlocks.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"

#include <mmreg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace QuarnAV {

namespace {

CMiner* CreateDSVideoMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CDSVideoMiner(owner, allocator);
}

CMiner* CreateDSAudioMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CDSAudioMiner(owner);
}

// Every stream type without a reader of its own is read through a graph.
const bool dsMinersRegistered =
    (CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, &CreateDSVideoMiner),
     CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, &CreateDSAudioMiner), true);

// A media-type change rides on the sample; the caller frees what it gets.
AM_MEDIA_TYPE* ChangedType(IMediaSample* sample)
{
    AM_MEDIA_TYPE* type = nullptr;
    // GetMediaType answers S_FALSE when the type is unchanged, which SUCCEEDED would let through;
    // hence the comparison with S_OK.
    return sample->GetMediaType(&type) == S_OK ? type : nullptr;
}

// The target's frame: by number, or the frame its time falls in.
LONGLONG FrameOf(const CVideoRequestTarget& target)
{
    if (!target.IsRequestByTime())
        return target.GetFrame();
    const double rate = target.GetStreamInfo().GetFrameRate();
    // Rounds down to the frame being shown: 2.5 seconds at 25 frames per second is 62.5, so frame
    // 62. Without a usable rate it is frame 0.
    return rate > 0 ? LONGLONG(std::floor(target.GetTime().GetSeconds() * rate)) : 0;
}

} // namespace

CDSVideoMiner::CDSVideoMiner(CMineThread* owner, CBitmapAllocator* allocator)
    : CDirectShowMiner(owner, allocator, LookAheadFrames, LookBackFrames)
{
}

CDSVideoMiner::~CDSVideoMiner()
{
    // The thread has to end while this class's members and overrides still exist; by the time the
    // base destructor runs they are gone.
    StopAndWait();
}

HRESULT CDSVideoMiner::ConfigureRenderer(IMinerRenderer* renderer, const CMineRequest& request)
{
    // The type is checked before the cast below, which verifies nothing itself.
    if (request.GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return E_FAIL;
    const auto& target = static_cast<const CVideoRequestTarget&>(request.GetTarget());
    HRESULT hr = S_OK;
    auto* allocator = new (std::nothrow) CMineAllocator(&hr);
    if (!allocator)
        return E_OUTOFMEMORY;
    // The pointer is emptied before its address is handed out, so the previous allocator's
    // reference is not overwritten. The query then supplies the new reference.
    m_mineAllocator.Release();
    allocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&m_mineAllocator));
    if (FAILED(hr) || !m_mineAllocator)
        return E_OUTOFMEMORY;
    renderer->SetAllocator(m_mineAllocator);
    const CVideoStreamInfo& info = target.GetStreamInfo();
    const CDIBFormat& format = info.GetDIBFormat();
    const DWORD interlace = info.GetInterlacingType() == InterlaceType(1) ? 5
                            : info.GetInterlacingType() == InterlaceType(2) ? 1 : 0;
    return renderer->ConfigureForVideo(BI_RGB, WORD(Kernel::BitsPerPixelOf(format.GetPixelFormat())), format.GetWidth(),
                                       format.GetHeight(), format.GetPixelAspectRatio(), interlace,
                                       info.GetFrameRate());
}

// Takes 32-bit RGB only, described by either video info structure, and notes the row order that
// DeliverSample later gives its bitmaps.
bool CDSVideoMiner::AcceptMediaType(const CMediaType& type)
{
    if (*type.Type() != MEDIATYPE_Video
        || (*type.Subtype() != MEDIASUBTYPE_RGB32 && *type.Subtype() != MEDIASUBTYPE_ARGB32))
        return false;
    const BITMAPINFOHEADER* header = nullptr;
    if (const VIDEOINFOHEADER* vih = VnVideoInfo(&type))
        header = &vih->bmiHeader;
    else if (*type.FormatType() == FORMAT_VideoInfo2 && type.Format() && type.FormatLength() >= sizeof(VIDEOINFOHEADER2))
        header = &reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format())->bmiHeader;
    if (!header)
        return false;
    // The sign of a DIB's height gives its row order: -480 is top-down, 480 is bottom-up.
    m_topDown = header->biHeight < 0;
    return true;
}

HRESULT CDSVideoMiner::InitTimeFormat(const CMineRequest&)
{
    if (m_timeFormatReady)
        return S_OK;
    // Seeking by frame number is preferred. If the graph refuses it, m_mediaTime makes PlanRun
    // convert its seek position to 100-nanosecond units.
    m_mediaTime = !(m_seeking->IsFormatSupported(&TIME_FORMAT_FRAME) == S_OK
                    && SUCCEEDED(m_seeking->SetTimeFormat(&TIME_FORMAT_FRAME)));
    m_timeFormatReady = true;
    return S_OK;
}

// False means the current run will reach the frame, and the output arguments stay untouched; true
// means a new run with a seek. With a look-ahead of 10, position 100 and run end 105, a request
// for frame 112 only moves the end to 113, while frame 116 starts a new run.
bool CDSVideoMiner::PlanRun(const CMineRequest& request, LONGLONG& seek, LONGLONG& runStart, LONGLONG& runEnd)
{
    const auto& target = static_cast<const CVideoRequestTarget&>(request.GetTarget());
    const LONGLONG f = FrameOf(target);
    CLockNow lock(&m_positionLock);
    const LONGLONG p = m_current;
    const LONGLONG e = m_runEnd;
    if (f == p || (p < f && f <= e + m_lookAhead)) {
        if (e <= f)
            m_runEnd = f + 1;
        return false;
    }
    // With a look-back of 5 and position 100, a request for frame 97 starts at 95 and ends before
    // 98. Frame 95 or anything earlier is started at directly.
    LONGLONG s = f;
    runEnd = f + 1;
    // A little behind: start far enough back that the frames between are read once.
    if (s < p && s + m_lookBack > p)
        s = p >= m_lookBack ? p - m_lookBack : 0;
    runStart = s;
    const double rate = target.GetStreamInfo().GetFrameRate();
    // Only the seek position changes unit; runStart and runEnd remain frame numbers. Frame 50 at
    // 25 frames per second becomes 20,000,000.
    seek = m_mediaTime ? (rate > 0 ? LONGLONG(double(s) / rate * 10000000.0) : 0) : s;
    return true;
}

// Frames are numbered by counting samples from the start of the run; the sample times are not
// used.
void CDSVideoMiner::DeliverSample(IMediaSample* sample, REFERENCE_TIME, REFERENCE_TIME, bool& reachedEnd)
{
    if (AM_MEDIA_TYPE* changed = ChangedType(sample)) {
        DeleteMediaType(changed);
        return;
    }
    const auto& target = static_cast<const CVideoRequestTarget&>(*m_currentTarget);
    const CDIBFormat& format = target.GetStreamInfo().GetDIBFormat();
    const LONG width = format.GetWidth();
    const LONG height = format.GetHeight();
    const PixelFormat pixelFormat = format.GetPixelFormat();
    const OriginType origin = m_topDown ? OriginType_TopDown : OriginType_BottomUp;
    const CBitmapAllocator global;
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;

    CBitmapPtr bitmap;
    CMemBlock* block = m_usesMineAllocator ? CMineAllocator::GetSampleBlock(sample) : nullptr;
    // The decoder's block becomes the bitmap's pixels when it holds the whole picture.
    if (block && maker.CreateBitmap(bitmap, width, height, pixelFormat, false, origin, block)) {
        // The row increment can be negative, hence the absolute value. At 2880 bytes a row, 576
        // rows need 1,658,880 bytes; with a smaller block the bitmap is dropped and the copying
        // path below takes over.
        const ULONGLONG image = ULONGLONG(std::abs(bitmap->GetRowByteInc())) * ULONGLONG(height);
        if (image > block->GetSize())
            bitmap.Reset();
    }
    if (!bitmap) {
        if (!maker.CreateBitmap(bitmap, width, height, pixelFormat, false, origin))
            return;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        const ULONGLONG image = ULONGLONG(std::abs(bitmap->GetRowByteInc())) * ULONGLONG(height);
        const LONG length = sample->GetActualDataLength();
        BYTE* pixels = bitmap->GetPixelBlock() ? bitmap->GetPixelBlock()->GetData() : nullptr;
        // A sample longer than the bitmap is copied only as far as the bitmap goes.
        if (data && pixels && length > 0)
            std::memcpy(pixels, data, size_t(std::min<ULONGLONG>(ULONGLONG(length), image)));
    }
    // RGB32 leaves the fourth byte of a pixel undefined, so it is set to 255 for this pixel
    // format. The alpha of an ARGB32 sample is overwritten too.
    if (pixelFormat == Kernel::PixelFormat(4) && bitmap->GetBitsPerPixel() == 32) {
        for (LONG y = 0; y < height; ++y) {
            BYTE* row = bitmap->GetBits(CPoint(0, y));
            for (LONG x = 0; x < width; ++x)
                row[4 * x + 3] = 255;
        }
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(target.GetStreamInfo().GetInterlacingType()));

    // The current target names the frame that was requested, but a run also passes its neighbours,
    // so a copy carries the number of the frame actually read.
    CVideoRequestTarget delivered(target);
    CLockNow lock(&m_positionLock);
    delivered.SetFrame(LONG(m_current));
    ++m_current;
    DeliverForTarget(delivered, frame.Get(), CTRange());
    // Tested under the lock because PlanRun may just have moved the end further on.
    reachedEnd = m_current >= m_runEnd;
}

CDSAudioMiner::CDSAudioMiner(CMineThread* owner) : CDirectShowMiner(owner, nullptr, LookAheadSamples, 0) {}

CDSAudioMiner::~CDSAudioMiner()
{
    StopAndWait();
}

HRESULT CDSAudioMiner::ConfigureRenderer(IMinerRenderer* renderer, const CMineRequest& request)
{
    if (request.GetTarget().GetType() != MINE_REQUEST_AUDIO)
        return E_FAIL;
    const CPCMFormat& pcm = static_cast<const CAudioRequestTarget&>(request.GetTarget()).GetStreamInfo().GetPCMFormat();
    return renderer->ConfigureForAudio(DWORD(pcm.GetSampleRate()), WORD(pcm.GetBitsPerSample()),
                                       WORD(pcm.GetChannelCount()));
}

HRESULT CDSAudioMiner::InitTimeFormat(const CMineRequest&)
{
    if (!m_timeFormatReady) {
        m_mediaTime = !(m_seeking->IsFormatSupported(&TIME_FORMAT_SAMPLE) == S_OK
                        && SUCCEEDED(m_seeking->SetTimeFormat(&TIME_FORMAT_SAMPLE)));
        m_timeFormatReady = true;
    }
    LONGLONG duration = 0;
    // The duration itself is not used; the call's result is, so a graph that cannot state its
    // duration fails here.
    return m_seeking->GetDuration(&duration);
}

bool CDSAudioMiner::PlanRun(const CMineRequest& request, LONGLONG& seek, LONGLONG& runStart, LONGLONG& runEnd)
{
    const auto& target = static_cast<const CAudioRequestTarget&>(request.GetTarget());
    const CPCMFormat& pcm = target.GetStreamInfo().GetPCMFormat();
    const LONGLONG frameBits = LONGLONG(pcm.GetBitsPerSample()) * pcm.GetChannelCount();
    const LONGLONG rs = target.GetRange().GetLeft().GetSamples();
    const LONGLONG re = target.GetRange().GetRight().GetSamples();
    CLockNow lock(&m_positionLock);
    // The start of the block being filled, not the read position, since that block is still to be
    // delivered. In 16-bit stereo a sample takes 32 bits: with m_current at 49,000 and 4,000 bytes
    // in the block, q is 48,000.
    const LONGLONG q = m_current - (frameBits > 0 ? LONGLONG(m_blockBytes) * 8 / frameBits : 0);
    const LONGLONG e = m_runEnd;
    // A range starting at the unfinished block or within reach of the run's end needs no seek; at
    // most the end moves out to cover it.
    if (rs == q || (q < rs && rs <= e + m_lookAhead)) {
        if (e < re)
            m_runEnd = re;
        return false;
    }
    runStart = rs;
    runEnd = re;
    if (m_mediaTime) {
        // Added only when seeking by time; a run positioned by sample number ends exactly where
        // the range does.
        runEnd += 500;
        // Sample 24,000 at 48,000 per second becomes 5,000,000. Multiplying before dividing keeps
        // the fraction of a second.
        seek = pcm.GetSampleRate() > 0 ? rs * 10000000 / pcm.GetSampleRate() : 0;
    } else {
        seek = rs;
    }
    return true;
}

// Drops a partly filled block undelivered. The byte count goes with it, because PlanRun derives
// the block's start from that count.
void CDSAudioMiner::ResetBlock()
{
    m_block.Reset();
    m_blockBytes = 0;
}

// Hands on the current block with its first samples valid. Both callers hold m_positionLock and
// have checked that there is a block. A block of 4,800 from position 9,600 holding only 1,200
// gives a frame range of 9,600 to 10,800, while the target still says 9,600 to 14,400.
void CDSAudioMiner::DeliverBlock(LONG samples)
{
    const auto& target = static_cast<const CAudioRequestTarget&>(*m_currentTarget);
    Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
    frame->SetSampleRate(int(target.GetStreamInfo().GetPCMFormat().GetSampleRate()));
    frame->SetLogicalRange(CTRange(CTPos(m_blockStart), CTPos(m_blockStart + samples)));
    frame->SetValidRange(Kernel::CInterval<LONG>(0, samples));
    frame->SetBuffer(m_block.Get());
    CAudioRequestTarget delivered(target);
    // The block's nominal range: the range the mine asked for.
    delivered.SetRange(CTRange(CTPos(m_blockStart), CTPos(m_blockStart + m_samplesPerBlock)));
    // With the block gone and the count at zero, the next sample starts a new block at m_current.
    m_block.Reset();
    m_blockBytes = 0;
    DeliverForTarget(delivered, frame.Get(), CTRange());
}

void CDSAudioMiner::DeliverSample(IMediaSample* sample, REFERENCE_TIME, REFERENCE_TIME, bool& reachedEnd)
{
    const auto& target = static_cast<const CAudioRequestTarget&>(*m_currentTarget);
    const CPCMFormat& pcm = target.GetStreamInfo().GetPCMFormat();
    if (AM_MEDIA_TYPE* changed = ChangedType(sample)) {
        // A type attached to the sample is harmless if channels, rate and bits match the target.
        // Otherwise the sample is dropped, as its bytes would be misread.
        bool same = false;
        if (changed->formattype == FORMAT_WaveFormatEx && changed->pbFormat
            && changed->cbFormat >= sizeof(WAVEFORMATEX)) {
            const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(changed->pbFormat);
            same = LONG(wfx->nChannels) == pcm.GetChannelCount() && LONG(wfx->nSamplesPerSec) == pcm.GetSampleRate()
                   && LONG(wfx->wBitsPerSample) == pcm.GetBitsPerSample();
        }
        DeleteMediaType(changed);
        if (!same)
            return;
    }
    const LONG frameBytes = LONG(pcm.GetBitsPerSample() * pcm.GetChannelCount() / 8);
    // Also keeps the division by frameBytes below from dividing by zero.
    if (frameBytes <= 0)
        return;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    LONG length = sample->GetActualDataLength();
    if (!data || length <= 0)
        return;
    const LONG blockBytes = GetAudioBlockBytes();
    // A sample may span several blocks, and a block several samples. With 1,000-byte blocks, 2,500
    // bytes fill two blocks and leave 500 in a third, which waits for the next sample.
    while (length > 0) {
        if (!m_block) {
            CLockNow lock(&m_positionLock);
            m_blockStart = m_current;
            // Rounded down to whole samples: 19,200 bytes at 4 bytes each make 4,800.
            m_samplesPerBlock = blockBytes / frameBytes;
            Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
            if (!buffer->Create(DWORD(m_samplesPerBlock), int(pcm.GetChannelCount()),
                                AudioSampleDataType(pcm.GetBitsPerSample()), AudioLayout_Interleaved, true))
                return;
            m_block = buffer;
            m_blockBytes = 0;
        }
        const LONG room = m_samplesPerBlock * frameBytes - m_blockBytes;
        const LONG take = std::min(length, room);
        // Copied before the count below is raised, so the count never covers bytes that are not
        // there yet.
        std::memcpy(m_block->GetInterleavedData(0) + m_blockBytes, data, size_t(take));
        data += take;
        length -= take;
        // The block's fill and the position change together: the reader's
        // thread reads both under the lock to plan its runs.
        CLockNow lock(&m_positionLock);
        m_blockBytes += take;
        m_current += take / frameBytes;
        if (m_blockBytes == m_samplesPerBlock * frameBytes) {
            DeliverBlock(m_samplesPerBlock);
            // Checked only when a block is full, so a run ends on a block boundary: with blocks of
            // 4,800 from position 0, an end of 5,000 is reached at 9,600.
            reachedEnd = m_current >= m_runEnd;
        }
    }
}

void CDSAudioMiner::EndRun()
{
    {
        CLockNow lock(&m_positionLock);
        // Still short of the run's end means the stream gave out first, so the unfinished block is
        // its tail and is delivered with the whole samples it has. The lock is released before the
        // base class ends the run.
        if (m_currentTarget && m_block && m_current < m_runEnd) {
            const CPCMFormat& pcm =
                static_cast<const CAudioRequestTarget&>(*m_currentTarget).GetStreamInfo().GetPCMFormat();
            const LONG frameBytes = LONG(pcm.GetBitsPerSample() * pcm.GetChannelCount() / 8);
            if (frameBytes > 0 && m_blockBytes >= frameBytes)
                DeliverBlock(m_blockBytes / frameBytes);
        }
    }
    CDirectShowMiner::EndRun();
}

} // namespace QuarnAV
