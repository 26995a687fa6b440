// The synthetic camera: a live source of numbered test cards. Its capture
// pin offers YUY2, I420 and RGB24 for PAL (25 frames a second) and NTSC
// (29.97), any size from 160 x 120 to the standard's full frame in steps of
// 8; its decoder takes PAL B and NTSC M, its picture controls keep their
// values, and it drops every n-th frame when told to (counted, as a real
// card counts what it could not deliver). Frame n carries n in its first
// four bytes and in its media times, and is stamped n frame intervals from
// the start of streaming; frames are paced by the wall clock. Its "Source"
// page shows the picture controls, its pin's "Format" page the formats.
#include "dshow/ClassRegistration.h"
#include "VideoCapturePin.h"
#include "dshow/Filters.h"
#include <dshow/DevicePages.h>
#include <streams.h>
#include <vnsysdevices.h>
#include <dshow.h>
#include <chrono>
#include <cstring>
#include <thread>

namespace vn::dshow {
namespace {

// Packs four characters with the first in the lowest byte, as biCompression holds them: "YUY2"
// becomes 0x32595559. The array of five admits just four characters and the terminator.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// A pixel layout as a bitmap header tells it. Both fields are compared, since BI_RGB alone does
// not give the depth.
struct Format {
    DWORD fourcc;
    WORD bits;
};
// The order matters: GetStreamCaps derives its index from it, and the first entry is the default
// format.
const Format kFormats[] = { { Code("YUY2"), 16 }, { Code("I420"), 12 }, { BI_RGB, 24 } };
constexpr LONG kPal = AnalogVideo_PAL_B;
constexpr LONG kNtsc = AnalogVideo_NTSC_M;
constexpr REFERENCE_TIME kPalInterval = 400000;
constexpr REFERENCE_TIME kNtscInterval = 333667;

CMediaType MakeType(const Format &format, LONG width, LONG height, REFERENCE_TIME interval)
{
    return VideoCapturePin::FrameType(format.fourcc, format.bits, width, height, interval);
}

class SyntheticCamera;

// Produces the frames and holds the format they are made in. Control calls change the format under
// m_formatLock, which FillBuffer also takes to read it; the standard and the brightness are asked
// of the camera.
class CameraPin : public VideoCapturePin {
public:
    CameraPin(HRESULT *phr, SyntheticCamera *camera);

    // IAMStreamConfig
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) override;
    // Each format is offered once per standard, so three formats give six capabilities. The size
    // tells callers how large a buffer GetStreamCaps fills.
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *piCount, int *piSize) override
    {
        if (!piCount || !piSize) return E_POINTER;
        *piCount = int(std::size(kFormats)) * 2;
        *piSize = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC) override;

    // Numbering, counts and the clock start together, so that frame 0 is due at once and each
    // stream's time stamps begin at zero.
    HRESULT OnThreadStartPlay() override
    {
        m_frame = 0;
        m_dropped = m_delivered = 0;
        m_started = std::chrono::steady_clock::now();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *pSample) override;

    void SetDropEvery(LONG every) { m_dropEvery = every; }
    void SetStandard(LONG standard);

private:
    bool Fits(const Format &format, LONG standard, LONG width, LONG height) const;

    SyntheticCamera *m_camera;
    // Atomic because it may be set while frames are being made; 0 drops nothing.
    std::atomic<LONG> m_dropEvery { 0 };
    // Remembers that the loss was already reported, so that one unplugging gives one event.
    std::atomic<bool> m_lost { false };
    LONGLONG m_frame { 0 };
    std::chrono::steady_clock::time_point m_started;
};

// The filter around the pin. It keeps the standard and the picture controls, and passes on to the
// pin what changes its frames.
class SyntheticCamera : public CSource, public IAMVideoProcAmp, public IAMAnalogVideoDecoder, public ISyntheticCamera,
                        public ISpecifyPropertyPages {
public:
    SyntheticCamera(LPUNKNOWN pUnk, HRESULT *phr) : CSource(L"Synthetic Camera", pUnk, CLSID_SyntheticCamera, phr)
    {
        m_pin = new CameraPin(phr, this);
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IAMVideoProcAmp) return GetInterface(static_cast<IAMVideoProcAmp *>(this), ppv);
        if (riid == IID_IAMAnalogVideoDecoder) return GetInterface(static_cast<IAMAnalogVideoDecoder *>(this), ppv);
        if (riid == IID_ISyntheticCamera) return GetInterface(static_cast<ISyntheticCamera *>(this), ppv);
        if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages *>(this), ppv);
        return CSource::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pPages) override { return DevicePageList(CLSID_VnCaptureSourcePage, pPages); }

    // IAMVideoProcAmp: brightness, contrast and saturation, 0 to 255.
    HRESULT STDMETHODCALLTYPE GetRange(LONG Property, LONG *pMin, LONG *pMax, LONG *pSteppingDelta, LONG *pDefault,
                                       LONG *pCapsFlags) override
    {
        if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags) return E_POINTER;
        if (Slot(Property) < 0) return E_INVALIDARG;
        *pMin = 0, *pMax = 255, *pSteppingDelta = 1, *pDefault = 128, *pCapsFlags = VideoProcAmp_Flags_Manual;
        return S_OK;
    }
    // Values outside 0 to 255 are refused, not clamped, and the old value stays. The flags are
    // ignored, as the controls are manual only.
    HRESULT STDMETHODCALLTYPE Set(LONG Property, LONG lValue, LONG) override
    {
        const int slot = Slot(Property);
        if (slot < 0) return E_INVALIDARG;
        if (lValue < 0 || lValue > 255) return E_INVALIDARG;
        m_amp[slot] = lValue;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Get(LONG Property, LONG *lValue, LONG *Flags) override
    {
        if (!lValue) return E_POINTER;
        const int slot = Slot(Property);
        if (slot < 0) return E_INVALIDARG;
        *lValue = m_amp[slot];
        if (Flags) *Flags = VideoProcAmp_Flags_Manual;
        return S_OK;
    }

    // IAMAnalogVideoDecoder
    HRESULT STDMETHODCALLTYPE get_AvailableTVFormats(LONG *formats) override
    {
        *formats = kPal | kNtsc;
        return S_OK;
    }
    // The standard sets the frame rate and the largest height, so it changes only while the filter
    // is stopped. The new value is stored first, then the pin's format is made to suit it.
    HRESULT STDMETHODCALLTYPE put_TVFormat(LONG format) override
    {
        if (format != kPal && format != kNtsc) return E_INVALIDARG;
        if (!IsStopped()) return VFW_E_NOT_STOPPED;
        m_standard = format;
        m_pin->SetStandard(format);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TVFormat(LONG *format) override
    {
        *format = m_standard;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HorizontalLocked(LONG *locked) override
    {
        *locked = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_VCRHorizontalLocking(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_VCRHorizontalLocking(LONG *locking) override
    {
        *locking = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NumberOfLines(LONG *lines) override
    {
        *lines = m_standard == kNtsc ? 525 : 625;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_OutputEnable(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_OutputEnable(LONG *enable) override
    {
        *enable = 1;
        return S_OK;
    }

    // With n, the last of each n frames is dropped: 3 drops frames 2, 5 and 8. 1 drops them all, 0
    // none, and a negative number is refused.
    HRESULT STDMETHODCALLTYPE SetDropEvery(LONG every) override
    {
        if (every < 0) return E_INVALIDARG;
        m_pin->SetDropEvery(every);
        return S_OK;
    }

    LONG Standard() const { return m_standard; }
    // The one picture control that shows in the frames; contrast and saturation are just stored.
    LONG Brightness() const { return m_amp[0]; }

private:
    // Turns a property into its index in m_amp, or -1 for one the camera lacks. Callers must test
    // for that before indexing.
    static int Slot(LONG property)
    {
        switch (property) {
        case VideoProcAmp_Brightness: return 0;
        case VideoProcAmp_Contrast: return 1;
        case VideoProcAmp_Saturation: return 2;
        default: return -1;
        }
    }

    CameraPin *m_pin;
    std::atomic<LONG> m_standard { kPal };
    // In the order Slot gives: brightness, contrast, saturation, each at the default GetRange
    // reports.
    std::atomic<LONG> m_amp[3] { 128, 128, 128 };
};

// Starts as YUY2, 320 x 240 at the PAL rate, matching the camera's initial standard.
CameraPin::CameraPin(HRESULT *phr, SyntheticCamera *camera)
    : VideoCapturePin(L"Synthetic camera pin", phr, camera), m_camera(camera)
{
    m_format = MakeType(kFormats[0], 320, 240, kPalInterval);
}

// Carries the current format over to another standard: layout and width stay, the height is cut to
// what the standard allows and the interval follows. 720 x 576 becomes 720 x 480 for NTSC; going
// back to PAL leaves it at 480.
void CameraPin::SetStandard(LONG standard)
{
    CAutoLock lock(&m_formatLock);
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(m_format.Format());
    const LONG maxHeight = standard == kNtsc ? 480 : 576;
    LONG height = std::min<LONG>(std::abs(vih->bmiHeader.biHeight), maxHeight);
    const Format *format = &kFormats[0];
    for (const Format &f : kFormats)
        if (f.fourcc == vih->bmiHeader.biCompression && f.bits == vih->bmiHeader.biBitCount) format = &f;
    // The header's values are copied into the arguments before the assignment replaces the block
    // that vih points into.
    m_format = MakeType(*format, vih->bmiHeader.biWidth, height, standard == kNtsc ? kNtscInterval : kPalInterval);
}

// Sizes run in steps of 8 from 160 x 120 up to the standard's full frame. A width of 320 is 160
// above the least and fits; 324 is 164 above and does not. The height must be positive, so callers
// drop its sign first.
bool CameraPin::Fits(const Format &format, LONG standard, LONG width, LONG height) const
{
    (void)format;
    const LONG maxHeight = standard == kNtsc ? 480 : 576;
    return width >= 160 && width <= 720 && height >= 120 && height <= maxHeight && (width - 160) % 8 == 0
           && (height - 120) % 8 == 0;
}

// Half the index picks the format and its lowest bit the standard: index 3 is I420 at the NTSC
// rate. An index past the end is S_FALSE. The caller frees the media type and supplies room for a
// whole VIDEO_STREAM_CONFIG_CAPS.
HRESULT STDMETHODCALLTYPE CameraPin::GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC)
{
    if (!ppmt || !pSCC) return E_POINTER;
    if (iIndex < 0 || iIndex >= int(std::size(kFormats)) * 2) return S_FALSE;
    const Format &format = kFormats[iIndex / 2];
    const bool ntsc = iIndex % 2 == 1;
    // The type carries the smallest size; the range of the others stands in the capabilities
    // below.
    CMediaType mt = MakeType(format, 160, 120, ntsc ? kNtscInterval : kPalInterval);
    *ppmt = CreateMediaType(&mt);
    if (!*ppmt) return E_OUTOFMEMORY;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    caps.guid = FORMAT_VideoInfo;
    caps.VideoStandard = ntsc ? kNtsc : kPal;
    caps.InputSize = SIZE { 720, ntsc ? 480 : 576 };
    caps.MinCroppingSize = caps.MaxCroppingSize = caps.InputSize;
    caps.MinOutputSize = SIZE { 160, 120 };
    caps.MaxOutputSize = caps.InputSize;
    caps.OutputGranularityX = caps.OutputGranularityY = 8;
    caps.MinFrameInterval = caps.MaxFrameInterval = ntsc ? kNtscInterval : kPalInterval;
    std::memcpy(pSCC, &caps, sizeof(caps));
    return S_OK;
}

// Accepts a format from the table in a size that fits the camera's current standard, and only
// while the pin is unconnected and the filter stopped.
HRESULT STDMETHODCALLTYPE CameraPin::SetFormat(AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    if (IsConnected() || !m_pFilter->IsStopped()) return VFW_E_NOT_STOPPED;
    if (pmt->majortype != MEDIATYPE_Video || pmt->formattype != FORMAT_VideoInfo || !pmt->pbFormat
        || pmt->cbFormat < sizeof(VIDEOINFOHEADER))
        return VFW_E_INVALIDMEDIATYPE;
    const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(pmt->pbFormat);
    const LONG standard = m_camera->Standard();
    for (const Format &format : kFormats)
        if (format.fourcc == vih->bmiHeader.biCompression && format.bits == vih->bmiHeader.biBitCount
            && Fits(format, standard, vih->bmiHeader.biWidth, std::abs(vih->bmiHeader.biHeight))) {
            CAutoLock lock(&m_formatLock);
            // Built anew from the layout and size, so a frame rate in the caller's type is not
            // kept: the standard's own applies. A negative height is stored as positive.
            m_format = MakeType(format, vih->bmiHeader.biWidth, std::abs(vih->bmiHeader.biHeight),
                                standard == kNtsc ? kNtscInterval : kPalInterval);
            return S_OK;
        }
    return VFW_E_INVALIDMEDIATYPE;
}

// Waits for the next frame that is to be delivered, passing over lost and dropped ones, then fills
// and stamps the sample. S_FALSE ends the stream when a stop is requested during the wait.
HRESULT CameraPin::FillBuffer(IMediaSample *pSample)
{
    REFERENCE_TIME interval;
    LONG size;
    {
        // Both values are read together under the lock, which is released before the wait so that
        // it is not held while sleeping.
        CAutoLock lock(&m_formatLock);
        interval = reinterpret_cast<const VIDEOINFOHEADER *>(m_format.Format())->AvgTimePerFrame;
        size = LONG(m_format.GetSampleSize());
    }
    // The product is taken before the division to microseconds, so rounding does not add up: NTSC
    // frame 30 is due after 1001001 microseconds. A frame that is already late is made without
    // waiting, until the stream has caught up.
    for (;;) {
        // Paced by the wall clock: frame n is due n intervals after the start.
        const auto due = m_started + std::chrono::microseconds(m_frame * interval / 10);
        // Sleeps 5 ms at most at a time, so a stop request is noticed soon even when the frame is
        // far off.
        while (std::chrono::steady_clock::now() < due) {
            if (StopRequested()) return S_FALSE;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
        }
        // Unplugged, the frames of the time are never seen, and the graph
        // hears once that its device is gone.
        if (!VnIsSyntheticDevicePlugged(L"Synthetic Camera")) {
            if (!m_lost.exchange(true)) m_pFilter->NotifyEvent(EC_DEVICE_LOST, 0, 0);
            // The number goes on while unplugged, which keeps the wait above in force and lets the
            // stamps agree with the clock once the device is back.
            ++m_frame;
            continue;
        }
        // Arms the event again for the next unplugging.
        m_lost = false;
        const LONG every = m_dropEvery;
        if (every > 0 && m_frame % every == every - 1) {
            ++m_dropped;
            ++m_frame;
            continue;
        }
        break;
    }
    BYTE *data = nullptr;
    pSample->GetPointer(&data);
    // A sample too small for the frame is refused before anything is written to it.
    if (size > pSample->GetSize()) return E_FAIL;
    // A grey that steps with the frame, the brightness as its base, and the
    // frame's number in its first four bytes.
    std::memset(data, int((m_camera->Brightness() + m_frame * 7) & 0xFF), size_t(size));
    // The low 32 bits of the number. The smallest frame, 160 x 120 in I420, has 28800 bytes, so
    // four always fit.
    const uint32_t number = uint32_t(m_frame);
    std::memcpy(data, &number, sizeof(number));
    pSample->SetActualDataLength(size);
    // Follows from the number alone, so a dropped frame leaves a gap: PAL frame 3 runs from
    // 1200000 to 1600000, whether or not frame 2 was sent.
    REFERENCE_TIME start = m_frame * interval, stop = start + interval;
    pSample->SetTime(&start, &stop);
    // Media times count frames, so a receiver can tell lost frames from a jump in them.
    LONGLONG mediaStart = m_frame, mediaStop = m_frame + 1;
    pSample->SetMediaTime(&mediaStart, &mediaStop);
    pSample->SetSyncPoint(TRUE);
    ++m_frame;
    ++m_delivered;
    return S_OK;
}

} // namespace

HRESULT CreateSyntheticCamera(REFIID riid, void **ppv)
{
    return CreateUnknown<SyntheticCamera>(riid, ppv);
}

namespace {
// Makes the camera available by its class id as well; the device enumerator calls the factory
// directly.
ClassRegistration g_syntheticCamera(CLSID_SyntheticCamera, &CreateSyntheticCamera);
}

} // namespace vn::dshow
