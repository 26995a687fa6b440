// The system's two tees. The Smart Tee passes its input to a "Capture"
// output and a "Preview" output, each pin telling its category; the
// Infinite Pin Tee passes its input to every connected output and keeps one
// free output at the end. Each output copies the sample into a buffer of its
// own allocator, so the two sides never share a buffer.
#include "dshow/ClassRegistration.h"
#include <streams.h>
#include <dshow.h>
#include <cstring>
#include <memory>
#include <vector>

namespace vn::dshow {
namespace {

// Needed ahead of its definition because the pin classes hold a pointer to it; their methods that
// use it are defined after it for the same reason.
class Tee;

class TeeInput : public CBaseInputPin {
public:
    TeeInput(Tee *tee, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    HRESULT CompleteConnect(IPin *pin) override;
    HRESULT BreakConnect() override;

private:
    // A plain pointer without a reference: the tee owns its pins and outlives them, and a counted
    // reference would be a cycle.
    Tee *m_tee;
};

// Both base classes bring an IUnknown of their own, so the three IUnknown methods are defined here
// once for both, and a caller gets the same object and the same count whichever interface it
// holds.
class TeeOutput : public CBaseOutputPin, public IKsPropertySet {
public:
    TeeOutput(Tee *tee, CCritSec *lock, HRESULT *phr, LPCWSTR name, const GUID *category);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseOutputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseOutputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        // The Infinite Pin Tee's outputs have a null category and so do not show this interface.
        // That is what lets Get copy from m_category without testing it.
        if (riid == IID_IKsPropertySet && m_category) return GetInterface(static_cast<IKsPropertySet *>(this), ppv);
        return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size, DWORD *returned) override
    {
        if (set != AMPROPSETID_Pin || id != AMPROPERTY_PIN_CATEGORY) return E_NOTIMPL;
        // The caller's buffer must hold a whole GUID, 16 bytes; a larger one is accepted and the
        // 16 bytes written are reported through returned, which may be null.
        if (!data || size < sizeof(GUID)) return E_POINTER;
        std::memcpy(data, m_category, sizeof(GUID));
        if (returned) *returned = sizeof(GUID);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD *support) override
    {
        if (set != AMPROPSETID_Pin || id != AMPROPERTY_PIN_CATEGORY) return E_NOTIMPL;
        if (support) *support = 1;
        return S_OK;
    }
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *ppropInputRequest) override;
    HRESULT CompleteConnect(IPin *pin) override;
    // A copy of the sample to the connected pin.
    HRESULT Pass(IMediaSample *sample);

private:
    Tee *m_tee;
    const GUID *m_category;
};

// Owns the input and the outputs and fans calls out to them. A sample runs from TeeInput::Receive
// through Deliver to each connected output's Pass, all on the caller's thread, so an output that
// waits for a buffer holds up the outputs after it.
class Tee : public CBaseFilter {
public:
    Tee(const CLSID &clsid, bool smart, HRESULT *phr) : CBaseFilter(L"Tee", nullptr, &m_lock, clsid), m_smart(smart)
    {
        // The pins are made in the body, when m_lock has been constructed; the base class above
        // was given its address only.
        m_input = std::make_unique<TeeInput>(this, &m_lock, phr);
        if (smart) {
            m_outputs.push_back(std::make_unique<TeeOutput>(this, &m_lock, phr, L"Capture", &PIN_CATEGORY_CAPTURE));
            m_outputs.push_back(std::make_unique<TeeOutput>(this, &m_lock, phr, L"Preview", &PIN_CATEGORY_PREVIEW));
        } else {
            AddFreeOutput(phr);
        }
    }
    int GetPinCount() override { return 1 + int(m_outputs.size()); }
    CBasePin *GetPin(int n) override
    {
        // Pin 0 is the input and pin n is m_outputs[n - 1], so the Smart Tee has Capture at 1,
        // Preview at 2, and null from 3 on.
        if (n == 0) return m_input.get();
        return n > 0 && n <= int(m_outputs.size()) ? m_outputs[n - 1].get() : nullptr;
    }
    // The Infinite Pin Tee keeps one free output at the end.
    void OutputConnected()
    {
        // Looking at the last output alone is enough: when an earlier one is connected again, the
        // free one is still at the end and no other is added.
        if (!m_smart && m_outputs.back()->IsConnected()) {
            HRESULT hr = S_OK;
            AddFreeOutput(&hr);
        }
    }
    const CMediaType &InputType() const { return m_input->CurrentMediaType(); }
    bool InputConnected() const { return m_input->IsConnected(); }
    // The pointer comes with a reference for the caller to release, or is null when the input can
    // give no allocator.
    IMemAllocator *InputAllocator()
    {
        IMemAllocator *allocator = nullptr;
        m_input->GetAllocator(&allocator);
        return allocator;
    }
    // Calls each connected output even after one has failed, so that a flush or an end of stream
    // reaches the others too, and returns the first failure.
    template <class F> HRESULT ForOutputs(F each)
    {
        HRESULT result = S_OK;
        for (auto &output : m_outputs)
            if (output->IsConnected()) {
                HRESULT hr = each(*output);
                if (FAILED(hr) && SUCCEEDED(result)) result = hr;
            }
        return result;
    }
    // The tee goes on while any output takes samples.
    HRESULT Deliver(IMediaSample *sample)
    {
        bool any = false, anyTook = false;
        for (auto &output : m_outputs)
            if (output->IsConnected()) {
                any = true;
                anyTook |= SUCCEEDED(output->Pass(sample));
            }
        // With no output connected the samples are dropped and S_OK keeps the source going. If
        // Capture fails and Preview takes the sample the result is still S_OK; S_FALSE, which asks
        // the source to stop sending, needs every connected output to fail.
        return !any || anyTook ? S_OK : S_FALSE;
    }

private:
    void AddFreeOutput(HRESULT *phr)
    {
        WCHAR name[32];
        // Numbered from 1 by the outputs there already: the first is Output1, and connecting it
        // adds Output2.
        swprintf(name, 32, L"Output%d", int(m_outputs.size()) + 1);
        m_outputs.push_back(std::make_unique<TeeOutput>(this, &m_lock, phr, name, nullptr));
        // Tells pin enumerators that the set of pins has changed, so that they do not go on with
        // an outdated count.
        IncrementPinVersion();
    }

    // Declared before the pins so that it is destroyed after them, as they were all given its
    // address.
    CCritSec m_lock;
    bool m_smart;
    std::unique_ptr<TeeInput> m_input;
    // Held by pointer so that a pin keeps its address when the vector grows; connected peers hold
    // that address.
    std::vector<std::unique_ptr<TeeOutput>> m_outputs;
};

TeeInput::TeeInput(Tee *tee, CCritSec *lock, HRESULT *phr) : CBaseInputPin(L"Tee input", tee, lock, phr, L"Input"), m_tee(tee) {}

// The bytes are copied without being read, so any type with a major type will do.
HRESULT TeeInput::CheckMediaType(const CMediaType *pmt) { return pmt && pmt->majortype != GUID_NULL ? S_OK : S_FALSE; }

HRESULT STDMETHODCALLTYPE TeeInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // The base class answers S_FALSE during a flush and an error when samples cannot be taken;
    // neither may reach the outputs, so only S_OK goes on.
    if (hr != S_OK) return hr;
    return m_tee->Deliver(pSample);
}

HRESULT STDMETHODCALLTYPE TeeInput::EndOfStream()
{
    return m_tee->ForOutputs([](TeeOutput &o) { return o.DeliverEndOfStream(); });
}

HRESULT STDMETHODCALLTYPE TeeInput::BeginFlush()
{
    // The input refuses new samples first, then the flush goes downstream; the other way round, a
    // sample could slip in behind the flush.
    CBaseInputPin::BeginFlush();
    return m_tee->ForOutputs([](TeeOutput &o) { return o.DeliverBeginFlush(); });
}

HRESULT STDMETHODCALLTYPE TeeInput::EndFlush()
{
    // The reverse order of BeginFlush: the outputs are ready again before the input takes samples.
    m_tee->ForOutputs([](TeeOutput &o) { return o.DeliverEndFlush(); });
    return CBaseInputPin::EndFlush();
}

HRESULT STDMETHODCALLTYPE TeeInput::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBasePin::NewSegment(tStart, tStop, dRate);
    return m_tee->ForOutputs([&](TeeOutput &o) { return o.DeliverNewSegment(tStart, tStop, dRate); });
}

HRESULT TeeInput::CompleteConnect(IPin *pin) { return CBaseInputPin::CompleteConnect(pin); }
HRESULT TeeInput::BreakConnect() { return CBaseInputPin::BreakConnect(); }

TeeOutput::TeeOutput(Tee *tee, CCritSec *lock, HRESULT *phr, LPCWSTR name, const GUID *category)
    : CBaseOutputPin(L"Tee output", tee, lock, phr, name), m_tee(tee), m_category(category)
{
}

HRESULT TeeOutput::CheckMediaType(const CMediaType *pmt)
{
    if (!m_tee->InputConnected()) return VFW_E_NOT_CONNECTED;
    // The whole type must be equal, format block included, since the tee converts nothing. An
    // output can therefore be connected only after the input.
    return pmt && *pmt == m_tee->InputType() ? S_OK : S_FALSE;
}

HRESULT TeeOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0 || !m_tee->InputConnected()) return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_tee->InputType();
    return S_OK;
}

HRESULT TeeOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *)
{
    // Four buffers, size still open, alignment 1, no prefix.
    ALLOCATOR_PROPERTIES want { 4, 0, 1, 0 };
    if (IMemAllocator *input = m_tee->InputAllocator()) {
        ALLOCATOR_PROPERTIES props {};
        if (SUCCEEDED(input->GetProperties(&props)) && props.cbBuffer > 0) {
            // The copies should hold what the input's buffers hold: 3 buffers of 1000 bytes with a
            // prefix of 16 become 3 buffers of 1016.
            want.cbBuffer = props.cbBuffer + props.cbPrefix;
            want.cBuffers = props.cBuffers > 0 ? props.cBuffers : 4;
        }
        input->Release();
    }
    // No size from the input's allocator: the type's fixed sample size is taken, or 65536 when the
    // type gives 0 for samples of varying size.
    if (want.cbBuffer <= 0) want.cbBuffer = LONG(m_tee->InputType().GetSampleSize() ? m_tee->InputType().GetSampleSize() : 65536);
    ALLOCATOR_PROPERTIES actual {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may grant less than it was asked for; refusing the connection here is better
    // than failing in Pass on a full-sized sample.
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT TeeOutput::CompleteConnect(IPin *pin)
{
    HRESULT hr = CBaseOutputPin::CompleteConnect(pin);
    // Only after the base class has settled the allocator, so a failed connection adds no further
    // output.
    if (SUCCEEDED(hr)) m_tee->OutputConnected();
    return hr;
}

HRESULT TeeOutput::Pass(IMediaSample *sample)
{
    IMediaSample *copy = nullptr;
    // Waits until a buffer is free. From here the copy's reference is held, and each way out below
    // must release it or the allocator runs out of buffers.
    HRESULT hr = GetDeliveryBuffer(&copy, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    const LONG length = sample->GetActualDataLength();
    BYTE *from = nullptr;
    BYTE *to = nullptr;
    sample->GetPointer(&from);
    copy->GetPointer(&to);
    if (length > copy->GetSize()) {
        copy->Release();
        return VFW_E_BUFFER_OVERFLOW;
    }
    if (length > 0) std::memcpy(to, from, size_t(length));
    copy->SetActualDataLength(length);
    REFERENCE_TIME start = 0, stop = 0;
    HRESULT times = sample->GetTime(&start, &stop);
    // The stop time may be missing, and then only the start is set; a sample with no times leaves
    // the copy without them.
    if (times == S_OK) copy->SetTime(&start, &stop);
    else if (times == VFW_S_NO_STOP_TIME) copy->SetTime(&start, nullptr);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK) copy->SetMediaTime(&mediaStart, &mediaStop);
    // S_FALSE is a success code too, so the flags are compared with S_OK. Each is set both ways,
    // because buffers are reused.
    copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
    copy->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
    copy->SetPreroll(sample->IsPreroll() == S_OK);
    hr = Deliver(copy);
    copy->Release();
    return hr;
}

template <const CLSID &clsid, bool smart> HRESULT CreateTee(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    auto *tee = new (std::nothrow) Tee(clsid, smart, &hr);
    if (!tee) return E_OUTOFMEMORY;
    // A new object has a count of 0. This reference keeps it alive through the query; the release
    // below deletes it if the query gave out no interface.
    tee->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = tee->NonDelegatingQueryInterface(riid, ppv);
    tee->NonDelegatingRelease();
    return hr;
}

ClassRegistration g_smartTee(CLSID_SmartTee, &CreateTee<CLSID_SmartTee, true>);
ClassRegistration g_infTee(CLSID_InfTee, &CreateTee<CLSID_InfTee, false>);

} // namespace
} // namespace vn::dshow
