/*
 * Turns a pixel format, size and frame interval into a complete video media type, RGB24 or a
 * four-character subtype, whose image size and sample size agree.
 */
#include "VideoCapturePin.h"

namespace vn::dshow {

CMediaType VideoCapturePin::FrameType(DWORD fourcc, WORD bits, LONG width, LONG height, REFERENCE_TIME interval)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Video);
    GUID subtype = MEDIASUBTYPE_RGB24;
    if (fourcc != BI_RGB) {
        subtype = MEDIASUBTYPE_PCM;  // the four-character form's tail
        subtype.Data1 = fourcc;
    }
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    vih->AvgTimePerFrame = interval;
    vih->bmiHeader = BITMAPINFOHEADER {};
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = bits;
    vih->bmiHeader.biCompression = fourcc;
    // Other formats round each row up to whole bytes: 12 bits at 640 by 480 give 960 * 480 =
    // 460800. The 64-bit product keeps large widths from overflowing.
    vih->bmiHeader.biSizeImage =
        fourcc == BI_RGB ? VnDibImageSize(vih->bmiHeader) : DWORD((LONGLONG(bits) * width + 7) / 8 * height);
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    return mt;
}

} // namespace vn::dshow
