/*
 * Merges video, audio and interleaved DV inputs into one AVI byte stream, handed downstream as
 * samples whose times are byte positions. Each input's Receive copies its sample into that
 * stream's queue, Flush chooses the next chunk across the streams, WriteChunk puts it at the
 * running position and notes it for the indexes, and Send cuts it into output buffers. When the
 * last stream ends, Finish closes the indexes and goes back to position 0 for the headers, so the
 * receiver must accept positions that step backwards. Pause resets the file's state when it starts
 * from stopped, and the mux lock guards that state while samples arrive.
 */
#include "dshow/filters/AviMux.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "readingif.h"
#include "vnavimux.h"

#include <amvideo.h>
#include <dvinfo.h>
#include <mmreg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

namespace vn::dshow {
namespace {

ClassRegistration g_aviMuxClass(CLSID_AviDest, &CreateAviMux);

constexpr DWORD kHasIndex = 0x10;
constexpr DWORD kIsInterleaved = 0x100;
constexpr DWORD kTrustChunkType = 0x800;
// Goes into an old-index entry's flags. It has the value of kHasIndex, but that one belongs to the
// main header's flags, so the two are not interchangeable.
constexpr DWORD kKeyFrame = 0x10;
// The movie list starts on a boundary of this many bytes.
constexpr ULONGLONG kHeaderAlign = 2048;
// Buffers of the output: a chunk larger than one goes out in pieces.
constexpr LONG kOutputBuffer = 1 << 20;
constexpr REFERENCE_TIME kSecond = 10000000;
// A RIFF of a file with extended indexes closes before it grows past this.
constexpr ULONGLONG kRiffLimit = ULONGLONG(1) << 30;
// The room of each stream's super index: this many RIFFs at most.
constexpr DWORD kSuperEntries = 256;
// 24 bytes of fixed fields and 16 for each RIFF: 24 + 16 * 256 = 4120. HeaderList fills this room
// to its full length whatever it holds, so the header keeps its size while RIFFs are added.
constexpr DWORD kSuperIndexBytes = 24 + 16 * kSuperEntries;
constexpr DWORD kDmlhBytes = 248;
// The standard indexes mark the chunks that are not key frames, the reverse of the old index, in
// the top bit of the size. That bit is free because a chunk's size comes from a non-negative LONG.
constexpr DWORD kNotKeyFrame = 0x80000000u;

// Atomic because VnSetAviRiffLimit may change it from another thread. Pause copies it into the
// filter, so a file in progress keeps the limit it started with.
std::atomic<ULONGLONG> g_riffLimit { kRiffLimit };

// The first character lands in the lowest byte, so that Long, which writes the low byte first,
// puts the four characters out in reading order. The BYTE casts keep a character above 127 from
// spreading its sign into the other bytes.
DWORD Tag(const char *tag)
{
    return DWORD(BYTE(tag[0])) | DWORD(BYTE(tag[1])) << 8 | DWORD(BYTE(tag[2])) << 16 | DWORD(BYTE(tag[3])) << 24;
}

// A growing little-endian buffer for RIFF chunks. Open chunks are remembered by offset and not by
// pointer, since each append may move the storage. Nested chunks must be closed from the inside
// out, or the outer size would miss what follows.
struct Bytes {
    std::vector<BYTE> out;
    void Long(DWORD v)
    {
        for (int i = 0; i < 4; ++i) out.push_back(BYTE(v >> (8 * i)));
    }
    void Word(WORD v)
    {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    }
    void Put(const char *tag) { Long(Tag(tag)); }
    void Raw(const BYTE *data, size_t n) { out.insert(out.end(), data, data + n); }
    void SetLong(size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i) out[at + i] = BYTE(v >> (8 * i));
    }
    // Opens a chunk; Close fills its size and pads it to an even length.
    size_t Open(const char *id)
    {
        Put(id);
        Long(0);
        return out.size();
    }
    // The returned offset lies before the list's kind, so the size that Close fills in counts
    // those four bytes, as RIFF wants.
    size_t OpenList(const char *kind)
    {
        const size_t at = Open("LIST");
        Put(kind);
        return at;
    }
    void Close(size_t body)
    {
        // The size is taken before the padding, so the pad byte counts only in the enclosing list:
        // a body of 5 bytes says 5 and takes 6. Testing the whole buffer's length for oddness
        // works because each chunk starts at an even offset.
        SetLong(body - 4, DWORD(out.size() - body));
        if (out.size() & 1) out.push_back(0);
    }
};

bool IsVideo(const CMediaType &type)
{
    return *type.FormatType() == FORMAT_VideoInfo && type.FormatLength() >= sizeof(VIDEOINFOHEADER) && type.Format();
}

bool IsAudio(const CMediaType &type)
{
    return *type.FormatType() == FORMAT_WaveFormatEx && type.FormatLength() >= sizeof(WAVEFORMATEX) && type.Format();
}

bool IsInterleavedDV(const CMediaType &type)
{
    return *type.Type() == MEDIATYPE_Interleaved && *type.FormatType() == FORMAT_DvInfo
        && type.FormatLength() >= sizeof(DVINFO) && type.Format();
}

// The cast holds only for a type that passed IsVideo, which checks the format's kind, length and
// presence. The same goes for AudioOf and IsAudio.
const VIDEOINFOHEADER &VideoOf(const CMediaType &type)
{
    return *reinterpret_cast<const VIDEOINFOHEADER *>(type.Format());
}

const WAVEFORMATEX &AudioOf(const CMediaType &type)
{
    return *reinterpret_cast<const WAVEFORMATEX *>(type.Format());
}

// The rate and scale of a frame duration in 100-ns units; the rates of the
// 1001 family come out exactly.
void RateOf(REFERENCE_TIME duration, DWORD &rate, DWORD &scale)
{
    // A missing duration counts as 25 frames a second, which also keeps zero out of the divisions
    // below.
    if (duration <= 0) duration = kSecond / 25;
    for (DWORD n : { 24u, 30u, 60u }) {
        // 333667 is within one unit of 10010000000 / 30000 = 333666.67, so it becomes 30000/1001.
        // The tolerance is there because a whole number of 100-ns units cannot hold these
        // durations exactly.
        const double exact = double(kSecond) * 1001.0 / (n * 1000.0);
        if (std::abs(double(duration) - exact) <= 1.0) {
            rate = n * 1000;
            scale = 1001;
            return;
        }
    }
    // Other durations are reduced by the common divisor: 400000 gives 25/1, while 333333 shares no
    // factor with a second and stays 10000000/333333.
    const ULONGLONG g = std::gcd(ULONGLONG(duration), ULONGLONG(kSecond));
    rate = DWORD(kSecond / g);
    scale = DWORD(ULONGLONG(duration) / g);
}

} // namespace

} // namespace vn::dshow

// Sets the size at which RIFFs close for files started later and returns the limit before. Zero
// brings back the default.
ULONGLONG VnSetAviRiffLimit(ULONGLONG bytes)
{
    return vn::dshow::g_riffLimit.exchange(bytes ? bytes : vn::dshow::kRiffLimit);
}

namespace vn::dshow {

HRESULT CreateAviMux(REFIID riid, void **ppv) { return CreateUnknown<AviMux>(riid, ppv); }

// --- pins ---------------------------------------------------------------------

AviMuxInput::AviMuxInput(AviMux *pFilter, CCritSec *pLock, HRESULT *phr, int index)
    : CBaseInputPin(L"AVI Mux input", pFilter, pLock, phr, (L"Input " + std::to_wstring(index + 1)).c_str()),
      m_pMux(pFilter), m_index(index)
{
}

// The format block decides, not the subtype: video needs a VIDEOINFOHEADER, audio a WAVEFORMATEX.
// The major type is looked at for interleaved DV only. The later casts in HeaderList and ChunkId
// rely on this check.
HRESULT AviMuxInput::CheckMediaType(const CMediaType *pmt)
{
    return IsVideo(*pmt) || IsAudio(*pmt) || IsInterleavedDV(*pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AviMuxInput::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    if (SUCCEEDED(hr)) m_pMux->OnInputConnected();
    return hr;
}

HRESULT STDMETHODCALLTYPE AviMuxInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // S_FALSE, which the base class gives while flushing, also goes back to the sender without the
    // sample being queued.
    if (hr != S_OK) return hr;
    hr = m_pMux->Take(m_index, pSample);
    // The base class refuses further samples on this pin once the flag is set, so the sender stops
    // soon after a failed write.
    if (FAILED(hr)) m_bRunTimeError = true;
    return hr;
}

HRESULT STDMETHODCALLTYPE AviMuxInput::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_pMux->EndOf(m_index);
}

AviMuxOutput::AviMuxOutput(AviMux *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"AVI Mux output", pFilter, pLock, phr, L"AVI Out")
{
}

HRESULT AviMuxOutput::CheckMediaType(const CMediaType *pmt)
{
    return *pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == MEDIASUBTYPE_Avi ? S_OK : S_FALSE;
}

HRESULT AviMuxOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!pMediaType) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Stream);
    pMediaType->SetSubtype(&MEDIASUBTYPE_Avi);
    return S_OK;
}

HRESULT AviMuxOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    if (!pAlloc || !pProps) return E_POINTER;
    ALLOCATOR_PROPERTIES want = *pProps, actual {};
    want.cBuffers = std::max<LONG>(want.cBuffers, 2);
    // Larger requests from downstream are kept. A smaller buffer than asked for is accepted below,
    // down to 16 bytes, because Send splits whatever does not fit.
    want.cbBuffer = std::max<LONG>(want.cbBuffer, kOutputBuffer);
    want.cbAlign = 1;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    return actual.cBuffers < 1 || actual.cbBuffer < 16 ? E_FAIL : S_OK;
}

// --- the filter -----------------------------------------------------------------

AviMux::AviMux(LPUNKNOWN pUnk, HRESULT *phr)
    : CBaseFilter(L"AVI Mux", pUnk, &m_filterLock, CLSID_AviDest, phr), m_output(this, &m_filterLock, phr)
{
    m_inputs.push_back(std::make_unique<AviMuxInput>(this, &m_filterLock, phr, 0));
}

AviMux::~AviMux() = default;

HRESULT STDMETHODCALLTYPE AviMux::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IConfigAviMux) return GetInterface(static_cast<IConfigAviMux *>(this), ppv);
    if (riid == IID_IConfigInterleaving) return GetInterface(static_cast<IConfigInterleaving *>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int AviMux::GetPinCount() { return int(m_inputs.size()) + 1; }

// The output comes after the inputs, so its number goes up by one whenever an input is added. A
// caller must not keep that number across connections.
CBasePin *AviMux::GetPin(int n)
{
    if (n >= 0 && n < int(m_inputs.size())) return m_inputs[size_t(n)].get();
    if (n == int(m_inputs.size())) return &m_output;
    return nullptr;
}

// Keeps one input free: once the last free one connects, another is appended. The pins are held by
// pointer, so growing the vector leaves their addresses valid, and the new pin version tells
// enumerators that their list is out of date.
void AviMux::OnInputConnected()
{
    // Called with the filter's lock held by the connection.
    for (const auto &input : m_inputs)
        if (!input->IsConnected()) return;
    HRESULT hr = S_OK;
    m_inputs.push_back(std::make_unique<AviMuxInput>(this, &m_filterLock, &hr, int(m_inputs.size())));
    IncrementPinVersion();
}

HRESULT STDMETHODCALLTYPE AviMux::Pause()
{
    {
        CAutoLock lock(&m_filterLock);
        // Only a start from stopped begins a new file. A pause while running must leave the
        // queues, positions and indexes alone, as the file goes on afterwards. The reset comes
        // before the base class's Pause, which activates the pins and so lets samples in.
        if (m_State == State_Stopped) {
            CAutoLock mux(&m_muxLock);
            m_streams.clear();
            for (const auto &input : m_inputs) {
                // Stops at the first free input so that a stream's number equals its pin's, which
                // Take and EndOf use to find the stream.
                if (!input->IsConnected()) break;
                Stream stream;
                stream.type = input->CurrentMediaType();
                m_streams.push_back(std::move(stream));
            }
            m_index.clear();
            m_headerRoom = 0;
            m_position = 0;
            // Without the old-index setting the file may grow into several RIFFs with standard and
            // super indexes. With it there is one RIFF and only the old index. The choice is fixed
            // here for the whole file, since it decides the header's size.
            m_extended = !m_oldIndex;
            m_riffs = 1;
            m_riffStart = m_moviStart = 0;
            m_firstMoviEnd = m_firstRiffEnd = 0;
            m_riffLimit = g_riffLimit.load();
            m_finished = false;
            m_failure = S_OK;
        }
    }
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE AviMux::SetMasterStream(LONG iStream)
{
    CAutoLock lock(&m_filterLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    if (iStream < -1) return E_INVALIDARG;
    m_master = iStream;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::GetMasterStream(LONG *pStream)
{
    if (!pStream) return E_POINTER;
    *pStream = m_master;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::SetOutputCompatibilityIndex(BOOL fOldIndex)
{
    CAutoLock lock(&m_filterLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    m_oldIndex = fOldIndex;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::GetOutputCompatibilityIndex(BOOL *pfOldIndex)
{
    if (!pfOldIndex) return E_POINTER;
    *pfOldIndex = m_oldIndex;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::put_Mode(InterleavingMode mode)
{
    CAutoLock lock(&m_filterLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    // Of the modes accepted, Flush treats only INTERLEAVE_FULL apart.
    if (mode < INTERLEAVE_NONE || mode > INTERLEAVE_NONE_BUFFERED) return E_INVALIDARG;
    m_mode = mode;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::get_Mode(InterleavingMode *pMode)
{
    if (!pMode) return E_POINTER;
    *pMode = m_mode;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::put_Interleaving(const REFERENCE_TIME *prtInterleave, const REFERENCE_TIME *prtPreroll)
{
    CAutoLock lock(&m_filterLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    // A null pointer leaves that value as it was, so either can be set alone.
    if (prtInterleave) m_interleave = *prtInterleave;
    if (prtPreroll) m_preroll = *prtPreroll;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AviMux::get_Interleaving(REFERENCE_TIME *prtInterleave, REFERENCE_TIME *prtPreroll)
{
    if (!prtInterleave || !prtPreroll) return E_POINTER;
    *prtInterleave = m_interleave;
    *prtPreroll = m_preroll;
    return S_OK;
}

// Keeps the first error and sends the abort event once. Later calls only hand their own code back,
// so EndOf may pass on an error that Flush has already reported.
HRESULT AviMux::Fail(HRESULT hr)
{
    if (SUCCEEDED(m_failure)) {
        m_failure = hr;
        NotifyEvent(EC_ERRORABORT, hr, 0);
    }
    return hr;
}

HRESULT AviMux::Take(int index, IMediaSample *sample)
{
    // Held through the writing as well, so the inputs' threads take turns and each chunk goes out
    // in one piece at a position nobody else moves.
    CAutoLock lock(&m_muxLock);
    if (FAILED(m_failure)) return m_failure;
    if (index < 0 || index >= int(m_streams.size())) return E_UNEXPECTED;
    Stream &stream = m_streams[size_t(index)];
    if (stream.ended) return E_UNEXPECTED;
    BYTE *data = nullptr;
    const LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || length < 0 || (length && !data)) return Fail(E_UNEXPECTED);
    Chunk chunk;
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT timed = sample->GetTime(&start, &stop);
    // An untimed chunk follows the one before in its stream.
    chunk.start = SUCCEEDED(timed) ? start : (stream.pending.empty() ? 0 : stream.pending.back().start);
    if (SUCCEEDED(timed) && stream.chunks == 0 && stream.pending.empty() && stop > start)
        stream.firstDuration = stop - start;
    // Compared with S_OK because IsSyncPoint answers no with S_FALSE, which is a success code too.
    chunk.key = sample->IsSyncPoint() == S_OK;
    // Copied, because the sender may reuse the sample's buffer once Receive returns, while the
    // chunk may wait here for other streams.
    chunk.data.assign(data, data + length);
    stream.pending.push_back(std::move(chunk));
    return Flush(false);
}

HRESULT AviMux::EndOf(int index)
{
    CAutoLock lock(&m_muxLock);
    if (index < 0 || index >= int(m_streams.size())) return E_UNEXPECTED;
    // Marked even after a failure and before the flush, since an ended stream with nothing queued
    // no longer holds the others back.
    m_streams[size_t(index)].ended = true;
    if (FAILED(m_failure)) return m_failure;
    // While another stream still runs, only what this end released is written. The last one to end
    // goes on to the indexes, the headers and the end of stream downstream.
    for (const Stream &stream : m_streams)
        if (!stream.ended) return Flush(false);
    HRESULT hr = Flush(true);
    if (SUCCEEDED(hr)) hr = Finish();
    if (FAILED(hr)) return Fail(hr);
    return m_output.DeliverEndOfStream();
}

// Writes queued chunks until none may go. In INTERLEAVE_FULL it takes the earliest start among the
// queue fronts, and waits while a running stream has nothing queued: fronts at 400000 and 200000
// send the second stream first, and equal starts send the lower number. In the other modes the
// first stream with a chunk goes at once, so chunks leave in the order they arrive.
HRESULT AviMux::Flush(bool all)
{
    for (;;) {
        int next = -1;
        for (size_t i = 0; i < m_streams.size(); ++i) {
            const Stream &stream = m_streams[i];
            if (stream.pending.empty()) {
                // A stream still to come may yet have the earliest chunk.
                if (!stream.ended && !all && m_mode == INTERLEAVE_FULL) return S_OK;
                continue;
            }
            if (m_mode != INTERLEAVE_FULL) {
                next = int(i);
                break;
            }
            if (next < 0 || stream.pending.front().start < m_streams[size_t(next)].pending.front().start)
                next = int(i);
        }
        if (next < 0) return S_OK;
        Stream &stream = m_streams[size_t(next)];
        Chunk chunk = std::move(stream.pending.front());
        stream.pending.pop_front();
        const HRESULT hr = WriteChunk(next, chunk);
        if (FAILED(hr)) {
            // The headers are brought up to date before the abort event goes out, as the event may
            // lead the application to stop the graph.
            CloseWritten();
            return Fail(hr);
        }
    }
}

// Two digits of the stream's number and two letters for its kind: stream 1 with audio is 01wb,
// stream 0 with BI_RGB video 00db, and other video or DV 00dc. The digits hold for numbers 0 to
// 99.
DWORD AviMux::ChunkId(int index) const
{
    char id[5] = { char('0' + index / 10), char('0' + index % 10), 'd', 'c', 0 };
    const CMediaType &type = m_streams[size_t(index)].type;
    if (IsAudio(type)) {
        id[2] = 'w';
        id[3] = 'b';
    } else if (IsVideo(type) && VideoOf(type).bmiHeader.biCompression == BI_RGB) {
        id[3] = 'b';
    }
    return Tag(id);
}

HRESULT AviMux::WriteChunk(int index, const Chunk &chunk)
{
    if (m_headerRoom == 0) {
        // Room for the headers as they will be; the counts change, the sizes do not.
        const ULONGLONG headers = 12 + HeaderList().size();
        // Rounds up to the alignment, with 8 bytes for the JUNK chunk's own header: headers of
        // 5000 bytes give 7055 / 2048 = 3 blocks, so 6144. The first chunk then goes to 6156,
        // behind the movie list's 12 bytes, and everything before stays unwritten until the end.
        m_headerRoom = (headers + 8 + kHeaderAlign - 1) / kHeaderAlign * kHeaderAlign;
        m_position = m_headerRoom + 12;
        m_riffStart = 0;
        m_moviStart = m_headerRoom;
    }
    const ULONGLONG size = chunk.data.size();
    const ULONGLONG padded = size + (size & 1);
    if (!m_extended) {
        // The RIFF sizes count in 32 bits; the index needs its room too.
        const ULONGLONG indexAfter = (m_index.size() + 1) * 16 + 8;
        if (m_position + 8 + padded + indexAfter > std::numeric_limits<DWORD>::max()) return STG_E_MEDIUMFULL;
    } else if (!FitsSegment(padded)) {
        // No segment entries means the current RIFF holds no chunk yet, so starting another would
        // give no more room.
        bool empty = true;
        for (const Stream &stream : m_streams) empty = empty && stream.segment.empty();
        // A chunk too large for a RIFF of its own cannot be written.
        if (empty) return STG_E_MEDIUMFULL;
        HRESULT hr = CloseSegment();
        if (FAILED(hr)) return hr;
        StartSegment();
        // Checked again, as a chunk may be too large even for a fresh RIFF.
        if (!FitsSegment(padded)) return STG_E_MEDIUMFULL;
    }
    Stream &stream = m_streams[size_t(index)];
    const DWORD id = ChunkId(index);
    BYTE head[8];
    for (int i = 0; i < 4; ++i) {
        head[i] = BYTE(id >> (8 * i));
        head[4 + i] = BYTE(DWORD(size) >> (8 * i));
    }
    HRESULT hr = Send(m_position, head, 8);
    if (SUCCEEDED(hr) && size) hr = Send(m_position + 8, chunk.data.data(), size);
    if (SUCCEEDED(hr) && (size & 1)) {
        const BYTE zero = 0;
        hr = Send(m_position + 8 + size, &zero, 1);
    }
    if (FAILED(hr)) return hr;
    if (m_riffs == 1) {
        // Old-index offsets count from the movi tag, so the first chunk's is 4. That index, like
        // firstRiffChunks for the main header, covers the first RIFF only.
        const ULONGLONG movi = m_headerRoom + 8;
        m_index.push_back({ id, chunk.key ? kKeyFrame : 0, DWORD(m_position - movi), DWORD(size) });
        ++stream.firstRiffChunks;
    }
    if (m_extended) {
        // The standard index points at the chunk's data.
        stream.segment.emplace_back(DWORD(m_position + 8 - m_moviStart), DWORD(size) | (chunk.key ? 0 : kNotKeyFrame));
        stream.segmentBytes += size;
    }
    // Moves on only after the whole chunk went out. After a failed Send the position is still the
    // end of the last whole chunk, which CloseWritten uses for its sizes.
    m_position += 8 + padded;
    ++stream.chunks;
    stream.bytes += size;
    stream.largest = std::max(stream.largest, DWORD(size));
    return S_OK;
}

bool AviMux::FitsSegment(ULONGLONG padded) const
{
    // What the RIFF holds with the chunk, its standard indexes and, in the
    // first, the old index.
    ULONGLONG end = m_position + 8 + padded;
    for (size_t i = 0; i < m_streams.size(); ++i) {
        // Each stream's standard index takes 32 bytes and 8 per entry. The new chunk is counted
        // for every stream though it joins one, so the estimate errs towards closing early and the
        // indexes still fit.
        const size_t entries = m_streams[i].segment.size() + 1;
        end += 32 + 8 * entries;
    }
    if (m_riffs == 1) end += (m_index.size() + 1) * 16 + 8;
    const ULONGLONG riff = end - m_riffStart;
    return riff <= m_riffLimit && riff <= std::numeric_limits<DWORD>::max();
}

// Ends the current RIFF: one standard index for each stream that has chunks in it, then the old
// index for the first RIFF, or the RIFF's own header for a later one. The first RIFF's header
// waits for HeaderArea.
HRESULT AviMux::CloseSegment()
{
    for (size_t i = 0; i < m_streams.size(); ++i) {
        Stream &stream = m_streams[i];
        if (stream.segment.empty()) continue;
        // The super index has room for so many RIFFs: the file is full.
        if (stream.supers.size() >= kSuperEntries) return STG_E_MEDIUMFULL;
        const DWORD id = ChunkId(int(i));
        Bytes ix;
        const char name[5] = { 'i', 'x', char('0' + i / 10), char('0' + i % 10), 0 };
        const size_t body = ix.Open(name);
        ix.Word(2);
        ix.out.push_back(0);
        ix.out.push_back(1);
        ix.Long(DWORD(stream.segment.size()));
        ix.Long(id);
        // The full 64-bit base of the entries' offsets. The offsets themselves need only 32 bits,
        // as they count from this RIFF's movie list.
        ix.Long(DWORD(m_moviStart));
        ix.Long(DWORD(m_moviStart >> 32));
        ix.Long(0);
        for (const auto &[offset, size] : stream.segment) {
            ix.Long(offset);
            ix.Long(size);
        }
        ix.Close(body);
        const HRESULT hr = Send(m_position, ix.out.data(), ix.out.size());
        if (FAILED(hr)) return hr;
        DWORD duration = DWORD(stream.segment.size());
        // Audio lasts as many blocks as it holds, not chunks: 176400 bytes in blocks of 4 are
        // 44100.
        if (IsAudio(stream.type)) duration = DWORD(stream.segmentBytes / std::max<WORD>(AudioOf(stream.type).nBlockAlign, 1));
        stream.supers.push_back({ m_position, DWORD(ix.out.size()), duration });
        m_position += ix.out.size();
        stream.segment.clear();
        stream.segmentBytes = 0;
    }
    if (m_riffs == 1) {
        m_firstMoviEnd = m_position;
        const std::vector<BYTE> idx = OldIndex();
        const HRESULT hr = Send(m_position, idx.data(), idx.size());
        if (FAILED(hr)) return hr;
        m_position += idx.size();
        m_firstRiffEnd = m_position;
        return S_OK;
    }
    const std::vector<BYTE> head = ExtensionHeader();
    // Goes back to the 24 bytes StartSegment skipped, because the sizes are known only now.
    // m_position stays at the end of the RIFF.
    return Send(m_riffStart, head.data(), head.size());
}

// Leaves 24 bytes for the new RIFF's header: 12 up to the movie list, where m_moviStart points,
// and 12 for the list's own header. It must follow CloseSegment, whose sizes and offsets still use
// the old starts.
void AviMux::StartSegment()
{
    ++m_riffs;
    m_riffStart = m_position;
    m_moviStart = m_position + 12;
    m_position += 24;
}

std::vector<BYTE> AviMux::ExtensionHeader() const
{
    Bytes head;
    head.Put("RIFF");
    head.Long(DWORD(m_position - m_riffStart - 8));
    head.Put("AVIX");
    head.Put("LIST");
    head.Long(DWORD(m_position - m_moviStart - 8));
    head.Put("movi");
    return head.out;
}

std::vector<BYTE> AviMux::OldIndex() const
{
    Bytes idx;
    const size_t body = idx.Open("idx1");
    for (const IndexEntry &entry : m_index) {
        idx.Long(entry.id);
        idx.Long(entry.flags);
        idx.Long(entry.offset);
        idx.Long(entry.size);
    }
    idx.Close(body);
    return idx.out;
}

HRESULT AviMux::Send(ULONGLONG position, const BYTE *data, size_t length)
{
    while (length) {
        IMediaSample *sample = nullptr;
        HRESULT hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        BYTE *to = nullptr;
        sample->GetPointer(&to);
        // Goes by the size of the buffer received, so 2.5 MiB through buffers of 1 MiB becomes
        // three samples of 1, 1 and 0.5 MiB, each stamped with its own byte range.
        const size_t n = std::min(length, size_t(sample->GetSize()));
        std::memcpy(to, data, n);
        sample->SetActualDataLength(LONG(n));
        REFERENCE_TIME at = REFERENCE_TIME(position), end = REFERENCE_TIME(position + n);
        sample->SetTime(&at, &end);
        hr = m_output.Deliver(sample);
        sample->Release();
        // S_FALSE counts as a failure too: the receiver takes no more, and going on would leave a
        // gap in the file.
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        position += n;
        data += n;
        length -= n;
    }
    return S_OK;
}

// Builds the hdrl list from the present counts. It is first called only to measure the room, so
// its length must depend on nothing that changes while writing: the counts are fixed-width fields,
// and the super index is filled to full length with or without entries.
std::vector<BYTE> AviMux::HeaderList(bool indexes) const
{
    Bytes b;
    const size_t hdrl = b.OpenList("hdrl");
    // The main header takes its frame rate and size from the first video.
    const Stream *video = nullptr;
    for (const Stream &stream : m_streams)
        if (IsVideo(stream.type) || IsInterleavedDV(stream.type)) {
            video = &stream;
            break;
        }
    REFERENCE_TIME frame = 0;
    LONG width = 0, height = 0;
    if (video && IsVideo(video->type)) {
        frame = VideoOf(video->type).AvgTimePerFrame;
        width = VideoOf(video->type).bmiHeader.biWidth;
        height = std::abs(VideoOf(video->type).bmiHeader.biHeight);
    } else if (video) {
        const auto *dv = reinterpret_cast<const DVINFO *>(video->type.Format());
        const bool pal = (dv->dwDVVAuxSrc & 0x200000) != 0;
        // Interleaved DV's size and rate are not fields of its format block, so one bit chooses
        // between 720x576 at 400000 and 720x480 at 333667, which RateOf turns into 30000/1001.
        frame = pal ? kSecond / 25 : 333667;
        width = 720;
        height = pal ? 576 : 480;
    }
    // Falls back on the length of the first sample when the format names no frame time. If that is
    // missing too, the main header says 0 and RateOf assumes 25 a second.
    if (frame <= 0 && video) frame = video->firstDuration;
    DWORD largest = 0;
    double bytesPerSecond = 0;
    for (const Stream &stream : m_streams) {
        largest = std::max(largest, stream.largest);
        if (IsAudio(stream.type)) bytesPerSecond += AudioOf(stream.type).nAvgBytesPerSec;
        else if (frame > 0) bytesPerSecond += double(stream.largest) * double(kSecond) / double(frame);
    }
    const size_t avih = b.Open("avih");
    b.Long(DWORD(std::max<REFERENCE_TIME>(frame, 0) / 10));
    // An upper estimate, taking each picture to be as large as the largest: 100000 bytes at 400000
    // units a frame make 2500000 a second. The cap keeps the value within a DWORD.
    b.Long(DWORD(std::min(bytesPerSecond, 4e9)));
    b.Long(0);
    b.Long(kHasIndex | kIsInterleaved | kTrustChunkType);
    b.Long(video ? video->firstRiffChunks : 0);
    b.Long(0);
    b.Long(DWORD(m_streams.size()));
    b.Long(largest + 8);
    b.Long(DWORD(width));
    b.Long(DWORD(height));
    for (int i = 0; i < 4; ++i) b.Long(0);
    b.Close(avih);

    for (const Stream &stream : m_streams) {
        const size_t strl = b.OpenList("strl");
        const size_t strh = b.Open("strh");
        if (IsAudio(stream.type)) {
            const WAVEFORMATEX &wave = AudioOf(stream.type);
            const WORD align = std::max<WORD>(wave.nBlockAlign, 1);
            b.Put("auds");
            b.Long(0);
            b.Long(0);
            b.Long(0);
            b.Long(0);
            // Audio counts in blocks: bytes per second over block size is the block rate, 176400 /
            // 4 = 44100, and the length below is in the same unit. A block size of 0 is taken as 1
            // to avoid dividing by zero.
            b.Long(align);
            b.Long(wave.nAvgBytesPerSec);
            b.Long(0);
            b.Long(DWORD(stream.bytes / align));
            b.Long(stream.largest);
            b.Long(0xFFFFFFFF);
            b.Long(align);
            for (int i = 0; i < 4; ++i) b.Word(0);
        } else {
            DWORD rate = 0, scale = 0;
            RateOf(frame, rate, scale);
            DWORD handler = 0;
            LONG w = width, h = height;
            if (IsVideo(stream.type)) {
                const BITMAPINFOHEADER &bmi = VideoOf(stream.type).bmiHeader;
                handler = bmi.biCompression == BI_RGB ? Tag("DIB ") : bmi.biCompression;
                w = bmi.biWidth;
                h = std::abs(bmi.biHeight);
                REFERENCE_TIME own = VideoOf(stream.type).AvgTimePerFrame;
                // The stream's own frame time comes first, then its first sample's length, then
                // the first video's, so several videos may differ in rate.
                RateOf(own > 0 ? own : stream.firstDuration > 0 ? stream.firstDuration : frame, rate, scale);
            } else {
                handler = Tag("dvsd");
            }
            b.Put(IsVideo(stream.type) ? "vids" : "iavs");
            b.Long(handler);
            b.Long(0);
            b.Long(0);
            b.Long(0);
            b.Long(scale);
            b.Long(rate);
            b.Long(0);
            b.Long(stream.chunks);
            b.Long(stream.largest);
            b.Long(0xFFFFFFFF);
            b.Long(0);
            b.Word(0);
            b.Word(0);
            b.Word(WORD(w));
            b.Word(WORD(h));
        }
        b.Close(strh);
        const size_t strf = b.Open("strf");
        const BYTE *format = stream.type.Format();
        const ULONG length = stream.type.FormatLength();
        if (IsAudio(stream.type)) {
            const WAVEFORMATEX &wave = AudioOf(stream.type);
            // Limited to the bytes the format block really has, whatever cbSize claims, so the
            // copy cannot read past its end.
            const WORD extra = WORD(std::min<ULONG>(wave.cbSize, length - sizeof(WAVEFORMATEX)));
            b.Word(wave.wFormatTag);
            b.Word(wave.nChannels);
            b.Long(wave.nSamplesPerSec);
            b.Long(wave.nAvgBytesPerSec);
            b.Word(wave.nBlockAlign);
            b.Word(wave.wBitsPerSample);
            b.Word(extra);
            b.Raw(format + sizeof(WAVEFORMATEX), extra);
        } else if (IsVideo(stream.type)) {
            const BITMAPINFOHEADER &bmi = VideoOf(stream.type).bmiHeader;
            b.Long(40);
            b.Long(DWORD(bmi.biWidth));
            // Keeps its sign here, which tells the order of the rows, while the main and stream
            // headers take the absolute height.
            b.Long(DWORD(bmi.biHeight));
            b.Word(bmi.biPlanes ? bmi.biPlanes : 1);
            b.Word(bmi.biBitCount);
            b.Long(bmi.biCompression);
            b.Long(bmi.biSizeImage);
            b.Long(DWORD(bmi.biXPelsPerMeter));
            b.Long(DWORD(bmi.biYPelsPerMeter));
            b.Long(bmi.biClrUsed);
            b.Long(bmi.biClrImportant);
            // Whatever follows the header in the format (a palette, codec data).
            const size_t after = sizeof(VIDEOINFOHEADER);
            if (length > after) b.Raw(format + after, length - after);
        } else {
            const auto *dv = reinterpret_cast<const DVINFO *>(format);
            for (DWORD v : { dv->dwDVAAuxSrc, dv->dwDVAAuxCtl, dv->dwDVAAuxSrc1, dv->dwDVAAuxCtl1, dv->dwDVVAuxSrc,
                             dv->dwDVVAuxCtl, dv->dwDVReserved[0], dv->dwDVReserved[1] })
                b.Long(v);
        }
        b.Close(strf);
        if (m_extended) {
            // The super index, in room for every RIFF the file may have.
            const size_t indx = b.Open(indexes ? "indx" : "JUNK");
            const size_t start = b.out.size();
            if (indexes) {
                b.Word(4);
                b.out.push_back(0);
                b.out.push_back(0);
                b.Long(DWORD(stream.supers.size()));
                // The stream's number comes from its address within m_streams, so the loop must go
                // by reference and not over copies.
                b.Long(ChunkId(int(&stream - m_streams.data())));
                for (int i = 0; i < 3; ++i) b.Long(0);
                for (const Stream::Super &super : stream.supers) {
                    b.Long(DWORD(super.position));
                    b.Long(DWORD(super.position >> 32));
                    b.Long(super.size);
                    b.Long(super.duration);
                }
            }
            b.out.resize(start + kSuperIndexBytes, 0);
            b.Close(indx);
        }
        b.Close(strl);
    }
    if (m_extended) {
        // The frames of the whole file, beyond the first RIFF's.
        const size_t odml = b.OpenList("odml");
        const size_t dmlh = b.Open("dmlh");
        const size_t start = b.out.size();
        // Counts the chunks of all RIFFs, where the main header's count stops at the first.
        b.Long(video ? video->chunks : 0);
        b.out.resize(start + kDmlhBytes, 0);
        b.Close(dmlh);
        b.Close(odml);
    }
    b.Close(hdrl);
    return b.out;
}

// Builds everything from position 0 up to the first chunk, exactly m_headerRoom + 12 bytes, with
// JUNK filling what the headers leave over. Returns nothing if they outgrew the room, as they
// would then run into the chunks; callers must check for that.
std::vector<BYTE> AviMux::HeaderArea(bool indexes) const
{
    // The first RIFF ends with its old index, or where the writing stopped.
    const ULONGLONG riffEnd = m_firstRiffEnd ? m_firstRiffEnd : m_position;
    const ULONGLONG moviEnd = m_firstMoviEnd ? m_firstMoviEnd : m_position;
    Bytes head;
    head.Put("RIFF");
    head.Long(DWORD(riffEnd - 8));
    head.Put("AVI ");
    const std::vector<BYTE> list = HeaderList(indexes);
    head.Raw(list.data(), list.size());
    if (head.out.size() + 8 > m_headerRoom) return {};
    const size_t junk = head.Open("JUNK");
    head.out.resize(size_t(m_headerRoom), 0);
    head.SetLong(junk - 4, DWORD(m_headerRoom - junk));
    head.Put("LIST");
    // Counted from the movi tag, so a file without chunks gets 4.
    head.Long(DWORD(moviEnd - (m_headerRoom + 8)));
    head.Put("movi");
    return head.out;
}

HRESULT AviMux::Finish()
{
    if (m_finished) return S_OK;
    // No chunk was ever written, so the layout is set here and the file still gets valid headers
    // with empty counts.
    if (m_headerRoom == 0) {
        const ULONGLONG headers = 12 + HeaderList().size();
        m_headerRoom = (headers + 8 + kHeaderAlign - 1) / kHeaderAlign * kHeaderAlign;
        m_position = m_headerRoom + 12;
        m_riffStart = 0;
        m_moviStart = m_headerRoom;
    }
    HRESULT hr = S_OK;
    // The indexes must come before the headers, which quote the ends and super index entries set
    // here.
    if (m_extended) {
        hr = CloseSegment();
    } else {
        // The old index behind the movie list.
        m_firstMoviEnd = m_position;
        const std::vector<BYTE> idx = OldIndex();
        hr = Send(m_position, idx.data(), idx.size());
        m_position += idx.size();
        m_firstRiffEnd = m_position;
    }
    if (FAILED(hr)) return hr;
    const std::vector<BYTE> head = HeaderArea(true);
    if (head.empty()) return E_UNEXPECTED;
    hr = Send(0, head.data(), head.size());
    if (SUCCEEDED(hr)) m_finished = true;
    return hr;
}

// After a failed write, makes the headers match what did get out. It does nothing when the headers
// are already final or when no layout was made.
void AviMux::CloseWritten()
{
    if (m_finished || m_headerRoom == 0) return;
    // The headers cover the chunks written whole. The super indexes name the
    // RIFFs that closed with their standard indexes; while none has, the file
    // is left without them, as one of the old kind whose index is missing.
    bool closed = false;
    for (const Stream &stream : m_streams) closed = closed || !stream.supers.empty();
    const std::vector<BYTE> head = HeaderArea(closed);
    if (head.empty()) return;
    std::vector<std::pair<ULONGLONG, std::vector<BYTE>>> writes { { 0, head } };
    // The RIFF open at the failure has no header yet, only its 24 skipped bytes, so it gets one
    // with its present sizes.
    if (m_riffs > 1) writes.emplace_back(m_riffStart, ExtensionHeader());
    // The headers lie before anything written: they fit where the chunk did
    // not. The writer refuses samples after its failure, so they go through
    // its stream when it has one.
    IStream *stream = nullptr;
    // GetConnected adds no reference, so only the stream interface queried from the pin is
    // released.
    IPin *writer = m_output.GetConnected();
    if (writer && SUCCEEDED(writer->QueryInterface(IID_IStream, reinterpret_cast<void **>(&stream))) && stream) {
        bool written = true;
        for (const auto &[at, bytes] : writes) {
            LARGE_INTEGER start {};
            start.QuadPart = LONGLONG(at);
            ULONG count = 0;
            written = written && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))
                && SUCCEEDED(stream->Write(bytes.data(), ULONG(bytes.size()), &count));
        }
        // Set only if each part went out; the first failure skips the rest.
        m_finished = written;
        stream->Release();
    } else {
        bool written = true;
        for (const auto &[at, bytes] : writes) written = written && SUCCEEDED(Send(at, bytes.data(), bytes.size()));
        m_finished = written;
    }
}

} // namespace vn::dshow
