// The capture filter over a video capture device: a live source whose one
// capture pin offers the device's formats at its sizes, answers the stream
// configuration and dropped-frame interfaces, and hands on the frames the
// device delivers, stamped with the device's own times. The filter answers
// for the device's picture controls, its analogue decoder and, when it has
// inputs, a crossbar of them feeding its one decoder output. The filter's
// "Source" page shows the picture controls, the pin's "Format" page its
// formats.
#include "dshow/ClassRegistration.h"
#include "VideoCapturePin.h"
#include <dshow/DevicePages.h>
#include <dshow/VideoCapture.h>
#include <streams.h>
#include <dshow.h>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace vn::dshow {
namespace {

constexpr REFERENCE_TIME kNominalInterval = 333667;  // a device without standards: 29.97 frames a second
// The slack between device and graph: four frames are about 133 ms at 29.97 frames a second.
// Arrived() drops what comes beyond that.
constexpr size_t kQueuedFrames = 4;
constexpr LONG kDecoderOutputs = 1;

CMediaType CaptureMediaType(const CaptureFormat &format, LONG width, LONG height, REFERENCE_TIME interval)
{
    return VideoCapturePin::FrameType(format.fourcc, format.bits, width, height, interval);
}

// A size fits when it lies within the bounds and a whole number of steps above the minimum. From
// 160 in steps of 16, 176 fits and 170 does not. A step of 0 counts as 1, which avoids a division
// by zero.
bool RangeHolds(const CaptureSizeRange &range, LONG width, LONG height)
{
    return width >= range.minWidth && width <= range.maxWidth && height >= range.minHeight && height <= range.maxHeight
           && (width - range.minWidth) % std::max<LONG>(range.stepWidth, 1) == 0
           && (height - range.minHeight) % std::max<LONG>(range.stepHeight, 1) == 0;
}

// One format with one of its size ranges. A format with several ranges gives several entries, and
// an entry's place in m_caps is the index GetStreamCaps takes.
struct Capability {
    CaptureFormat format;
    CaptureSizeRange sizes;
};

// A frame waiting for the pin's thread, with its own copy of the bytes. The number becomes the
// sample's media time and the time its start time.
struct QueuedFrame {
    std::vector<BYTE> data;
    LONGLONG number;
    LONGLONG time;
};

class CaptureFilter;

// Joins two sides: the device's callback queues frames in Arrived(), and the pin's thread takes
// them out in FillBuffer(). m_queueLock guards the queue; m_formatLock guards the device's format
// and the media type made from it.
class CapturePin : public VideoCapturePin {
public:
    CapturePin(HRESULT *phr, CaptureFilter *filter, VideoCaptureDevice *device);

    // IAMStreamConfig
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *piCount, int *piSize) override
    {
        if (!piCount || !piSize) return E_POINTER;
        *piCount = int(m_caps.size());
        *piSize = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC) override;

    // The device streams while the pin's thread runs; a device that will not
    // stream fails the change out of stopped.
    HRESULT OnThreadCreate() override
    {
        {
            // Frames left from an earlier run are discarded before the device starts. The lock is
            // released before Start, so a frame arriving during that call can still be queued.
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_queue.clear();
        }
        // Reset before Start, because the callback may already count a dropped frame.
        m_dropped = m_delivered = 0;
        // The callback holds a bare pointer to this pin, so the device has to be stopped before
        // the pin goes; OnThreadDestroy does that.
        return m_device->Start([this](const CaptureFrame &frame) { Arrived(frame); }) ? S_OK : E_FAIL;
    }
    HRESULT OnThreadDestroy() override
    {
        m_device->Stop();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *pSample) override;

    // Takes the format the device has now (after a change of standard or input).
    void Refresh();

protected:
    // Frames lost inside the device are the device's to count; m_dropped holds those lost in
    // Arrived() and FillBuffer().
    LONG DeviceDropped() override { return m_device->Dropped(); }

private:
    void Arrived(const CaptureFrame &frame)
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Behind: the newest frame is the one not passed on.
        if (m_queue.size() >= kQueuedFrames) {
            ++m_dropped;
            return;
        }
        // The bytes are copied, so a queued frame does not depend on the device's memory after the
        // callback returns.
        m_queue.push_back({ std::vector<BYTE>(frame.data, frame.data + frame.bytes), frame.number, frame.time });
        m_arrived.notify_one();
    }
    REFERENCE_TIME Interval() const;

    CaptureFilter *m_filter;
    // Owned by the filter, which deletes this pin before it lets the device go.
    VideoCaptureDevice *m_device;
    // Filled in the constructor and unchanged afterwards, so it is read without a lock.
    std::vector<Capability> m_caps;
    // Written only by Refresh(), together with m_format, so the two describe the same picture.
    CaptureFrameFormat m_deviceFormat;
    std::mutex m_queueLock;
    std::condition_variable m_arrived;
    std::deque<QueuedFrame> m_queue;
};

class CaptureFilter : public CSource, public IAMVideoProcAmp, public IAMAnalogVideoDecoder, public IAMCrossbar,
                      public ISpecifyPropertyPages {
public:
    CaptureFilter(std::unique_ptr<VideoCaptureDevice> device, LPCWSTR name, HRESULT *phr)
        : CSource(name, nullptr, CLSID_VideoCaptureDevice, phr), m_device(std::move(device))
    {
        // These lists are read before the pin is made, because the pin's constructor calls back
        // for the standards to work out its frame interval.
        m_standards = m_device->Standards();
        m_inputs = m_device->Inputs();
        m_controls = m_device->Controls();
        m_pin = new CapturePin(phr, this, m_device.get());
    }
    // Members are destroyed before the CSource base, so a pin left for the base to delete would
    // outlive the device it points to.
    ~CaptureFilter() override
    {
        // The pin's thread stops the device before the device goes.
        delete m_pin;
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        // An interface is offered only where the device has something behind it: standards for the
        // decoder, inputs for the crossbar, controls for the page. The picture controls are the
        // exception; there a missing control is refused property by property.
        if (riid == IID_IAMVideoProcAmp) return GetInterface(static_cast<IAMVideoProcAmp *>(this), ppv);
        if (riid == IID_IAMAnalogVideoDecoder && !m_standards.empty())
            return GetInterface(static_cast<IAMAnalogVideoDecoder *>(this), ppv);
        if (riid == IID_IAMCrossbar && !m_inputs.empty()) return GetInterface(static_cast<IAMCrossbar *>(this), ppv);
        if (riid == IID_ISpecifyPropertyPages && !m_controls.empty())
            return GetInterface(static_cast<ISpecifyPropertyPages *>(this), ppv);
        return CSource::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pPages) override { return DevicePageList(CLSID_VnCaptureSourcePage, pPages); }

    // IAMVideoProcAmp: the controls the device has, automatic where it can
    // set them itself. A value set by hand ends the automatic setting.
    HRESULT STDMETHODCALLTYPE GetRange(LONG Property, LONG *pMin, LONG *pMax, LONG *pSteppingDelta, LONG *pDefault,
                                       LONG *pCapsFlags) override
    {
        if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags) return E_POINTER;
        const CaptureControl *control = Control(Property);
        if (!control) return E_INVALIDARG;
        *pMin = control->minimum, *pMax = control->maximum, *pSteppingDelta = control->step;
        *pDefault = control->defaultValue;
        *pCapsFlags = VideoProcAmp_Flags_Manual | (control->canAuto ? VideoProcAmp_Flags_Auto : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Set(LONG Property, LONG lValue, LONG Flags) override
    {
        const CaptureControl *control = Control(Property);
        if (!control) return E_INVALIDARG;
        // With the automatic flag the value is ignored, and a control that cannot set itself
        // refuses the call.
        if (Flags & VideoProcAmp_Flags_Auto) {
            if (!control->canAuto) return E_INVALIDARG;
            return m_device->SetControlAuto(Property, true) ? S_OK : E_FAIL;
        }
        // Automatic setting is ended before the value is written, so the device does not override
        // it. If that fails, the value is left alone.
        if (control->canAuto && !m_device->SetControlAuto(Property, false)) return E_FAIL;
        // No range check is made here; a value the device refuses is reported as an invalid
        // argument.
        return m_device->SetControl(Property, lValue) ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE Get(LONG Property, LONG *lValue, LONG *Flags) override
    {
        if (!lValue) return E_POINTER;
        const CaptureControl *control = Control(Property);
        if (!control) return E_INVALIDARG;
        if (!m_device->GetControl(Property, lValue)) return E_FAIL;
        bool automatic = false;
        // A failure to read the automatic state does not fail the call: the value is still
        // returned and the control reported as manual.
        if (control->canAuto && !m_device->GetControlAuto(Property, &automatic)) automatic = false;
        if (Flags) *Flags = automatic ? VideoProcAmp_Flags_Auto : VideoProcAmp_Flags_Manual;
        return S_OK;
    }

    // IAMAnalogVideoDecoder
    HRESULT STDMETHODCALLTYPE get_AvailableTVFormats(LONG *formats) override
    {
        if (!formats) return E_POINTER;
        *formats = AllStandards();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TVFormat(LONG format) override
    {
        // The format may combine several standards, but each bit must be one the device has. With
        // 0x11 available, 0x11 passes, while 0x21 leaves 0x20 over and is refused.
        if (format == 0 || (format & ~AllStandards()) != 0) return E_INVALIDARG;
        // FillBuffer fixes the format before it waits for a frame, so the standard may change only
        // while nothing streams.
        if (!IsStopped()) return VFW_E_NOT_STOPPED;
        if (!m_device->SetStandard(format)) return E_FAIL;
        // Another standard can bring another frame size and interval, so the pin's media type is
        // rebuilt.
        m_pin->Refresh();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TVFormat(LONG *format) override
    {
        if (!format) return E_POINTER;
        *format = m_device->Standard();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HorizontalLocked(LONG *locked) override
    {
        if (!locked) return E_POINTER;
        *locked = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_VCRHorizontalLocking(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_VCRHorizontalLocking(LONG *locking) override
    {
        if (!locking) return E_POINTER;
        *locking = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NumberOfLines(LONG *lines) override
    {
        if (!lines) return E_POINTER;
        // The standards with 525 lines. Whatever shares no bit with this mask, including a device
        // reporting 0, is answered with 625.
        constexpr LONG k525 = AnalogVideo_NTSC_M | AnalogVideo_NTSC_M_J | AnalogVideo_NTSC_433 | AnalogVideo_PAL_M
                              | AnalogVideo_PAL_60;
        *lines = m_device->Standard() & k525 ? 525 : 625;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_OutputEnable(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OutputEnable(LONG *enable) override
    {
        if (!enable) return E_POINTER;
        *enable = 1;
        return S_OK;
    }

    // IAMCrossbar: the device's inputs, each routable to the one decoder output.
    HRESULT STDMETHODCALLTYPE get_PinCounts(LONG *OutputPinCount, LONG *InputPinCount) override
    {
        if (!OutputPinCount || !InputPinCount) return E_POINTER;
        *OutputPinCount = kDecoderOutputs;
        *InputPinCount = LONG(m_inputs.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CanRoute(LONG OutputPinIndex, LONG InputPinIndex) override
    {
        return OutputPinIndex == 0 && InputPinIndex >= 0 && InputPinIndex < LONG(m_inputs.size()) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Route(LONG OutputPinIndex, LONG InputPinIndex) override
    {
        // Compared with S_OK because CanRoute answers S_FALSE for a bad index, and that is a
        // success code which FAILED would let through.
        if (CanRoute(OutputPinIndex, InputPinIndex) != S_OK) return E_INVALIDARG;
        if (!IsStopped()) return VFW_E_NOT_STOPPED;
        if (!m_device->SetInput(int(InputPinIndex))) return E_FAIL;
        // The new input may carry a different picture, so the pin takes up the device's format
        // again.
        m_pin->Refresh();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsRoutedTo(LONG OutputPinIndex, LONG *InputPinIndex) override
    {
        if (!InputPinIndex) return E_POINTER;
        if (OutputPinIndex != 0) return E_INVALIDARG;
        // An input number outside the list is reported as -1, meaning nothing is routed.
        const int input = m_device->Input();
        *InputPinIndex = input >= 0 && input < int(m_inputs.size()) ? input : -1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG *PinIndexRelated,
                                                  LONG *PhysicalType) override
    {
        if (!PinIndexRelated || !PhysicalType) return E_POINTER;
        // The condition picks which range check applies: against the device's inputs for an input
        // pin, against the single decoder output otherwise.
        if (IsInputPin ? PinIndex < 0 || PinIndex >= LONG(m_inputs.size()) : PinIndex < 0 || PinIndex >= kDecoderOutputs)
            return E_INVALIDARG;
        *PinIndexRelated = -1;
        *PhysicalType = IsInputPin ? m_inputs[size_t(PinIndex)].physicalType : PhysConn_Video_VideoDecoder;
        return S_OK;
    }

    const std::vector<CaptureStandard> &Standards() const { return m_standards; }
    // The union of the standards in all entries. With no entries it is 0, and put_TVFormat then
    // refuses every format.
    LONG AllStandards() const
    {
        LONG all = 0;
        for (const CaptureStandard &s : m_standards) all |= s.standards;
        return all;
    }

private:
    // The pointer leads into m_controls, which is not changed after construction, so it stays
    // valid as long as the filter. Null means the device lacks the control.
    const CaptureControl *Control(LONG property) const
    {
        for (const CaptureControl &c : m_controls)
            if (c.property == property) return &c;
        return nullptr;
    }

    std::unique_ptr<VideoCaptureDevice> m_device;
    std::vector<CaptureStandard> m_standards;
    std::vector<CaptureInput> m_inputs;
    std::vector<CaptureControl> m_controls;
    CapturePin *m_pin;
};

CapturePin::CapturePin(HRESULT *phr, CaptureFilter *filter, VideoCaptureDevice *device)
    : VideoCapturePin(L"Video capture pin", phr, filter), m_filter(filter), m_device(device)
{
    // Flattens formats and their size ranges into one list, in the device's order; SetFormat
    // searches it from the front.
    for (const CaptureFormat &format : device->Formats())
        for (const CaptureSizeRange &sizes : device->FrameSizes(format)) m_caps.push_back({ format, sizes });
    Refresh();
}

REFERENCE_TIME CapturePin::Interval() const
{
    const LONG standard = m_device->Standard();
    // The first entry sharing a bit with the current standard gives the interval, in units of 100
    // ns: 400000 would be 25 frames a second. Without a match the nominal interval is used.
    for (const CaptureStandard &s : m_filter->Standards())
        if (standard & s.standards) return s.frameInterval;
    return kNominalInterval;
}

void CapturePin::Refresh()
{
    const CaptureFrameFormat now = m_device->Format();
    // Both formats change under one lock, so FillBuffer cannot pair the old size with the new
    // media type.
    CAutoLock lock(&m_formatLock);
    m_deviceFormat = now;
    // A device that reports no image leaves the pin with an empty media type.
    if (now.imageBytes == 0) {
        m_format = CMediaType();
        return;
    }
    m_format = CaptureMediaType(now.format, now.width, now.height, Interval());
}

HRESULT STDMETHODCALLTYPE CapturePin::GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC)
{
    if (!ppmt || !pSCC) return E_POINTER;
    // S_FALSE past the end lets a caller step through the capabilities until they run out.
    if (iIndex < 0 || iIndex >= int(m_caps.size())) return S_FALSE;
    const Capability &cap = m_caps[size_t(iIndex)];
    const REFERENCE_TIME interval = Interval();
    // The type returned shows the smallest size of the range; the caps below give the rest. The
    // caller frees it.
    CMediaType mt = CaptureMediaType(cap.format, cap.sizes.minWidth, cap.sizes.minHeight, interval);
    *ppmt = CreateMediaType(&mt);
    if (!*ppmt) return E_OUTOFMEMORY;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    caps.guid = FORMAT_VideoInfo;
    caps.VideoStandard = ULONG(m_filter->AllStandards());
    caps.InputSize = SIZE { cap.sizes.maxWidth, cap.sizes.maxHeight };
    // Equal cropping sizes say that the input cannot be cropped.
    caps.MinCroppingSize = caps.MaxCroppingSize = caps.InputSize;
    caps.MinOutputSize = SIZE { cap.sizes.minWidth, cap.sizes.minHeight };
    caps.MaxOutputSize = caps.InputSize;
    caps.OutputGranularityX = int(cap.sizes.stepWidth);
    caps.OutputGranularityY = int(cap.sizes.stepHeight);
    // The rate follows from the standard and cannot be chosen, so both limits are the same.
    caps.MinFrameInterval = caps.MaxFrameInterval = interval;
    // The caller's buffer must hold the size GetNumberOfCapabilities reported.
    std::memcpy(pSCC, &caps, sizeof(caps));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CapturePin::SetFormat(AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    // A connected pin is refused too, even in a stopped filter, since its type has been agreed
    // with the pin downstream.
    if (IsConnected() || !m_pFilter->IsStopped()) return VFW_E_NOT_STOPPED;
    if (pmt->majortype != MEDIATYPE_Video || pmt->formattype != FORMAT_VideoInfo || !pmt->pbFormat
        || pmt->cbFormat < sizeof(VIDEOINFOHEADER))
        return VFW_E_INVALIDMEDIATYPE;
    const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(pmt->pbFormat)->bmiHeader;
    // A negative height marks a top-down picture; only its size counts here, so -480 is looked up
    // as 480. Negating in 64 bits avoids overflow at the lowest LONG.
    const LONG width = bmi.biWidth, height = bmi.biHeight < 0 ? -LONGLONG(bmi.biHeight) : bmi.biHeight;
    for (const Capability &cap : m_caps) {
        if (cap.format.fourcc != bmi.biCompression || cap.format.bits != bmi.biBitCount
            || !RangeHolds(cap.sizes, width, height))
            continue;
        const bool set = m_device->SetFormat(cap.format, width, height);
        // Done even when the device refused, so that the pin offers whatever format the device is
        // left with.
        Refresh();
        CAutoLock lock(&m_formatLock);
        // The device may set a size of its own; the pin offers what it set.
        return set && m_deviceFormat.width == width && m_deviceFormat.height == height ? S_OK : VFW_E_INVALIDMEDIATYPE;
    }
    return VFW_E_INVALIDMEDIATYPE;
}

HRESULT CapturePin::FillBuffer(IMediaSample *pSample)
{
    CaptureFrameFormat format;
    REFERENCE_TIME interval;
    LONG size;
    {
        // Copies are taken so that the lock is not held while waiting for a frame.
        CAutoLock lock(&m_formatLock);
        format = m_deviceFormat;
        interval = reinterpret_cast<const VIDEOINFOHEADER *>(m_format.Format())->AvgTimePerFrame;
        size = LONG(m_format.GetSampleSize());
    }
    for (;;) {
        QueuedFrame frame;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            while (m_queue.empty()) {
                // Looked at only when the queue is empty. The wait below is limited to 20 ms, so a
                // stop is noticed even if the device delivers nothing more.
                if (StopRequested()) return S_FALSE;
                m_arrived.wait_for(lock, std::chrono::milliseconds(20));
            }
            // Moved out, not copied, and the lock is released before the pixels are written, so
            // Arrived() is held up only briefly.
            frame = std::move(m_queue.front());
            m_queue.pop_front();
        }
        BYTE *data = nullptr;
        pSample->GetPointer(&data);
        // A frame the sample cannot hold is dropped, never copied past it.
        if (!data || size > pSample->GetSize() || frame.data.size() < format.imageBytes) {
            // The sample is kept and the next frame tried in it, so a bad frame costs a count and
            // not the stream.
            ++m_dropped;
            continue;
        }
        if (format.format.fourcc == BI_RGB) {
            // The device's rows run from the top, a bitmap's from the bottom.
            const size_t row = size_t(format.width) * 3, stride = (row + 3) & ~size_t(3);
            // Device rows are packed, bitmap rows padded to 4 bytes. At a width of 322 a row has
            // 966 bytes and the stride is 968; with 240 rows, device row 0 lands at 239 * 968.
            for (LONG y = 0; y < format.height; ++y)
                std::memcpy(data + size_t(format.height - 1 - y) * stride, frame.data.data() + size_t(y) * row, row);
        } else {
            // Other formats keep their row order. The smaller size limits the copy to what both
            // the frame and the media type cover.
            std::memcpy(data, frame.data.data(), std::min<size_t>(size_t(size), format.imageBytes));
        }
        pSample->SetActualDataLength(size);
        REFERENCE_TIME start = frame.time, stop = start + interval;
        pSample->SetTime(&start, &stop);
        // Media time counts frames: frame n spans n to n + 1, so a jump between samples shows how
        // many are missing.
        LONGLONG mediaStart = frame.number, mediaStop = frame.number + 1;
        pSample->SetMediaTime(&mediaStart, &mediaStop);
        // Each sample holds a whole picture, so a decoder or renderer can begin at any of them.
        pSample->SetSyncPoint(TRUE);
        ++m_delivered;
        return S_OK;
    }
}

} // namespace

HRESULT CreateVideoCaptureFilter(std::unique_ptr<VideoCaptureDevice> device, LPCWSTR name, REFIID riid, void **ppv)
{
    // The filter takes over the device; a null name falls back to a general one.
    return CreateDeviceFilter<CaptureFilter>(std::move(device), name ? name : L"Video Capture", riid, ppv);
}

} // namespace vn::dshow
