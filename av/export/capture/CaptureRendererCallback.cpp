/*
 * Carries samples from the graph's streaming thread into the warehouse. AttachRenderer takes over
 * the type and buffer size and builds the allocator; Receive needs both that and a warehouse.
 * Enable opens or closes a gate that ReceiveSample tests for each sample, and closing it also
 * queues an end marker. Type changes are noted even while the gate is closed, so a later recording
 * starts with the current type.
 */
#include "export/capture/CaptureRendererCallback.h"

#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/dshow/DXMediaFrame.h"
#include "readers/dshow/MineAllocator.h"

#include <cstring>
#include <new>
#include <thread>

namespace QuarnAV::DX {

namespace {

// Engine ticks in one unit of reference time (100 ns).
constexpr LONGLONG kTicksPerUnit = 882;

} // namespace

CCaptureRendererCallback::CCaptureRendererCallback() : CUnknown(L"Capture callback", nullptr)
{
    // A manual-reset event, initially unset, serves as the gate. The zero wait in IsEnabled reads
    // it without resetting it.
    m_delivery = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CCaptureRendererCallback::~CCaptureRendererCallback()
{
    ReleaseAllocator();
    if (m_delivery)
        CloseHandle(m_delivery);
}

void CCaptureRendererCallback::SetWarehouse(CDXWarehouse* warehouse)
{
    m_warehouse = warehouse;
}

bool CCaptureRendererCallback::AttachRenderer(IMinerRenderer* renderer)
{
    if (!renderer)
        return false;
    CMediaType type;
    ALLOCATOR_PROPERTIES props {};
    if (FAILED(renderer->GetConnectedMediaType(&type)) || FAILED(renderer->GetAllocatorProps(&props)))
        return false;
    m_mediaType = static_cast<const AM_MEDIA_TYPE&>(type);
    m_bufferSize = props.cbBuffer;
    // Minus one means no sample was recorded yet. Enable leaves this alone, so recordings from the
    // same attachment share one time base.
    m_firstStart = -1;
    return SUCCEEDED(CreateAllocator());
}

HRESULT CCaptureRendererCallback::CreateAllocator()
{
    ReleaseAllocator();
    HRESULT hr = S_OK;
    auto* allocator = new (std::nothrow) CMineAllocator(&hr);
    if (!allocator)
        return E_OUTOFMEMORY;
    CComPtr<IMemAllocator> held;
    // A new CUnknown object starts with a count of zero. This temporary reference keeps it alive
    // during the query; releasing it afterwards leaves held as the owner, or destroys the object
    // if the query failed.
    allocator->NonDelegatingAddRef();
    if (SUCCEEDED(hr))
        hr = allocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&held));
    allocator->NonDelegatingRelease();
    if (FAILED(hr))
        return hr;
    ALLOCATOR_PROPERTIES want { 201, static_cast<LONG>(m_bufferSize), 1, 0 }, actual {};
    hr = held->SetProperties(&want, &actual);
    if (SUCCEEDED(hr))
        hr = held->Commit();
    if (FAILED(hr))
        return hr;
    // Stored once committed. After a failure m_allocator stays empty, and Receive refuses samples.
    m_allocator = held;
    return S_OK;
}

HRESULT CCaptureRendererCallback::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    if (!m_allocator)
        return E_FAIL;
    return m_allocator.CopyTo(allocator);
}

void CCaptureRendererCallback::GetMediaType(CDXMediaType& type, long* bufferSize) const
{
    type = m_mediaType;
    if (bufferSize)
        *bufferSize = m_bufferSize;
}

void CCaptureRendererCallback::ReleaseAllocator()
{
    if (m_allocator) {
        // Decommit comes first, since by the allocator contract it ends a GetBuffer call that is
        // waiting for a free buffer.
        m_allocator->Decommit();
        m_allocator.Release();
    }
}

bool CCaptureRendererCallback::IsEnabled() const
{
    return WaitForSingleObject(m_delivery, 0) == WAIT_OBJECT_0;
}

void CCaptureRendererCallback::Enable(bool on, bool flush)
{
    if (on) {
        // Emptied before the gate opens, or the first new samples could be cleared as well.
        if (flush && m_warehouse)
            m_warehouse->Clear();
        m_stamp = true;
        SetEvent(m_delivery);
    } else {
        // The gate closes before the warehouse is emptied, and the end marker follows last,
        // because Clear would otherwise remove it.
        ResetEvent(m_delivery);
        if (flush && m_warehouse)
            m_warehouse->Clear();
        SignalEndOfStream();
    }
}

void CCaptureRendererCallback::SetMediaType(const AM_MEDIA_TYPE* type)
{
    if (type)
        m_mediaType = *type;
}

HRESULT CCaptureRendererCallback::OnMediaTypeChanged(const CMediaType& type)
{
    SetMediaType(&type);
    return S_OK;
}

HRESULT CCaptureRendererCallback::OnAllocatorChanged(IMemAllocator* allocator)
{
    ALLOCATOR_PROPERTIES props {};
    if (!allocator || FAILED(allocator->GetProperties(&props)))
        return E_FAIL;
    m_bufferSize = props.cbBuffer;
    // The buffers are rebuilt because their size was fixed when the allocator was created.
    return CreateAllocator();
}

bool CCaptureRendererCallback::PutEndOfStream(CWarehouse* warehouse)
{
    return warehouse && warehouse->PushWait(nullptr, CTRange(), INFINITE);
}

void CCaptureRendererCallback::SignalEndOfStream()
{
    if (!m_warehouse)
        return;
    // The thread holds the warehouse, so the callback may go before it ends;
    // the wait ends at the latest when the warehouse stops receiving.
    Kernel::CPtr<CDXWarehouse> warehouse = m_warehouse;
    // PutEndOfStream may wait without limit for room, so it runs apart from the thread that called
    // Enable.
    std::thread([warehouse] { PutEndOfStream(warehouse); }).detach();
}

HRESULT CCaptureRendererCallback::ReceiveSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    AM_MEDIA_TYPE* changed = nullptr;
    // S_OK with a type means that the format changes at this sample; the returned copy belongs to
    // the caller and has to be freed.
    if (sample && sample->GetMediaType(&changed) == S_OK && changed) {
        m_mediaType = *changed;
        DeleteMediaType(changed);
    }
    if (!IsEnabled())
        return S_OK;
    if (m_stamp) {
        m_stamp = false;
        // The first sample after enabling carries the type itself; Receive reads it back and
        // copies it to the buffer.
        if (m_mediaType)
            sample->SetMediaType(m_mediaType);
    }
    // The result isn't passed on: a sample that could not be queued is lost, and the renderer
    // still gets S_OK.
    Receive(sample, start, stop);
    return S_OK;
}

HRESULT CCaptureRendererCallback::Receive(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME end)
{
    if (!m_allocator || !m_warehouse)
        return E_FAIL;
    const LONG length = sample->GetActualDataLength();
    CComPtr<IMediaSample> buffer;
    if (FAILED(m_allocator->GetBuffer(&buffer, nullptr, nullptr, 0)) || !buffer)
        return E_FAIL;
    // Never copied past our buffer: a larger sample is dropped and counted.
    if (length < 0 || length > buffer->GetSize()) {
        ++m_oversized;
        return E_FAIL;
    }
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    if (FAILED(sample->GetPointer(&from)) || FAILED(buffer->GetPointer(&to)))
        return E_FAIL;
    if (length > 0)
        std::memcpy(to, from, size_t(length));
    buffer->SetActualDataLength(length);
    // The first recorded sample becomes time zero. If it starts at 5000000 and the next at
    // 5333333, the second gets 333333 units, which is 293999706 engine ticks.
    if (m_firstStart < 0)
        m_firstStart = start;
    REFERENCE_TIME relativeStart = start - m_firstStart, relativeEnd = end - m_firstStart;
    buffer->SetTime(&relativeStart, &relativeEnd);
    // Compared with S_OK because a sample that is no sync point answers S_FALSE, which also counts
    // as success.
    buffer->SetSyncPoint(sample->IsSyncPoint() == S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    if (sample->GetMediaType(&type) == S_OK && type) {
        buffer->SetMediaType(type);
        DeleteMediaType(type);
    }
    Kernel::CPtr<CDXMediaFrame> frame(new (std::nothrow) CDXMediaFrame);
    if (!frame)
        return E_OUTOFMEMORY;
    frame->SetIMediaSample(buffer);
    const CTRange range(CTPos(relativeStart * kTicksPerUnit), CTPos(relativeEnd * kTicksPerUnit), true, false);
    m_warehouse->Push(frame, range);
    return S_OK;
}

} // namespace QuarnAV::DX
