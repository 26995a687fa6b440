// PNG over libpng. libpng reports errors by longjmp: nothing in the frames it
// jumps over owns resources, and C++ objects live outside them.
#include "Picture.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace imaging {

namespace {

// Reads and writes PNG pictures held in memory, through libpng callbacks that copy from a byte
// range or append to a vector. Reading goes through a Reader, and one header routine serves both
// the information call and the decoder. Decoding yields four bytes a pixel in red, green, blue,
// alpha order, and for palette pictures the indexes and palette as well. The parsing and writing
// run below small functions that call setjmp, which turn a libpng error into a result code. Such a
// function has to stay on the stack while the work runs, so guards and bodies are separate
// functions.
constexpr BYTE kSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };

struct Source {
    const BYTE* data;
    size_t size;
    size_t at;
};

// libpng expects all count bytes or no return at all, so a short source is an error and not a
// partial read. at never passes size, which keeps the subtraction from wrapping: with size 100 and
// at 90, a request for 10 bytes succeeds and one for 11 fails.
void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void Quiet(png_structp, png_const_charp) {}

// Drops the message and jumps to the setjmp of the guarding function. libpng requires that an
// error handler does not return.
void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

bool Matches(const BYTE* data, size_t size)
{
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// Owns both libpng structs. info stays null when either creation fails, so callers test that one
// pointer. libpng holds the address of source, so a Reader has to stay where it was built.
struct Reader {
    png_structp png { nullptr };
    png_infop info { nullptr };
    Source source;
    Reader(const BYTE* data, size_t size) : source { data, size, 0 }
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
        if (png)
            info = png_create_info_struct(png);
        if (info) {
            png_set_read_fn(png, &source, ReadBytes);
            png_set_user_limits(png, IMG_MAX_SIDE, IMG_MAX_SIDE);
            // Ancillary chunks (text, profiles) are bounded too.
            png_set_chunk_malloc_max(png, 16u << 20);
        }
    }
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Fills what the header says; call inside the setjmp frame.
void ReadHeader(Reader& r, IMGFILEINFO& out)
{
    png_read_info(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    out.Width = static_cast<LONG>(png_get_image_width(r.png, r.info));
    out.Height = static_cast<LONG>(png_get_image_height(r.png, r.info));
    // These are the bits reported for the picture, not the file's own sample depth: 16-bit grey
    // gives 8, grey with alpha gives 32. A tRNS chunk does not set the alpha flag here.
    switch (type) {
    case PNG_COLOR_TYPE_PALETTE:
        out.BitsPerPixel = depth;
        break;
    case PNG_COLOR_TYPE_GRAY:
        out.BitsPerPixel = depth < 8 ? depth : 8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        out.BitsPerPixel = 32;
        out.Flags |= IMG_INFO_ALPHA;
        break;
    default:
        out.BitsPerPixel = 24;
        break;
    }
    png_uint_32 xres = 0, yres = 0;
    int unit = 0;
    if (png_get_pHYs(r.png, r.info, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER && xres && yres) {
        // Pixels per metre become dots per inch, and the 5000 rounds to nearest: 11811 * 254 +
        // 5000 is 3004994, which gives 300. Without a usable pHYs chunk both fields keep what the
        // caller put there.
        out.XResolution = static_cast<LONG>((xres * 254ull + 5000) / 10000);
        out.YResolution = static_cast<LONG>((yres * 254ull + 5000) / 10000);
    }
}

int GuardedInfo(Reader& r, IMGFILEINFO& info)
{
    // Returns a second time, with a nonzero value, when Fail jumps here. The Reader is in the
    // caller's frame, so its destructor still runs.
    if (setjmp(png_jmpbuf(r.png)))
        return IMG_ERROR_BAD_DATA;
    ReadHeader(r, info);
    return IMG_SUCCESS;
}

int Info(const BYTE* data, size_t size, int, IMGFILEINFO& info)
{
    Reader r(data, size);
    return r.info ? GuardedInfo(r, info) : IMG_ERROR_NO_MEMORY;
}

// Buffers that outlive a jump out of libpng; they belong to the caller's frame.
struct Scratch {
    std::vector<png_bytep> rows;
    std::vector<BYTE> raw;
    std::vector<BYTE> entryAlpha;
};

int DecodeBody(Reader& r, Picture& picture, Scratch& scratch)
{
    IMGFILEINFO header {};
    std::vector<png_bytep>& rows = scratch.rows;
    std::vector<BYTE>& raw = scratch.raw;
    ReadHeader(r, header);
    const int type = png_get_color_type(r.png, r.info);
    picture.width = header.Width;
    picture.height = header.Height;
    picture.fileBits = header.BitsPerPixel;
    picture.alpha = (header.Flags & IMG_INFO_ALPHA) != 0;
    picture.xResolution = header.XResolution;
    picture.yResolution = header.YResolution;
    const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (!AllocatePicture(picture, indexed))
        return IMG_ERROR_TOO_LARGE;
    if (indexed) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(r.png, r.info, &colours, &count);
        for (int i = 0; i < count; ++i)
            picture.palette.push_back(RGBQUAD { colours[i].blue, colours[i].green, colours[i].red, 0 });
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_color_16p key = nullptr;
        std::vector<BYTE>& entryAlpha = scratch.entryAlpha;
        // tRNS may list fewer entries than the palette has; the rest stay opaque.
        entryAlpha.assign(picture.palette.size(), 255);
        if (png_get_tRNS(r.png, r.info, &alphas, &alphaCount, &key) && alphas) {
            for (int i = 0; i < alphaCount && i < count; ++i) {
                entryAlpha[size_t(i)] = alphas[i];
                // Only the first fully transparent entry becomes the transparent index. Partial
                // transparency survives in rgba alone.
                if (alphas[i] == 0 && picture.transparentIndex < 0)
                    picture.transparentIndex = i;
            }
        }
        // Spreads indexes of 1, 2 or 4 bits to a byte each. The row pointers below count on rows
        // of width bytes.
        png_set_packing(r.png);
        png_set_strip_16(r.png);
        png_read_update_info(r.png, r.info);
        raw.resize(picture.index.size());
        rows.resize(size_t(picture.height));
        for (LONG y = 0; y < picture.height; ++y)
            rows[size_t(y)] = raw.data() + size_t(y) * size_t(picture.width);
        png_read_image(r.png, rows.data());
        for (size_t i = 0; i < raw.size(); ++i) {
            const BYTE v = raw[i];
            picture.index[i] = v;
            // An index beyond the palette comes out as opaque black instead of reading past the
            // table.
            const RGBQUAD c = v < picture.palette.size() ? picture.palette[v] : RGBQUAD {};
            BYTE* p = &picture.rgba[i * 4];
            p[0] = c.rgbRed, p[1] = c.rgbGreen, p[2] = c.rgbBlue;
            p[3] = v < entryAlpha.size() ? entryAlpha[v] : 255;
        }
    } else {
        png_color_16p key = nullptr;
        // The key and the depth are read before the transformations below are applied, while both
        // still describe the file's own samples.
        if (png_get_tRNS(r.png, r.info, nullptr, nullptr, &key) && key) {
            const int depth = png_get_bit_depth(r.png, r.info);
            auto scale = [depth](png_uint_16 v) {
                // Brings a sample to 8 bits: 16-bit values keep their high byte, small ones are
                // stretched over the full range. At depth 4 the value 5 becomes 5 * 255 / 15 = 85.
                return BYTE(depth == 16 ? v >> 8 : depth < 8 ? v * 255 / ((1 << depth) - 1) : v);
            };
            picture.transparentRgb = true;
            picture.transparentColour = type == PNG_COLOR_TYPE_GRAY
                                            ? RGB(scale(key->gray), scale(key->gray), scale(key->gray))
                                            : RGB(scale(key->red), scale(key->green), scale(key->blue));
        }
        picture.grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
        png_set_strip_16(r.png);
        png_set_expand(r.png);
        png_set_gray_to_rgb(r.png);
        // A transparent colour also becomes alpha at 32 bits.
        if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(r.png);
        // Adds an opaque fourth byte to pixels without alpha, so that every pixel fills the four
        // bytes the row pointers below allow for it.
        png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(r.png, r.info);
        rows.resize(size_t(picture.height));
        for (LONG y = 0; y < picture.height; ++y)
            rows[size_t(y)] = picture.rgba.data() + size_t(y) * size_t(picture.width) * 4;
        png_read_image(r.png, rows.data());
    }
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(r.png, nullptr);
    return IMG_SUCCESS;
}

int Guarded(Reader& r, Picture& picture, Scratch& scratch)
{
    // picture and scratch belong to frames above this one and outlive the jump; picture may then
    // be partly filled.
    if (setjmp(png_jmpbuf(r.png)))
        return IMG_ERROR_BAD_DATA;
    return DecodeBody(r, picture, scratch);
}

int Decode(const BYTE* data, size_t size, int page, Picture& picture)
{
    if (page > 0)
        return IMG_ERROR_PAGE;
    Reader r(data, size);
    if (!r.info)
        return IMG_ERROR_NO_MEMORY;
    Scratch scratch;
    return Guarded(r, picture, scratch);
}

struct Sink {
    std::vector<BYTE>* out;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t count)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + count);
}

void Flush(png_structp) {}

int EncodeBody(png_structp png, png_infop info, const Rows& rows, Sink& sink, std::vector<png_color>& colours)
{
    png_set_write_fn(png, &sink, WriteBytes, Flush);
    const int type = rows.bits == 8 ? PNG_COLOR_TYPE_PALETTE : rows.bits == 24 ? PNG_COLOR_TYPE_RGB
                                                                                : PNG_COLOR_TYPE_RGB_ALPHA;
    // Palette pictures of few colours keep their depth: 1, 2, 4 or 8 bits.
    const LONG asked = rows.bits == 8 ? rows.PaletteBits() : 8;
    // Rounds up to a depth that PNG allows: 3 becomes 4, 5 becomes 8.
    const int depth = asked <= 1 ? 1 : asked <= 2 ? 2 : asked <= 4 ? 4 : 8;
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), depth, type,
                 rows.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (rows.bits == 8) {
        for (const RGBQUAD& c : rows.palette)
            if (colours.size() < (size_t(1) << depth))
                colours.push_back(png_color { c.rgbRed, c.rgbGreen, c.rgbBlue });
        // A palette picture needs a PLTE chunk with at least one entry, so an empty palette
        // becomes a single black one.
        if (colours.empty())
            colours.push_back(png_color {});
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        if (rows.transparentIndex >= 0 && size_t(rows.transparentIndex) < colours.size()) {
            // Every entry opaque but the transparent one (libpng copies the table).
            png_byte alpha[256];
            std::fill(std::begin(alpha), std::end(alpha), png_byte(255));
            alpha[rows.transparentIndex] = 0;
            // The table can end at the transparent entry, because later entries count as opaque:
            // index 3 writes 255, 255, 255, 0.
            png_set_tRNS(png, info, alpha, rows.transparentIndex + 1, nullptr);
        }
    }
    // Dots per inch become pixels per metre, rounded down: 96 gives 3779, which ReadHeader turns
    // back into 96. The ll factor makes the product 64 bits wide.
    png_set_pHYs(png, info, png_uint_32(rows.xResolution * 10000ll / 254), png_uint_32(rows.yResolution * 10000ll / 254),
                 PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (depth < 8)
        png_set_packing(png);
    // libpng learns of the interlacing while it writes the header, so this has to follow
    // png_write_info. Adam7 takes 7 passes; each is handed all the rows and libpng picks the
    // pixels it needs.
    const int passes = rows.interlace ? png_set_interlace_handling(png) : 1;
    const png_byte limit = png_byte((1 << depth) - 1);
    std::vector<png_byte> line;
    for (int pass = 0; pass < passes; ++pass) {
        for (LONG y = 0; y < rows.height; ++y) {
            const png_byte* row = rows.Row(y);
            if (depth < 8) {
                line.assign(row, row + rows.width);
                // Indexes too large for the depth are cut to its highest value: at depth 2, 7
                // becomes 3. Working on a copy leaves the caller's row unchanged.
                for (png_byte& v : line)
                    v = std::min(v, limit);
                row = line.data();
            }
            png_write_row(png, const_cast<png_bytep>(row));
        }
    }
    png_write_end(png, info);
    return IMG_SUCCESS;
}

int GuardedEncode(png_structp png, png_infop info, const Rows& rows, Sink& sink, std::vector<png_color>& colours)
{
    if (setjmp(png_jmpbuf(png)))
        return IMG_ERROR_FILE_WRITE;
    return EncodeBody(png, info, rows, sink, colours);
}

int Encode(const Rows& rows, int, std::vector<BYTE>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (!png)
        return IMG_ERROR_NO_MEMORY;
    png_infop info = png_create_info_struct(png);
    Sink sink { &out };
    std::vector<png_color> colours;
    const int result = info ? GuardedEncode(png, info, rows, sink, colours) : IMG_ERROR_NO_MEMORY;
    // Reached after success and failure alike. After a failure, out can hold the beginning of a
    // file.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return result;
}

} // namespace

const Codec kPngCodec { IMG_FILE_PNG, Matches, Info, Decode, (1u << 1) | (1u << 3) | (1u << 4), Encode };

} // namespace imaging
