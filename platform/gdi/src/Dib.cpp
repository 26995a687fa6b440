// Device-independent bitmaps: headers checked against the data they come
// with, bits decoded (RLE included) and encoded, and .bmp files.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <algorithm>
#include <vector>

namespace VnGdi {

// Turns bitmap data from memory or a .bmp file into pixel buffers and writes buffers back as
// packed bitmaps. ParseDibHeader comes first: it checks sizes and formats and leaves a DibInfo on
// whose limits the decoder depends. DecodeDibBits then fills a buffer in the native depth, and
// ToRgb32 widens that to 32 bits for callers who want one format. Rejected data sets
// ERROR_INVALID_DATA through the small helper here, whose false result lets each check end in a
// single return.
static bool Fail()
{
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

// Walks the header, then optional masks, then the colour table, moving pos only after checking
// what is left. On success the height is positive, with topDown holding the sign. After a failure
// the output may be half filled and must not be used. The DC is needed only to look up palette
// indices.
bool ParseDibHeader(const BYTE *data, size_t size, UINT usage, DibInfo &out, const Dc *dc)
{
    out = DibInfo{};
    if (!data || size < 12) return Fail();
    DWORD hs = Le32(data);
    out.headerSize = hs;
    // Each accepted header size covers the fields read for it, so this one check protects the
    // fixed reads below.
    if (hs > size) return Fail();
    size_t entrySize = 4;
    DWORD clrUsed = 0;
    if (hs == 12) {
        out.width = Le16(data + 4);
        out.height = Le16(data + 6);
        if (Le16(data + 8) != 1) return Fail();
        out.bpp = Le16(data + 10);
        entrySize = 3;
    } else if (hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124) {
        out.width = (LONG)Le32(data + 4);
        out.height = (LONG)Le32(data + 8);
        if (Le16(data + 12) != 1) return Fail();
        out.bpp = Le16(data + 14);
        out.compression = Le32(data + 16);
        out.imageBytes = Le32(data + 20);
        clrUsed = Le32(data + 32);
        if (hs >= 52) {
            out.masks[0] = Le32(data + 40);
            out.masks[1] = Le32(data + 44);
            out.masks[2] = Le32(data + 48);
        }
    } else {
        return Fail();
    }
    if (out.width <= 0 || out.height == 0 || out.width > kMaxDimension) return Fail();
    if (out.height < 0) {
        // The range is tested before negating, because the most negative LONG has no positive
        // counterpart.
        if (out.height < -kMaxDimension) return Fail();
        out.topDown = true;
        out.height = -out.height;
    } else if (out.height > kMaxDimension) {
        return Fail();
    }
    if ((int64_t)out.width * out.height > kMaxPixels) return Fail();
    switch (out.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail();
    }
    switch (out.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (out.bpp != 8 || out.topDown) return Fail(); break;
    case BI_RLE4: if (out.bpp != 4 || out.topDown) return Fail(); break;
    case BI_BITFIELDS: if (out.bpp != 16 && out.bpp != 32) return Fail(); break;
    default: return Fail();
    }
    size_t pos = hs;
    // A 40-byte header has its masks behind it, while larger headers contain them, so only here do
    // they move the colour table by 12 bytes.
    if (out.compression == BI_BITFIELDS && hs == 40) {
        if (size - pos < 12) return Fail();
        out.masks[0] = Le32(data + pos);
        out.masks[1] = Le32(data + pos + 4);
        out.masks[2] = Le32(data + pos + 8);
        pos += 12;
    }
    if (out.compression == BI_BITFIELDS) {
        // Each mask a run of bits, none overlapping.
        DWORD all = 0;
        for (DWORD m : out.masks) {
            if (!m || (all & m)) return Fail();
            DWORD t = m;
            while (!(t & 1)) t >>= 1;
            // After shifting out the low zeros, an unbroken run plus one shares no bit with
            // itself. Mask 0x7E0 becomes 0x3F and 0x3F & 0x40 is 0; mask 0x5 leaves 5 & 6 = 4 and
            // is refused.
            if (t & (t + 1)) return Fail();
            all |= m;
        }
        if (out.bpp == 16 && (all >> 16)) return Fail();
    } else {
        // A larger header may carry masks that don't apply. Clearing them matters because ToRgb32
        // takes a zero first mask to mean the plain layout.
        out.masks[0] = out.masks[1] = out.masks[2] = 0;
    }
    size_t count = 0;
    // Zero stands for a full table at up to 8 bits, so 4 bits give 16 entries. At higher depths a
    // table is optional and is only stepped over.
    if (out.bpp <= 8) count = clrUsed ? clrUsed : (size_t(1) << out.bpp);
    else count = clrUsed;
    if (count > 65536) return Fail();
    if (usage == DIB_PAL_COLORS && hs != 12) entrySize = 2;
    // Dividing the space left, instead of multiplying the count, can't overflow.
    if ((size - pos) / entrySize < count) return Fail();
    // Entries beyond the depth are skipped but still take up room: 300 stated at 8 bits keeps 256,
    // yet pos moves past all 300.
    size_t usable = out.bpp <= 8 ? std::min(count, size_t(1) << out.bpp) : 0;
    out.colors.resize(usable);
    for (size_t i = 0; i < usable; ++i) {
        const BYTE *e = data + pos + i * entrySize;
        if (entrySize == 2) {
            WORD idx = Le16(e);
            RGBQUAD q{0, 0, 0, 0};
            if (dc && dc->st.pal && idx < dc->st.pal->entries.size()) {
                const PALETTEENTRY &pe = dc->st.pal->entries[idx];
                q = RGBQUAD{pe.peBlue, pe.peGreen, pe.peRed, 0};
            }
            out.colors[i] = q;
        } else {
            out.colors[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }
    // A table shorter than the bit depth leaves the rest black.
    if (out.bpp <= 8) out.colors.resize(size_t(1) << out.bpp, RGBQUAD{0, 0, 0, 0});
    pos += count * entrySize;
    out.colorCount = count;
    // Counts masks and table together, so headerSize + colorBytes is where packed bits begin. A
    // 40-byte header with a full 8-bit table gives 40 + 1024 = 1064.
    out.colorBytes = pos - hs;
    if (out.compression == BI_RGB || out.compression == BI_BITFIELDS) {
        size_t stride = DibStride(out.width, out.bpp);
        if (!stride) return Fail();
        // For uncompressed data the stated size is replaced by the computed one. Run-length data
        // can't be sized that way, so it must state its own.
        out.imageBytes = stride * (size_t)out.height;
    } else if (out.imageBytes == 0) {
        return Fail();
    }
    return true;
}

// RLE: runs and escapes, every write and read checked.
static bool DecodeRle(const DibInfo &info, const BYTE *bits, size_t n, PixelBuffer &px)
{
    const bool four = info.compression == BI_RLE4;
    int x = 0, y = 0;  // y counts from the bottom
    size_t i = 0;
    // Pixels outside the picture are dropped, but x still advances, so an overlong run doesn't
    // wrap into the next row.
    auto put = [&](int v) {
        if (x < px.width && y < px.height) px.Write(x, px.height - 1 - y, (DWORD)v);
        ++x;
    };
    while (i < n) {
        if (n - i < 2) return Fail();
        BYTE count = bits[i], value = bits[i + 1];
        i += 2;
        if (count) {
            // With 4 bits the two halves of the value alternate, high half first: count 5 with
            // 0x3A writes 3, A, 3, A, 3.
            for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (n - i < 2) return Fail();
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else {  // absolute run, padded to 16 bits
            // Five 4-bit pixels take 3 bytes and are padded to 4. Missing data fails, but a
            // missing pad byte at the very end is tolerated by the min below.
            size_t bytes = four ? (value + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            if (n - i < bytes) return Fail();
            for (int k = 0; k < value; ++k) {
                BYTE b = bits[i + (four ? k / 2 : k)];
                put(four ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
            }
            i += std::min(padded, n - i);
        }
        if (y > px.height) return true;  // past the top: nothing more lands
    }
    return true;  // data ended without the end mark: what was decoded stands
}

// Expects info from a successful ParseDibHeader, which also ensures the stride used as a divisor
// isn't zero. For uncompressed data, bits starts at row firstScan, and a negative scanCount means
// the whole height. Run-length data ignores both.
bool DecodeDibBits(const DibInfo &info, const BYTE *bits, size_t bitsSize, PixelBuffer &px, int firstScan,
                   int scanCount, bool bottomUp)
{
    // The store comes zeroed from the allocator (untouched pages for a large
    // one): a run-length picture leaves at 0 what it skips and writes only the
    // rest, so a small file describing a large picture costs little.
    if (!px.Allocate(info.width, info.height, info.bpp, bottomUp)) return Fail();
    px.colors = info.colors;
    std::memcpy(px.masks, info.masks, sizeof px.masks);
    if (info.compression == BI_RLE8 || info.compression == BI_RLE4)
        return DecodeRle(info, bits, std::min(bitsSize, info.imageBytes), px);
    size_t stride = DibStride(info.width, info.bpp);
    int rows = scanCount < 0 ? info.height : scanCount;
    if (firstScan < 0 || rows < 0 || firstScan > info.height) return Fail();
    // Rows past the end are cut off: height 10, firstScan 8 and five rows leave two.
    rows = std::min(rows, info.height - firstScan);
    if (bitsSize / stride < (size_t)rows) return Fail();
    size_t rowBytes = std::min(stride, (size_t)px.stride);
    for (int r = 0; r < rows; ++r) {
        int scan = firstScan + r;  // scan 0: the first row stored
        // Stored rows normally run from the bottom up, so in a picture 10 high scan 8 lands in row
        // 1 and scan 9 in row 0.
        int y = info.topDown ? scan : info.height - 1 - scan;
        std::memcpy(px.Row(y), bits + (size_t)r * stride, rowBytes);
    }
    return true;
}

// COLORREF keeps red in the low byte, the 32-bit pixel keeps blue there: RGB(1, 2, 3) is 0x030201
// and becomes 0x010203.
static DWORD Rgb32(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }

bool ToRgb32(const PixelBuffer &src, PixelBuffer &dst)
{
    if (!dst.Allocate(src.width, src.height, 32, false)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Indexed pixels go through a table: a run-length file of a few bytes may
    // describe the largest image taken.
    // Every pixel is written, a row at a time.
    std::vector<DWORD> table;
    if (src.bpp <= 8) {
        table.resize(size_t(1) << src.bpp);
        for (size_t v = 0; v < table.size(); ++v) table[v] = Rgb32(src.ToColor((DWORD)v));
    }
    for (int y = 0; y < src.height; ++y) {
        DWORD *out = reinterpret_cast<DWORD *>(dst.Row(y));
        // Without masks a 32-bit row already has the target layout and is copied whole, its top
        // byte included.
        if (src.bpp == 32 && !src.masks[0]) {
            std::memcpy(out, src.Row(y), (size_t)src.width * 4);
        } else if (src.bpp == 8) {
            const BYTE *in = src.Row(y);
            for (int x = 0; x < src.width; ++x) out[x] = table[in[x]];
        } else if (!table.empty()) {
            for (int x = 0; x < src.width; ++x) out[x] = table[src.Read(x, y)];
        } else {
            for (int x = 0; x < src.width; ++x) out[x] = Rgb32(src.ToColor(src.Read(x, y)));
        }
    }
    return true;
}

// Takes the bits to start right behind the colour table, as packed bitmaps store them, and
// converts through a temporary buffer in the native depth.
bool ReadPackedDib(const BYTE *data, size_t size, UINT usage, PixelBuffer &px32, const Dc *dc)
{
    DibInfo info;
    if (!ParseDibHeader(data, size, usage, info, dc)) return false;
    size_t off = info.headerSize + info.colorBytes;
    PixelBuffer native;
    if (!DecodeDibBits(info, data + off, size - off, native)) return false;
    return ToRgb32(native, px32);
}

// Writes a 40-byte header with positive height, then masks if used, a full colour table and the
// rows from the bottom up. ReadPackedDib reads the same order.
std::vector<BYTE> WritePackedDib(const PixelBuffer &px)
{
    Writer w;
    size_t stride = DibStride(px.width, px.bpp);
    bool fields = px.masks[0] != 0 && (px.bpp == 16 || px.bpp == 32);
    size_t colors = px.bpp <= 8 ? (size_t(1) << px.bpp) : 0;
    w.U32(40);
    w.I32(px.width);
    w.I32(px.height);
    w.U16(1);
    w.U16((WORD)px.bpp);
    w.U32(fields ? BI_BITFIELDS : BI_RGB);
    w.U32((DWORD)(stride * px.height));
    w.I32(3780);
    w.I32(3780);
    w.U32((DWORD)colors);
    w.U32(0);
    if (fields)
        for (DWORD m : px.masks) w.U32(m);
    for (size_t i = 0; i < colors; ++i) {
        RGBQUAD q = i < px.colors.size() ? px.colors[i] : RGBQUAD{0, 0, 0, 0};
        // A monochrome device bitmap gets black and white whatever its own table says.
        if (px.monoDDB) q = i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
        w.U8(q.rgbBlue); w.U8(q.rgbGreen); w.U8(q.rgbRed); w.U8(0);
    }
    size_t at = w.Size();
    // The resize zeroes the pixel area, so padding that the row copy doesn't reach holds no stray
    // bytes.
    w.b.resize(at + stride * px.height, 0);
    size_t rowBytes = std::min(stride, (size_t)px.stride);
    for (int y = 0; y < px.height; ++y)
        std::memcpy(w.b.data() + at + (size_t)(px.height - 1 - y) * stride, px.Row(y), rowBytes);
    return w.b;
}

// Reads the 14-byte file header, then hands the rest to the DIB parser. The caller also receives
// the parsed info and the pixels in their native depth.
bool ReadBmpFile(const BYTE *data, size_t size, DibInfo &info, PixelBuffer &native)
{
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return Fail();
    DWORD fileSize = Le32(data + 2);
    DWORD offBits = Le32(data + 10);
    // A stated size beyond the data means the file was cut short.
    if (fileSize != 0 && fileSize > size) return Fail();
    // A plausible stated size cuts off trailing bytes. Zero, or one too small for both headers, is
    // ignored in favour of the real size.
    size_t end = fileSize >= 14 + 12 ? std::min<size_t>(fileSize, size) : size;
    if (!ParseDibHeader(data + 14, end - 14, DIB_RGB_COLORS, info)) return false;
    size_t headerEnd = 14 + info.headerSize + info.colorBytes;
    // An offset of zero means the bits follow the colour table directly, at 14 + 1064 = 1078 for a
    // full 8-bit table.
    size_t bitsAt = offBits ? offBits : headerEnd;
    if (bitsAt < 14 + info.headerSize || bitsAt > end) return Fail();
    // Uncompressed files need all their rows and run-length files the size they state, so a short
    // file fails before anything is allocated.
    if (end - bitsAt < info.imageBytes) return Fail();
    return DecodeDibBits(info, data + bitsAt, end - bitsAt, native, 0, -1, true);
}

}  // namespace VnGdi
