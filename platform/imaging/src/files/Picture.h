// A picture decoded from a file, before it becomes a bitmap of the depth a
// caller asks for, and the rows a picture file is written from. The readers
// and writers of each format work on these only.
#pragma once

#include <vnimaging.h>

#include <cstddef>
#include <string>
#include <vector>

namespace imaging {

struct Picture {
    LONG width { 0 };
    LONG height { 0 };
    LONG fileBits { 0 };       // bits per pixel as the file stores them
    bool alpha { false };      // the file's pixels carry alpha
    std::vector<BYTE> rgba;    // width x height pixels: red, green, blue, alpha (255 without)
    std::vector<BYTE> index;   // palette pictures: width x height indexes
    std::vector<RGBQUAD> palette;
    bool grey { false };       // grey levels without a palette of their own
    int transparentIndex { -1 };
    bool transparentRgb { false };  // a transparent colour that is no palette entry
    COLORREF transparentColour { 0 };
    LONG xResolution { 96 };
    LONG yResolution { 96 };
    UINT pages { 1 };
    UINT delay { 0 };          // hundredths of a second
};

// Compression a writer is asked for: its own default, none, or a kind.
enum { kCompressDefault = -1, kCompressNone = 0, kCompressLzw = 1, kCompressPackBits = 2, kCompressRle = 3 };

// Rows for a writer: top row first, tightly packed; 8 bits are indexes into
// the palette, 24 bits red, green, blue, 32 bits with alpha last.
struct Rows {
    LONG width { 0 };
    LONG height { 0 };
    LONG bits { 0 };
    std::vector<BYTE> pixels;
    std::vector<RGBQUAD> palette;
    LONG xResolution { 96 };
    LONG yResolution { 96 };
    // How the writer stores them. Palette rows: the bits per pixel in the
    // file (1 to 8; 0 as bits).
    LONG fileBits { 0 };
    int compression { kCompressDefault };
    bool cmyk { false };
    bool interlace { false };
    int transparentIndex { -1 };
    // Animation frames.
    UINT delay { 0 };
    UINT disposal { 0 };
    LONG left { 0 };
    LONG top { 0 };
    LONG PaletteBits() const { return fileBits > 0 && fileBits < 8 ? fileBits : 8; }
    const BYTE* Row(LONG y) const { return pixels.data() + size_t(y) * size_t(width) * size_t(bits / 8); }
};

// Whether a picture of that size may be held (the toolkit's size limits).
bool SizeAllowed(long long width, long long height);
// Allocates the picture's pixels for its size; false when not allowed.
bool AllocatePicture(Picture& picture, bool withIndex);

// One picture format: how to tell its files, read what they hold, decode a
// page and write one. Each returns IMG_SUCCESS or an IMG_ERROR_ value.
struct Codec {
    int format;
    bool (*matches)(const BYTE* data, size_t size);
    int (*info)(const BYTE* data, size_t size, int page, IMGFILEINFO& info);
    int (*decode)(const BYTE* data, size_t size, int page, Picture& picture);
    // Which depths the writer takes (bit 8, 24, 32 as 1 << (bits / 8)).
    unsigned writeDepths;
    int (*encode)(const Rows& rows, int qualityFactor, std::vector<BYTE>& out);
};

const Codec* FindCodec(const BYTE* data, size_t size);
const Codec* CodecForFormat(int format);

// Frames of an animated GIF (8-bit rows, each with its delay, disposal,
// position and transparent index) as one file.
int EncodeGifAnimation(const std::vector<Rows>& frames, const IMGSAVEOPTIONS& options, std::vector<BYTE>& out);

extern const Codec kPngCodec;
extern const Codec kJpegCodec;
extern const Codec kTiffCodec;
extern const Codec kGifCodec;
extern const Codec kBmpCodec;
extern const Codec kJ2kCodec;
extern const Codec kJp2Codec;

// The quality factor as a JPEG quality from 1 to 100.
int JpegQuality(int qualityFactor);

} // namespace imaging
