/*
 * Builds a filter graph for one file and answers queries from records made while it is built. Open
 * has the base builder walk the source; BuildUnconnectedOutputPin gives an output its own
 * renderer, and OnReachedRenderer appends a record that ReadStreamInfo fills. For interleaved DV,
 * Open then pauses the graph and reads the records again. The queries look only at those records,
 * so Open must come first, and the per-stream ones also need SetCurrentStream.
 */
#include "readers/dshow/MineMediaDet.h"

#include "engine/dshow/MinerRenderer.h"

#include <objbase.h>

#include <new>

namespace QuarnAV {

namespace {

template <class T> void Hold(T*& slot, T* value)
{
    // Taken before the old reference is dropped: if slot and value are the same object, releasing
    // first could destroy it.
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

// In milliseconds; bounds the wait in Open for a pause still under way.
constexpr DWORD kPauseWait = 3000;

} // namespace

// The pointers start out null through their initialisers, so the assignment has nothing stale to
// release.
CMineMediaDet::StreamRecord::StreamRecord(const StreamRecord& other) { *this = other; }

CMineMediaDet::StreamRecord& CMineMediaDet::StreamRecord::operator=(const StreamRecord& other)
{
    if (this == &other)
        return *this;
    length = other.length;
    frameCount = other.frameCount;
    sampleCount = other.sampleCount;
    connectionType = other.connectionType;
    offeredTypes = other.offeredTypes;
    Hold(pin, other.pin);
    Hold(dvInputPin, other.dvInputPin);
    Hold(dvDecoder, other.dvDecoder);
    return *this;
}

CMineMediaDet::StreamRecord::~StreamRecord()
{
    Hold<IPin>(pin, nullptr);
    Hold<IPin>(dvInputPin, nullptr);
    Hold<IIPDVDec>(dvDecoder, nullptr);
}

CMineMediaDet::~CMineMediaDet()
{
    // The records first, then the builder's members and the graph.
    m_streams.clear();
}

HRESULT CMineMediaDet::Open(LPCWSTR path)
{
    // One object opens one file: the name is stored before anything can fail, so a second call is
    // refused even after a failed first one.
    if (!path || !*path || !m_fileName.empty())
        return E_FAIL;
    m_fileName = path;
    IFilterGraph* graph = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph,
                                  reinterpret_cast<void**>(&graph));
    if (FAILED(hr))
        return hr;
    SetGraph(graph);
    // m_graph is used after this release, so the code counts on SetGraph having taken a reference
    // of its own.
    graph->Release();

    IGraphBuilder* builder = nullptr;
    hr = m_graph->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&builder));
    if (FAILED(hr))
        return hr;
    IBaseFilter* source = nullptr;
    hr = builder->AddSourceFilter(path, L"Source", &source);
    builder->Release();
    if (FAILED(hr))
        return hr;
    hr = BuildFromFilter(source);
    source->Release();
    if (FAILED(hr))
        return hr;

    if (HasInterleavedDV()) {
        static const int resolutions[] = { DVRESOLUTION_FULL, DVRESOLUTION_HALF, DVRESOLUTION_QUARTER, DVRESOLUTION_DC };
        for (size_t i = 0; i < m_streams.size(); ++i) {
            IIPDVDec* decoder = m_streams[i].dvDecoder;
            // ReadStreamInfo appends types, so the list is emptied once here and not in each pass;
            // it gathers what the pin offers at every resolution that could be paused.
            if (decoder)
                m_streams[i].offeredTypes.clear();
            const int passes = decoder ? 4 : 1;
            for (int pass = 0; pass < passes; ++pass) {
                if (decoder)
                    decoder->put_IPDisplay(resolutions[pass]);
                IMediaControl* control = nullptr;
                if (FAILED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control))))
                    continue;
                const HRESULT paused = control->Pause();
                if (FAILED(paused)) {
                    control->Release();
                    continue;
                }
                // S_FALSE means the pause has not finished; the wait gives the filters time to
                // settle before the pin is asked.
                if (paused == S_FALSE) {
                    OAFilterState state;
                    control->GetState(kPauseWait, &state);
                }
                ReadStreamInfo(i);
                control->Stop();
                control->Release();
            }
        }
    }
    return S_OK;
}

HRESULT CMineMediaDet::BuildUnconnectedOutputPin(IPin* output)
{
    if (!output)
        return E_POINTER;
    HRESULT hr = S_OK;
    auto* renderer = new (std::nothrow) CMinerRenderer(nullptr, nullptr, &hr);
    if (!renderer)
        return E_OUTOFMEMORY;
    IBaseFilter* filter = nullptr;
    // A base-class object starts with a count of zero. This temporary reference carries it through
    // the query, and on failure its release destroys the renderer.
    renderer->NonDelegatingAddRef();
    if (FAILED(hr) || FAILED(renderer->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)))) {
        renderer->NonDelegatingRelease();
        return E_OUTOFMEMORY;
    }
    renderer->NonDelegatingRelease();
    hr = m_graph->AddFilter(filter, L"Quarn AV Renderer");
    if (FAILED(hr)) {
        filter->Release();
        return hr;
    }
    IEnumPins* pins = nullptr;
    IPin* input = nullptr;
    hr = filter->EnumPins(&pins);
    if (SUCCEEDED(hr) && pins) {
        if (pins->Next(1, &input, nullptr) != S_OK)
            input = nullptr;
        pins->Release();
    }
    if (SUCCEEDED(hr) && input) {
        hr = ConnectOutputPin(output, input);
        input->Release();
        if (SUCCEEDED(hr)) {
            filter->Release();
            return hr;
        }
    } else if (SUCCEEDED(hr)) {
        // The enumeration succeeded but gave no pin; keeping its success code would report the
        // output as connected.
        hr = E_FAIL;
    }
    // A renderer that nothing feeds must not stay in the graph.
    m_graph->RemoveFilter(filter);
    filter->Release();
    return hr;
}

HRESULT CMineMediaDet::OnReachedRenderer(IPin* output)
{
    if (!output)
        return E_POINTER;
    // A second record for the same pin would count its stream twice.
    for (const StreamRecord& record : m_streams)
        if (record.pin == output)
            return S_FALSE;
    StreamRecord record;
    Hold(record.pin, output);
    // The DV pin and decoder are whatever the builder holds at this moment, possibly null. A null
    // decoder means a single pass in Open.
    Hold(record.dvInputPin, m_dvInputPin);
    Hold(record.dvDecoder, m_dvDecoder);
    // The vector's copy holds its own references. It stays in the list even if the read below
    // fails.
    m_streams.push_back(record);
    return ReadStreamInfo(m_streams.size() - 1);
}

HRESULT CMineMediaDet::ReadStreamInfo(size_t index)
{
    if (index >= m_streams.size())
        return E_INVALIDARG;
    StreamRecord& record = m_streams[index];
    if (!record.pin)
        return E_UNEXPECTED;
    AM_MEDIA_TYPE connection {};
    HRESULT hr = record.pin->ConnectionMediaType(&connection);
    if (FAILED(hr))
        return hr;
    // The assignment copies the format block, so the pin's copy can be freed at once.
    record.connectionType = connection;
    FreeMediaType(connection);

    IEnumMediaTypes* types = nullptr;
    if (SUCCEEDED(record.pin->EnumMediaTypes(&types)) && types) {
        AM_MEDIA_TYPE* mt = nullptr;
        while (types->Next(1, &mt, nullptr) == S_OK && mt) {
            record.offeredTypes.emplace_back(*mt);
            DeleteMediaType(mt);
            mt = nullptr;
        }
        types->Release();
    }

    IMediaSeeking* seeking = nullptr;
    if (SUCCEEDED(record.pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))) && seeking) {
        // The length is read before the time format is switched, since it is kept in 100 ns units.
        LONGLONG value = 0;
        if (SUCCEEDED(seeking->GetDuration(&value)))
            record.length = value;
        // After SetTimeFormat the same GetDuration call counts frames. If a step does not return
        // S_OK, the count keeps its earlier value, -1 in a new record. Only the low 32 bits are
        // kept: 0x100000005 becomes 5.
        if (seeking->IsFormatSupported(&TIME_FORMAT_FRAME) == S_OK && seeking->SetTimeFormat(&TIME_FORMAT_FRAME) == S_OK
            && seeking->GetDuration(&value) == S_OK)
            record.frameCount = LONG(value & 0xFFFFFFFF);
        if (seeking->IsFormatSupported(&TIME_FORMAT_SAMPLE) == S_OK && seeking->SetTimeFormat(&TIME_FORMAT_SAMPLE) == S_OK
            && seeking->GetDuration(&value) == S_OK)
            record.sampleCount = LONG(value & 0xFFFFFFFF);
        // Back to 100 ns units, which the next read of this pin needs for its length.
        seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        seeking->Release();
    }
    // Each read replaces the connection type, so the aspect must be set again after it.
    AdjustDVPictureAspect(record);
    return S_OK;
}

// Sets 16:9 when the low three bits of the flag byte are not all zero: 0x02 does, 0x08 does not.
// Only the record's copy of the type changes, not the pin's connection or the offered types.
void CMineMediaDet::AdjustDVPictureAspect(StreamRecord& record)
{
    if (!record.dvInputPin)
        return;
    AM_MEDIA_TYPE dv {};
    if (FAILED(record.dvInputPin->ConnectionMediaType(&dv)))
        return;
    // Byte 21 of the DV block: the second byte of the video auxiliary control.
    if (dv.formattype == FORMAT_DvInfo && dv.pbFormat && dv.cbFormat > 21
        && *record.connectionType.FormatType() == FORMAT_VideoInfo2 && record.connectionType.Format()
        && record.connectionType.FormatLength() >= sizeof(VIDEOINFOHEADER2) && (dv.pbFormat[21] & 0x07) != 0) {
        auto* vih = reinterpret_cast<VIDEOINFOHEADER2*>(record.connectionType.Format());
        vih->dwPictAspectRatioX = 16;
        vih->dwPictAspectRatioY = 9;
    }
    FreeMediaType(dv);
}

// The current stream starts at -1, so per-stream queries fail until SetCurrentStream has accepted
// an index.
HRESULT CMineMediaDet::CheckQuery(const void* out) const
{
    if (!out)
        return E_POINTER;
    if (m_fileName.empty() || m_currentStream < 0 || size_t(m_currentStream) >= m_streams.size())
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CMineMediaDet::GetOutputStreamCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    // The name is also set when Open failed part way; the count then covers the records made up to
    // that point.
    if (m_fileName.empty())
        return E_INVALIDARG;
    *count = LONG(m_streams.size());
    return S_OK;
}

HRESULT CMineMediaDet::SetCurrentStream(LONG index)
{
    // A refused index leaves the earlier selection in place.
    if (index < 0 || size_t(index) >= m_streams.size())
        return E_INVALIDARG;
    m_currentStream = index;
    return S_OK;
}

HRESULT CMineMediaDet::GetStreamType(GUID* type)
{
    if (!type)
        return E_POINTER;
    // The same conditions as in CheckQuery, but reported as E_FAIL.
    if (m_fileName.empty() || m_currentStream < 0 || size_t(m_currentStream) >= m_streams.size())
        return E_FAIL;
    *type = *m_streams[size_t(m_currentStream)].connectionType.Type();
    return S_OK;
}

HRESULT CMineMediaDet::GetFrameRate(double* rate)
{
    HRESULT hr = CheckQuery(rate);
    if (FAILED(hr))
        return hr;
    const CMediaType& mt = m_streams[size_t(m_currentStream)].connectionType;
    // 48 bytes are the 40 before the frame time plus its own 8.
    if ((*mt.FormatType() != FORMAT_VideoInfo && *mt.FormatType() != FORMAT_VideoInfo2) || !mt.Format()
        || mt.FormatLength() < 48)
        return VFW_E_INVALIDMEDIATYPE;
    // The average time per frame sits at byte 40 of both headers.
    REFERENCE_TIME perFrame = 0;
    memcpy(&perFrame, mt.Format() + 40, sizeof perFrame);
    // Avoids a division by zero; rate is left unwritten. A time of 400000 would give 25 frames a
    // second.
    if (perFrame == 0)
        return S_FALSE;
    *rate = 10000000.0 / double(perFrame);
    return S_OK;
}

// A length of 25000000 gives 2.5 seconds. If the duration could not be read, the result is 0 with
// S_OK.
HRESULT CMineMediaDet::GetStreamLength(double* seconds)
{
    HRESULT hr = CheckQuery(seconds);
    if (FAILED(hr))
        return hr;
    *seconds = double(m_streams[size_t(m_currentStream)].length) * 0.0000001;
    return S_OK;
}

HRESULT CMineMediaDet::GetFrameCount(LONG* count)
{
    HRESULT hr = CheckQuery(count);
    if (FAILED(hr))
        return hr;
    const LONG frames = m_streams[size_t(m_currentStream)].frameCount;
    // ReadStreamInfo got no frame count from the pin.
    if (frames == -1)
        return E_FAIL;
    *count = frames;
    return S_OK;
}

HRESULT CMineMediaDet::GetSampleCount(LONG* count)
{
    HRESULT hr = CheckQuery(count);
    if (FAILED(hr))
        return hr;
    const LONG samples = m_streams[size_t(m_currentStream)].sampleCount;
    // Likewise, the pin gave no length in samples.
    if (samples == -1)
        return E_FAIL;
    *count = samples;
    return S_OK;
}

HRESULT CMineMediaDet::GetMediaTypeCount(ULONG* count)
{
    HRESULT hr = CheckQuery(count);
    if (FAILED(hr))
        return hr;
    *count = ULONG(m_streams[size_t(m_currentStream)].offeredTypes.size());
    return S_OK;
}

HRESULT CMineMediaDet::GetMediaTypes(ULONG first, ULONG count, AM_MEDIA_TYPE** types)
{
    HRESULT hr = CheckQuery(types);
    if (FAILED(hr))
        return hr;
    const auto& offered = m_streams[size_t(m_currentStream)].offeredTypes;
    const ULONG total = ULONG(offered.size());
    // Added in 64 bits: with first 1 and count 0xFFFFFFFF a 32-bit sum would wrap to 0 and pass. A
    // first equal to total is refused even for a count of 0.
    if (first >= total || ULONGLONG(first) + count > total)
        return E_INVALIDARG;
    auto it = offered.begin();
    std::advance(it, first);
    for (ULONG i = 0; i < count; ++i, ++it) {
        types[i] = CreateMediaType(&*it);
        // All or nothing: the copies made so far are freed, so after a failure the caller must not
        // free the entries.
        if (!types[i]) {
            for (ULONG j = 0; j < i; ++j)
                DeleteMediaType(types[j]);
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

} // namespace QuarnAV
