#include "dshow/filters/AviMux.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "readingif.h"

#include <amvideo.h>
#include <dvinfo.h>
#include <mmreg.h>

#include <algorithm>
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
constexpr DWORD kKeyFrame = 0x10;
// The movie list starts on a boundary of this many bytes.
constexpr ULONGLONG kHeaderAlign = 2048;
// Buffers of the output: a chunk larger than one goes out in pieces.
constexpr LONG kOutputBuffer = 1 << 20;
constexpr REFERENCE_TIME kSecond = 10000000;

DWORD Tag(const char *tag)
{
    return DWORD(BYTE(tag[0])) | DWORD(BYTE(tag[1])) << 8 | DWORD(BYTE(tag[2])) << 16 | DWORD(BYTE(tag[3])) << 24;
}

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
    size_t OpenList(const char *kind)
    {
        const size_t at = Open("LIST");
        Put(kind);
        return at;
    }
    void Close(size_t body)
    {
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
    if (duration <= 0) duration = kSecond / 25;
    for (DWORD n : { 24u, 30u, 60u }) {
        const double exact = double(kSecond) * 1001.0 / (n * 1000.0);
        if (std::abs(double(duration) - exact) <= 1.0) {
            rate = n * 1000;
            scale = 1001;
            return;
        }
    }
    const ULONGLONG g = std::gcd(ULONGLONG(duration), ULONGLONG(kSecond));
    rate = DWORD(kSecond / g);
    scale = DWORD(ULONGLONG(duration) / g);
}

} // namespace

HRESULT CreateAviMux(REFIID riid, void **ppv) { return CreateUnknown<AviMux>(riid, ppv); }

// --- pins ---------------------------------------------------------------------

AviMuxInput::AviMuxInput(AviMux *pFilter, CCritSec *pLock, HRESULT *phr, int index)
    : CBaseInputPin(L"AVI Mux input", pFilter, pLock, phr, (L"Input " + std::to_wstring(index + 1)).c_str()),
      m_pMux(pFilter), m_index(index)
{
}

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
    if (hr != S_OK) return hr;
    hr = m_pMux->Take(m_index, pSample);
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

CBasePin *AviMux::GetPin(int n)
{
    if (n >= 0 && n < int(m_inputs.size())) return m_inputs[size_t(n)].get();
    if (n == int(m_inputs.size())) return &m_output;
    return nullptr;
}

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
        if (m_State == State_Stopped) {
            CAutoLock mux(&m_muxLock);
            m_streams.clear();
            for (const auto &input : m_inputs) {
                if (!input->IsConnected()) break;
                Stream stream;
                stream.type = input->CurrentMediaType();
                m_streams.push_back(std::move(stream));
            }
            m_index.clear();
            m_headerRoom = 0;
            m_position = 0;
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
    chunk.key = sample->IsSyncPoint() == S_OK;
    chunk.data.assign(data, data + length);
    stream.pending.push_back(std::move(chunk));
    return Flush(false);
}

HRESULT AviMux::EndOf(int index)
{
    CAutoLock lock(&m_muxLock);
    if (index < 0 || index >= int(m_streams.size())) return E_UNEXPECTED;
    m_streams[size_t(index)].ended = true;
    if (FAILED(m_failure)) return m_failure;
    for (const Stream &stream : m_streams)
        if (!stream.ended) return Flush(false);
    HRESULT hr = Flush(true);
    if (SUCCEEDED(hr)) hr = Finish();
    if (FAILED(hr)) return Fail(hr);
    return m_output.DeliverEndOfStream();
}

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
            CloseWritten();
            return Fail(hr);
        }
    }
}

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
        m_headerRoom = (headers + 8 + kHeaderAlign - 1) / kHeaderAlign * kHeaderAlign;
        m_position = m_headerRoom + 12;
    }
    const ULONGLONG size = chunk.data.size();
    const ULONGLONG padded = size + (size & 1);
    // The RIFF sizes count in 32 bits; the index needs its room too.
    const ULONGLONG indexAfter = (m_index.size() + 1) * 16 + 8;
    if (m_position + 8 + padded + indexAfter > std::numeric_limits<DWORD>::max()) return STG_E_MEDIUMFULL;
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
    const ULONGLONG movi = m_headerRoom + 8;
    m_index.push_back({ id, chunk.key ? kKeyFrame : 0, DWORD(m_position - movi), DWORD(size) });
    m_position += 8 + padded;
    ++stream.chunks;
    stream.bytes += size;
    stream.largest = std::max(stream.largest, DWORD(size));
    return S_OK;
}

HRESULT AviMux::Send(ULONGLONG position, const BYTE *data, size_t length)
{
    while (length) {
        IMediaSample *sample = nullptr;
        HRESULT hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        BYTE *to = nullptr;
        sample->GetPointer(&to);
        const size_t n = std::min(length, size_t(sample->GetSize()));
        std::memcpy(to, data, n);
        sample->SetActualDataLength(LONG(n));
        REFERENCE_TIME at = REFERENCE_TIME(position), end = REFERENCE_TIME(position + n);
        sample->SetTime(&at, &end);
        hr = m_output.Deliver(sample);
        sample->Release();
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        position += n;
        data += n;
        length -= n;
    }
    return S_OK;
}

std::vector<BYTE> AviMux::HeaderList() const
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
        frame = pal ? kSecond / 25 : 333667;
        width = 720;
        height = pal ? 576 : 480;
    }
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
    b.Long(DWORD(std::min(bytesPerSecond, 4e9)));
    b.Long(0);
    b.Long(kHasIndex | kIsInterleaved | kTrustChunkType);
    b.Long(video ? video->chunks : 0);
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
        b.Close(strl);
    }
    b.Close(hdrl);
    return b.out;
}

HRESULT AviMux::Finish()
{
    if (m_finished) return S_OK;
    if (m_headerRoom == 0) {
        const ULONGLONG headers = 12 + HeaderList().size();
        m_headerRoom = (headers + 8 + kHeaderAlign - 1) / kHeaderAlign * kHeaderAlign;
        m_position = m_headerRoom + 12;
    }
    // The old index behind the movie list.
    Bytes idx;
    const size_t body = idx.Open("idx1");
    for (const IndexEntry &entry : m_index) {
        idx.Long(entry.id);
        idx.Long(entry.flags);
        idx.Long(entry.offset);
        idx.Long(entry.size);
    }
    idx.Close(body);
    const ULONGLONG moviEnd = m_position;
    HRESULT hr = Send(moviEnd, idx.out.data(), idx.out.size());
    if (FAILED(hr)) return hr;
    const ULONGLONG fileEnd = moviEnd + idx.out.size();

    Bytes head;
    head.Put("RIFF");
    head.Long(DWORD(fileEnd - 8));
    head.Put("AVI ");
    const std::vector<BYTE> list = HeaderList();
    head.Raw(list.data(), list.size());
    if (head.out.size() + 8 > m_headerRoom) return E_UNEXPECTED;
    const size_t junk = head.Open("JUNK");
    head.out.resize(size_t(m_headerRoom), 0);
    head.SetLong(junk - 4, DWORD(m_headerRoom - junk));
    head.Put("LIST");
    head.Long(DWORD(moviEnd - (m_headerRoom + 8)));
    head.Put("movi");
    hr = Send(0, head.out.data(), head.out.size());
    if (SUCCEEDED(hr)) m_finished = true;
    return hr;
}

void AviMux::CloseWritten()
{
    if (m_finished || m_headerRoom == 0) return;
    Bytes head;
    head.Put("RIFF");
    head.Long(DWORD(m_position - 8));
    head.Put("AVI ");
    const std::vector<BYTE> list = HeaderList();
    head.Raw(list.data(), list.size());
    if (head.out.size() + 8 > m_headerRoom) return;
    const size_t junk = head.Open("JUNK");
    head.out.resize(size_t(m_headerRoom), 0);
    head.SetLong(junk - 4, DWORD(m_headerRoom - junk));
    head.Put("LIST");
    head.Long(DWORD(m_position - (m_headerRoom + 8)));
    head.Put("movi");
    // The headers lie before anything written: they fit where the chunk did
    // not. The writer refuses samples after its failure, so they go through
    // its stream when it has one.
    IStream *stream = nullptr;
    IPin *writer = m_output.GetConnected();
    if (writer && SUCCEEDED(writer->QueryInterface(IID_IStream, reinterpret_cast<void **>(&stream))) && stream) {
        LARGE_INTEGER start {};
        ULONG written = 0;
        if (SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))
            && SUCCEEDED(stream->Write(head.out.data(), ULONG(head.out.size()), &written)))
            m_finished = true;
        stream->Release();
    } else if (SUCCEEDED(Send(0, head.out.data(), head.out.size()))) {
        m_finished = true;
    }
}

} // namespace vn::dshow
