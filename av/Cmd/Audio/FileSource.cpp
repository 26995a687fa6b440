/*
 * Reads a clip's samples from a file and lays them out for one block. IssueRequests sends one
 * request per segment of the source map and remembers it as pending. Produce then collects what
 * has arrived, writing it into a shared output buffer by PlaceFrames when the rate is unchanged
 * and by ResampleFrames when it is not. It answers Pending until the last request is in, so it can
 * be called repeatedly, and the buffer persists between those calls. The map has to be built
 * through GetSourceMap before requests are issued.
 */
#include "Cmd/Audio/FileSource.h"

#include "Cmd/Audio/AudioUtils.h"
#include "Cmd/Video/VideoSerial.h"

#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/Mine.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace QuarnAV::Cmd::Audio {

VN_IMPLEMENT_DYNCREATE_NAMED(CFileSource, CSourceCmd, "QuarnAV::Cmd::Audio::CFileSource")

namespace {

LONGLONG Start(const CTRange& r)
{
    return r.GetLeft().Ticks();
}

LONGLONG End(const CTRange& r)
{
    return r.GetRight().Ticks();
}

// Where a delivered frame's samples are: file position first + k is buffer
// index k, and indexes [from, to) hold samples.
struct Delivered {
    const CAudioBuffer* buffer { nullptr };
    LONGLONG first { 0 };
    LONGLONG from { 0 };
    LONGLONG to { 0 };
};

Delivered DeliveredOf(const CAudioFrame& frame)
{
    Delivered d;
    d.buffer = frame.GetBuffer();
    const LONGLONG validStart = std::max<LONGLONG>(frame.GetValidRange().GetLeft(), 0);
    const LONGLONG held = d.buffer ? LONGLONG(d.buffer->GetSampleCount()) : 0;
    // This is the file position of buffer index 0, which may lie before the first valid sample.
    // For logical range [500, 600) and a valid start of 20, first is 480, and the samples sit at
    // indexes 20 to 120, or fewer if the buffer is shorter.
    d.first = Start(frame.GetLogicalRange()) - validStart;
    d.from = validStart;
    d.to = std::min<LONGLONG>(held, validStart + End(frame.GetLogicalRange()) - Start(frame.GetLogicalRange()));
    return d;
}

} // namespace

CFileSource::~CFileSource() = default;

void CFileSource::Serialize(CArchive& ar)
{
    RefuseArchive(ar, _T("Cmd\\Audio\\FileSource"), __LINE__, false);
}

CAudioSourceMap& CFileSource::GetSourceMap()
{
    // Created on first use. Until then IssueRequests does nothing and Produce yields a frame with
    // an empty range.
    if (!m_map)
        m_map = std::make_unique<CAudioSourceMap>();
    return *m_map;
}

void CFileSource::IssueRequests(const CRequestContext& context, LONG& outstanding)
{
    CMine* mine = GetMine();
    // Requests still pending block a second round, so repeated calls do not ask for the same
    // segments twice.
    if (!mine || !m_map || !m_pending.empty())
        return;
    // A nonzero key in the context takes precedence over the command's own.
    const ULONG readerKey = context.m_readerKey != 0 ? context.m_readerKey : m_readerKey;
    for (size_t i = 0; i < m_map->GetSegmentCount(); ++i) {
        // The reference and the count are taken before the request goes out, so both are in place
        // even if the callback runs before RequestAudioSamples returns.
        if (context.m_user)
            context.m_user->AddRef();
        ::InterlockedIncrement(&outstanding);
        LONG id = 0;
        mine->RequestAudioSamples(CAudioRequest(m_path, m_stream, m_requestFormat, m_map->GetRequest(i),
                                                context.m_callback, reinterpret_cast<ULONG_PTR>(context.m_user),
                                                false, readerKey, context.m_priority),
                                  id);
        // The entry carries its own ranges and transform, so placing the samples later does not
        // depend on the segment's index.
        m_pending.push_back({ id, m_map->GetDestination(i), m_map->GetRequest(i), m_map->GetTransform(i) });
    }
}

void CFileSource::RevokeRequests()
{
    if (CMine* mine = GetMine())
        for (const Pending& entry : m_pending)
            mine->RevokeAudioRequest(entry.id);
    m_pending.clear();
}

bool CFileSource::EnsureOutput()
{
    // Several deliveries fill one buffer, so it is created once and kept until Produce hands it
    // on.
    if (m_output)
        return true;
    // The buffer spans the hull of the destinations; index 0 is the first covered block position,
    // not the start of the block.
    const CTRange& covered = m_map->GetBlockCovered();
    const LONGLONG length = End(covered) - Start(covered);
    if (length < 0 || length > 0x7FFFFFFF)
        return false;
    Kernel::CPtr<CAudioBuffer> buffer(new (std::nothrow) CAudioBuffer);
    if (!buffer)
        return false;
    // Unscaled 16-bit samples stay in 16-bit interleaved form. A rate change or another sample
    // size calls for planar floats.
    const bool internal = m_map->ChangesRate() || m_requestFormat.GetPCMFormat().GetBitsPerSample() != 16;
    const bool made = internal ? buffer->Create(DWORD(length), 2, AudioSample_Float32, AudioLayout_Planar, true)
                               : buffer->Create(DWORD(length), 2, AudioSample_Int16, AudioLayout_Interleaved, true);
    if (!made)
        return false;
    m_output = buffer;
    return true;
}

void CFileSource::PlaceFrames(const Pending& entry, const std::vector<CContextPtr<CAudioFrame>>& frames)
{
    const LONGLONG coveredStart = Start(m_map->GetBlockCovered());
    // Block position of file position x: x + shift.
    const LONGLONG shift = Start(entry.destination) - Start(entry.request);
    for (const auto& frame : frames) {
        const Delivered d = DeliveredOf(*frame);
        if (!d.buffer)
            continue;
        // File positions the frame holds, within the request and the
        // destination.
        LONGLONG from = std::max({ d.first + d.from, Start(entry.request), Start(entry.destination) - shift });
        LONGLONG to = std::min({ d.first + d.to, End(entry.request), End(entry.destination) - shift });
        if (from >= to)
            continue;
        // The write index counts from the covered start, the read index from the frame's first
        // position.
        AudioUtils::ConvertBuffer(*m_output, *d.buffer, DWORD(from + shift - coveredStart), DWORD(to - from),
                                  DWORD(from - d.first), 1.0);
    }
}

void CFileSource::ResampleFrames(const Pending& entry, const std::vector<CContextPtr<CAudioFrame>>& frames)
{
    if (frames.empty())
        return;
    Delivered source;
    // Declared outside the branch because source.buffer may point to it until the resampling is
    // done.
    CAudioBuffer joined;
    if (frames.size() == 1) {
        source = DeliveredOf(*frames.front());
    } else {
        // One interleaved run of the delivered samples within the request.
        LONGLONG spanStart = End(entry.request), spanEnd = Start(entry.request);
        for (const auto& frame : frames) {
            const Delivered d = DeliveredOf(*frame);
            spanStart = std::min(spanStart, std::max(d.first + d.from, Start(entry.request)));
            spanEnd = std::max(spanEnd, std::min(d.first + d.to, End(entry.request)));
        }
        const CPCMFormat& format = m_requestFormat.GetPCMFormat();
        if (spanStart >= spanEnd
            || !joined.Create(DWORD(spanEnd - spanStart), format.GetChannelCount(),
                              AudioSampleDataType(format.GetBitsPerSample()), AudioLayout_Interleaved, true))
            return;
        for (const auto& frame : frames) {
            const Delivered d = DeliveredOf(*frame);
            // Samples are copied as raw bytes, so a frame with another layout or sample frame size
            // is left out.
            if (!d.buffer || d.buffer->GetChannelLayout() != AudioLayout_Interleaved
                || d.buffer->GetFrameBytes() != joined.GetFrameBytes())
                continue;
            // For frames [0, 1000) and [1000, 1800) and request [200, 1500), the span is [200,
            // 1500); the second frame gives 500 samples, copied to index 800.
            const LONGLONG from = std::max(d.first + d.from, spanStart);
            const LONGLONG to = std::min(d.first + d.to, spanEnd);
            if (from < to)
                std::memcpy(joined.GetInterleavedData(DWORD(from - spanStart)),
                            d.buffer->GetInterleavedData(DWORD(from - d.first)),
                            size_t(to - from) * joined.GetFrameBytes());
        }
        source.buffer = &joined;
        source.first = spanStart;
        source.from = 0;
        source.to = spanEnd - spanStart;
    }
    if (!source.buffer || source.from >= source.to)
        return;

    // The block positions the delivered samples reach, within the destination.
    const CTimeXForm toBlock = entry.transform.GetInverse();
    LONGLONG from = toBlock.ApplyTo(CTPos(source.first + source.from), Round_NearestEven).Ticks();
    LONGLONG to = toBlock.ApplyTo(CTPos(source.first + source.to), Round_NearestEven).Ticks();
    // A transform with negative scale maps the later file position to the earlier block position.
    if (to < from)
        std::swap(from, to);
    from = std::max(from, Start(entry.destination));
    to = std::min(to, End(entry.destination));
    if (from >= to)
        return;
    // Output index i reads around file position transform(i + covered start),
    // which is buffer index that less the first delivered position.
    const LONGLONG coveredStart = Start(m_map->GetBlockCovered());
    const double scale = entry.transform.GetScale();
    // With scale 2, translation 1000, covered start 50 and first 1000, the new translation is 100:
    // output index 0 is block position 50, file position 1100 and buffer index 100.
    CTimeXForm toSource(scale, entry.transform.GetTranslate() + CDouble128(scale * double(coveredStart))
                                   - CDouble128(source.first, 0.0));
    AudioUtils::Resample(*m_output, *source.buffer, DWORD(from - coveredStart), DWORD(to - from), toSource,
                         m_map->GetKernel(), LONG(source.from), LONG(source.to));
}

CmdResult CFileSource::Produce(Kernel::CPtr<CAudioFrame>& out)
{
    CMine* mine = GetMine();
    // The index advances only past requests that are still waiting, since erasing an entry moves
    // the next one into its slot.
    for (size_t i = 0; i < m_pending.size();) {
        std::vector<CContextPtr<CAudioFrame>> frames;
        if (!mine || !mine->FetchAudioSamples(m_pending[i].id, frames)) {
            ++i;
            continue;
        }
        if (!EnsureOutput())
            return CmdResult::Failed;
        if (m_map->ChangesRate())
            ResampleFrames(m_pending[i], frames);
        else
            PlaceFrames(m_pending[i], frames);
        m_pending.erase(m_pending.begin() + ptrdiff_t(i));
    }
    if (!m_pending.empty())
        return CmdResult::Pending;
    // Nothing delivered for a mapped part: it stays silent.
    if (m_map && !m_map->GetBlockCovered().IsEmpty() && !EnsureOutput())
        return CmdResult::Failed;
    const CTRange covered = m_map ? m_map->GetBlockCovered() : CTRange();
    out = new (std::nothrow) CAudioFrame;
    if (!out)
        return CmdResult::Failed;
    out->SetBuffer(m_output);
    out->SetValidRange(Kernel::CInterval<LONG>(0, LONG(End(covered) - Start(covered))));
    // The frame is placed relative to the block's start. For block range [48000, 49600) and
    // covered range [48400, 49600), the device position is 400 and the valid range [0, 1200).
    out->SetDevicePos(LONG(Start(covered) - Start(m_blockRange)));
    out->SetSampleRate(m_requestFormat.GetPCMFormat().GetSampleRate());
    // Letting go of the buffer makes a later round allocate its own instead of writing into the
    // one just handed on.
    m_output.Reset();
    return CmdResult::Done;
}

} // namespace QuarnAV::Cmd::Audio
