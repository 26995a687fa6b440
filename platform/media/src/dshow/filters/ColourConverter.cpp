/*
 * Turns uncompressed video frames, RGB bitmaps or YUV, into 32-bit RGB frames of the same size
 * through libswscale. The type agreed on the input pin decides everything: the output pin's one
 * type is worked out from it, so the input has to be connected first. Each sample received is
 * converted and delivered on the caller's thread under the stream lock, which also guards the
 * scaler context kept from frame to frame. The end of the stream takes the same lock, while
 * flushes pass through without it.
 */
#include "dshow/filters/ColourConverter.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include <cstdlib>
extern "C" {
#include <libswscale/swscale.h>
}

namespace vn::dshow {
namespace {

ClassRegistration g_converterClass(CLSID_Colour, &CreateColourConverter);

constexpr DWORD FourCC(const char (&text)[5])
{
    // The first character lands in the lowest byte, so "YUY2" gives 0x32595559. The BYTE casts
    // keep a negative char from spreading its sign over the higher bytes.
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// A video format the converter reads: the scaler's layout and whether its
// rows run from the top whatever the height's sign (YUV formats do).
struct Layout {
    // AV_PIX_FMT_NONE marks a format that is refused; FrameBytes turns it into a size of 0.
    AVPixelFormat pixels = AV_PIX_FMT_NONE;
    bool planar = false;
    bool topDown = false;
};

// The scaler's layout of a subtype: RGB DIBs in memory order B, G, R (, A);
// YUV as four-character codes whose subtype carries the same code.
Layout LayoutOf(const GUID &subtype, const BITMAPINFOHEADER &bmi)
{
    if (bmi.biCompression == BI_RGB) {
        // Subtype and bit count must agree, or the type is refused. BGR0 has the scaler ignore the
        // fourth byte, where BGRA reads it as alpha.
        if (subtype == MEDIASUBTYPE_RGB24 && bmi.biBitCount == 24) return { AV_PIX_FMT_BGR24 };
        if (subtype == MEDIASUBTYPE_RGB32 && bmi.biBitCount == 32) return { AV_PIX_FMT_BGR0 };
        if (subtype == MEDIASUBTYPE_ARGB32 && bmi.biBitCount == 32) return { AV_PIX_FMT_BGRA };
        return {};
    }
    // Subtypes made from a four-character code differ only in Data1, and the PCM subtype shares
    // their tail. A type whose subtype and biCompression name different codes is refused here.
    GUID named = MEDIASUBTYPE_PCM;  // the four-character form's tail
    named.Data1 = bmi.biCompression;
    if (subtype != named) return {};
    if (bmi.biCompression == FourCC("YUY2") && bmi.biBitCount == 16) return { AV_PIX_FMT_YUYV422, false, true };
    if (bmi.biCompression == FourCC("UYVY") && bmi.biBitCount == 16) return { AV_PIX_FMT_UYVY422, false, true };
    if ((bmi.biCompression == FourCC("I420") || bmi.biCompression == FourCC("IYUV")) && bmi.biBitCount == 12)
        return { AV_PIX_FMT_YUV420P, true, true };
    return {};
}

// The bytes of one frame of the input (0 when its size cannot be).
DWORD FrameBytes(const Layout &layout, const BITMAPINFOHEADER &bmi)
{
    if (layout.pixels == AV_PIX_FMT_NONE) return 0;
    if (!layout.topDown) return VnDibImageSize(bmi);
    // Widened before the sign is dropped, as the lowest 32-bit height has no positive counterpart
    // in 32 bits.
    const long long width = bmi.biWidth, height = std::llabs(static_cast<long long>(bmi.biHeight));
    // Chroma is shared by pairs of pixels (and of rows for 4:2:0).
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || width % 2 != 0) return 0;
    if (layout.planar && height % 2 != 0) return 0;
    // At 640x480 a planar frame takes 460800 bytes and a packed one 614400, with no padding
    // between rows.
    return DWORD(layout.planar ? width * height * 3 / 2 : width * height * 2);
}

// Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which gives 16
// bytes for 15 bytes of pixels.
int Stride(const BITMAPINFOHEADER &bmi) { return ((bmi.biWidth * bmi.biBitCount + 31) / 32) * 4; }

} // namespace

HRESULT CreateColourConverter(REFIID riid, void **ppv) { return CreateUnknown<ColourConverter>(riid, ppv); }

ColourConverterInput::ColourConverterInput(ColourConverter *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseInputPin(L"Colour converter input", pFilter, pLock, phr, L"Input"), m_pConverter(pFilter)
{
}

HRESULT ColourConverterInput::CheckMediaType(const CMediaType *pmt)
{
    const VIDEOINFOHEADER *vih = VnVideoInfo(pmt);
    if (*pmt->Type() != MEDIATYPE_Video || !vih) return VFW_E_TYPE_NOT_ACCEPTED;
    // A size of 0 covers both an unknown layout and impossible dimensions, so one test refuses
    // either.
    return FrameBytes(LayoutOf(*pmt->Subtype(), vih->bmiHeader), vih->bmiHeader) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT STDMETHODCALLTYPE ColourConverterInput::Receive(IMediaSample *pSample)
{
    // Held through the conversion and the delivery, so the end of the stream cannot overtake a
    // frame still on its way.
    CAutoLock lock(&m_pConverter->m_streamLock);
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // S_FALSE, which the base class returns during a flush, also ends here, and the sample is
    // dropped unconverted.
    if (hr != S_OK) return hr;
    return m_pConverter->Transform(pSample);
}

HRESULT STDMETHODCALLTYPE ColourConverterInput::EndOfStream()
{
    CAutoLock lock(&m_pConverter->m_streamLock);
    return m_pConverter->m_output.DeliverEndOfStream();
}

HRESULT STDMETHODCALLTYPE ColourConverterInput::BeginFlush()
{
    // The stream lock is not taken: a Receive blocked downstream holds it, and the flush passed on
    // is what lets that call return. The base class is told first, so new samples are already
    // refused by then.
    CBaseInputPin::BeginFlush();
    return m_pConverter->m_output.DeliverBeginFlush();
}

HRESULT STDMETHODCALLTYPE ColourConverterInput::EndFlush()
{
    CBaseInputPin::EndFlush();
    return m_pConverter->m_output.DeliverEndFlush();
}

ColourConverterOutput::ColourConverterOutput(ColourConverter *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"Colour converter output", pFilter, pLock, phr, L"Output"), m_pConverter(pFilter)
{
}

HRESULT ColourConverterOutput::CheckConnect(IPin *pPin)
{
    // The output's type follows the input's: connect the input first.
    if (!m_pConverter->m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT ColourConverterOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    // One type is offered, and none until the input is connected.
    if (iPosition > 0 || !m_pConverter->m_input.IsConnected()) return VFW_S_NO_MORE_ITEMS;
    return m_pConverter->OutputType(pMediaType);
}

HRESULT ColourConverterOutput::CheckMediaType(const CMediaType *pmt)
{
    CMediaType mine;
    if (FAILED(m_pConverter->OutputType(&mine))) return VFW_E_TYPE_NOT_ACCEPTED;
    const VIDEOINFOHEADER *theirs = VnVideoInfo(pmt);
    const VIDEOINFOHEADER *ours = VnVideoInfo(&mine);
    if (!theirs || *pmt->Type() != MEDIATYPE_Video || *pmt->Subtype() != *mine.Subtype()) return VFW_E_TYPE_NOT_ACCEPTED;
    // The height is compared with its sign, so a peer cannot turn the row order round. Transform
    // relies on the equal dimensions, since it scales with the input's width and height on both
    // sides.
    if (theirs->bmiHeader.biWidth != ours->bmiHeader.biWidth || theirs->bmiHeader.biHeight != ours->bmiHeader.biHeight
        || theirs->bmiHeader.biBitCount != 32)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT ColourConverterOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    const VIDEOINFOHEADER *vih = VnVideoInfo(&m_mt);
    if (!vih) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want = *pProps;
    if (want.cBuffers < 1) want.cBuffers = 1;
    want.cbBuffer = static_cast<LONG>(VnDibImageSize(vih->bmiHeader));
    ALLOCATOR_PROPERTIES actual {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may succeed and still grant less than was asked.
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

ColourConverter::ColourConverter(LPUNKNOWN pUnk, HRESULT *phr)
    : CBaseFilter(L"Colour Space Converter", pUnk, &m_filterLock, CLSID_Colour, phr), m_input(this, &m_filterLock, phr),
      m_output(this, &m_filterLock, phr)
{
}

ColourConverter::~ColourConverter() { sws_freeContext(m_sws); }

CBasePin *ColourConverter::GetPin(int n)
{
    if (n == 0) return &m_input;
    if (n == 1) return &m_output;
    return nullptr;
}

// Builds the output type from the input's header, keeping its rectangles and frame duration. A YUV
// height of -480 becomes 480, while an RGB height of -480 stays, so RGB rows are never reordered.
HRESULT ColourConverter::OutputType(CMediaType *pmt)
{
    const CMediaType &in = m_input.CurrentMediaType();
    const VIDEOINFOHEADER *vin = VnVideoInfo(&in);
    if (!vin) return VFW_E_NOT_CONNECTED;
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Video);
    pmt->SetSubtype(&MEDIASUBTYPE_RGB32);
    pmt->SetFormatType(&FORMAT_VideoInfo);
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(pmt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!vih) return E_OUTOFMEMORY;
    *vih = *vin;
    // Frames read from the top come out as bitmaps do, from the bottom.
    vih->bmiHeader.biHeight = vin->bmiHeader.biHeight < 0 && !LayoutOf(*in.Subtype(), vin->bmiHeader).topDown
                                  ? vin->bmiHeader.biHeight
                                  : std::abs(vin->bmiHeader.biHeight);
    vih->bmiHeader.biBitCount = 32;
    vih->bmiHeader.biCompression = BI_RGB;
    // Computed only now because the size depends on the new bit depth.
    vih->bmiHeader.biSizeImage = VnDibImageSize(vih->bmiHeader);
    // The input's bit rate would not hold for frames of another depth.
    vih->dwBitRate = 0;
    pmt->SetSampleSize(vih->bmiHeader.biSizeImage);
    pmt->SetTemporalCompression(FALSE);
    return S_OK;
}

HRESULT ColourConverter::Transform(IMediaSample *pIn)
{
    const VIDEOINFOHEADER *vin = VnVideoInfo(&m_input.CurrentMediaType());
    const VIDEOINFOHEADER *vout = VnVideoInfo(&m_output.CurrentMediaType());
    if (!vin || !vout) return VFW_E_NOT_CONNECTED;
    const BITMAPINFOHEADER &bin = vin->bmiHeader;
    const BITMAPINFOHEADER &bout = vout->bmiHeader;
    const Layout layout = LayoutOf(*m_input.CurrentMediaType().Subtype(), bin);
    BYTE *src = nullptr;
    pIn->GetPointer(&src);
    // The input must hold a whole frame of its format.
    const DWORD inBytes = FrameBytes(layout, bin);
    if (!src || inBytes == 0 || pIn->GetActualDataLength() < static_cast<LONG>(inBytes)) return VFW_E_BUFFER_OVERFLOW;
    const int width = bin.biWidth;
    const int height = std::abs(bin.biHeight);
    // Returns the same context while the parameters stay the same and otherwise frees it for a new
    // one, so the result must replace m_sws. The size never changes; the finer flags for YUV serve
    // to interpolate its shared chroma.
    m_sws = sws_getCachedContext(m_sws, width, height, layout.pixels, width, height, AV_PIX_FMT_BGRA,
                                 layout.topDown ? SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_POINT,
                                 nullptr, nullptr, nullptr);
    if (!m_sws) return E_OUTOFMEMORY;
    IMediaSample *pOut = nullptr;
    // May wait until downstream gives a buffer back. From here on each way out has to release the
    // sample.
    HRESULT hr = m_output.GetDeliveryBuffer(&pOut, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE *dst = nullptr;
    pOut->GetPointer(&dst);
    const LONG outSize = static_cast<LONG>(VnDibImageSize(bout));
    if (!dst || pOut->GetSize() < outSize) {
        pOut->Release();
        return VFW_E_BUFFER_OVERFLOW;
    }
    const uint8_t *srcPlanes[4] = { src, nullptr, nullptr, nullptr };
    int srcStrides[4] = { Stride(bin), 0, 0, 0 };
    if (layout.planar) {
        // I420: the Y plane, then U and V at half size each way.
        srcPlanes[1] = src + size_t(width) * size_t(height);
        // At 640x480 U starts at byte 307200 and V at 384000, and V ends at 460800, the size
        // FrameBytes gives.
        srcPlanes[2] = srcPlanes[1] + size_t(width / 2) * size_t(height / 2);
        srcStrides[0] = width, srcStrides[1] = srcStrides[2] = width / 2;
    } else if (layout.topDown) {
        srcStrides[0] = width * 2;
    }
    uint8_t *dstPlanes[4] = { dst, nullptr, nullptr, nullptr };
    int dstStrides[4] = { Stride(bout), 0, 0, 0 };
    if (layout.topDown && bout.biHeight > 0) {
        // The top row read is the bitmap's last.
        dstPlanes[0] = dst + size_t(height - 1) * size_t(dstStrides[0]);
        // With a negative stride the scaler walks up through the buffer: at 640x480 the first row
        // goes to offset 1226240 and each next one 2560 bytes lower, the last at 0.
        dstStrides[0] = -dstStrides[0];
    }
    sws_scale(m_sws, srcPlanes, srcStrides, 0, height, dstPlanes, dstStrides);
    // An RGB32 source's unused fourth byte is made opaque.
    if (*m_input.CurrentMediaType().Subtype() != MEDIASUBTYPE_ARGB32)
        for (LONG i = 3; i < outSize; i += 4) dst[i] = 0xFF;
    pOut->SetActualDataLength(outSize);
    REFERENCE_TIME start = 0, end = 0;
    HRESULT hrTime = pIn->GetTime(&start, &end);
    // GetTime also succeeds with a start alone, and then no end is passed on.
    if (SUCCEEDED(hrTime)) pOut->SetTime(&start, hrTime == S_OK ? &end : nullptr);
    LONGLONG mstart = 0, mend = 0;
    if (SUCCEEDED(pIn->GetMediaTime(&mstart, &mend))) pOut->SetMediaTime(&mstart, &mend);
    // Compared with S_OK because the "no" answer, S_FALSE, is a success code too.
    pOut->SetSyncPoint(pIn->IsSyncPoint() == S_OK);
    pOut->SetDiscontinuity(pIn->IsDiscontinuity() == S_OK);
    hr = m_output.Deliver(pOut);
    // Drops only this method's reference; a receiver that keeps the sample holds its own.
    // Deliver's result goes back upstream through Receive.
    pOut->Release();
    return hr;
}

} // namespace vn::dshow
