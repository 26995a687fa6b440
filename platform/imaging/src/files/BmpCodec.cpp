// Windows .bmp files: 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit
// fields, under any of the usual header sizes. Every count and offset is
// checked against the file before pixels are read.
#include "Picture.h"

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// Little-endian, put together byte by byte, so p needs no alignment. Each byte is widened before
// shifting to keep the top one out of a sign bit. The caller makes sure four bytes are there.
DWORD U32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD U16(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}

// Looks at the signature alone; ReadHeader does the real checking.
bool Matches(const BYTE* data, size_t size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// Filled by ReadHeader and used by the functions after it without further checks. tableAt and
// pixelsAt count from the start of the file.
struct Header {
    LONG width { 0 };
    LONG height { 0 };  // of the picture
    bool topDown { false };
    LONG bits { 0 };
    DWORD compression { 0 };
    DWORD masks[4] { 0, 0, 0, 0 };  // red, green, blue, alpha
    size_t tableAt { 0 };
    UINT colours { 0 };
    // The 12-byte header has 3-byte colour entries, the longer ones 4-byte entries.
    UINT entryBytes { 4 };
    size_t pixelsAt { 0 };
    size_t stride { 0 };
    // Both resolutions stay at 96 when the header has none or an implausible one.
    LONG xResolution { 96 };
    LONG yResolution { 96 };
};

bool IsRle(const Header& h) { return h.compression == 1 || h.compression == 2; }

// Fills h and proves that masks, colour table and uncompressed rows lie within the file. Info and
// Decode both start here and stop on its error.
int ReadHeader(const BYTE* data, size_t size, Header& h)
{
    // The 14-byte file header plus the shortest info header; below that the two fields read next
    // might not be there.
    if (size < 14 + 12)
        return IMG_ERROR_BAD_DATA;
    const DWORD offBits = U32(data + 10);
    const DWORD headerSize = U32(data + 14);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124))
        return IMG_ERROR_FILE_FORMAT;
    if (size - 14 < headerSize)
        return IMG_ERROR_BAD_DATA;
    const BYTE* info = data + 14;
    long long height = 0;
    if (headerSize == 12) {
        h.width = U16(info + 4);
        // Height is signed here too, so a negative value means rows stored from the top.
        height = int16_t(U16(info + 6));
        h.bits = U16(info + 10);
        h.entryBytes = 3;
    } else {
        h.width = LONG(U32(info + 4));
        // Held in 64 bits so that the lowest 32-bit value can be negated below without overflow.
        height = int32_t(U32(info + 8));
        h.bits = U16(info + 14);
        h.compression = U32(info + 16);
        const LONG xppm = LONG(U32(info + 24)), yppm = LONG(U32(info + 28));
        if (xppm > 0 && yppm > 0 && xppm < 1000000 && yppm < 1000000) {
            // Pixels a metre to pixels an inch, rounded: 3780 gives (960120 + 5000) / 10000 = 96,
            // and 2835 gives 72.
            h.xResolution = LONG((xppm * 254LL + 5000) / 10000);
            h.yResolution = LONG((yppm * 254LL + 5000) / 10000);
        }
        h.colours = U32(info + 32);
    }
    h.topDown = height < 0;
    if (height < 0)
        height = -height;
    // The size is checked while height is still 64 bits wide, before it is narrowed and before the
    // row length is worked out from the width.
    if (!SizeAllowed(h.width, height))
        return IMG_ERROR_BAD_DATA;
    h.height = LONG(height);
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return IMG_ERROR_FILE_FORMAT;
    // Runs through the file as header, masks and table are claimed. It never passes size, because
    // each step is checked first, so size - after cannot wrap.
    size_t after = 14 + headerSize;
    if (h.compression == 3 || h.compression == 6) {  // bit fields, with alpha for 6
        if (h.bits != 16 && h.bits != 32)
            return IMG_ERROR_FILE_FORMAT;
        const size_t count = h.compression == 6 ? 4 : 3;
        // Longer headers hold the masks inside, at the same place where they would follow a
        // 40-byte one. Only in the latter case do they push the colour table and pixels further
        // on.
        const BYTE* at = info + 40;
        if (headerSize < 40 + count * 4) {
            // The masks follow a 40-byte header.
            if (size < after + count * 4)
                return IMG_ERROR_BAD_DATA;
            at = data + after;
            after += count * 4;
        }
        for (size_t i = 0; i < count; ++i)
            h.masks[i] = U32(at + i * 4);
        // A header this long has its own alpha field, which counts for compression 3 too, where
        // only three masks were read above.
        if (headerSize >= 56)
            h.masks[3] = U32(info + 52);
    } else if (h.compression == 1 || h.compression == 2) {  // run-length coded, 8 or 4 bits, bottom up
        if (h.bits != (h.compression == 1 ? 8 : 4) || h.topDown)
            return IMG_ERROR_FILE_FORMAT;
    } else if (h.compression != 0) {
        return IMG_ERROR_FILE_FORMAT;
    } else if (h.bits == 16) {
        // Without masks in the file, 16 bits means 5 bits a channel with the top bit unused, and
        // 32 bits means blue, green, red and a spare byte.
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
    if (h.bits <= 8) {
        const UINT most = 1u << h.bits;
        // Zero stands for the full table, and a count above what the index can reach is cut to it:
        // at 4 bits both 0 and 300 become 16.
        if (h.colours == 0 || h.colours > most)
            h.colours = most;
        h.tableAt = after;
        // Dividing the room left, rather than multiplying the count, avoids overflow.
        if ((size - after) / h.entryBytes < h.colours)
            return IMG_ERROR_BAD_DATA;
        after += size_t(h.colours) * h.entryBytes;
    } else {
        h.colours = 0;
    }
    // The bits where the file header says, after the header and table.
    h.pixelsAt = offBits ? offBits : after;
    // Pixels may start after a gap but not inside the header or the table.
    if (h.pixelsAt < after || h.pixelsAt > size)
        return IMG_ERROR_BAD_DATA;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    h.stride = ((size_t(h.width) * size_t(h.bits) + 31) / 32) * 4;
    // Run-length data is as long as it is; the decoder keeps to the bytes.
    if (!IsRle(h) && (size - h.pixelsAt) / h.stride < size_t(h.height))
        return IMG_ERROR_BAD_DATA;
    return IMG_SUCCESS;
}

// The indexes of run-length coded rows (bottom up): (count, index) runs
// (at 4 bits the two nibbles alternate), and after a 0 an end of row (0),
// the end of the picture (1), a move right and up (2, dx, dy) or an absolute
// run of that many indexes padded to 16 bits. Pixels a move passes over keep
// index 0. Bad data if a run leaves the picture or the bytes end before the
// picture's end.
bool DecodeRle(const BYTE* data, size_t size, const Header& h, std::vector<BYTE>& indexes)
{
    indexes.assign(size_t(h.width) * size_t(h.height), 0);
    const bool four = h.bits == 4;
    size_t at = h.pixelsAt;
    LONG x = 0, row = 0;  // row counts from the bottom
    // Writes one index at the current place and moves right. It refuses to leave the picture, so a
    // run that is too long fails instead of wrapping into the next row.
    auto put = [&](BYTE index) {
        if (x >= h.width || row >= h.height)
            return false;
        // Turns the bottom-up row into a top-down one: row 0 goes to the last line.
        indexes[size_t(h.height - 1 - row) * size_t(h.width) + size_t(x++)] = index;
        return true;
    };
    while (at + 2 <= size) {
        const BYTE count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // At 4 bits the pair (5, 0x12) gives 1, 2, 1, 2, 1; at 8 bits it gives 0x12 five
            // times.
            for (UINT i = 0; i < count; ++i)
                if (!put(four ? BYTE(i % 2 ? value & 15 : value >> 4) : value))
                    return false;
            continue;
        }
        if (value == 0) {  // end of row
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move
            if (at + 2 > size)
                return false;
            x += data[at];
            row += data[at + 1];
            at += 2;
            // Landing exactly on the right edge or just above the top is allowed, since nothing is
            // written there until put refuses it. Moves are unsigned, so they cannot go back.
            if (x > h.width || row > h.height)
                return false;
        } else {  // absolute run
            // At 4 bits, 5 indexes take 3 bytes plus 1 of padding.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (size - at < bytes)
                return false;
            for (UINT i = 0; i < value; ++i)
                if (!put(four ? BYTE(i % 2 ? data[at + i / 2] & 15 : data[at + i / 2] >> 4) : data[at + i]))
                    return false;
            // The padding byte itself is not checked for. If it is absent, at ends one past size
            // and the loop condition stops the reading.
            at += bytes + bytes % 2;
        }
    }
    // Cut short before its end.
    return false;
}

// Cuts out the bits under the mask and scales them to 0 to 255. The mask is taken to be one
// unbroken run of bits.
BYTE Channel(DWORD value, DWORD mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    // Ends because a zero mask has already returned.
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const DWORD v = (value >> shift) & mask;
    // Narrow fields round down: 16 under a 5-bit mask gives 16 * 255 / 31 = 131, and 31 gives 255.
    // An 8-bit field comes out unchanged.
    return BYTE(mask >= 0xFF ? (v * 255 + mask / 2) / mask : v * 255 / mask);
}

// Needs a header that passed ReadHeader. An opaque file is scanned to its last pixel; the order of
// rows does not matter for the answer.
bool HasAlpha(const BYTE* data, const Header& h)
{
    if (h.bits != 32)
        return false;
    if (h.masks[3])
        return true;
    // A plain 32-bit file has alpha only when its fourth bytes say so.
    for (LONG y = 0; y < h.height; ++y) {
        const BYTE* row = data + h.pixelsAt + size_t(y) * h.stride;
        for (LONG x = 0; x < h.width; ++x)
            if (row[x * 4 + 3])
                return true;
    }
    return false;
}

int Info(const BYTE* data, size_t size, int page, IMGFILEINFO& info)
{
    if (page > 0)
        return IMG_ERROR_PAGE;
    Header h;
    const int result = ReadHeader(data, size, h);
    if (result != IMG_SUCCESS)
        return result;
    info.Width = h.width;
    info.Height = h.height;
    // 16-bit files are reported as 24, since their channels are widened to 8 bits; Decode sets
    // fileBits the same way.
    info.BitsPerPixel = h.bits == 16 ? 24 : h.bits;
    info.XResolution = h.xResolution;
    info.YResolution = h.yResolution;
    if (HasAlpha(data, h))
        info.Flags |= IMG_INFO_ALPHA;
    return IMG_SUCCESS;
}

int Decode(const BYTE* data, size_t size, int page, Picture& picture)
{
    if (page > 0)
        return IMG_ERROR_PAGE;
    Header h;
    const int result = ReadHeader(data, size, h);
    if (result != IMG_SUCCESS)
        return result;
    picture.width = h.width;
    picture.height = h.height;
    picture.fileBits = h.bits == 16 ? 24 : h.bits;
    picture.xResolution = h.xResolution;
    picture.yResolution = h.yResolution;
    picture.alpha = HasAlpha(data, h);
    // The scan found alpha in the fourth bytes although no mask names them, so the pixel loop is
    // given one. Without a mask it leaves the alpha byte alone.
    if (h.bits == 32 && !h.masks[3] && picture.alpha)
        h.masks[3] = 0xFF000000;
    const bool indexed = h.bits <= 8;
    // Has to come before anything is stored, as the loops below write straight into index and
    // rgba.
    if (!AllocatePicture(picture, indexed))
        return IMG_ERROR_TOO_LARGE;
    for (UINT i = 0; i < h.colours; ++i) {
        const BYTE* e = data + h.tableAt + size_t(i) * h.entryBytes;
        // File entries go blue, green, red, the same as RGBQUAD; a fourth byte, if there is one,
        // is dropped.
        picture.palette.push_back(RGBQUAD { e[0], e[1], e[2], 0 });
    }
    if (IsRle(h)) {
        std::vector<BYTE> indexes;
        if (!DecodeRle(data, size, h, indexes))
            return IMG_ERROR_BAD_DATA;
        // DecodeRle has already put the rows in top-down order, so one running position serves
        // both arrays.
        for (size_t i = 0; i < indexes.size(); ++i) {
            picture.index[i] = indexes[i];
            const RGBQUAD c = indexes[i] < h.colours ? picture.palette[indexes[i]] : RGBQUAD {};
            BYTE* out = &picture.rgba[i * 4];
            out[0] = c.rgbRed, out[1] = c.rgbGreen, out[2] = c.rgbBlue;
        }
        return IMG_SUCCESS;
    }
    for (LONG y = 0; y < h.height; ++y) {
        // Picks the file row for picture row y: in a bottom-up file of 10 rows, row 0 is stored
        // last, at 9.
        const LONG stored = h.topDown ? y : h.height - 1 - y;
        const BYTE* row = data + h.pixelsAt + size_t(stored) * h.stride;
        BYTE* out = &picture.rgba[size_t(y) * size_t(h.width) * 4];
        for (LONG x = 0; x < h.width; ++x, out += 4) {
            if (indexed) {
                const UINT perByte = 8 / UINT(h.bits);
                // The leftmost pixel is in the highest bits. At 4 bits, x = 3 is in byte 1 with
                // shift 8 - 4 * 2 = 0, the low nibble.
                const UINT shift = 8 - UINT(h.bits) * (UINT(x) % perByte + 1);
                const UINT index = (row[UINT(x) / perByte] >> shift) & ((1u << h.bits) - 1);
                picture.index[size_t(y) * size_t(h.width) + size_t(x)] = BYTE(index);
                // The index itself is kept even when the table is too short for it; only its
                // colour becomes black.
                const RGBQUAD c = index < h.colours ? picture.palette[index] : RGBQUAD {};
                out[0] = c.rgbRed, out[1] = c.rgbGreen, out[2] = c.rgbBlue;
            } else if (h.bits == 24) {
                out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
            } else {
                const DWORD v = h.bits == 16 ? U16(row + x * 2) : U32(row + x * 4);
                out[0] = Channel(v, h.masks[0]);
                out[1] = Channel(v, h.masks[1]);
                out[2] = Channel(v, h.masks[2]);
                if (h.masks[3])
                    out[3] = Channel(v, h.masks[3]);
            }
        }
    }
    return IMG_SUCCESS;
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

void Put16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

// One row run-length coded at 8 or 4 bits: runs of equal pixels as (count,
// index or two nibbles), the rest in absolute runs of at least three
// (padded to 16 bits); the row ends with (0, 0).
void PutRleRow(const BYTE* row, LONG width, int bits, std::vector<BYTE>& out)
{
    // At 8 bits the row 7 7 7 7 1 2 3 becomes (4, 7), then (0, 3) with 1 2 3 and a padding 0, then
    // (0, 0).
    LONG x = 0;
    // Pixels that repeat from x on (at 4 bits the nibble pair repeats).
    auto runFrom = [&](LONG at) {
        // Length of the repeat, at most 255 because the count is one byte.
        LONG n = 1;
        if (bits == 8) {
            while (at + n < width && n < 255 && row[at + n] == row[at])
                ++n;
        } else {
            // Even places are compared with the first pixel, odd ones with the second, so 1 2 1 2
            // 3 gives a run of 4. Two pixels next to each other always count as a run of 2.
            while (at + n < width && n < 255 && row[at + n] == row[at + (n % 2)])
                ++n;
        }
        return n;
    };
    while (x < width) {
        const LONG run = runFrom(x);
        // The last one or two pixels of a row are written as runs even when they differ, because
        // an absolute count of 1 or 2 would be read as end of picture or as a move.
        if (run >= 3 || width - x < 3) {
            const LONG n = width - x < 3 ? std::min<LONG>(run, width - x) : run;
            out.push_back(BYTE(n));
            out.push_back(bits == 8 ? row[x] : BYTE((row[x] & 15) << 4 | (x + 1 < width ? row[x + 1] & 15 : 0)));
            x += n;
            continue;
        }
        // An absolute run up to the next repeat of three.
        LONG n = 0;
        // At least three pixels remain here, so n reaches 3 and the count cannot be mistaken for
        // one of the special codes.
        while (x + n < width && n < 255 && (n < 3 || runFrom(x + n) < 3))
            ++n;
        out.push_back(0);
        out.push_back(BYTE(n));
        const size_t start = out.size();
        if (bits == 8) {
            out.insert(out.end(), row + x, row + x + n);
        } else {
            for (LONG i = 0; i < n; i += 2)
                out.push_back(BYTE((row[x + i] & 15) << 4 | (i + 1 < n ? row[x + i + 1] & 15 : 0)));
        }
        // DecodeRle skips a byte after an odd number of bytes, so leaving this out would shift
        // everything that follows.
        if ((out.size() - start) % 2)
            out.push_back(0);
        x += n;
    }
    out.push_back(0);
    out.push_back(0);
}

int Encode(const Rows& rows, int, std::vector<BYTE>& out)
{
    // Palette pictures of 2 or 16 colours are written at 1 or 4 bits.
    const LONG asked = rows.bits == 8 ? rows.PaletteBits() : rows.bits;
    // Only depths the format knows are used: a palette that needs 2 or 3 bits is written at 4, one
    // that needs 5 to 7 at 8.
    const LONG bits = rows.bits != 8 ? rows.bits : asked <= 1 ? 1 : asked <= 4 ? 4 : 8;
    // At other depths a request for run-length coding is passed over and the rows are written
    // uncompressed.
    const bool rle = rows.compression == kCompressRle && (bits == 8 || bits == 4);
    const size_t stride = ((size_t(rows.width) * size_t(bits) + 31) / 32) * 4;
    const size_t entries = rows.bits == 8 ? std::min(rows.palette.size(), size_t(1) << bits) : 0;
    const size_t table = entries * 4;
    const size_t offBits = 14 + 40 + table;
    std::vector<BYTE> pixels;
    // Coded before the header is written, because the header holds the length of the result.
    if (rle) {
        for (LONG y = rows.height - 1; y >= 0; --y)
            PutRleRow(rows.Row(y), rows.width, int(bits), pixels);
        // The end of picture mark; DecodeRle treats data without it as cut short.
        pixels.push_back(0);
        pixels.push_back(1);
    }
    const size_t image = rle ? pixels.size() : stride * size_t(rows.height);
    const size_t total = offBits + image;
    // The file keeps its sizes in 32-bit fields, so a larger total could not be recorded.
    if (total > 0xFFFFFFFFu)
        return IMG_ERROR_TOO_LARGE;
    out.reserve(total);
    out.push_back('B');
    out.push_back('M');
    Put32(out, DWORD(total));
    Put32(out, 0);
    Put32(out, DWORD(offBits));
    Put32(out, 40);
    Put32(out, DWORD(rows.width));
    // A positive height says the rows are stored from the bottom, which is the order both row
    // loops use.
    Put32(out, DWORD(rows.height));
    Put16(out, 1);
    Put16(out, WORD(bits));
    Put32(out, rle ? (bits == 8 ? 1 : 2) : 0);
    Put32(out, DWORD(image));
    // Pixels an inch to pixels a metre, rounded down: 96 becomes 3779, which ReadHeader turns back
    // into 96.
    Put32(out, DWORD(rows.xResolution * 10000LL / 254));
    Put32(out, DWORD(rows.yResolution * 10000LL / 254));
    Put32(out, DWORD(entries));
    Put32(out, 0);
    for (size_t i = 0; i < entries; ++i) {
        out.push_back(rows.palette[i].rgbBlue);
        out.push_back(rows.palette[i].rgbGreen);
        out.push_back(rows.palette[i].rgbRed);
        out.push_back(0);
    }
    if (rle) {
        out.insert(out.end(), pixels.begin(), pixels.end());
        return IMG_SUCCESS;
    }
    const size_t bpp = size_t(rows.bits / 8);
    const int mask = bits < 8 ? (1 << bits) - 1 : 0xFF;
    for (LONG y = rows.height - 1; y >= 0; --y) {
        const BYTE* row = rows.Row(y);
        const size_t start = out.size();
        if (bits < 8) {
            // Zeroed in advance because the pixels are ORed in; this also supplies the padding at
            // the end of the row.
            out.resize(start + stride, 0);
            for (LONG x = 0; x < rows.width; ++x) {
                const size_t bit = size_t(x) * size_t(bits);
                // An index too large for the depth is cut to the highest one, so it cannot spill
                // into the bits of its neighbour. At 1 bit, x = 10 goes to byte 1 with shift 8 - 1
                // - 2 = 5.
                out[start + bit / 8] |= BYTE(std::min<int>(row[x], mask) << (8 - bits - LONG(bit % 8)));
            }
            continue;
        }
        for (LONG x = 0; x < rows.width; ++x) {
            const BYTE* p = row + size_t(x) * bpp;
            if (bpp == 1) {
                out.push_back(p[0]);
                continue;
            }
            // Red and blue change places, as the file stores blue first; the fourth byte at 32
            // bits is written as it is.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (bpp == 4)
                out.push_back(p[3]);
        }
        // Fills the row with zeros up to the multiple of 4 bytes that the header's image size was
        // worked out from.
        out.resize(start + stride, 0);
    }
    return IMG_SUCCESS;
}

} // namespace

const Codec kBmpCodec { IMG_FILE_BMP, Matches, Info, Decode, (1u << 1) | (1u << 3) | (1u << 4), Encode };

} // namespace imaging
