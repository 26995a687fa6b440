/*
 * Puts video frames into samples as DV. SetupDV fixes the standard and the wide flag and agrees
 * the type with the source; after that the base class's fill loop hands each frame to Deliver.
 * Deliver goes by the standard found in the frame's own data: it copies, or decodes and
 * re-encodes, or encodes a plain picture directly, then stamps the sample. Decode serves both the
 * preview picture and the change of standard, and Encode brings any 24-bit or 32-bit bitmap into
 * the packed rows the codec is given.
 */
#include "export/push/DVSourceCallback.h"

#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/VideoFrame.h"
#include "readers/dv/DVUtils.h"

#include <amvideo.h>
#include <dvcodec.h>
#include <uuids.h>

#include <cstring>
#include <vector>

namespace QuarnAV {

namespace {

constexpr LONG kWidth = 720;

LONG LinesOf(bool pal)
{
    return pal ? 576 : 480;
}

DWORD FrameBytesOf(bool pal)
{
    return pal ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
}

// A new 32-bit frame holding the DV frame's picture, lying where it lies;
// null when the data does not decode.
Kernel::CPtr<CVideoFrame> Decode(const CVideoFrame& frame, DWORD frameBytes, LONG width, LONG height)
{
    // Deliver has checked that the frame has a bitmap with bits before it calls here.
    const CBitmap* source = frame.GetBitmap();
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->CreateEx(width, height, Kernel::PixelFormat_32Opaque, false, true))
        return nullptr;
    const LONG stride = width * 4 + bitmap->GetScanlinePadding();
    // The byte count is that of the frame's own standard, while width and height are those wanted
    // for the result, so one call both decodes and scales. A negative return is a failure.
    if (DVCodecDecode(source->GetBits(), frameBytes, bitmap->GetBits(), stride, width, height, 0, DVCODEC_FOURCC_BGRA,
                      nullptr, 0)
        < 0)
        return nullptr;
    Kernel::CPtr<CVideoFrame> decoded(new CVideoFrame);
    // The new frame takes over the placement, field order and pixel shape of the old one, so that
    // it can stand in for it in the preview.
    decoded->SetBitmap(bitmap.Get());
    decoded->SetLogicalRect(frame.GetLogicalRect());
    decoded->SetHighResRect(frame.GetHighResRect());
    decoded->SetValidRect(frame.GetValidRect());
    decoded->SetFieldInfo(frame.GetFieldInfo());
    decoded->SetPixelAspectRatio(frame.GetPixelAspectRatio());
    return decoded;
}

} // namespace

CDVSourceCallback::CDVSourceCallback(CVideoWarehouse* warehouse, CExporter* exporter)
{
    SetWarehouse(warehouse);
    SetExporter(exporter);
    // A frame that Deliver turns down then ends the stream with an error instead of being skipped
    // and counted.
    SetFailOnUnfit(true);
}

CDVSourceCallback::~CDVSourceCallback() = default;

void CDVSourceCallback::MakeDVType(CMediaType& type, bool pal)
{
    const LONG lines = LinesOf(pal);
    type.InitMediaType();
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_dvsd);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // There is no return value to report this: the type is left without a format block, which
    // SetupDV looks for.
    if (!info)
        return;
    std::memset(info, 0, sizeof(VIDEOINFOHEADER));
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = kWidth;
    header.biHeight = lines;
    header.biPlanes = 1;
    // Depth and image size describe the decompressed picture; the sample size set at the end is
    // that of the compressed frame.
    header.biBitCount = 24;
    header.biCompression = 0x64737664; // 'dvsd'
    header.biSizeImage = DWORD(CBitmap::GetRequiredBufferSize(kWidth, lines, 24));
    // In units of 100 ns: 400000 for 25 frames a second, and 333667 for 29.97 after the fraction
    // is cut off.
    info->AvgTimePerFrame = pal ? 10000000 / 25 : REFERENCE_TIME(10000000 / 29.97);
    info->rcSource = info->rcTarget = { 0, 0, kWidth, lines };
    type.SetSampleSize(FrameBytesOf(pal));
}

HRESULT CDVSourceCallback::SetupDV(IAVPushSource* source, bool pal, bool wide)
{
    m_pal = pal;
    m_wide = wide;
    if (!source)
        return E_POINTER;
    HRESULT hr = source->SetCallback(this);
    if (FAILED(hr))
        return hr;
    CMediaType type;
    MakeDVType(type, pal);
    if (!type.Format())
        return E_OUTOFMEMORY;
    // One compressed frame of the chosen standard; Deliver compares against the sample's size
    // before it copies a frame in.
    hr = source->SetBufferSize(long(FrameBytesOf(pal)));
    if (SUCCEEDED(hr))
        hr = source->SetMediaType(&type);
    return hr;
}

bool CDVSourceCallback::Deliver(IMediaSample* sample, CVideoFrame& frame, const CTRange& range,
                                Kernel::CPtr<CVideoFrame>& shown)
{
    const CBitmap* bitmap = frame.GetBitmap();
    if (!bitmap || !bitmap->GetBits())
        return false;
    if (bitmap->GetPixelFormat() == Kernel::PixelFormat_DVFrame) {
        // The answer has three values: 1 for 50 Hz, another for 60 Hz material, and NoAnswer,
        // where no frame size can be chosen and the frame is refused.
        const int is50 = DVUtils::FrameIs50Hz(bitmap->GetBits(), bitmap->GetByteCount());
        if (is50 == DVUtils::NoAnswer)
            return false;
        const DWORD frameBytes = FrameBytesOf(is50 == 1);
        // Decoded at the bitmap's own size for the preview, even when the DV data itself is passed
        // on unchanged. The base class uses it only if Deliver returns true, so a later failure
        // here shows nothing.
        shown = Decode(frame, frameBytes, bitmap->Width(), bitmap->Height());
        if (!shown)
            return false;
        if ((is50 == 1) == m_pal) {
            // A frame of the stream's own standard goes in as it is, when it fits.
            BYTE* data = nullptr;
            if (FAILED(sample->GetPointer(&data)) || !data || LONG(frameBytes) > sample->GetSize())
                return false;
            std::memcpy(data, bitmap->GetBits(), frameBytes);
            if (FAILED(sample->SetActualDataLength(LONG(frameBytes))))
                return false;
        } else {
            // The other standard has other lines: its picture is scaled to
            // the stream's before it is encoded, or it would come out as a
            // frame of its own standard again.
            Kernel::CPtr<CVideoFrame> scaled = Decode(frame, frameBytes, kWidth, LinesOf(m_pal));
            if (!scaled || !Encode(sample, *scaled->GetBitmap()))
                return false;
        }
    } else {
        // A plain picture needs no decoding, so the preview shares the frame itself.
        shown = &frame;
        if (!Encode(sample, *bitmap))
            return false;
    }
    StampSample(sample, range);
    return true;
}

bool CDVSourceCallback::Encode(IMediaSample* sample, const CBitmap& bitmap) const
{
    const LONG width = bitmap.Width();
    const LONG height = bitmap.Height();
    const LONG bits = bitmap.GetBitsPerPixel();
    if (width <= 0 || height <= 0 || (bits != 24 && bits != 32))
        return false;
    const LONG stride = width * (bits / 8) + bitmap.GetScanlinePadding();
    // The product is taken in 64 bits, as it could overflow a LONG. A bitmap with fewer bytes than
    // its own dimensions call for would be read past its end below.
    if (LONGLONG(stride) * height > LONGLONG(bitmap.GetByteCount()))
        return false;
    // The codec takes 24-bit rows: a 32-bit picture drops its fourth byte.
    const LONG rowBytes = width * 3;
    // Rows are packed without padding: 720 by 576 takes 2160 bytes a row and 1244160 in all.
    std::vector<BYTE> rows(size_t(rowBytes) * size_t(height));
    const BYTE* bits0 = bitmap.GetBits();
    for (LONG y = 0; y < height; ++y) {
        // The codec gets its rows from the top down. In a bottom-up bitmap of 480 lines, output
        // row 0 is stored row 479.
        const LONG from = bitmap.IsBottomUp() ? height - 1 - y : y;
        const BYTE* in = bits0 + size_t(from) * size_t(stride);
        BYTE* out = rows.data() + size_t(y) * size_t(rowBytes);
        if (bits == 24) {
            std::memcpy(out, in, size_t(rowBytes));
        } else {
            for (LONG x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data || sample->GetSize() <= 0)
        return false;
    // The sample's size is the codec's limit for its output, and the returned byte count becomes
    // the data length; zero or less means nothing usable was written.
    const int written = DVCodecEncode(rows.data(), rowBytes, width, height, DVCODEC_FOURCC_BGR3,
                                      m_wide ? DVCODEC_FLAG_WIDE : 0, data, DWORD(sample->GetSize()));
    return written > 0 && SUCCEEDED(sample->SetActualDataLength(written));
}

} // namespace QuarnAV
