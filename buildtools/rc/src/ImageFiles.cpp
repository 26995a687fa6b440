/*
 * Checks bitmap, icon and cursor files held in memory and cuts out the bytes to be stored. Both
 * public functions pass DIB headers to CheckDib, which works out the header, colour table and
 * pixel sizes in a DibLayout; the callers compare those sizes with the bytes present before
 * copying. Errors are returned as text and an empty string means success, so output should be used
 * after an empty result alone.
 */
#include "ImageFiles.h"

#include <cstddef>
#include <cstring>

namespace Vnrc {
namespace {

constexpr uint64_t kMaxPixelBytes = 512ull * 1024 * 1024;

// Reads without a bounds check, so callers test the size first. The casts to unsigned char stop
// bytes from 0x80 up from being sign-extended where char is signed.
uint16_t Le16(const std::string &f, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(f[at]) | (static_cast<unsigned char>(f[at + 1]) << 8));
}

uint32_t Le32(const std::string &f, size_t at)
{
    return static_cast<uint32_t>(Le16(f, at)) | (static_cast<uint32_t>(Le16(f, at + 2)) << 16);
}

// The caller has already checked that `size` bytes at `at` lie inside the file; the size test here
// covers entries shorter than the signature.
bool IsPng(const std::string &f, size_t at, size_t size)
{
    static const char kSig[8] = { '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n' };
    return size >= 8 && std::memcmp(f.data() + at, kSig, 8) == 0;
}

struct DibLayout {
    uint32_t headerSize { 0 };
    int64_t width { 0 };
    int64_t height { 0 };
    uint16_t planes { 0 };
    uint16_t bitCount { 0 };
    uint32_t compression { 0 };
    uint64_t colorTableBytes { 0 }; // palette and bit-field masks after the header
    uint64_t bitsBytes { 0 };       // pixel data the header asks for
};

// Validates a DIB header at `at` with `available` bytes of header, palette and
// bits; `iconMask` doubles the height, as icon images carry an AND mask.
std::string CheckDib(const std::string &f, size_t at, uint64_t available, bool icon, DibLayout &d)
{
    // 12 bytes is the smallest header handled, and enough to read the size field that selects the
    // layout.
    if (available < 12) return "bitmap header is truncated";
    d.headerSize = Le32(f, at);
    uint32_t clrUsed = 0, sizeImage = 0;
    // This old header has unsigned 16-bit dimensions and no compression or colour count, so those
    // stay 0.
    if (d.headerSize == 12) {
        d.width = Le16(f, at + 4);
        d.height = Le16(f, at + 6);
        d.planes = Le16(f, at + 8);
        d.bitCount = Le16(f, at + 10);
    } else if (d.headerSize == 40 || d.headerSize == 52 || d.headerSize == 56 || d.headerSize == 64
               || d.headerSize == 108 || d.headerSize == 124) {
        if (available < d.headerSize) return "bitmap header is truncated";
        d.width = static_cast<int32_t>(Le32(f, at + 4));
        d.height = static_cast<int32_t>(Le32(f, at + 8));
        d.planes = Le16(f, at + 12);
        d.bitCount = Le16(f, at + 14);
        d.compression = Le32(f, at + 16);
        sizeImage = Le32(f, at + 20);
        clrUsed = Le32(f, at + 32);
    } else {
        return "unknown bitmap header size " + std::to_string(d.headerSize);
    }
    if (d.width <= 0 || d.width > 65535) return "bitmap width " + std::to_string(d.width) + " is not valid";
    // A negative height means the rows are stored top-down. It is accepted here and turned
    // positive for the row count further down.
    if (d.height == 0 || d.height > 65535 || d.height < -65535)
        return "bitmap height " + std::to_string(d.height) + " is not valid";
    if (d.planes != 1) return "bitmap has " + std::to_string(d.planes) + " planes (must be 1)";
    bool compressedImage = d.compression == 4 || d.compression == 5; // JPEG or PNG inside
    if (!compressedImage && d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 16
        && d.bitCount != 24 && d.bitCount != 32)
        return "bitmap bit count " + std::to_string(d.bitCount) + " is not valid";
    switch (d.compression) {
    case 0: break;
    case 1: if (d.bitCount != 8) return "RLE8 bitmap must have 8 bits per pixel"; break;
    case 2: if (d.bitCount != 4) return "RLE4 bitmap must have 4 bits per pixel"; break;
    case 3:
    case 6: if (d.bitCount != 16 && d.bitCount != 32) return "bit-field bitmap must have 16 or 32 bits per pixel"; break;
    case 4:
    case 5: break;
    default: return "bitmap compression " + std::to_string(d.compression) + " is not known";
    }
    if ((d.compression == 1 || d.compression == 2) && d.height < 0) return "compressed bitmap cannot be top-down";

    uint64_t colors = clrUsed;
    if (d.bitCount <= 8 && !compressedImage) {
        uint64_t max = 1ull << d.bitCount;
        // Zero means a full palette: 8 bits per pixel gives 256 entries, which is 1024 bytes at 4
        // bytes each, or 768 with the 3-byte entries of the 12-byte header.
        if (colors == 0) colors = max;
        if (colors > max) return "bitmap colour table has " + std::to_string(colors) + " entries, more than "
                                 + std::to_string(max);
    } else if (colors > 65536) {
        return "bitmap colour table is too large";
    }
    d.colorTableBytes = colors * (d.headerSize == 12 ? 3 : 4);
    // With a 40-byte header the colour masks follow it as separate data, three of 4 bytes or four
    // with alpha. They have to be counted or the pixel offset check would come out short.
    if (d.headerSize == 40 && d.compression == 3) d.colorTableBytes += 12;
    if (d.headerSize == 40 && d.compression == 6) d.colorTableBytes += 16;

    uint64_t rows = static_cast<uint64_t>(d.height < 0 ? -d.height : d.height);
    if (d.compression == 0 || d.compression == 3 || d.compression == 6) {
        // Rows are padded to 4 bytes: a width of 10 at 24 bits is 240 bits, which rounds up to 8
        // units of 32 bits, or 32 bytes.
        uint64_t stride = ((static_cast<uint64_t>(d.width) * d.bitCount + 31) / 32) * 4;
        if (icon) {
            // The height counts the colour picture and the 1-bit mask below it.
            uint64_t pictureRows = rows / 2;
            uint64_t maskStride = ((static_cast<uint64_t>(d.width) + 31) / 32) * 4;
            // A 32x32 icon at 32 bits states a height of 64. That gives 32 picture rows of 128
            // bytes and 32 mask rows of 4 bytes, 4224 bytes in all.
            d.bitsBytes = stride * pictureRows + maskStride * pictureRows;
        } else {
            d.bitsBytes = stride * rows;
        }
    } else {
        // The size of compressed data can't be worked out from the dimensions, so the header has
        // to state it.
        if (sizeImage == 0) return "compressed bitmap gives no image size";
        d.bitsBytes = sizeImage;
    }
    if (d.bitsBytes > kMaxPixelBytes) return "bitmap is too large";
    // The pixel bytes are not compared with `available` here, as a .bmp file may have a gap before
    // them; each caller does that check itself.
    if (d.headerSize + d.colorTableBytes > available) return "bitmap colour table runs past the end of the file";
    return std::string();
}

} // namespace

std::string BitmapFileToPackedDib(const std::string &f, std::vector<uint8_t> &packedDib)
{
    // A 14-byte file header followed by the smallest DIB header.
    if (f.size() < 14 + 12) return "file is too short to be a bitmap";
    if (f[0] != 'B' || f[1] != 'M') return "file is not a bitmap (no BM signature)";
    uint32_t offBits = Le32(f, 10);
    DibLayout d;
    std::string error = CheckDib(f, 14, f.size() - 14, false, d);
    if (!error.empty()) return error;
    uint64_t headerAndTable = d.headerSize + d.colorTableBytes;
    // The first test refuses pixels that overlap the header or palette. The second has to come
    // before the subtraction below, which would wrap around for an offset past the end.
    if (offBits < 14 + headerAndTable || offBits > f.size())
        return "bitmap pixel offset " + std::to_string(offBits) + " is not valid";
    if (f.size() - offBits < d.bitsBytes)
        return "bitmap pixel data is truncated (" + std::to_string(f.size() - offBits) + " bytes of "
               + std::to_string(d.bitsBytes) + ")";
    // The packed form puts the bits right after the colour table, whatever
    // gap the file had.
    packedDib.assign(f.begin() + 14, f.begin() + 14 + static_cast<ptrdiff_t>(headerAndTable));
    packedDib.insert(packedDib.end(), f.begin() + offBits, f.begin() + offBits + static_cast<ptrdiff_t>(d.bitsBytes));
    return std::string();
}

std::string ReadIconFile(const std::string &f, bool cursor, std::vector<IconImage> &images)
{
    const char *kind = cursor ? "cursor" : "icon";
    if (f.size() < 6) return std::string("file is too short to be an ") + (cursor ? "cursor" : "icon");
    if (Le16(f, 0) != 0 || Le16(f, 2) != (cursor ? 2 : 1))
        return std::string("file is not an ") + kind + " file";
    uint16_t count = Le16(f, 4);
    if (count == 0) return std::string(kind) + " file holds no images";
    uint64_t dirEnd = 6 + 16ull * count;
    // From here on the directory entries can be read without further size checks.
    if (dirEnd > f.size()) return std::string(kind) + " directory is truncated";
    images.clear();
    for (uint16_t i = 0; i < count; ++i) {
        size_t e = 6 + 16u * i;
        IconImage img;
        // The directory has one byte for each dimension, so 256 is stored as 0.
        img.width = static_cast<unsigned char>(f[e]) ? static_cast<unsigned char>(f[e]) : 256;
        img.height = static_cast<unsigned char>(f[e + 1]) ? static_cast<unsigned char>(f[e + 1]) : 256;
        img.colorCount = static_cast<uint8_t>(f[e + 2]);
        // These two words mean planes and bit count in an icon, but the hotspot's x and y in a
        // cursor.
        uint16_t planesOrX = Le16(f, e + 4);
        uint16_t bitsOrY = Le16(f, e + 6);
        uint32_t bytes = Le32(f, e + 8);
        uint32_t offset = Le32(f, e + 12);
        std::string which = std::string(kind) + " image " + std::to_string(i + 1);
        // Comparing with the space left, after the offset test, avoids adding two 32-bit numbers
        // that could overflow. Images may not overlap the directory either.
        if (offset < dirEnd || offset > f.size() || bytes > f.size() - offset)
            return which + " lies outside the file";
        if (IsPng(f, offset, bytes)) {
            // The PNG header isn't decoded, so a bit count missing from the directory is taken as
            // 32.
            img.planes = 1;
            img.bitCount = cursor ? 32 : (bitsOrY ? bitsOrY : 32);
        } else {
            DibLayout d;
            std::string error = CheckDib(f, offset, bytes, true, d);
            if (!error.empty()) return which + ": " + error;
            if (d.headerSize + d.colorTableBytes + d.bitsBytes > bytes) return which + " is truncated";
            img.planes = 1;
            // A cursor's directory has no bit count, so it comes from the DIB, as it does for
            // icons that leave theirs at 0.
            img.bitCount = (cursor || bitsOrY == 0) ? d.bitCount : bitsOrY;
        }
        if (cursor) {
            img.hotspotX = planesOrX;
            img.hotspotY = bitsOrY;
        } else if (planesOrX) {
            img.planes = planesOrX;
        }
        img.data.assign(f.begin() + offset, f.begin() + offset + bytes);
        // On a later failure the images read so far stay in the vector; the returned text tells
        // whether the list is complete.
        images.push_back(std::move(img));
    }
    return std::string();
}

} // namespace Vnrc
