/*
 * Turns wave-format audio into a RIFF WAVE byte stream inside a DirectShow graph. Receive on the
 * input pin copies each sample into a buffer of the output pin through Transform, which stamps it
 * with its byte range in the file, and then delivers it downstream. Pause from the stopped state
 * resets the counters and reserves the header's room; Stop fills that room once the data's size is
 * known. The stream lock keeps sample handling and header writing apart, while the filter lock
 * guards state changes.
 */
#include "export/exporters/WavDestFilter.h"

#include <readingif.h>

#include <cstring>
#include <limits>

namespace {

void PutTag(std::vector<BYTE> &out, size_t at, const char *tag) { std::memcpy(out.data() + at, tag, 4); }

void PutLong(std::vector<BYTE> &out, size_t at, DWORD value)
{
    // Lowest byte first, as RIFF wants: 1038 (0x40E) is stored as 0E 04 00 00.
    for (int i = 0; i < 4; ++i) out[at + i] = BYTE(value >> (8 * i));
}

} // namespace

CWavDestInputPin::CWavDestInputPin(CWavDestFilter *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseInputPin(L"WAV dest input", pFilter, pLock, phr, L"In"), m_pDest(pFilter)
{
}

HRESULT CWavDestInputPin::CheckMediaType(const CMediaType *pmt)
{
    // Header copies this format block into the file's "fmt " chunk, so other format types are
    // turned down.
    return *pmt->FormatType() == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CWavDestInputPin::Receive(IMediaSample *pSample)
{
    CAutoLock lock(&m_pDest->m_streamLock);
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // S_FALSE, which the base class gives during a flush, also ends here, so a flushed sample
    // takes up no file space.
    if (hr != S_OK) return hr;
    // A sample that does not go out leaves its room to the next one.
    const DWORD before = m_pDest->m_dataSize;
    IMediaSample *out = nullptr;
    hr = m_pDest->m_output.GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (SUCCEEDED(hr)) {
        hr = m_pDest->Transform(pSample, out);
        if (hr == S_OK) hr = m_pDest->m_output.Deliver(out);
        out->Release();
    }
    if (hr != S_OK) m_pDest->m_dataSize = before;
    return hr;
}

HRESULT STDMETHODCALLTYPE CWavDestInputPin::EndOfStream()
{
    CAutoLock lock(&m_pDest->m_streamLock);
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    return m_pDest->m_output.DeliverEndOfStream();
}

HRESULT STDMETHODCALLTYPE CWavDestInputPin::BeginFlush()
{
    // The input is marked first, so Receive refuses new samples before the flush travels on. The
    // stream lock is not taken, as a Receive blocked downstream may hold it.
    CBaseInputPin::BeginFlush();
    return m_pDest->m_output.DeliverBeginFlush();
}

HRESULT STDMETHODCALLTYPE CWavDestInputPin::EndFlush()
{
    CBaseInputPin::EndFlush();
    return m_pDest->m_output.DeliverEndFlush();
}

CWavDestOutputPin::CWavDestOutputPin(CWavDestFilter *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"WAV dest output", pFilter, pLock, phr, L"Out"), m_pDest(pFilter)
{
}

HRESULT CWavDestOutputPin::CheckMediaType(const CMediaType *pmt)
{
    return *pmt->Type() == MEDIATYPE_Stream && *pmt->Subtype() == MEDIASUBTYPE_WAVE ? S_OK : S_FALSE;
}

HRESULT CWavDestOutputPin::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!pMediaType) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Stream);
    pMediaType->SetSubtype(&MEDIASUBTYPE_WAVE);
    return S_OK;
}

HRESULT CWavDestOutputPin::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    if (!m_pDest->m_input.IsConnected()) return E_UNEXPECTED;
    if (!pAlloc || !pProps) return E_POINTER;
    ALLOCATOR_PROPERTIES input {};
    IMemAllocator *upstream = m_pDest->m_input.Allocator();
    if (!upstream || FAILED(upstream->GetProperties(&input))) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want = *pProps;
    want.cBuffers = 1;
    want.cbAlign = 1;
    // Samples are copied whole, so an output buffer must hold the largest input one; Transform
    // refuses a longer sample.
    want.cbBuffer = input.cbBuffer;
    ALLOCATOR_PROPERTIES actual {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    return actual.cBuffers < 1 || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

CWavDestFilter::CWavDestFilter(LPUNKNOWN pUnk, HRESULT *phr)
    : CBaseFilter(L"Quarn WAV Dest", pUnk, &m_filterLock, CLSID_WavDest, phr), m_input(this, &m_filterLock, phr),
      m_output(this, &m_filterLock, phr)
{
}

CWavDestFilter::~CWavDestFilter() = default;

CBasePin *CWavDestFilter::GetPin(int n)
{
    if (n == 0) return &m_input;
    if (n == 1) return &m_output;
    return nullptr;
}

HRESULT STDMETHODCALLTYPE CWavDestFilter::Pause()
{
    {
        CAutoLock lock(&m_filterLock);
        // Pausing a running filter must keep the counts, or later samples would land on earlier
        // bytes.
        if (m_State == State_Stopped) StartStreaming();
    }
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE CWavDestFilter::Stop()
{
    bool wasStreaming = false;
    {
        CAutoLock lock(&m_filterLock);
        wasStreaming = m_State != State_Stopped;
    }
    // The stream lock must not be taken before this call: a Receive may hold it while waiting for
    // a buffer, and stopping the pins is what ends that wait.
    HRESULT hr = CBaseFilter::Stop();
    if (wasStreaming) {
        // Samples still on their way finish before the header goes in front.
        CAutoLock lock(&m_streamLock);
        m_headerResult = StopStreaming();
    }
    return hr;
}

void CWavDestFilter::StartStreaming()
{
    // The 28 bytes are 12 for RIFF, its size and WAVE, 8 for the format chunk's head and 8 for the
    // data chunk's; an 18-byte format block gives 46.
    m_headerSize = m_input.CurrentMediaType().FormatLength() + 28;
    m_dataSize = 0;
    m_headerResult = S_OK;
}

std::vector<BYTE> CWavDestFilter::Header() const
{
    const CMediaType &in = m_input.CurrentMediaType();
    const DWORD format = in.FormatLength();
    std::vector<BYTE> header(format + 28, 0);
    PutTag(header, 0, "RIFF");
    // The RIFF size leaves out its own first eight bytes: 1000 data bytes behind a 46-byte header
    // give 1038.
    PutLong(header, 4, m_dataSize + DWORD(header.size()) - 8);
    PutTag(header, 8, "WAVE");
    PutTag(header, 12, "fmt ");
    PutLong(header, 16, format);
    if (format) std::memcpy(header.data() + 20, in.Format(), format);
    PutTag(header, 20 + format, "data");
    PutLong(header, 24 + format, m_dataSize);
    return header;
}

HRESULT CWavDestFilter::StopStreaming()
{
    IPin *peer = m_output.GetConnected();
    if (!peer) return E_FAIL;
    IStream *stream = nullptr;
    if (FAILED(peer->QueryInterface(IID_IStream, reinterpret_cast<void **>(&stream))) || !stream) return S_FALSE;
    const std::vector<BYTE> header = Header();
    LARGE_INTEGER zero {};
    HRESULT hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) {
        ULONG written = 0;
        hr = stream->Write(header.data(), ULONG(header.size()), &written);
        if (SUCCEEDED(hr) && written != header.size()) hr = STG_E_MEDIUMFULL;
    }
    stream->Release();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CWavDestFilter::Transform(IMediaSample *pIn, IMediaSample *pOut)
{
    if (!pIn || !pOut) return E_POINTER;
    BYTE *from = nullptr, *to = nullptr;
    pIn->GetPointer(&from);
    pOut->GetPointer(&to);
    const LONG length = pIn->GetActualDataLength();
    if (length < 0 || length > pOut->GetSize()) return E_FAIL;
    if (length) std::memcpy(to, from, size_t(length));
    REFERENCE_TIME start = 0, stop = 0;
    if (pIn->GetTime(&start, &stop) == S_OK) pOut->SetTime(&start, &stop);
    LONGLONG mstart = 0, mstop = 0;
    if (pIn->GetMediaTime(&mstart, &mstop) == S_OK) pOut->SetMediaTime(&mstart, &mstop);
    AM_MEDIA_TYPE *type = nullptr;
    if (pIn->GetMediaType(&type) == S_OK && type) {
        pOut->SetMediaType(type);
        DeleteMediaType(type);
    }
    pOut->SetActualDataLength(length);
    const ULONGLONG n = ULONGLONG(pOut->GetActualDataLength());
    // With a 46-byte header the first 1000-byte sample covers 46 to 1046 and the next starts at
    // 1046. The sum is 64-bit so that passing the 32-bit limit of the RIFF sizes is noticed, not
    // wrapped.
    const ULONGLONG first = ULONGLONG(m_headerSize) + m_dataSize;
    if (first + n > std::numeric_limits<DWORD>::max()) return E_FAIL;
    REFERENCE_TIME at = REFERENCE_TIME(first), end = REFERENCE_TIME(first + n);
    // Replaces the stream time copied above, since the file writer downstream places each sample
    // by these positions.
    pOut->SetTime(&at, &end);
    m_dataSize += DWORD(n);
    return S_OK;
}
