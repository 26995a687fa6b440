// JPEG over libjpeg. Fatal errors leave libjpeg through longjmp into a small
// guard frame; the buffers live in the caller's frame.
#include "Picture.h"

#include <cstdio>
// The base layer already defines INT32; this keeps libjpeg's own out.
#define XMD_H
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace imaging {

namespace {

// Reads and writes JPEG in memory, with each libjpeg session held by a Decompressor or Compressor
// whose destructor releases it. Info, Decode and Encode own those objects and the buffers, then
// call a Guarded function that arms setjmp before its first libjpeg call. A fatal error goes
// through Fail back to that setjmp and becomes an error code. Because longjmp runs no destructors,
// the guarded functions must keep only plain locals and take anything that owns memory by
// reference.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void Fail(j_common_ptr info)
{
    // The cast holds because base is the first member of ErrorManager and err points at it.
    // libjpeg does not expect error_exit to return, so this has to leave by the jump.
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Replaces libjpeg's handler for warnings and traces, so damage it can recover from neither prints
// nor stops the decode.
void Quiet(j_common_ptr, int) {}

bool Matches(const BYTE* data, size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

struct Decompressor {
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    Decompressor()
    {
        // jpeg_std_error fills in all the handlers, so the two replacements must follow it. This
        // comes before jpeg_create_decompress, which can already report an error and keeps the err
        // pointer.
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = Fail;
        errors.base.emit_message = Quiet;
    }
    // Also works when creation failed early: info starts zeroed, and libjpeg skips the release
    // when no memory manager was set up.
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

void ResolutionOf(const jpeg_decompress_struct& info, LONG& x, LONG& y)
{
    // Unit 1 is dots per inch and 2 is dots per centimetre, so 118 per centimetre becomes 118 *
    // 254 / 100 = 299. Any other unit, or a zero density, leaves the caller's values as they were.
    if (info.X_density && info.Y_density && (info.density_unit == 1 || info.density_unit == 2)) {
        x = info.density_unit == 1 ? info.X_density : LONG(info.X_density * 254 / 100);
        y = info.density_unit == 1 ? info.Y_density : LONG(info.Y_density * 254 / 100);
    }
}

int GuardedHeader(Decompressor& d, const BYTE* data, size_t size, IMGFILEINFO& out)
{
    // A fatal error in the calls below arrives here as a second, nonzero return from setjmp.
    if (setjmp(d.errors.jump))
        return IMG_ERROR_BAD_DATA;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return IMG_ERROR_BAD_DATA;
    out.Width = LONG(d.info.image_width);
    out.Height = LONG(d.info.image_height);
    // Four-component files count as 24 bits too, since they are decoded to red, green and blue.
    out.BitsPerPixel = d.info.num_components == 1 ? 8 : 24;
    ResolutionOf(d.info, out.XResolution, out.YResolution);
    return IMG_SUCCESS;
}

int Info(const BYTE* data, size_t size, int, IMGFILEINFO& info)
{
    Decompressor d;
    return GuardedHeader(d, data, size, info);
}

int GuardedDecode(Decompressor& d, const BYTE* data, size_t size, Picture& picture, std::vector<BYTE>& line)
{
    if (setjmp(d.errors.jump))
        return IMG_ERROR_BAD_DATA;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return IMG_ERROR_BAD_DATA;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but neither into RGB, so the last step is done by hand below.
    // The choice must be made after the header is read and before decompression starts.
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    picture.width = LONG(d.info.image_width);
    picture.height = LONG(d.info.image_height);
    picture.fileBits = d.info.num_components == 1 ? 8 : 24;
    picture.grey = d.info.num_components == 1;
    ResolutionOf(d.info, picture.xResolution, picture.yResolution);
    // Comes before jpeg_start_decompress, so a picture over the size limits is refused before the
    // decoding work begins.
    if (!AllocatePicture(picture, false))
        return IMG_ERROR_TOO_LARGE;
    jpeg_start_decompress(&d.info);
    // The pixel buffer was sized from the header, so rows of another size must not be copied into
    // it.
    if (LONG(d.info.output_width) != picture.width || LONG(d.info.output_height) != picture.height)
        return IMG_ERROR_BAD_DATA;
    line.resize(size_t(d.info.output_width) * size_t(d.info.output_components));
    while (d.info.output_scanline < d.info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const LONG y = LONG(d.info.output_scanline);
        JSAMPROW row = line.data();
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return IMG_ERROR_BAD_DATA;
        BYTE* out = picture.rgba.data() + size_t(y) * size_t(picture.width) * 4;
        for (LONG x = 0; x < picture.width; ++x, out += 4) {
            if (cmyk) {
                // CMYK JPEG files (marked by their APP14 segment) store the inks
                // inverted, so each value times black is the colour.
                const BYTE* p = &line[size_t(x) * 4];
                // With a stored ink of 200 and black of 128 the result is 200 * 128 / 255 = 100. A
                // stored black of 0 gives black, and 255 leaves the colour unchanged.
                out[0] = BYTE(p[0] * p[3] / 255);
                out[1] = BYTE(p[1] * p[3] / 255);
                out[2] = BYTE(p[2] * p[3] / 255);
            } else {
                std::memcpy(out, &line[size_t(x) * 3], 3);
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return IMG_SUCCESS;
}

int Decode(const BYTE* data, size_t size, int page, Picture& picture)
{
    if (page > 0)
        return IMG_ERROR_PAGE;
    // Both objects live in this frame, which the jump does not skip, so they are released after an
    // error too.
    Decompressor d;
    std::vector<BYTE> line;
    return GuardedDecode(d, data, size, picture, line);
}

// Holds the compression state and the output buffer, which libjpeg allocates with malloc; hence
// the free in the destructor.
struct Compressor {
    jpeg_compress_struct info {};
    ErrorManager errors {};
    unsigned char* buffer { nullptr };
    unsigned long size { 0 };
    Compressor()
    {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = Fail;
        errors.base.emit_message = Quiet;
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

int GuardedEncode(Compressor& c, const Rows& rows, int quality)
{
    if (setjmp(c.errors.jump))
        return IMG_ERROR_FILE_WRITE;
    jpeg_create_compress(&c.info);
    // A null buffer and zero size tell libjpeg to allocate the memory itself and enlarge it as
    // needed.
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    c.info.image_width = JDIMENSION(rows.width);
    c.info.image_height = JDIMENSION(rows.height);
    c.info.input_components = rows.bits == 8 ? 1 : 3;
    c.info.in_color_space = rows.bits == 8 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also reset quality and
    // density, so those are set afterwards.
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    c.info.density_unit = 1;
    // The JPEG field has 16 bits; 70000 would wrap to 4464 without the cap.
    c.info.X_density = UINT16(std::min<LONG>(rows.xResolution, 65535));
    c.info.Y_density = UINT16(std::min<LONG>(rows.yResolution, 65535));
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // The cast only satisfies libjpeg's parameter type; the rows are read, not changed.
        JSAMPROW row = const_cast<JSAMPROW>(rows.Row(LONG(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return IMG_SUCCESS;
}

int Encode(const Rows& rows, int qualityFactor, std::vector<BYTE>& out)
{
    // Grey levels only: a palette picture is written in colour.
    if (rows.bits == 8) {
        // A grey JPEG stores the indexes themselves as levels, which is right only if entry i is
        // grey level i for all 256. A shorter or reordered grey palette takes the colour path.
        bool grey = rows.palette.size() == 256;
        for (size_t i = 0; grey && i < 256; ++i)
            grey = rows.palette[i].rgbRed == i && rows.palette[i].rgbGreen == i && rows.palette[i].rgbBlue == i;
        if (!grey) {
            Rows colour;
            colour.width = rows.width;
            colour.height = rows.height;
            colour.bits = 24;
            colour.xResolution = rows.xResolution;
            colour.yResolution = rows.yResolution;
            colour.pixels.resize(size_t(rows.width) * size_t(rows.height) * 3);
            for (size_t i = 0; i < size_t(rows.width) * size_t(rows.height); ++i) {
                const BYTE v = rows.pixels[i];
                // An index beyond the palette becomes black.
                const RGBQUAD c = v < rows.palette.size() ? rows.palette[v] : RGBQUAD {};
                colour.pixels[i * 3] = c.rgbRed, colour.pixels[i * 3 + 1] = c.rgbGreen, colour.pixels[i * 3 + 2] = c.rgbBlue;
            }
            // Recurses once at most, because the new rows have 24 bits and skip this branch.
            return Encode(colour, qualityFactor, out);
        }
    }
    Compressor c;
    const int result = GuardedEncode(c, rows, JpegQuality(qualityFactor));
    // The bytes are copied because c frees its buffer on return. After a failure out is left
    // untouched.
    if (result == IMG_SUCCESS)
        out.assign(c.buffer, c.buffer + c.size);
    return result;
}

} // namespace

// Bits 1 and 3 stand for 8-bit and 24-bit rows, the two layouts GuardedEncode tells apart.
const Codec kJpegCodec { IMG_FILE_JPEG, Matches, Info, Decode, (1u << 1) | (1u << 3), Encode };

} // namespace imaging
