/*
 * Base filters with one input and one output pin, built on the DirectShow base classes:
 * CReconFilter copies each sample into a new buffer, CReconIPFilter works on it in place when both
 * pins share an allocator. The pins call back into the filter, which decides on types, buffers and
 * data. A type proposed on one side may need the other side to be reconnected, so CheckMediaType,
 * SetMediaType and CompleteConnect work as a chain across both pins. The filter lock covers state
 * changes and flushes, the receive lock covers samples, the end of the stream and the last part of
 * a stop; Stop, which needs both, takes the filter lock first.
 */
#include "export/graph/ReconFilter.h"

#include <dshow.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// GUID_NULL on either side is a wildcard, so a partly given type can match a full one.
bool GuidMatches(const GUID& a, const GUID& b)
{
    return a == GUID_NULL || b == GUID_NULL || a == b;
}

// The media types a pin offers, read again from the start when its
// enumerator falls out of step.
std::vector<CMediaType> PinTypes(IPin* pin)
{
    // The list holds copies, so it stays valid when a caller disconnects the pin it came from. It
    // is empty for a null pin or one without an enumerator.
    std::vector<CMediaType> types;
    IEnumMediaTypes* types_ = nullptr;
    if (!pin || FAILED(pin->EnumMediaTypes(&types_)) || !types_)
        return types;
    for (int attempt = 0; attempt < 2; ++attempt) {
        types.clear();
        AM_MEDIA_TYPE* type = nullptr;
        HRESULT hr;
        while ((hr = types_->Next(1, &type, nullptr)) == S_OK) {
            types.emplace_back(*type);
            // CMediaType has copied the format block, so the enumerator's own is freed at once.
            DeleteMediaType(type);
        }
        // Out of sync means that the pin's types changed half way, so the list is started afresh,
        // once; another result ends the reading.
        if (hr != VFW_E_ENUM_OUT_OF_SYNC)
            break;
        types_->Reset();
    }
    types_->Release();
    return types;
}

// The in-place pins: the input hands out the downstream pin's allocator, so
// that samples pass through without a copy whenever both sides agree.
class CReconIPInputPin : public CReconInputPin
{
public:
    using CReconInputPin::CReconInputPin;

    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override
    {
        // With no connected output, or when downstream has no allocator to give, the base class
        // supplies one.
        CReconOutputPin* output = m_filter->OutputPin();
        if (output && output->IsConnected() && output->DownstreamInput() &&
            SUCCEEDED(output->DownstreamInput()->GetAllocator(allocator)))
            return S_OK;
        return CReconInputPin::GetAllocator(allocator);
    }
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override
    {
        HRESULT hr = CReconInputPin::NotifyAllocator(allocator, readOnly);
        if (FAILED(hr))
            return hr;
        // Upstream's choice is recorded by now and is offered downstream too. A refusal there is
        // no error: the pins then keep different allocators, IsCopying reports true and Receive
        // copies each sample across.
        CReconOutputPin* output = m_filter->OutputPin();
        if (output && output->IsConnected() && output->DownstreamInput() && output->Allocator() != allocator &&
            SUCCEEDED(output->DownstreamInput()->NotifyAllocator(allocator, readOnly)))
            output->UseAllocator(allocator);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override
    {
        CReconOutputPin* output = m_filter->OutputPin();
        if (output && output->IsConnected() && output->DownstreamInput())
            return output->DownstreamInput()->GetAllocatorRequirements(props);
        // Tells upstream that there are no special requirements.
        return E_NOTIMPL;
    }
};

class CReconIPOutputPin : public CReconOutputPin
{
public:
    using CReconOutputPin::CReconOutputPin;

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        if (m_filter->IsCopying() && !m_filter->IsStopped())
            return type && *type == m_mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        return CReconOutputPin::CheckMediaType(type);
    }
    // The input's allocator first, so that samples need no copy.
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override
    {
        CReconInputPin* input = m_filter->InputPin();
        if (pin && allocator && input && input->IsConnected() && input->Allocator()) {
            IMemAllocator* shared = input->Allocator();
            if (SUCCEEDED(pin->NotifyAllocator(shared, FALSE))) {
                // This reference goes with the pointer handed out; the output pin releases it
                // later.
                shared->AddRef();
                *allocator = shared;
                return S_OK;
            }
        }
        return CReconOutputPin::DecideAllocator(pin, allocator);
    }
};

} // namespace

// --- the input pin -----------------------------------------------------------

CReconInputPin::CReconInputPin(LPCTSTR objectName, CReconFilter* filter, HRESULT* phr, LPCWSTR name)
    : CBaseInputPin(objectName, filter, filter->FilterLock(), phr, name), m_filter(filter)
{
}

HRESULT CReconInputPin::CheckConnect(IPin* pin)
{
    return CBaseInputPin::CheckConnect(pin);
}

HRESULT CReconInputPin::CheckMediaType(const CMediaType* type)
{
    // A filter that copies takes no new type in mid-stream; one that works in place goes on to the
    // checks below.
    if (!m_filter->IsStopped() && m_filter->IsCopying())
        return type && *type == m_mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = m_filter->CheckInputType(type);
    if (FAILED(hr))
        return hr;
    CReconOutputPin* output = m_filter->OutputPin();
    // Enough when nothing is connected downstream, or when the present output type can still be
    // made from the new input type.
    if (!output->IsConnected() || SUCCEEDED(m_filter->MatchTransform(type, &output->CurrentMediaType(), nullptr)))
        return S_OK;
    IPin* downstream = output->GetConnected();
    IFilterGraph* graph = m_filter->GetFilterGraph();
    // Otherwise a type is wanted that downstream offers, that the filter can make from the new
    // input, and that downstream accepts. The one found stays in m_pendingOutput, where
    // SetMediaType takes it up while the filter is not stopped.
    for (const CMediaType& candidate : PinTypes(downstream)) {
        if (FAILED(m_filter->CheckOutputType(&candidate)) ||
            FAILED(m_filter->MatchTransform(type, &candidate, &m_pendingOutput)))
            continue;
        const bool stopped = m_filter->IsStopped();
        CMediaType saved = output->CurrentMediaType();
        // Held across the disconnection, which gives up the output pin's own reference.
        downstream->AddRef();
        // A connected pin may answer for its present connection only, so in the stopped state the
        // connection is opened for the question and made again with its old type, whatever the
        // answer.
        if (stopped && graph) {
            graph->Disconnect(output);
            graph->Disconnect(downstream);
        }
        HRESULT accepted = downstream->QueryAccept(&m_pendingOutput);
        if (stopped && graph)
            graph->ConnectDirect(output, downstream, &saved);
        downstream->Release();
        if (accepted == S_OK)
            return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CReconInputPin::SetMediaType(const CMediaType* type)
{
    // The base class stores the new type first, because output->SetMediaType below checks its type
    // against the input's current one.
    HRESULT hr = CBaseInputPin::SetMediaType(type);
    if (FAILED(hr))
        return hr;
    CReconOutputPin* output = m_filter->OutputPin();
    if (output->IsConnected() && FAILED(m_filter->MatchTransform(type, &output->CurrentMediaType(), nullptr))) {
        // When stopped, the graph makes the output's connection again and a type is negotiated
        // there. Otherwise the connection stays, and the type that CheckMediaType left in
        // m_pendingOutput is set on it.
        if (m_filter->IsStopped()) {
            IFilterGraph* graph = m_filter->GetFilterGraph();
            hr = graph ? graph->Reconnect(output) : VFW_E_NOT_IN_GRAPH;
        } else {
            hr = output->SetMediaType(&m_pendingOutput);
        }
        if (FAILED(hr))
            return hr;
    }
    // Told last, so that the filter hears of a new type only when the output side's step has not
    // failed.
    return m_filter->OnInputTypeChanged(type);
}

HRESULT CReconInputPin::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    CReconOutputPin* output = m_filter->OutputPin();
    // Without a downstream connection there is nothing to derive a preference from, so the pin
    // offers no types of its own.
    if (!output->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    std::vector<CMediaType> distinct;
    // The position counts different types over the whole downstream list, so equal ones are
    // dropped before counting: if downstream offers A, A, B and the filter maps each to itself,
    // position 0 is A, 1 is B and 2 ends the list.
    for (const CMediaType& downstreamType : PinTypes(output->GetConnected())) {
        CMediaType made;
        for (int i = 0; m_filter->GetInputTypeFor(i, &made, &downstreamType) == S_OK; ++i) {
            if (std::find(distinct.begin(), distinct.end(), made) == distinct.end())
                distinct.push_back(made);
            if (int(distinct.size()) > position) {
                *type = distinct[position];
                return S_OK;
            }
        }
    }
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CReconInputPin::CompleteConnect(IPin* pin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pin);
    if (FAILED(hr))
        return hr;
    return m_filter->CompleteConnect(PINDIR_INPUT, pin);
}

HRESULT CReconInputPin::BreakConnect()
{
    // The reverse of CompleteConnect: the filter is told while the pin still has its allocator,
    // which the base class then releases.
    m_filter->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT STDMETHODCALLTYPE CReconInputPin::Receive(IMediaSample* sample)
{
    // Held for the whole sample, so that Stop cannot end streaming in the middle of one.
    CAutoLock lock(m_filter->ReceiveLock());
    HRESULT hr = CBaseInputPin::Receive(sample);
    // Anything but S_OK, such as S_FALSE during a flush, ends the matter here.
    if (hr != S_OK)
        return hr;
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when the format changes with it. The base class has already put
    // that type to CheckMediaType; it is set before the data is handled, so that the filter reads
    // this very sample in the new format.
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        CMediaType type(*changed);
        DeleteMediaType(changed);
        hr = SetMediaType(&type);
        if (FAILED(hr))
            return hr;
    }
    return m_filter->Receive(sample);
}

HRESULT STDMETHODCALLTYPE CReconInputPin::EndOfStream()
{
    // The receive lock keeps the end of the stream from overtaking a sample still being worked on.
    CAutoLock lock(m_filter->ReceiveLock());
    HRESULT hr = CheckStreaming();
    return hr == S_OK ? m_filter->EndOfStream() : hr;
}

HRESULT STDMETHODCALLTYPE CReconInputPin::BeginFlush()
{
    // Not the receive lock: a sample held up downstream may own that one, and the flush is what
    // sets it free. The base class goes first, so that new samples are refused before the flush
    // travels on.
    CAutoLock lock(m_filter->FilterLock());
    HRESULT hr = CBaseInputPin::BeginFlush();
    if (FAILED(hr))
        return hr;
    return m_filter->BeginFlush();
}

HRESULT STDMETHODCALLTYPE CReconInputPin::EndFlush()
{
    CAutoLock lock(m_filter->FilterLock());
    // The other way round from BeginFlush: downstream is ready before this pin takes samples
    // again.
    HRESULT hr = m_filter->EndFlush();
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::EndFlush();
}

HRESULT STDMETHODCALLTYPE CReconInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    CBasePin::NewSegment(start, stop, rate);
    return m_filter->NewSegment(start, stop, rate);
}

// --- the output pin ----------------------------------------------------------

CReconOutputPin::CReconOutputPin(LPCTSTR objectName, CReconFilter* filter, HRESULT* phr, LPCWSTR name)
    : CBaseOutputPin(objectName, filter, filter->FilterLock(), phr, name), m_filter(filter)
{
}

// Keeps the reference count right for both allocators: the new one gains a reference, the old one
// loses it. Null just clears the pointer.
void CReconOutputPin::UseAllocator(IMemAllocator* allocator)
{
    if (allocator == m_pAllocator)
        return;
    if (allocator)
        allocator->AddRef();
    if (m_pAllocator)
        m_pAllocator->Release();
    m_pAllocator = allocator;
}

HRESULT CReconOutputPin::CheckConnect(IPin* pin)
{
    return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CReconOutputPin::CheckMediaType(const CMediaType* type)
{
    // The output's type is fixed unless the filter is stopped, so the search below can take the
    // input's connection apart without testing the state again.
    if (!m_filter->IsStopped())
        return type && *type == m_mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = m_filter->CheckOutputType(type);
    if (FAILED(hr))
        return hr;
    CReconInputPin* input = m_filter->InputPin();
    if (!input->IsConnected() || SUCCEEDED(m_filter->MatchTransform(&input->CurrentMediaType(), type, nullptr)))
        return S_OK;
    IPin* upstream = input->GetConnected();
    IFilterGraph* graph = m_filter->GetFilterGraph();
    // The mirror of the input pin's search: an upstream type is wanted that the filter accepts and
    // can turn into the new output type. The one found is not kept; SetMediaType has the input
    // reconnected, and the type is settled there.
    for (const CMediaType& candidate : PinTypes(upstream)) {
        if (FAILED(m_filter->CheckInputType(&candidate)) || FAILED(m_filter->MatchTransform(&candidate, type, nullptr)))
            continue;
        CMediaType saved = input->CurrentMediaType();
        upstream->AddRef();
        if (graph) {
            graph->Disconnect(input);
            graph->Disconnect(upstream);
        }
        HRESULT accepted = upstream->QueryAccept(&candidate);
        if (graph)
            graph->ConnectDirect(upstream, input, &saved);
        upstream->Release();
        if (accepted == S_OK)
            return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CReconOutputPin::SetMediaType(const CMediaType* type)
{
    HRESULT hr = CBaseOutputPin::SetMediaType(type);
    if (FAILED(hr))
        return hr;
    CReconInputPin* input = m_filter->InputPin();
    // A call from the input's SetMediaType finds the input's new type already stored, so a pending
    // type made from it needs no reconnection.
    if (input->IsConnected() && FAILED(m_filter->MatchTransform(&input->CurrentMediaType(), type, nullptr))) {
        IFilterGraph* graph = m_filter->GetFilterGraph();
        hr = graph ? graph->Reconnect(input) : VFW_E_NOT_IN_GRAPH;
        if (FAILED(hr))
            return hr;
    }
    return m_filter->OnOutputTypeChanged(type);
}

HRESULT CReconOutputPin::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    CReconInputPin* input = m_filter->InputPin();
    // What the filter can put out follows from what comes in, so there is nothing to offer without
    // an input connection.
    if (!input->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    std::vector<CMediaType> distinct;
    std::vector<CMediaType> upstreamTypes = PinTypes(input->GetConnected());
    // The type the input connected with comes first.
    upstreamTypes.insert(upstreamTypes.begin(), input->CurrentMediaType());
    for (const CMediaType& upstreamType : upstreamTypes) {
        CMediaType made;
        for (int i = 0; m_filter->GetOutputTypeFor(i, &made, &upstreamType) == S_OK; ++i) {
            if (std::find(distinct.begin(), distinct.end(), made) == distinct.end())
                distinct.push_back(made);
            if (int(distinct.size()) > position) {
                *type = distinct[position];
                return S_OK;
            }
        }
    }
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CReconOutputPin::CompleteConnect(IPin* pin)
{
    HRESULT hr = CBaseOutputPin::CompleteConnect(pin);
    if (FAILED(hr))
        return hr;
    return m_filter->CompleteConnect(PINDIR_OUTPUT, pin);
}

HRESULT CReconOutputPin::BreakConnect()
{
    m_filter->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CReconOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    return m_filter->DecideBufferSize(allocator, request);
}

// --- the copying filter ------------------------------------------------------

CReconFilter::CReconFilter(LPCTSTR name, LPUNKNOWN owner, REFCLSID clsid)
    : CBaseFilter(name, owner, &m_filterLock, clsid)
{
}

CReconFilter::~CReconFilter() = default;

// Pins come in pairs: without an output the input is dropped too, since GetPin tests the input
// alone.
void CReconFilter::MakePins(HRESULT* phr)
{
    m_input.reset(new (std::nothrow) CReconInputPin(L"Recon input", this, phr, L"XForm In"));
    if (!m_input)
        return;
    m_output.reset(new (std::nothrow) CReconOutputPin(L"Recon output", this, phr, L"XForm Out"));
    if (!m_output)
        m_input.reset();
}

CBasePin* CReconFilter::GetPin(int n)
{
    // Made on first use and not in the constructor, from where the virtual MakePins would not
    // reach a derived class. If a pin reports a failure both are dropped, and the next call tries
    // again.
    if (!m_input) {
        HRESULT hr = S_OK;
        MakePins(&hr);
        if (FAILED(hr)) {
            m_output.reset();
            m_input.reset();
        }
    }
    if (n == 0)
        return m_input.get();
    if (n == 1)
        return m_output.get();
    return nullptr;
}

HRESULT STDMETHODCALLTYPE CReconFilter::Stop()
{
    CAutoLock lock(&m_filterLock);
    if (m_State == State_Stopped)
        return S_OK;
    GetPin(0);
    // Done before the receive lock is taken: Inactive decommits the input's allocator, which wakes
    // a thread waiting there for a buffer, perhaps while it owns that lock. The other order could
    // deadlock.
    if (m_input && m_input->IsConnected())
        m_input->Inactive();
    {
        // Waits for a Receive in progress, so that no sample is being transformed while the output
        // goes inactive and StopStreaming clears up.
        CAutoLock receive(&m_receiveLock);
        if (m_output)
            m_output->Inactive();
        StopStreaming();
    }
    m_State = State_Stopped;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CReconFilter::Pause()
{
    CAutoLock lock(&m_filterLock);
    GetPin(0);
    // Streaming starts only on the way out of the stopped state; from running, the base class does
    // all the work.
    if (m_State == State_Stopped) {
        if (!m_input || !m_input->IsConnected()) {
            // Nothing comes in: nothing will ever go out.
            if (m_output && m_output->IsConnected() && m_output->GetConnected())
                m_output->DeliverEndOfStream();
        } else {
            // Comes before the base class activates the pins, so a failure leaves the filter
            // stopped.
            HRESULT hr = StartStreaming();
            if (FAILED(hr))
                return hr;
        }
        m_sampleSkipped = m_qualityChanged = false;
    }
    return CBaseFilter::Pause();
}

HRESULT CReconFilter::CheckInputType(const CMediaType* type)
{
    if (!type)
        return E_INVALIDARG;
    return IsSupportedType(type) ? S_OK : VFW_E_INVALIDMEDIATYPE;
}

HRESULT CReconFilter::CheckOutputType(const CMediaType* type)
{
    if (!type)
        return E_INVALIDARG;
    return IsSupportedType(type) ? S_OK : VFW_E_INVALIDMEDIATYPE;
}

// Tells whether the filter can make output from input, by trying its output types in turn until
// one matches. The result, if asked for, is the wanted type with its open fields filled from that
// match.
HRESULT CReconFilter::MatchTransform(const CMediaType* input, const CMediaType* output, CMediaType* result)
{
    CMediaType candidate;
    // The end of the list is VFW_S_NO_MORE_ITEMS, a success code, so the loop must compare with
    // S_OK; with SUCCEEDED it would not stop there.
    for (int i = 0; GetOutputTypeFor(i, &candidate, input) == S_OK; ++i) {
        if (!TypesMatch(&candidate, output))
            continue;
        if (result) {
            *result = *output;
            CompleteType(result, &candidate);
        }
        return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

// An accepted input has one output type, so position 0 is the only one answered with S_OK. A
// refused input is reported before the end of the list is.
HRESULT CReconFilter::GetOutputTypeFor(int position, CMediaType* output, const CMediaType* input)
{
    if (position < 0)
        return E_INVALIDARG;
    HRESULT hr = CheckInputType(input);
    if (FAILED(hr))
        return hr;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    MakeOutputType(output, input);
    return S_OK;
}

HRESULT CReconFilter::GetInputTypeFor(int position, CMediaType* input, const CMediaType* output)
{
    if (position < 0)
        return E_INVALIDARG;
    HRESULT hr = CheckOutputType(output);
    if (FAILED(hr))
        return hr;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    MakeInputType(input, output);
    return S_OK;
}

// Fills only what target leaves open. The format type and its block are taken together, as a block
// can be read only by its own format type.
void CReconFilter::CompleteType(CMediaType* target, const CMediaType* source)
{
    if (target->majortype == GUID_NULL)
        target->majortype = source->majortype;
    if (target->subtype == GUID_NULL)
        target->subtype = source->subtype;
    if (target->formattype == GUID_NULL) {
        target->formattype = source->formattype;
        target->SetFormat(source->Format(), source->FormatLength());
    }
    // Also serves a target that names its format type but brings no block.
    if (!target->Format() || target->FormatLength() == 0)
        target->SetFormat(source->Format(), source->FormatLength());
}

void CReconFilter::MakeOutputType(CMediaType* output, const CMediaType* input)
{
    *output = *input;
    // The sample size comes from the bitmap header because DecideBufferSize later asks for buffers
    // of the output type's sample size. Other formats keep the input's value.
    if (!SetsImageSize() || !input->Format())
        return;
    if (input->formattype == FORMAT_VideoInfo && input->FormatLength() >= sizeof(VIDEOINFOHEADER))
        output->SetSampleSize(reinterpret_cast<const VIDEOINFOHEADER*>(input->Format())->bmiHeader.biSizeImage);
    else if (input->formattype == FORMAT_VideoInfo2 && input->FormatLength() >= sizeof(VIDEOINFOHEADER2))
        output->SetSampleSize(reinterpret_cast<const VIDEOINFOHEADER2*>(input->Format())->bmiHeader.biSizeImage);
}

void CReconFilter::MakeInputType(CMediaType* input, const CMediaType* output)
{
    *input = *output;
}

// Wildcards and missing format blocks count as a match. For FORMAT_VideoInfo only the bitmap
// header is compared, so types that differ just in frame rate or rectangles are the same here;
// other formats must agree in length and in each byte.
bool CReconFilter::TypesMatch(const CMediaType* a, const CMediaType* b)
{
    if (!GuidMatches(a->majortype, b->majortype) || !GuidMatches(a->subtype, b->subtype) ||
        !GuidMatches(a->formattype, b->formattype))
        return false;
    if (a->formattype == FORMAT_VideoInfo) {
        // A missing block is a match, while two blocks of which one is too short for its header
        // are not.
        if (!a->Format() || !b->Format() || a->FormatLength() < sizeof(VIDEOINFOHEADER) ||
            b->FormatLength() < sizeof(VIDEOINFOHEADER))
            return !a->Format() || !b->Format();
        const auto& ha = reinterpret_cast<const VIDEOINFOHEADER*>(a->Format())->bmiHeader;
        const auto& hb = reinterpret_cast<const VIDEOINFOHEADER*>(b->Format())->bmiHeader;
        // Compared over a's header size, bounded by what a header holds.
        const size_t bytes = std::min<size_t>(ha.biSize, sizeof(BITMAPINFOHEADER));
        // With a biSize of 40, or a larger one such as 108, 40 bytes are compared.
        return std::memcmp(&ha, &hb, bytes) == 0;
    }
    if (!a->Format() || !b->Format())
        return true;
    return a->FormatLength() == b->FormatLength() && std::memcmp(a->Format(), b->Format(), a->FormatLength()) == 0;
}

HRESULT CReconFilter::CopySample(IMediaSample* input, IMediaSample* output)
{
    REFERENCE_TIME start = 0, stop = 0;
    HRESULT times = input->GetTime(&start, &stop);
    // A start without a stop is passed on as just that, and a sample without times leaves the
    // output's untouched.
    if (times == S_OK)
        output->SetTime(&start, &stop);
    else if (times == VFW_S_NO_STOP_TIME)
        output->SetTime(&start, nullptr);
    output->SetSyncPoint(input->IsSyncPoint() == S_OK);
    output->SetPreroll(input->IsPreroll() == S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    if (input->GetMediaType(&type) == S_OK && type) {
        output->SetMediaType(type);
        DeleteMediaType(type);
    }
    // The first sample copied after a skipped one is marked as a discontinuity, since data is
    // missing before it; the flag is then used up.
    output->SetDiscontinuity(input->IsDiscontinuity() == S_OK || m_sampleSkipped);
    m_sampleSkipped = false;
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (input->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        output->SetMediaTime(&mediaStart, &mediaStop);
    const LONG length = input->GetActualDataLength();
    // Data is not cut to fit: a sample larger than the output buffer is an error.
    if (length < 0 || length > output->GetSize())
        return E_UNEXPECTED;
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    if (FAILED(input->GetPointer(&from)) || FAILED(output->GetPointer(&to)))
        return E_UNEXPECTED;
    if (length > 0 && from != to)
        std::memcpy(to, from, size_t(length));
    return output->SetActualDataLength(length);
}

HRESULT CReconFilter::Transform(IMediaSample* input, IMediaSample* output)
{
    return CopySample(input, output);
}

HRESULT CReconFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request)
        return E_POINTER;
    ALLOCATOR_PROPERTIES wanted {};
    // The upper limits are applied last and win: a request for 10 buffers aligned to 1 becomes 6
    // buffers aligned to 4. The size ignores the request and comes from the output's type.
    wanted.cBuffers = std::min(std::max(request->cBuffers, LONG(GetMinBuffers())), LONG(6));
    wanted.cbBuffer = LONG(m_output ? m_output->CurrentMediaType().GetSampleSize() : 0);
    wanted.cbAlign = std::min(std::max(request->cbAlign, LONG(4)), LONG(16));
    wanted.cbPrefix = std::max(request->cbPrefix, LONG(0));
    ALLOCATOR_PROPERTIES actual {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may grant something other than what it was asked for, and a smaller buffer
    // could not hold a full sample.
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CReconFilter::CompleteConnect(PIN_DIRECTION, IPin*)
{
    return S_OK;
}

HRESULT CReconFilter::Receive(IMediaSample* sample)
{
    // With nowhere to deliver to, the sample is dropped and upstream carries on.
    if (!m_output || !m_output->IsConnected())
        return S_OK;
    IMediaSample* output = nullptr;
    // May wait until downstream gives a buffer back. The flag tells the allocator that the sample
    // before this one was left out.
    HRESULT hr = m_output->GetDeliveryBuffer(&output, nullptr, nullptr, m_sampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0);
    if (FAILED(hr))
        return hr;
    hr = Transform(sample, output);
    if (hr == S_OK)
        hr = m_output->Deliver(output);
    else if (hr == S_FALSE) {
        // S_FALSE from Transform means that this sample is left out. It is turned into S_OK,
        // because S_FALSE from Receive would tell upstream to send no more.
        m_sampleSkipped = true;
        hr = S_OK;
    }
    output->Release();
    return hr;
}

HRESULT CReconFilter::EndOfStream()
{
    // Without a connected output this succeeds with nothing done, as do the flush and segment
    // calls below.
    return m_output && m_output->IsConnected() ? m_output->DeliverEndOfStream() : S_OK;
}

HRESULT CReconFilter::BeginFlush()
{
    return m_output && m_output->IsConnected() ? m_output->DeliverBeginFlush() : S_OK;
}

HRESULT CReconFilter::EndFlush()
{
    return m_output && m_output->IsConnected() ? m_output->DeliverEndFlush() : S_OK;
}

HRESULT CReconFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return m_output && m_output->IsConnected() ? m_output->DeliverNewSegment(start, stop, rate) : S_OK;
}

// --- the in-place filter -----------------------------------------------------

CReconIPFilter::CReconIPFilter(LPCTSTR name, LPUNKNOWN owner, REFCLSID clsid, bool flag)
    : CReconFilter(name, owner, clsid), m_flag(flag)
{
}

void CReconIPFilter::MakePins(HRESULT* phr)
{
    m_input.reset(new (std::nothrow) CReconIPInputPin(L"Recon input", this, phr, L"Input"));
    if (!m_input)
        return;
    m_output.reset(new (std::nothrow) CReconIPOutputPin(L"Recon output", this, phr, L"Output"));
    if (!m_output)
        m_input.reset();
}

// Two allocators mean that samples must be copied from one to the other. A connected input beside
// an unconnected output reads as copying too, which is why Receive tests the output's connection
// first.
bool CReconIPFilter::IsCopying()
{
    IMemAllocator* in = m_input ? m_input->Allocator() : nullptr;
    IMemAllocator* out = m_output ? m_output->Allocator() : nullptr;
    return in != out;
}

HRESULT CReconIPFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*)
{
    if (!allocator)
        return E_POINTER;
    // These values serve when the input has no allocator yet. The output's buffers are modelled on
    // upstream's, so that a copied sample fits; fewer, smaller or less aligned ones are refused.
    // If upstream has 4 buffers of 8192 bytes and the allocator grants 4 of 4096, the result is
    // E_FAIL.
    ALLOCATOR_PROPERTIES upstream { 1, 1, 0, 0 };
    if (m_input && m_input->IsConnected() && m_input->Allocator())
        m_input->Allocator()->GetProperties(&upstream);
    ALLOCATOR_PROPERTIES wanted { std::max(upstream.cBuffers, LONG(1)), std::max(upstream.cbBuffer, LONG(1)),
                                  std::max(upstream.cbAlign, LONG(1)), std::max(upstream.cbPrefix, LONG(0)) };
    ALLOCATOR_PROPERTIES actual {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr))
        return hr;
    if (actual.cBuffers < upstream.cBuffers || actual.cbBuffer < upstream.cbBuffer || actual.cbAlign < upstream.cbAlign)
        return E_FAIL;
    return S_OK;
}

HRESULT CReconIPFilter::CompleteConnect(PIN_DIRECTION direction, IPin*)
{
    IFilterGraph* graph = GetFilterGraph();
    if (!graph)
        return VFW_E_NOT_IN_GRAPH;
    // The other side is reconnected so that the two agree on one allocator
    // and a matching type; how that goes is not this connection's result.
    if (direction == PINDIR_OUTPUT) {
        // Reconnecting leads back here for the input. That does not go on without end, since the
        // input's branch reconnects the output only when the types do not match.
        if (m_input->IsConnected())
            graph->Reconnect(m_input.get());
    } else if (m_output->IsConnected() &&
               FAILED(MatchTransform(&m_input->CurrentMediaType(), &m_output->CurrentMediaType(), nullptr))) {
        graph->Reconnect(m_output.get());
    }
    return S_OK;
}

HRESULT CReconIPFilter::Receive(IMediaSample* sample)
{
    // Transform gets upstream's own sample unless the connected pins use different allocators;
    // then it gets a copy in a buffer from the output's side, and the original stays as it was.
    IMediaSample* working = sample;
    bool copied = false;
    if (m_output && m_output->IsConnected() && IsCopying()) {
        IMediaSample* output = nullptr;
        HRESULT hr = m_output->GetDeliveryBuffer(&output, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        hr = CopySample(sample, output);
        if (FAILED(hr)) {
            output->Release();
            return hr;
        }
        working = output;
        copied = true;
    }
    // Runs without a connected output as well, so a filter that only measures still sees the data.
    HRESULT hr = Transform(working);
    if (hr == S_OK) {
        hr = m_output && m_output->IsConnected() ? m_output->Deliver(working) : S_OK;
    } else if (hr == S_FALSE) {
        m_sampleSkipped = true;
        // The event is sent once for each run, however many samples are skipped; Pause clears the
        // flag when it leaves the stopped state.
        if (!m_qualityChanged) {
            NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            m_qualityChanged = true;
        }
        hr = S_OK;
    }
    // Only the copy's reference belongs to this method; the caller keeps its own on sample.
    if (copied)
        working->Release();
    return hr;
}
