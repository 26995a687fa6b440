// Picture files by format number: reading what a file holds, loading a page
// into a bitmap at the depth a caller asks for, and writing bitmaps as files
// or blocks of memory. The formats themselves are in the codec files.
#include "Picture.h"

#include <vnpath.h>
#include <winbase.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// Files larger than this are no picture the toolkit holds.
constexpr long long kMaxFileBytes = 1ll << 30;

// FindCodec and CodecForFormat both walk this table from the front and stop at the first hit, so
// the order decides between two codecs that accept the same bytes. A codec that is not listed here
// is not recognised when loading.
const Codec* const kCodecs[] = { &kPngCodec, &kJpegCodec, &kTiffCodec, &kGifCodec, &kBmpCodec, &kJ2kCodec, &kJp2Codec };

} // namespace

// The sides are tested before the product, so the size at four bytes a pixel is worked out only
// for sides already within IMG_MAX_SIDE. Zero and negative sides fail too, which lets
// AllocatePicture cast the sides to size_t afterwards.
bool SizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= IMG_MAX_SIDE && height <= IMG_MAX_SIDE &&
           width * height * 4 <= static_cast<long long>(IMG_MAX_BYTES);
}

// Width and height must be set before the call. Pixels start as opaque white, 255 in all four
// bytes. The index is sized only when asked for, and Fill takes a non-empty index as the sign of a
// palette picture. False means either a refused size or too little memory.
bool AllocatePicture(Picture& picture, bool withIndex)
{
    if (!SizeAllowed(picture.width, picture.height))
        return false;
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    try {
        picture.rgba.assign(pixels * 4, 255);
        if (withIndex)
            picture.index.assign(pixels, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Goes by the content alone; no file name reaches this point. An empty file arrives with size 0
// and perhaps a null pointer, so a codec's matches has to test the size before it reads.
const Codec* FindCodec(const BYTE* data, size_t size)
{
    for (const Codec* codec : kCodecs)
        if (codec->matches(data, size))
            return codec;
    return nullptr;
}

// An unknown number gives null, which SaveFormatFor passes on and Encode turns into
// IMG_ERROR_FEATURE.
const Codec* CodecForFormat(int format)
{
    for (const Codec* codec : kCodecs)
        if (codec->format == format)
            return codec;
    return nullptr;
}

namespace {

// Save formats that are a codec with a compression or colour model of its own.
struct SaveFormat {
    int format;
    const Codec* codec;
    int compression;
    bool cmyk;
};

// Searched before the codecs' own numbers, so an entry here wins over a codec that has the same
// format number.
const SaveFormat kSaveFormats[] = {
    { IMG_FILE_TIF, &kTiffCodec, kCompressNone, false },
    { IMG_FILE_TIF_LZW, &kTiffCodec, kCompressLzw, false },
    { IMG_FILE_TIF_PACKBITS, &kTiffCodec, kCompressPackBits, false },
    { IMG_FILE_TIF_CMYK, &kTiffCodec, kCompressNone, true },
    { IMG_FILE_TIF_CMYK_LZW, &kTiffCodec, kCompressLzw, true },
    { IMG_FILE_TIF_CMYK_PACKBITS, &kTiffCodec, kCompressPackBits, true },
    { IMG_FILE_BMP_WIN, &kBmpCodec, kCompressNone, false },
    { IMG_FILE_BMP_RLE, &kBmpCodec, kCompressRle, false },
    { IMG_FILE_JP2_FILE, &kJp2Codec, kCompressDefault, false },
    { IMG_FILE_J2K_STREAM, &kJ2kCodec, kCompressDefault, false },
};

// A number outside the table is taken as a codec's own format, with that codec's default
// compression and no CMYK. The codec in the result can be null, so the caller must test it.
SaveFormat SaveFormatFor(int format)
{
    for (const SaveFormat& known : kSaveFormats)
        if (known.format == format)
            return known;
    return SaveFormat { format, CodecForFormat(format), kCompressDefault, false };
}

} // namespace

// The factor runs opposite to JPEG quality: 1 gives 100, 20 gives 81 and 100 gives 1. Larger
// factors stay at 1, as 150 would otherwise give -49. Zero or less means no choice was made and
// gives 90.
int JpegQuality(int qualityFactor)
{
    if (qualityFactor <= 0)
        return 90;
    return std::clamp(101 - qualityFactor, 1, 100);
}

namespace {

// Callers may use the bytes only on IMG_SUCCESS, since a read that fails halfway leaves the vector
// partly filled. An empty file succeeds with no bytes and is left for the codec search to judge.
int ReadWholeFile(LPCWSTR path, std::vector<BYTE>& bytes)
{
    if (!path)
        return IMG_ERROR_INV_PARAMETER;
    const std::string native = VnToNativePath(path);
    if (native.empty())
        return IMG_ERROR_FILE_READ;
    // Not blocking: a name that turns out to be a FIFO or a device must not
    // wait for a writer before the test below refuses it.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return IMG_ERROR_FILE_READ;
    struct stat st {};
    int result = IMG_SUCCESS;
    // The test is made on the open descriptor, not the path, so the file examined is the one read
    // even if the name is replaced meanwhile. A file of exactly kMaxFileBytes still passes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result = IMG_ERROR_FILE_READ;
    else if (st.st_size > kMaxFileBytes)
        result = IMG_ERROR_TOO_LARGE;
    if (result == IMG_SUCCESS) {
        try {
            bytes.resize(static_cast<size_t>(st.st_size));
        } catch (const std::bad_alloc&) {
            result = IMG_ERROR_NO_MEMORY;
        }
    }
    size_t done = 0;
    // One read may return less than was asked, so the loop goes on until the size found by fstat
    // is reached. An interrupted call is repeated. An end of file before that point means the file
    // shrank and counts as a failure; bytes added after fstat are not read.
    while (result == IMG_SUCCESS && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            result = IMG_ERROR_FILE_READ;
        else
            done += static_cast<size_t>(n);
    }
    ::close(fd);
    return result;
}

// Pages count from 0. Missing options and negative numbers both mean the first page.
int PageOf(const IMGLOADOPTIONS* options)
{
    return options && options->PageNumber > 0 ? options->PageNumber : 0;
}

// The common fields get defaults first, and the codec then overwrites what it can read from the
// file. The caller's structure is written only on success, so a failure leaves it as it was.
int Info(const BYTE* data, size_t size, IMGFILEINFO* info, const IMGLOADOPTIONS* options)
{
    if (!info || (!data && size))
        return IMG_ERROR_INV_PARAMETER;
    const Codec* codec = FindCodec(data, size);
    if (!codec)
        return IMG_ERROR_FILE_FORMAT;
    IMGFILEINFO read {};
    read.uStructSize = sizeof(IMGFILEINFO);
    read.Format = codec->format;
    read.XResolution = read.YResolution = 96;
    read.PageCount = 1;
    // SizeDisk is a DWORD, so a larger size is held at the highest value instead of wrapping
    // round.
    read.SizeDisk = static_cast<DWORD>(std::min<size_t>(size, 0xFFFFFFFFu));
    const int result = codec->info(data, size, PageOf(options), read);
    if (result != IMG_SUCCESS)
        return result;
    if (!SizeAllowed(read.Width, read.Height))
        return IMG_ERROR_TOO_LARGE;
    *info = read;
    return IMG_SUCCESS;
}

// When info is wanted, Info runs first, so a file that fails there is refused before any pixels
// are decoded. The picture's contents count only on success, while info is written last and stays
// untouched on failure.
int Decode(const BYTE* data, size_t size, const IMGLOADOPTIONS* options, Picture& picture, IMGFILEINFO* info)
{
    if (!data && size)
        return IMG_ERROR_INV_PARAMETER;
    const Codec* codec = FindCodec(data, size);
    if (!codec)
        return IMG_ERROR_FILE_FORMAT;
    IMGFILEINFO read {};
    if (info) {
        const int result = Info(data, size, &read, options);
        if (result != IMG_SUCCESS)
            return result;
    }
    const int result = codec->decode(data, size, PageOf(options), picture);
    if (result != IMG_SUCCESS)
        return result;
    if (info) {
        // An animation's frames are counted once it has been read.
        read.PageCount = std::max(read.PageCount, picture.pages);
        *info = read;
    }
    return IMG_SUCCESS;
}

// Zero asks for the depth that suits the file: 8 for files of up to 8 bits, 32 when there is alpha
// or the file has 32 bits or more, else 24. A 16-bit file without alpha thus becomes 24. A return
// of 0 means the asked depth is not supported.
LONG DepthFor(const Picture& picture, LONG asked)
{
    if (asked == 8 || asked == 24 || asked == 32)
        return asked;
    if (asked != 0)
        return 0;
    if (picture.fileBits <= 8)
        return 8;
    return picture.alpha || picture.fileBits >= 32 ? 32 : 24;
}

// The picture's pixels into rows of a bitmap that has pixels at 8, 24 or 32
// bits; the part that fits, the rest cleared.
void Fill(const Picture& picture, IMGBITMAPHANDLE& bitmap, int order)
{
    const LONG bits = bitmap.BitsPerPixel;
    const LONG bpp = bits / 8;
    const bool indexed = !picture.index.empty();
    for (LONG y = 0; y < bitmap.Height; ++y) {
        BYTE* row = ImgGetRow(&bitmap, y);
        // Clearing the row first gives zeros to the right of a narrower picture, and rows below
        // its last one stay cleared as well. This matters for ImgLoadFileInto, whose bitmap has
        // its own size and old contents.
        std::memset(row, 0, static_cast<size_t>(bitmap.Width) * bpp);
        if (y >= picture.height)
            continue;
        const LONG width = std::min(bitmap.Width, picture.width);
        const size_t first = static_cast<size_t>(y) * picture.width;
        for (LONG x = 0; x < width; ++x) {
            const BYTE* p = &picture.rgba[(first + x) * 4];
            BYTE* o = row + x * bpp;
            // An indexed picture keeps its palette indexes. Others become grey by weights that add
            // up to 1000, with 500 added to round: pure red gives (255 * 299 + 500) / 1000 = 76.
            if (bits == 8) {
                o[0] = indexed ? picture.index[first + x]
                               : BYTE((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
                continue;
            }
            if (order == IMG_ORDER_BGR)
                o[0] = p[2], o[1] = p[1], o[2] = p[0];
            else
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
            if (bits == 32)
                o[3] = p[3];
        }
    }
    // Grey values written above are used as indexes, so the palette must map each value to the
    // same grey. In the other cases the picture's own palette is copied, also at 24 and 32 bits,
    // and an empty one gives a count of 0.
    if (bits == 8 && !indexed) {
        bitmap.PaletteCount = 256;
        for (int i = 0; i < 256; ++i)
            bitmap.Palette[i] = RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 };
    } else {
        bitmap.PaletteCount = static_cast<UINT>(std::min<size_t>(picture.palette.size(), 256));
        std::copy_n(picture.palette.begin(), bitmap.PaletteCount, bitmap.Palette);
    }
    bitmap.Order = order;
    bitmap.XResolution = picture.xResolution;
    bitmap.YResolution = picture.yResolution;
    bitmap.Delay = picture.delay;
    // Reset first because the bitmap may be a caller's that still carries the transparency of an
    // earlier picture.
    bitmap.Flags.Transparency = 0;
    bitmap.Transparency = 0;
    // The index is turned into the colour it stands for, so the bitmap holds an RGB value whatever
    // its depth. An index past the end of the palette has no colour and is passed over.
    if (picture.transparentIndex >= 0 && static_cast<size_t>(picture.transparentIndex) < picture.palette.size()) {
        const RGBQUAD& c = picture.palette[static_cast<size_t>(picture.transparentIndex)];
        bitmap.Flags.Transparency = 1;
        bitmap.Transparency = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    } else if (picture.transparentRgb) {
        bitmap.Flags.Transparency = 1;
        bitmap.Transparency = picture.transparentColour & 0xFFFFFF;
    }
}

// Decodes, settles the depth, creates a bitmap of the picture's size and fills it. The caller's
// handle is overwritten only at the end, without freeing what it held, and a failure leaves it
// alone. The depth is judged after decoding because a request of 0 depends on the file, so info
// may already be filled when an unsupported depth is refused.
int Load(const BYTE* data, size_t size, IMGBITMAPHANDLE* bitmap, LONG bits, int order,
         const IMGLOADOPTIONS* options, IMGFILEINFO* info)
{
    if (!bitmap || (order != IMG_ORDER_RGB && order != IMG_ORDER_BGR))
        return IMG_ERROR_INV_PARAMETER;
    Picture picture;
    int result = Decode(data, size, options, picture, info);
    if (result != IMG_SUCCESS)
        return result;
    const LONG depth = DepthFor(picture, bits);
    if (!depth)
        return IMG_ERROR_INV_PARAMETER;
    IMGBITMAPHANDLE loaded;
    result = ImgCreateBitmap(&loaded, picture.width, picture.height, depth);
    if (result != IMG_SUCCESS)
        return result;
    Fill(picture, loaded, order);
    *bitmap = loaded;
    return IMG_SUCCESS;
}

// The bitmap as rows for a writer at a depth, colours red first. Depths
// below 8 are palette rows of at most as many colours.
int RowsFor(const IMGBITMAPHANDLE* bitmap, LONG bits, Rows& rows)
{
    if (!bitmap || !bitmap->Data || bitmap->Width <= 0 || bitmap->Height <= 0)
        return IMG_ERROR_NO_BITMAP;
    if (bitmap->BitsPerPixel != 8 && bitmap->BitsPerPixel != 24 && bitmap->BitsPerPixel != 32)
        return IMG_ERROR_INV_PARAMETER;
    if (bits == 0)
        bits = bitmap->BitsPerPixel;
    // Depths of 1 to 7 are remembered in fileBits, while the pixels still take one byte each. For
    // 4 the rows get fileBits 4 and bits 8, and packing them is left to the writer.
    if (bits >= 1 && bits < 8) {
        rows.fileBits = bits;
        bits = 8;
    }
    if (bits != 8 && bits != 24 && bits != 32)
        return IMG_ERROR_INV_PARAMETER;
    rows.width = bitmap->Width;
    rows.height = bitmap->Height;
    rows.bits = bits;
    // A bitmap without a positive resolution is written as 96, the same default Info uses when
    // reading.
    rows.xResolution = bitmap->XResolution > 0 ? bitmap->XResolution : 96;
    rows.yResolution = bitmap->YResolution > 0 ? bitmap->YResolution : 96;
    const size_t pixels = static_cast<size_t>(rows.width) * rows.height;
    try {
        rows.pixels.resize(pixels * (bits / 8));
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
    const bool paletted = bitmap->BitsPerPixel == 8 && bitmap->PaletteCount > 0;
    const UINT colours = 1u << rows.PaletteBits();
    // Indexes can be copied as they stand when no smaller depth was asked for, or when the palette
    // already fits it. With room for 16 colours, a palette of 16 is copied and one of 17 goes on
    // to be reduced. Pixels without a palette are reduced too when a smaller depth is asked for.
    if (bits == 8 && bitmap->BitsPerPixel == 8 && (!rows.fileBits || (paletted && bitmap->PaletteCount <= colours))) {
        for (LONG y = 0; y < rows.height; ++y)
            std::memcpy(&rows.pixels[static_cast<size_t>(y) * rows.width], ImgGetRow(bitmap, y),
                        static_cast<size_t>(rows.width));
        if (paletted) {
            rows.palette.assign(bitmap->Palette, bitmap->Palette + bitmap->PaletteCount);
        } else {
            // Pixels without a palette are grey values, so the writer gets a ramp in which each
            // index is its own grey.
            for (int i = 0; i < 256; ++i)
                rows.palette.push_back(RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 });
        }
        return IMG_SUCCESS;
    }
    if (bits == 8) {
        // Deeper pixels as indexes: the picture's own colours when there are
        // at most 256, else 256 chosen for it with the errors diffused.
        IMGBITMAPHANDLE reduced;
        const int result = ImgColourReduce(&reduced, bitmap, nullptr, std::max(2u, colours), IMG_DITHER_DIFFUSION);
        if (result != IMG_SUCCESS)
            return result;
        for (LONG y = 0; y < rows.height; ++y)
            std::memcpy(&rows.pixels[static_cast<size_t>(y) * rows.width], ImgGetRow(&reduced, y),
                        static_cast<size_t>(rows.width));
        // The palette has to be copied before the reduced bitmap is freed, since it belongs to
        // that temporary bitmap.
        rows.palette.assign(reduced.Palette, reduced.Palette + reduced.PaletteCount);
        ImgFreeBitmap(&reduced);
        return IMG_SUCCESS;
    }
    // ImgConvertBuffer works in place, so the line needs room for the wider of the two depths. A
    // row of 100 pixels going from 8 to 32 bits starts as 100 bytes and ends as 400; working on a
    // copy also leaves the caller's bitmap unchanged.
    std::vector<BYTE> line(static_cast<size_t>(rows.width) * 4);
    for (LONG y = 0; y < rows.height; ++y) {
        std::memcpy(line.data(), ImgGetRow(bitmap, y), static_cast<size_t>(rows.width) * (bitmap->BitsPerPixel / 8));
        ImgConvertBuffer(line.data(), rows.width, bitmap->BitsPerPixel, bits, bitmap->Order, IMG_ORDER_RGB,
                         paletted ? bitmap->Palette : nullptr, bitmap->PaletteCount);
        const size_t bytes = static_cast<size_t>(rows.width) * (bits / 8);
        std::memcpy(&rows.pixels[static_cast<size_t>(y) * bytes], line.data(), bytes);
    }
    return IMG_SUCCESS;
}

// The bitmap must not be null; both callers run RowsFor first, which refuses a null one. Options
// may be null.
void ApplyOptions(Rows& rows, const IMGBITMAPHANDLE* bitmap, const IMGSAVEOPTIONS* options)
{
    if (options && (options->Flags & IMG_SAVE_INTERLACE))
        rows.interlace = true;
    // Transparency is carried over only when it names a palette entry and the rows are indexed;
    // the entry is the low byte of the value. A transparent colour given as RGB leaves
    // transparentIndex unset.
    if (bitmap->Flags.Transparency && IMG_IS_PALETTE_COLOUR(bitmap->Transparency) && rows.bits == 8)
        rows.transparentIndex = int(bitmap->Transparency & 0xFF);
    rows.delay = bitmap->Delay;
    rows.disposal = bitmap->Disposal;
    rows.left = bitmap->Left;
    rows.top = bitmap->Top;
}

// The format and depth are checked before RowsFor, so an unsupported request fails without
// converting any pixels. The encoded bytes are built in memory, and callers use them only on
// success.
int Encode(const IMGBITMAPHANDLE* bitmap, int format, LONG bits, int qualityFactor, std::vector<BYTE>& out,
           const IMGSAVEOPTIONS* options = nullptr)
{
    const SaveFormat save = SaveFormatFor(format);
    const Codec* codec = save.codec;
    if (!codec || !codec->encode)
        return IMG_ERROR_FEATURE;
    // Zero means the bitmap's own depth. A null bitmap then gives 0, which the test below refuses,
    // so the bitmap is not touched before RowsFor has checked it.
    const LONG depth = bits ? bits : (bitmap ? bitmap->BitsPerPixel : 0);
    const LONG rowDepth = depth >= 1 && depth < 8 ? 8 : depth;
    if (rowDepth != 8 && rowDepth != 24 && rowDepth != 32)
        return IMG_ERROR_INV_PARAMETER;
    // writeDepths has one bit for each number of bytes a pixel: 8-bit rows test bit 1, 24-bit rows
    // bit 3 and 32-bit rows bit 4.
    if (!(codec->writeDepths & (1u << (rowDepth / 8))))
        return IMG_ERROR_FEATURE;
    Rows rows;
    rows.compression = save.compression;
    rows.cmyk = save.cmyk;
    if (save.cmyk && rowDepth == 8)
        return IMG_ERROR_FEATURE;
    // The depth itself is passed, not rowDepth, because RowsFor needs to see a value below 8 to
    // limit the palette.
    const int result = RowsFor(bitmap, depth, rows);
    if (result != IMG_SUCCESS)
        return result;
    ApplyOptions(rows, bitmap, options);
    try {
        return codec->encode(rows, qualityFactor, out);
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
}

// Written beside the target and renamed over it once complete, so that a
// failed save leaves any earlier file as it was.
int WriteFileInPlace(LPCWSTR pszFile, const std::vector<BYTE>& out)
{
    const std::string native = VnToNativePath(pszFile);
    if (native.empty())
        return IMG_ERROR_FILE_WRITE;
    // The temporary file has to be in the target's directory, because rename cannot move a file to
    // another file system. mkstemp replaces the X characters in the string itself, so temp
    // afterwards holds the real name for rename and unlink.
    std::string temp = native + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return IMG_ERROR_FILE_WRITE;
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    // The data is flushed to disk before the rename, so that the final name does not come to stand
    // for a file whose contents were still waiting to be written. mkstemp gives access to the
    // owner alone, hence the mode set just before.
    const bool written = done == out.size() && ::fsync(fd) == 0;
    // close comes first in the test so that the descriptor is released on the failure paths too.
    // Its own error counts, since a late write error can show up there, and any failure removes
    // the temporary file.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), native.c_str()) != 0) {
        ::unlink(temp.c_str());
        return IMG_ERROR_FILE_WRITE;
    }
    return IMG_SUCCESS;
}

} // namespace

} // namespace imaging

using namespace imaging;

int ImgGetDefaultLoadOptions(IMGLOADOPTIONS* pOptions)
{
    if (!pOptions)
        return IMG_ERROR_INV_PARAMETER;
    *pOptions = IMGLOADOPTIONS {};
    pOptions->uStructSize = sizeof(IMGLOADOPTIONS);
    return IMG_SUCCESS;
}

// The file is read whole even though only its description is wanted, because the codecs work on
// memory.
int ImgFileInfo(LPCWSTR pszFile, IMGFILEINFO* pInfo, const IMGLOADOPTIONS* pOptions)
{
    std::vector<BYTE> bytes;
    const int result = ReadWholeFile(pszFile, bytes);
    return result == IMG_SUCCESS ? Info(bytes.data(), bytes.size(), pInfo, pOptions) : result;
}

int ImgFileInfoMemory(const BYTE* pBuffer, size_t size, IMGFILEINFO* pInfo, const IMGLOADOPTIONS* pOptions)
{
    return Info(pBuffer, size, pInfo, pOptions);
}

int ImgLoadFile(LPCWSTR pszFile, IMGBITMAPHANDLE* pBitmap, LONG bitsPerPixel, int order,
                const IMGLOADOPTIONS* pOptions, IMGFILEINFO* pInfo)
{
    std::vector<BYTE> bytes;
    const int result = ReadWholeFile(pszFile, bytes);
    return result == IMG_SUCCESS ? Load(bytes.data(), bytes.size(), pBitmap, bitsPerPixel, order, pOptions, pInfo)
                                 : result;
}

int ImgLoadMemory(const BYTE* pBuffer, size_t size, IMGBITMAPHANDLE* pBitmap, LONG bitsPerPixel, int order,
                  const IMGLOADOPTIONS* pOptions, IMGFILEINFO* pInfo)
{
    return Load(pBuffer, size, pBitmap, bitsPerPixel, order, pOptions, pInfo);
}

// The bitmap keeps its size and depth: a larger picture is cut at the right and bottom, a smaller
// one leaves zeros there, and nothing is scaled. Arguments are checked before the file is read,
// and the bitmap is not changed unless decoding succeeds.
int ImgLoadFileInto(LPCWSTR pszFile, IMGBITMAPHANDLE* pBitmap, int order, const IMGLOADOPTIONS* pOptions,
                    IMGFILEINFO* pInfo)
{
    if (!pBitmap || !pBitmap->Data || (pBitmap->BitsPerPixel != 24 && pBitmap->BitsPerPixel != 32) ||
        (order != IMG_ORDER_RGB && order != IMG_ORDER_BGR))
        return IMG_ERROR_INV_PARAMETER;
    std::vector<BYTE> bytes;
    int result = ReadWholeFile(pszFile, bytes);
    if (result != IMG_SUCCESS)
        return result;
    Picture picture;
    result = Decode(bytes.data(), bytes.size(), pOptions, picture, pInfo);
    if (result != IMG_SUCCESS)
        return result;
    Fill(picture, *pBitmap, order);
    return IMG_SUCCESS;
}

int ImgSaveFile(LPCWSTR pszFile, const IMGBITMAPHANDLE* pBitmap, int format, LONG bitsPerPixel, int qualityFactor)
{
    return ImgSaveFileWithOptions(pszFile, pBitmap, format, bitsPerPixel, qualityFactor, nullptr);
}

int ImgGetDefaultSaveOptions(IMGSAVEOPTIONS* pOptions)
{
    if (!pOptions)
        return IMG_ERROR_INV_PARAMETER;
    *pOptions = IMGSAVEOPTIONS {};
    pOptions->uStructSize = sizeof(IMGSAVEOPTIONS);
    return IMG_SUCCESS;
}

// The target is not touched until the whole file has been encoded, so an encoding error leaves an
// earlier file in place.
int ImgSaveFileWithOptions(LPCWSTR pszFile, const IMGBITMAPHANDLE* pBitmap, int format, LONG bitsPerPixel,
                           int qualityFactor, const IMGSAVEOPTIONS* pOptions)
{
    if (!pszFile)
        return IMG_ERROR_INV_PARAMETER;
    std::vector<BYTE> out;
    const int result = Encode(pBitmap, format, bitsPerPixel, qualityFactor, out, pOptions);
    return result == IMG_SUCCESS ? WriteFileInPlace(pszFile, out) : result;
}

int ImgSaveBitmapList(LPCWSTR pszFile, HIMGBITMAPLIST hList, int format, LONG bitsPerPixel, int,
                      const IMGSAVEOPTIONS* pOptions)
{
    // A format other than GIF is reported as an unsupported feature even when other arguments are
    // wrong as well.
    if (!pszFile || !hList || format != IMG_FILE_GIF || bitsPerPixel < 1 || bitsPerPixel > 8)
        return format != IMG_FILE_GIF ? IMG_ERROR_FEATURE : IMG_ERROR_INV_PARAMETER;
    UINT count = 0;
    int result = ImgGetBitmapListCount(hList, &count);
    if (result != IMG_SUCCESS)
        return result;
    if (count == 0)
        return IMG_ERROR_NO_BITMAP;
    // Missing options become an empty set, as EncodeGifAnimation takes them by reference.
    IMGSAVEOPTIONS options {};
    if (pOptions)
        options = *pOptions;
    std::vector<Rows> frames(count);
    for (UINT i = 0; i < count; ++i) {
        IMGBITMAPHANDLE frame;
        result = ImgGetBitmapListItem(hList, i, &frame);
        if (result != IMG_SUCCESS)
            return result;
        // Only palette bitmaps are accepted as frames, so RowsFor either copies the indexes or
        // reduces them to a smaller palette. One unsuitable frame ends the whole save before
        // anything is written.
        if (frame.BitsPerPixel != 8)
            return IMG_ERROR_INV_PARAMETER;
        try {
            result = RowsFor(&frame, bitsPerPixel, frames[i]);
        } catch (const std::bad_alloc&) {
            result = IMG_ERROR_NO_MEMORY;
        }
        if (result != IMG_SUCCESS)
            return result;
        ApplyOptions(frames[i], &frame, &options);
    }
    std::vector<BYTE> out;
    try {
        result = EncodeGifAnimation(frames, options, out);
    } catch (const std::bad_alloc&) {
        result = IMG_ERROR_NO_MEMORY;
    }
    return result == IMG_SUCCESS ? WriteFileInPlace(pszFile, out) : result;
}

// The result is one movable block with the header, then the colour table, then the rows. 8-bit
// bitmaps stay indexed, and 24 and 32 bits both become 24, which drops alpha. On success the
// caller owns the block, and on the failures returned below the handle is null.
int ImgConvertToDIB(const IMGBITMAPHANDLE* pBitmap, HGLOBAL* phDib)
{
    if (!phDib)
        return IMG_ERROR_INV_PARAMETER;
    *phDib = nullptr;
    if (!pBitmap || !pBitmap->Data || pBitmap->Width <= 0 || pBitmap->Height <= 0)
        return IMG_ERROR_NO_BITMAP;
    const LONG source = pBitmap->BitsPerPixel;
    if (source != 8 && source != 24 && source != 32)
        return IMG_ERROR_INV_PARAMETER;
    const LONG bits = source == 8 ? 8 : 24;
    // DIB rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits, and
    // (120 + 31) / 32 * 4 gives 16 bytes for 15 bytes of colour. The block is allocated zeroed, so
    // the padding is zero.
    const size_t stride = ((size_t(pBitmap->Width) * size_t(bits) + 31) / 32) * 4;
    const UINT colours = bits == 8 ? 256 : 0;
    const size_t header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    const size_t total = header + stride * size_t(pBitmap->Height);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
    BYTE* bytes = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
    if (!bytes) {
        if (memory)
            GlobalFree(memory);
        return IMG_ERROR_NO_MEMORY;
    }
    BITMAPINFOHEADER info {};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = pBitmap->Width;
    info.biHeight = pBitmap->Height;
    info.biPlanes = 1;
    info.biBitCount = WORD(bits);
    info.biCompression = BI_RGB;
    info.biSizeImage = DWORD(stride * size_t(pBitmap->Height));
    // Dots per inch become pixels per metre, one inch being 0.0254 metres: 96 * 10000 / 254 gives
    // 3779, rounded down.
    info.biXPelsPerMeter = LONG((pBitmap->XResolution > 0 ? pBitmap->XResolution : 96) * 10000LL / 254);
    info.biYPelsPerMeter = LONG((pBitmap->YResolution > 0 ? pBitmap->YResolution : 96) * 10000LL / 254);
    info.biClrUsed = colours;
    std::memcpy(bytes, &info, sizeof info);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(bytes + sizeof info);
    // The table always has 256 entries at 8 bits, matching biClrUsed. A shorter palette is filled
    // up with black, and a bitmap without a palette gets the grey ramp.
    for (UINT i = 0; i < colours; ++i)
        table[i] = pBitmap->PaletteCount ? (i < pBitmap->PaletteCount ? pBitmap->Palette[i] : RGBQUAD {})
                                         : RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 };
    std::vector<BYTE> line(size_t(pBitmap->Width) * 4);
    for (LONG y = 0; y < pBitmap->Height; ++y) {
        // A positive biHeight means the rows are stored from the bottom up, so row 0 goes last:
        // with a height of 3 it lands in slot 2.
        BYTE* out = bytes + header + size_t(pBitmap->Height - 1 - y) * stride;
        std::memcpy(line.data(), ImgGetRow(pBitmap, y), size_t(pBitmap->Width) * size_t(source / 8));
        // DIB pixels are blue first, whatever order the bitmap has. 8-bit rows skip this step
        // because they hold indexes.
        if (bits == 24)
            ImgConvertBuffer(line.data(), pBitmap->Width, source, 24, pBitmap->Order, IMG_ORDER_BGR, nullptr, 0);
        std::memcpy(out, line.data(), size_t(pBitmap->Width) * size_t(bits / 8));
    }
    GlobalUnlock(memory);
    *phDib = memory;
    return IMG_SUCCESS;
}

// The caller owns the block on success. Its exact length is returned apart, since a global block
// can be larger than was asked for. Neither output is written on failure.
int ImgSaveMemory(const IMGBITMAPHANDLE* pBitmap, HGLOBAL* phMemory, size_t* pSize, int format, LONG bitsPerPixel,
                  int qualityFactor)
{
    if (!phMemory || !pSize)
        return IMG_ERROR_INV_PARAMETER;
    std::vector<BYTE> out;
    const int result = Encode(pBitmap, format, bitsPerPixel, qualityFactor, out);
    if (result != IMG_SUCCESS)
        return result;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, out.size());
    if (!memory)
        return IMG_ERROR_NO_MEMORY;
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        return IMG_ERROR_NO_MEMORY;
    }
    std::memcpy(bytes, out.data(), out.size());
    GlobalUnlock(memory);
    *phMemory = memory;
    *pSize = out.size();
    return IMG_SUCCESS;
}

BOOL ImgDescribeFormat(const IMGFILEINFO* pInfo, IMGFORMATTEXTS* pTexts)
{
    // The texts are cleared before the other checks, so a caller that gets FALSE for a missing or
    // unknown format still finds empty strings.
    if (pTexts == nullptr)
        return FALSE;
    *pTexts = IMGFORMATTEXTS {};
    if (pInfo == nullptr)
        return FALSE;
    struct Known {
        int format;
        const wchar_t* name;
        const wchar_t* compression;
    };
    static const Known kKnown[] = {
        { IMG_FILE_GIF, L"CompuServe GIF", L"LZW" },     { IMG_FILE_JPEG, L"JPEG File Interchange", L"JPEG" },
        { IMG_FILE_BMP, L"Windows Bitmap", L"" },        { IMG_FILE_TIFF, L"Tagged Image File", L"" },
        { IMG_FILE_J2K, L"JPEG 2000 Stream", L"Wavelet" }, { IMG_FILE_JP2, L"JPEG 2000", L"Wavelet" },
        { IMG_FILE_PNG, L"Portable Network Graphics", L"Deflate" },
    };
    const Known* pKnown = nullptr;
    for (const Known& known : kKnown)
        if (known.format == pInfo->Format)
            pKnown = &known;
    if (pKnown == nullptr)
        return FALSE;
    // wcsncpy adds no terminator when the text fills the count, so the ending zero then comes from
    // the structure cleared above.
    const auto copy = [](WCHAR* target, const wchar_t* text) { wcsncpy(target, text, 63); };
    copy(pTexts->Format, pKnown->name);
    copy(pTexts->Compression, pKnown->compression);
    const wchar_t* colour = L"";
    // A depth that is not listed leaves the colour text empty, and the function still returns TRUE
    // because the format was known.
    switch (pInfo->BitsPerPixel) {
    case 1: colour = L"Black and White"; break;
    case 4: colour = L"16 Colours"; break;
    case 8: colour = L"256 Colours"; break;
    case 16: colour = L"High Colour"; break;
    case 24: colour = L"True Colour"; break;
    case 32: colour = (pInfo->Flags & IMG_INFO_ALPHA) != 0 ? L"True Colour with Alpha" : L"True Colour"; break;
    default: break;
    }
    copy(pTexts->Colour, colour);
    return TRUE;
}
