/*
 * Writes DV frames to a sink at the pace of the device's own clock. DVDeviceInput::Receive hands
 * each sample to DVDevice::Send, which holds the upstream thread until the frame is due and then
 * writes it; FileDVSink is the sink that puts frames in a file. Pause opens the sink on the way
 * out of stopped, and Stop closes it. Changes of state and flushes wake the wait in Send through
 * m_changed.
 */
#include "dshow/devices/DVDevice.h"
#include <algorithm>
#include <chrono>
#include <windows.h>

namespace vn::dshow {
namespace {

const REFERENCE_TIME kFrame625 = 400000;  // 25 frames per second
const REFERENCE_TIME kFrame525 = 333667;  // 30000/1001

class FileDVSink : public DVSink {
public:
    explicit FileDVSink(std::wstring path) : m_path(std::move(path)) {}
    ~FileDVSink() override { Close(); }
    HRESULT Open() override
    {
        // A file left open is closed first, so its handle is not lost; CREATE_ALWAYS then empties
        // an existing file.
        Close();
        m_file = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return m_file == INVALID_HANDLE_VALUE ? HRESULT_FROM_WIN32(GetLastError()) : S_OK;
    }
    HRESULT Write(const BYTE *frame, size_t bytes) override
    {
        if (m_file == INVALID_HANDLE_VALUE) return E_UNEXPECTED;
        DWORD written = 0;
        if (!WriteFile(m_file, frame, static_cast<DWORD>(bytes), &written, nullptr) || written != bytes)
            return HRESULT_FROM_WIN32(GetLastError());
        return S_OK;
    }
    void Close() override
    {
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
        // Marks the file as closed, so Close can be called again and a later Write is refused.
        m_file = INVALID_HANDLE_VALUE;
    }

private:
    std::wstring m_path;
    HANDLE m_file { INVALID_HANDLE_VALUE };
};

bool IsDVSubtype(const CMediaType *pmt)
{
    if (*pmt->Subtype() != MEDIASUBTYPE_dvsd) return false;
    if (*pmt->Type() != MEDIATYPE_Interleaved) return false;
    if (*pmt->FormatType() == FORMAT_DvInfo) return pmt->Format() && pmt->FormatLength() >= sizeof(DVINFO);
    // A type that names no format may not carry format bytes.
    return (*pmt->FormatType() == FORMAT_None || *pmt->FormatType() == GUID_NULL) && pmt->FormatLength() == 0;
}

} // namespace

std::unique_ptr<DVSink> NewFileDVSink(const std::wstring &path) { return std::make_unique<FileDVSink>(path); }

HRESULT DVDevice::DVMediaType(bool is625, CMediaType *pmt)
{
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Interleaved);
    pmt->SetSubtype(&MEDIASUBTYPE_dvsd);
    pmt->SetFormatType(&FORMAT_DvInfo);
    pmt->SetSampleSize(is625 ? DV_FRAME_BYTES_625_50 : DV_FRAME_BYTES_525_60);
    auto *info = reinterpret_cast<DVINFO *>(pmt->AllocFormatBuffer(sizeof(DVINFO)));
    if (!info) return E_OUTOFMEMORY;
    // The video source pack's 50/60 flag (bit 5 of its third byte).
    info->dwDVVAuxSrc = is625 ? 0x00200000 : 0;
    return S_OK;
}

DVDeviceInput::DVDeviceInput(DVDevice *pDevice, CCritSec *pLock, HRESULT *phr)
    : CBaseInputPin(L"DV device input", pDevice, pLock, phr, L"DV A/V In"), m_pDevice(pDevice)
{
}

HRESULT DVDeviceInput::CheckMediaType(const CMediaType *pmt) { return IsDVSubtype(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }

HRESULT DVDeviceInput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 1) return VFW_S_NO_MORE_ITEMS;
    return DVDevice::DVMediaType(iPosition == 0, pMediaType);
}

HRESULT STDMETHODCALLTYPE DVDeviceInput::Receive(IMediaSample *pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    return m_pDevice->Send(pSample);
}

HRESULT STDMETHODCALLTYPE DVDeviceInput::BeginFlush()
{
    // The flag is set before Wake, so the thread woken in Send finds it and gives up its frame
    // with S_FALSE.
    CBaseInputPin::BeginFlush();
    m_pDevice->m_bFlushing = true;
    m_pDevice->Wake();
    return S_OK;
}

DVDeviceOutput::DVDeviceOutput(DVDevice *pDevice, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"DV device output", pDevice, pLock, phr, L"DV A/V Out")
{
}

HRESULT DVDeviceOutput::CheckMediaType(const CMediaType *pmt) { return IsDVSubtype(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }

HRESULT DVDeviceOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 1) return VFW_S_NO_MORE_ITEMS;
    return DVDevice::DVMediaType(iPosition == 0, pMediaType);
}

HRESULT DVDeviceOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    ALLOCATOR_PROPERTIES want = *pProps, actual {};
    // At least four buffers, more if asked for: 2 becomes 4, 6 stays 6. Each has room for the
    // larger 625/50 frame, and so for either system.
    want.cBuffers = std::max<LONG>(want.cBuffers, 4);
    want.cbBuffer = DV_FRAME_BYTES_625_50;
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

DVDevice::DVDevice(std::unique_ptr<DVSink> sink, LPCWSTR, HRESULT *phr)
    : CBaseFilter(L"DV device", nullptr, &m_filterLock, CLSID_DVDeviceOutput, phr),
      m_clock(GetOwner(), phr), m_input(this, &m_filterLock, phr),
      m_output(this, &m_filterLock, phr), m_sink(std::move(sink))
{
}

DVDevice::~DVDevice()
{
    if (m_sink) m_sink->Close();
}

HRESULT STDMETHODCALLTYPE DVDevice::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock *>(&m_clock), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin *DVDevice::GetPin(int n)
{
    if (n == 0) return &m_input;
    if (n == 1) return &m_output;
    return nullptr;
}

void DVDevice::Wake()
{
    // The flags may be set without the mutex. Taking it here means a thread in Send is either
    // before its check or already waiting, so the wake-up cannot fall between the two and be lost.
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

HRESULT STDMETHODCALLTYPE DVDevice::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_state = State_Stopped;
        m_changed.notify_all();
    }
    HRESULT hr = CBaseFilter::Stop();
    CAutoLock lock(&m_filterLock);
    std::lock_guard write(m_writeLock);
    if (m_bOpen && m_sink) m_sink->Close();
    m_bOpen = false;
    return hr;
}

HRESULT STDMETHODCALLTYPE DVDevice::Pause()
{
    CAutoLock lock(&m_filterLock);
    // Going from running back to paused keeps the sink open, as opening it again would start the
    // file anew.
    if (m_State == State_Stopped && m_input.IsConnected() && m_sink) {
        HRESULT hr = m_sink->Open();
        if (FAILED(hr)) return hr;
        m_bOpen = true;
    }
    HRESULT hr = CBaseFilter::Pause();
    m_bFlushing = false;
    m_state = State_Paused;
    Wake();
    return hr;
}

HRESULT STDMETHODCALLTYPE DVDevice::Run(REFERENCE_TIME tStart)
{
    HRESULT hr = CBaseFilter::Run(tStart);
    {
        std::lock_guard lock(m_mutex);
        // Slots left over from an earlier run no longer count.
        m_nextSlot = tStart;
        m_state = State_Running;
        m_changed.notify_all();
    }
    return hr;
}

HRESULT DVDevice::Send(IMediaSample *pSample)
{
    const LONG length = pSample->GetActualDataLength();
    // The device takes whole DV frames of either system, nothing else.
    if (length != DV_FRAME_BYTES_625_50 && length != DV_FRAME_BYTES_525_60) return E_INVALIDARG;
    const REFERENCE_TIME duration = length == DV_FRAME_BYTES_625_50 ? kFrame625 : kFrame525;
    BYTE *data = nullptr;
    if (FAILED(pSample->GetPointer(&data)) || !data) return E_POINTER;
    std::unique_lock lock(m_mutex);
    REFERENCE_TIME due = -1;
    for (;;) {
        if (m_bFlushing || m_state == State_Stopped) return S_FALSE;
        if (m_state == State_Paused) {
            m_changed.wait(lock);
            continue;
        }
        // Worked out only once the filter runs, since Run sets both m_tStart and m_nextSlot; -1
        // means not yet known.
        if (due < 0) {
            REFERENCE_TIME start = 0, end = 0;
            due = m_nextSlot;
            // The later of the device's next slot and the frame's own time. With a run time of T,
            // 625/50 frames stamped 0 and 200000 go at T and at max(T + 400000, T + 200000) = T +
            // 400000. A frame without a time takes the next slot.
            if (SUCCEEDED(pSample->GetTime(&start, &end))) due = std::max(due, m_tStart + start);
        }
        REFERENCE_TIME now = 0;
        m_clock.GetTime(&now);
        if (now >= due) break;
        // At most 10 ms, after which the clock is read again; dividing by 10 turns units of 100 ns
        // into microseconds.
        const auto wait = std::min<REFERENCE_TIME>(due - now, 100000);
        m_changed.wait_for(lock, std::chrono::microseconds(wait / 10 + 1));
    }
    // Counted from the due time, not from now, so a late wake-up does not push the following
    // frames back.
    m_nextSlot = due + duration;
    // Released before the write, so a flush or a change of state can get the mutex while the sink
    // is busy.
    lock.unlock();
    std::lock_guard write(m_writeLock);
    return m_sink ? m_sink->Write(data, static_cast<size_t>(length)) : S_OK;
}

} // namespace vn::dshow
