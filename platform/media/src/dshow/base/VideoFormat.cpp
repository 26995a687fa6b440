/*
 * Checks that a media type really holds a VIDEOINFOHEADER, and works out the byte size of an
 * uncompressed bitmap.
 */
#include <amvideo.h>
#include <uuids.h>
#include <cstdlib>

const VIDEOINFOHEADER *WINAPI VnVideoInfo(const AM_MEDIA_TYPE *pmt)
{
    if (!pmt || pmt->formattype != FORMAT_VideoInfo || !pmt->pbFormat || pmt->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER *>(pmt->pbFormat);
}

DWORD WINAPI VnDibImageSize(const BITMAPINFOHEADER &bmi)
{
    // Sizes beyond what a frame can be are refused before they overflow.
    const long long width = bmi.biWidth;
    // A negative height marks a top-down bitmap of the same size.
    const long long height = std::llabs(static_cast<long long>(bmi.biHeight));
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return 0;
    if (bmi.biBitCount != 8 && bmi.biBitCount != 16 && bmi.biBitCount != 24 && bmi.biBitCount != 32) return 0;
    // Rows are padded to 4 bytes: 101 pixels at 24 bits need 303 and take 304.
    const long long stride = ((width * bmi.biBitCount + 31) / 32) * 4;
    const long long size = stride * height;
    return size > 0x7FFFFFFFLL ? 0 : static_cast<DWORD>(size);
}
