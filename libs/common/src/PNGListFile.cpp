/*
 * Supplies the PNG coding for the image list: each stored image is a complete PNG in memory,
 * handled through libpng's simplified API. Decoding picks 8, 24 or 32 bits from what the PNG holds
 * and reads straight into a new bitmap, which reaches the caller only on success. Encoding packs
 * the rows first and then writes them in two passes, one to learn the size and one for the bytes.
 */
#include "Common/PNGListFile.h"

#include <cstring>

#include <png.h>

namespace {

png_uint_32 FormatOf(LONG bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 32:
        return PNG_FORMAT_BGRA;
    case 24:
        return PNG_FORMAT_BGR;
    default:
        return PNG_FORMAT_GRAY;
    }
}

} // namespace

QCPNGListFile::~QCPNGListFile()
{
    // The file is finished while this object's coding is still there.
    Close();
}

BOOL QCPNGListFile::DecodeImage(const std::vector<BYTE>& bytes, IMGBITMAPHANDLE* bitmap)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return FALSE;
    // Alpha is tested first, so grey with alpha also becomes 32 bits; only images with neither
    // alpha nor colour stay at 8.
    LONG bitsPerPixel = 8;
    if (image.format & PNG_FORMAT_FLAG_ALPHA)
        bitsPerPixel = 32;
    else if (image.format & PNG_FORMAT_FLAG_COLOR)
        bitsPerPixel = 24;
    image.format = FormatOf(bitsPerPixel);
    IMGBITMAPHANDLE made;
    // The toolkit refuses sizes beyond its bounds before anything is decoded.
    if (image.width > IMG_MAX_SIDE || image.height > IMG_MAX_SIDE
        || ImgCreateBitmap(&made, LONG(image.width), LONG(image.height), bitsPerPixel) != IMG_SUCCESS) {
        png_image_free(&image);
        return FALSE;
    }
    if (!png_image_finish_read(&image, nullptr, made.Data, made.BytesPerLine, nullptr)) {
        png_image_free(&image);
        ImgFreeBitmap(&made);
        return FALSE;
    }
    *bitmap = made;
    return TRUE;
}

BOOL QCPNGListFile::EncodeImage(const IMGBITMAPHANDLE* bitmap, std::vector<BYTE>& bytes)
{
    if (!bitmap->Data || bitmap->Width <= 0 || bitmap->Height <= 0
        || (bitmap->BitsPerPixel != 8 && bitmap->BitsPerPixel != 24 && bitmap->BitsPerPixel != 32))
        return FALSE;
    // Rows are packed without padding, so this is also the stride given to libpng: 5 pixels at 24
    // bits take 15 bytes.
    const size_t rowBytes = size_t(bitmap->Width) * size_t(bitmap->BitsPerPixel / 8);
    std::vector<BYTE> pixels(rowBytes * size_t(bitmap->Height));
    for (LONG y = 0; y < bitmap->Height; ++y) {
        const BYTE* row = ImgGetRow(bitmap, y);
        if (!row)
            return FALSE;
        std::memcpy(&pixels[size_t(y) * rowBytes], row, rowBytes);
    }
    // Red first in the file whatever order the bitmap keeps.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap->Width);
    image.height = png_uint_32(bitmap->Height);
    image.format = FormatOf(bitmap->BitsPerPixel);
    if (bitmap->BitsPerPixel != 8 && bitmap->Order == IMG_ORDER_RGB)
        image.format &= ~png_uint_32(PNG_FORMAT_FLAG_BGR);
    // With no buffer, the first call only reports the size needed. The second call sets size to
    // the bytes really written, and the vector is cut to that.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), png_int_32(rowBytes), nullptr))
        return FALSE;
    bytes.resize(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), png_int_32(rowBytes), nullptr))
        return FALSE;
    bytes.resize(size);
    return TRUE;
}
