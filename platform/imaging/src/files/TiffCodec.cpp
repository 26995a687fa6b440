// TIFF over libtiff, read from and written to memory. Each directory is a
// page. libtiff's messages are silenced; its errors come back as results.
#include "Picture.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// Reads and writes TIFF files in memory by giving libtiff a set of file callbacks that work on
// this struct. For reading, data and size describe the input; for writing, out is set instead and
// size follows its growth, while at is the file position in both cases. A Tiff object opens the
// file and closes it again. Reading counts the pages, selects one, describes it, and then decodes
// either by plain scanlines or through libtiff's RGBA reader. Writing sets the tags first, since
// the strip size depends on them, then sends the rows and the directory.
struct Memory {
    const BYTE* data { nullptr };
    std::vector<BYTE>* out { nullptr };
    size_t size { 0 };
    toff_t at { 0 };
};

// Gives what is left when less than count remains: with size 100 and at 90, a request for 20 bytes
// returns 10. At or past the end, or on a file opened for writing, it returns 0.
tsize_t Read(thandle_t h, tdata_t buffer, tsize_t count)
{
    auto* m = static_cast<Memory*>(h);
    if (!m->data || count < 0 || m->at >= m->size)
        return 0;
    const size_t n = std::min<size_t>(size_t(count), m->size - size_t(m->at));
    std::memcpy(buffer, m->data + m->at, n);
    m->at += n;
    return tsize_t(n);
}

// Overwrites in place and grows the vector only when the write ends past it, because libtiff goes
// back to fill in offsets it could not know earlier. If at lies past the end, resize fills the gap
// with zeros. size is kept up to date for Seek and Size.
tsize_t Write(thandle_t h, tdata_t buffer, tsize_t count)
{
    auto* m = static_cast<Memory*>(h);
    if (!m->out || count < 0)
        return -1;
    const size_t end = size_t(m->at) + size_t(count);
    if (end > m->out->size())
        m->out->resize(end);
    std::memcpy(m->out->data() + m->at, buffer, size_t(count));
    m->at = end;
    m->size = m->out->size();
    return count;
}

// Does not clamp the position to the data: Read gives nothing past the end, and Write extends the
// vector.
toff_t Seek(thandle_t h, toff_t offset, int whence)
{
    auto* m = static_cast<Memory*>(h);
    toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? toff_t(m->size) : 0;
    m->at = base + offset;
    return m->at;
}

int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t h)
{
    return static_cast<Memory*>(h)->size;
}

// Zero tells libtiff that no mapping is to be had, so it goes through Read.
int Map(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void Unmap(thandle_t, tdata_t, toff_t) {}

void Silence()
{
    // The handlers are global to libtiff, and the static initialiser sets them once even when
    // several threads arrive together.
    static const bool once = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)once;
}

// libtiff keeps the address of memory, so a Tiff has to stay where it was built. Closing a file
// opened for writing can still flush data into out, so the vector must outlive this object, and
// the file is complete only after the destructor has run.
struct Tiff {
    Memory memory;
    TIFF* tiff { nullptr };
    Tiff(const BYTE* data, size_t size)
    {
        Silence();
        memory.data = data;
        memory.size = size;
        tiff = TIFFClientOpen("memory", "rm", &memory, Read, Write, Seek, Close, Size, Map, Unmap);
    }
    explicit Tiff(std::vector<BYTE>& out)
    {
        Silence();
        memory.out = &out;
        tiff = TIFFClientOpen("memory", "w", &memory, Read, Write, Seek, Close, Size, Map, Unmap);
    }
    ~Tiff()
    {
        if (tiff)
            TIFFClose(tiff);
    }
};

bool Matches(const BYTE* data, size_t size)
{
    // The number 42 is stored in the byte order that the first two letters name, hence the two
    // patterns.
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

// Moves to a page; the number of pages, counted up to a bound (a directory
// chain can loop).
UINT CountPages(TIFF* tiff)
{
    // Leaves the file at the last directory it reached, so callers must select their page
    // afterwards. The bound is tested before the next directory is read, and the result lies
    // between 1 and 10000.
    UINT pages = 0;
    TIFFSetDirectory(tiff, 0);
    do {
        ++pages;
    } while (pages < 10000 && TIFFReadDirectory(tiff));
    return pages;
}

void Describe(TIFF* tiff, IMGFILEINFO& info)
{
    // TIFFGetField leaves its argument alone when a tag is absent, so these starting values are
    // what a missing tag means.
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    info.Width = LONG(std::min<uint32_t>(width, 0x7FFFFFFF));
    info.Height = LONG(std::min<uint32_t>(height, 0x7FFFFFFF));
    // Only the first extra sample is looked at; one of unspecified type does not count as alpha.
    const bool alpha = extra > 0 && extraTypes &&
                       (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    if (alpha)
        info.Flags |= IMG_INFO_ALPHA;
    // Palette and grey pictures report at most 8 bits, so 16-bit grey gives 8. Subtracting the
    // extra samples finds grey with alpha: 2 - 1 is 1, and alpha makes it 32.
    if (photometric == PHOTOMETRIC_PALETTE)
        info.BitsPerPixel = std::min<LONG>(bits, 8);
    else if (samples - extra <= 1)
        info.BitsPerPixel = alpha ? 32 : std::min<LONG>(bits, 8);
    else
        info.BitsPerPixel = alpha ? 32 : 24;
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres) &&
        xres > 0 && yres > 0 && xres < 1e6f && yres < 1e6f && unit != RESUNIT_NONE) {
        // Pixels per centimetre become dots per inch, rounded to nearest: 118.11 * 2.54 + 0.5 is
        // cut to 300. The limits tested above keep the conversion to LONG in range. Without usable
        // tags the caller's values remain.
        const float scale = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
        info.XResolution = LONG(xres * scale + 0.5f);
        info.YResolution = LONG(yres * scale + 0.5f);
    }
}

int Info(const BYTE* data, size_t size, int page, IMGFILEINFO& info)
{
    Tiff t(data, size);
    if (!t.tiff)
        return IMG_ERROR_BAD_DATA;
    info.PageCount = CountPages(t.tiff);
    if (!TIFFSetDirectory(t.tiff, tdir_t(page)))
        return IMG_ERROR_PAGE;
    Describe(t.tiff, info);
    return IMG_SUCCESS;
}

int Decode(const BYTE* data, size_t size, int page, Picture& picture)
{
    Tiff t(data, size);
    if (!t.tiff)
        return IMG_ERROR_BAD_DATA;
    picture.pages = CountPages(t.tiff);
    if (!TIFFSetDirectory(t.tiff, tdir_t(page)))
        return IMG_ERROR_PAGE;
    IMGFILEINFO info {};
    // Describe writes these only when the file states a resolution, so 96 is the default.
    info.XResolution = info.YResolution = 96;
    Describe(t.tiff, info);
    picture.width = info.Width;
    picture.height = info.Height;
    picture.fileBits = info.BitsPerPixel;
    picture.alpha = (info.Flags & IMG_INFO_ALPHA) != 0;
    picture.xResolution = info.XResolution;
    picture.yResolution = info.YResolution;
    if (!AllocatePicture(picture, false))
        return IMG_ERROR_TOO_LARGE;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT, extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(t.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t.tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t.tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t.tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t.tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(t.tiff, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    // No picture this reader makes has more than a few samples per pixel; a
    // count like 65535 would make the reader's strip buffers gigabytes.
    if (samples == 0 || samples > 16)
        return IMG_ERROR_BAD_DATA;
    const bool rgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
    // Plain 8-bit strips are read as they are: the RGBA reader would
    // premultiply unassociated alpha.
    if ((rgb || grey) && bits == 8 && planar == PLANARCONFIG_CONTIG && orientation == ORIENTATION_TOPLEFT &&
        !TIFFIsTiled(t.tiff) && TIFFScanlineSize(t.tiff) >= tmsize_t(picture.width) * samples) {
        // The size test above guarantees that each line holds width * samples bytes, so the
        // indexing below stays inside it. Rows are read from the top down, as compressed strips
        // have to be decoded in order.
        std::vector<BYTE> line(size_t(TIFFScanlineSize(t.tiff)));
        for (LONG y = 0; y < picture.height; ++y) {
            if (TIFFReadScanline(t.tiff, line.data(), uint32_t(y), 0) < 0)
                return IMG_ERROR_BAD_DATA;
            BYTE* out = &picture.rgba[size_t(y) * size_t(picture.width) * 4];
            for (LONG x = 0; x < picture.width; ++x, out += 4) {
                const BYTE* p = &line[size_t(x) * samples];
                if (rgb)
                    out[0] = p[0], out[1] = p[1], out[2] = p[2];
                else
                    out[0] = out[1] = out[2] = p[0];
                // Alpha is taken from the last sample: the second for grey, the fourth for RGB.
                out[3] = picture.alpha ? p[samples - 1] : 255;
            }
        }
        return IMG_SUCCESS;
    }
    char message[1024];
    if (!TIFFRGBAImageOK(t.tiff, message))
        return IMG_ERROR_FILE_FORMAT;
    // ABGR words, red in the low byte: byte order red, green, blue, alpha.
    auto* words = reinterpret_cast<uint32_t*>(picture.rgba.data());
    if (!TIFFReadRGBAImageOriented(t.tiff, uint32_t(picture.width), uint32_t(picture.height), words,
                                   ORIENTATION_TOPLEFT, 1))
        return IMG_ERROR_BAD_DATA;
    // Undoing it divides by alpha, rounded: a stored 50 at alpha 128 gives (50 * 255 + 64) / 128 =
    // 100. Alpha 0 would divide by zero and 255 changes nothing, so both are passed over; the cap
    // at 255 catches a colour larger than its alpha.
    const bool premultiplied = extra > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const uint32_t v = words[i / 4];
        const BYTE a = picture.alpha ? BYTE(TIFFGetA(v)) : 255;
        BYTE c[3] = { BYTE(TIFFGetR(v)), BYTE(TIFFGetG(v)), BYTE(TIFFGetB(v)) };
        // The reader premultiplied unassociated alpha; undo it.
        if (premultiplied && a && a < 255)
            for (BYTE& k : c)
                k = BYTE(std::min(255, (k * 255 + a / 2) / a));
        picture.rgba[i] = c[0];
        picture.rgba[i + 1] = c[1];
        picture.rgba[i + 2] = c[2];
        picture.rgba[i + 3] = a;
    }
    return IMG_SUCCESS;
}

// Palette indexes packed most significant bit first, as TIFF keeps them.
void PackRow(const BYTE* row, LONG width, int bits, std::vector<BYTE>& out)
{
    // The bits are merged in with OR, so what the previous row left has to be cleared first.
    std::fill(out.begin(), out.end(), BYTE(0));
    const int mask = (1 << bits) - 1;
    for (LONG x = 0; x < width; ++x) {
        // At 4 bits, pixel 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. Encode
        // passes 1 or 4 bits, so a pixel never straddles two bytes. Larger indexes are cut to the
        // mask so they cannot spill into a neighbour.
        const size_t bit = size_t(x) * size_t(bits);
        out[bit / 8] |= BYTE((std::min<int>(row[x], mask)) << (8 - bits - int(bit % 8)));
    }
}

// Red, green and blue as four inks: the black that all three share, and the
// rest of each colour's complement.
void ToCmyk(const BYTE* row, LONG width, size_t bpp, std::vector<BYTE>& out)
{
    for (LONG x = 0; x < width; ++x) {
        const BYTE* p = row + size_t(x) * bpp;
        const int c = 255 - p[0], m = 255 - p[1], y = 255 - p[2];
        // For red 200, green 100, blue 50 the complements are 55, 155 and 205, so black is 55 and
        // the inks become 0, 100, 150, 55. A fourth source byte is ignored.
        const int k = std::min({ c, m, y });
        BYTE* o = &out[size_t(x) * 4];
        o[0] = BYTE(c - k), o[1] = BYTE(m - k), o[2] = BYTE(y - k), o[3] = BYTE(k);
    }
}

int Encode(const Rows& rows, int, std::vector<BYTE>& out)
{
    Tiff t(out);
    if (!t.tiff)
        return IMG_ERROR_NO_MEMORY;
    TIFF* tiff = t.tiff;
    // Palette pictures of 2 or 16 colours are written at 1 or 4 bits.
    const LONG asked = rows.bits == 8 ? rows.PaletteBits() : 8;
    // A request for 2 bits is rounded up to 4.
    const int bits = rows.bits != 8 ? 8 : asked <= 1 ? 1 : asked <= 4 ? 4 : 8;
    const bool cmyk = rows.cmyk && rows.bits >= 24;
    const uint16_t samples = cmyk ? 4 : uint16_t(rows.bits / 8);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rows.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rows.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const int compression = rows.compression == kCompressNone       ? COMPRESSION_NONE
                            : rows.compression == kCompressPackBits ? COMPRESSION_PACKBITS
                                                                    : COMPRESSION_LZW;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(rows.xResolution));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(rows.yResolution));
    std::vector<uint16_t> map;
    if (rows.bits == 8) {
        const size_t entries = size_t(1) << bits;
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The map holds all reds, then all greens, then all blues, each with 1 << bits entries;
        // those the palette does not fill stay black. TIFF colours have 16 bits, and the factor
        // 257 takes 255 to exactly 65535.
        map.assign(entries * 3, 0);
        for (size_t i = 0; i < rows.palette.size() && i < entries; ++i) {
            map[i] = uint16_t(rows.palette[i].rgbRed * 257);
            map[entries + i] = uint16_t(rows.palette[i].rgbGreen * 257);
            map[2 * entries + i] = uint16_t(rows.palette[i].rgbBlue * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    } else if (cmyk) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    if (rows.bits == 32 && !cmyk) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        // Declares the fourth sample as alpha that is not multiplied into the colours. It has to
        // follow SAMPLESPERPIXEL, against which libtiff checks the count.
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    // The default is worked out from the length of a scanline, so width, bits and samples must be
    // set before.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // Used for converted rows only: four inks a pixel, or packed indexes rounded up to whole
    // bytes, so 10 pixels at 4 bits take 5. Other rows go to libtiff as they are.
    std::vector<BYTE> line(cmyk ? size_t(rows.width) * 4 : (size_t(rows.width) * size_t(bits) + 7) / 8);
    for (LONG y = 0; y < rows.height; ++y) {
        const BYTE* row = rows.Row(y);
        if (cmyk) {
            ToCmyk(row, rows.width, size_t(rows.bits / 8), line);
            row = line.data();
        } else if (bits < 8) {
            PackRow(row, rows.width, bits, line);
            row = line.data();
        }
        if (TIFFWriteScanline(tiff, const_cast<BYTE*>(row), uint32_t(y), 0) < 0)
            return IMG_ERROR_FILE_WRITE;
    }
    // Writes out the pending strip data and the directory, so a failure can surface here even
    // though every row was accepted.
    if (!TIFFWriteDirectory(tiff))
        return IMG_ERROR_FILE_WRITE;
    return IMG_SUCCESS;
}

} // namespace

const Codec kTiffCodec { IMG_FILE_TIFF, Matches, Info, Decode, (1u << 1) | (1u << 3) | (1u << 4), Encode };

} // namespace imaging
