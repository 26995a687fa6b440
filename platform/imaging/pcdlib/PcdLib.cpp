// The Photo CD library: the base resolutions of an image pack, and the
// thumbnails of an overview file (laid out as <vnpcdlib.h> says). A pack is
// made of 2048-byte sectors: the image pack information ("PCD_IPI") in the
// second, with the picture's quarter turns in the low bits of byte 0xE02;
// Base/16 from sector 4, Base/4 from sector 23 and Base from sector 96. Each
// is stored in groups of two luma rows followed by one row of each chroma
// component at half the width (PhotoYCC: chroma zero at 156 and 137).
#include <vnimaging.h>
#include <vnpcdlib.h>
#include <vnpath.h>
#include <winbase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The state behind an HPCD: the pack's bytes, the caller's settings, and two cached results, the
// decoded picture and its indexes. The setters decode nothing. They record a value or mark the
// indexes stale, and the next call that needs pixels rebuilds what no longer fits.
struct _PCDIMAGE {
    std::vector<BYTE> file;
    // Bits 1 and 2 count the quarter turns and PCD_TRANSFORM_MIRRORED adds a flip, so a pack
    // turned once starts with 2.
    int transform { 0 };
    int resolution { PCD_BASE };
    int format { PCD_FORMAT_RGB };
    // Set through PCDsetPalette; while it is empty, the colour reduction picks its own colours.
    std::vector<RGBQUAD> palette;
    PCDPROGRESSPROC progress { nullptr };
    LPARAM progressData { 0 };
    LONG allowance { 1 << 20 };
    // The decoded picture at the resolution, red, green, blue, turned.
    std::vector<BYTE> rgb;
    // The size of rgb after turning. Once a setter has run, it may still describe the previous
    // picture until the next Decode.
    LONG width { 0 };
    LONG height { 0 };
    // -1 matches no valid resolution, so the first Decode cannot take the empty rgb for a finished
    // picture.
    int decodedResolution { -1 };
    int decodedTransform { -1 };
    // 8-bit formats: the indexes and their palette, made with the picture.
    std::vector<BYTE> indexes;
    std::vector<RGBQUAD> shownPalette;
    // The format the indexes were made for. It goes back to 0 whenever the pixels, the format or
    // the caller's palette change, which makes MakeIndexes run again.
    int indexedFormat { 0 };
};

namespace {

constexpr size_t kSector = 2048;
struct Stored {
    size_t offset;
    LONG width;
    LONG height;
};
// Indexed by resolution, with the size before turning. Base/16 takes 192 * 128 * 3 / 2 = 36864
// bytes, or 18 sectors, Base/4 takes 72 and Base 288, so Base ends 384 sectors into the file.
constexpr Stored kStored[PCD_RESOLUTIONS] = { { 4 * kSector, 192, 128 }, { 23 * kSector, 384, 256 },
                                              { 96 * kSector, 768, 512 } };

// Rounds first, then limits: a value of 276.8 becomes 277 and then 255, where a plain cast to BYTE
// would not saturate.
BYTE Clamp(double v)
{
    return BYTE(std::clamp(std::lround(v), 0l, 255l));
}

// The callback takes 16-bit counts, so both are capped at 0xFFFF. It runs in the middle of Decode,
// while image->rgb, width and height still hold the previous picture. A decode answered from the
// cache reports nothing.
void Report(HPCD image, LONG done, LONG total)
{
    if (image->progress && total > 0)
        image->progress(USHORT(std::min<LONG>(done, 0xFFFF)), USHORT(std::min<LONG>(total, 0xFFFF)),
                        image->progressData);
}

// Chroma at full width for one of its rows: each sample sits on the even
// pixel; odd pixels take the mean of their neighbours.
double ChromaAt(const BYTE* row, LONG halfWidth, LONG x)
{
    // With a half width of 96, x = 5 gives i = 2 and the mean of samples 2 and 3. x = 191 gives i
    // = 95, which has no right neighbour, so sample 95 stands alone and the next row's bytes stay
    // out of it.
    const LONG i = x / 2;
    if (x % 2 == 0 || i + 1 >= halfWidth)
        return row[std::min(i, halfWidth - 1)];
    return (row[i] + row[i + 1]) / 2.0;
}

// Fills image->rgb in three steps: convert the stored groups, turn, then flip. The work is done in
// a local buffer that replaces the old picture at the very end, so an error return leaves the
// earlier picture and its cache keys as they were.
int Decode(HPCD image)
{
    // The format is no part of this test, because rgb is the same for each format; changing the
    // format alone costs no new decode.
    if (image->decodedResolution == image->resolution && image->decodedTransform == image->transform)
        return PCD_OK;
    const Stored& s = kStored[image->resolution];
    // One and a half bytes a pixel: a full plane of luma and two chroma planes with a quarter of
    // the samples each.
    const size_t bytes = size_t(s.width) * size_t(s.height) * 3 / 2;
    if (image->file.size() < s.offset + bytes)
        return PCD_ERROR_FORMAT;
    std::vector<BYTE> rgb;
    try {
        rgb.resize(size_t(s.width) * size_t(s.height) * 3);
    } catch (const std::bad_alloc&) {
        return PCD_ERROR_NO_MEMORY;
    }
    const LONG half = s.width / 2;
    // For Base a group is 2304 bytes, 1536 of luma and 384 for each chroma row, and there are 256
    // groups.
    const size_t group = size_t(s.width) * 3;  // two luma rows, two half chroma rows
    const LONG pairs = s.height / 2;
    for (LONG pair = 0; pair < pairs; ++pair) {
        const BYTE* base = image->file.data() + s.offset + size_t(pair) * group;
        const BYTE* c1 = base + 2 * size_t(s.width);
        const BYTE* c2 = c1 + half;
        // Vertically, chroma rows sit between their two luma rows: the lower
        // one mixes in the next group's chroma.
        const BYTE* nextC1 = pair + 1 < pairs ? c1 + group : c1;
        const BYTE* nextC2 = pair + 1 < pairs ? c2 + group : c2;
        for (int r = 0; r < 2; ++r) {
            const BYTE* luma = base + size_t(r) * size_t(s.width);
            BYTE* out = &rgb[(size_t(pair) * 2 + size_t(r)) * size_t(s.width) * 3];
            for (LONG x = 0; x < s.width; ++x) {
                double cb = ChromaAt(c1, half, x);
                double cr = ChromaAt(c2, half, x);
                // In the last group nextC1 and nextC2 are c1 and c2 themselves, so the mean
                // changes nothing and no byte past the picture is read.
                if (r == 1) {
                    cb = (cb + ChromaAt(nextC1, half, x)) / 2.0;
                    cr = (cr + ChromaAt(nextC2, half, x)) / 2.0;
                }
                const double y = luma[x];
                // With both chroma samples at their zero points the pixel is a plain grey of the
                // luma value. Luma 100 with cr at 147 and cb at 156 gives red 113, green 93 and
                // blue 100.
                const double b = cb - 156.0;
                const double red = cr - 137.0;
                out[size_t(x) * 3 + 0] = Clamp(y + 1.3409 * red);
                out[size_t(x) * 3 + 1] = Clamp(y - 0.3171 * b - 0.6830 * red);
                out[size_t(x) * 3 + 2] = Clamp(y + 1.6327 * b);
            }
        }
        Report(image, pair + 1, pairs);
    }
    // Turned as the pack says (and as set over it): quarter turns anticlockwise.
    const int turns = (image->transform >> 1) & 3;
    LONG width = s.width, height = s.height;
    // An odd number of turns swaps width and height. The pixels go to a second buffer, since in
    // place a target could still hold a pixel that has not been moved.
    if (turns) {
        const LONG w = turns % 2 ? s.height : s.width;
        const LONG h = turns % 2 ? s.width : s.height;
        std::vector<BYTE> turned(rgb.size());
        for (LONG y = 0; y < s.height; ++y)
            for (LONG x = 0; x < s.width; ++x) {
                LONG tx = x, ty = y;
                // One turn of Base/16 takes the top right pixel (191, 0) to (0, 0) of a picture
                // 128 wide and 192 high; three turns take it to (127, 191).
                if (turns == 1)
                    tx = y, ty = s.width - 1 - x;
                else if (turns == 2)
                    tx = s.width - 1 - x, ty = s.height - 1 - y;
                else
                    tx = s.height - 1 - y, ty = x;
                std::memcpy(&turned[(size_t(ty) * size_t(w) + size_t(tx)) * 3],
                            &rgb[(size_t(y) * size_t(s.width) + size_t(x)) * 3], 3);
            }
        rgb.swap(turned);
        width = w, height = h;
    }
    // The flip exchanges top and bottom rows of the turned picture, hence the new width and
    // height. Flipping before a single turn would give a different picture.
    if (image->transform & PCD_TRANSFORM_MIRRORED) {
        const size_t row = size_t(width) * 3;
        for (LONG y = 0; y < height / 2; ++y)
            std::swap_ranges(rgb.begin() + std::ptrdiff_t(size_t(y) * row),
                             rgb.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                             rgb.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
    }
    image->rgb.swap(rgb);
    image->width = width;
    image->height = height;
    image->decodedResolution = image->resolution;
    image->decodedTransform = image->transform;
    // Indexes made from the old pixels no longer match, even if the format stays the same.
    image->indexedFormat = 0;
    return PCD_OK;
}

// The picture as a toolkit bitmap (24 bits, blue first) for colour reduction.
int AsBitmap(HPCD image, IMGBITMAPHANDLE& bitmap)
{
    // On success the caller has to release the bitmap with ImgFreeBitmap. On failure
    // ImgCreateBitmap leaves the handle untouched, so there is nothing to free.
    if (ImgCreateBitmap(&bitmap, image->width, image->height, 24) != IMG_SUCCESS)
        return PCD_ERROR_NO_MEMORY;
    for (LONG y = 0; y < image->height; ++y) {
        // The bitmap pads its rows to 4 bytes while rgb is packed, so each row start is asked for
        // separately.
        BYTE* row = ImgGetRow(&bitmap, y);
        const BYTE* in = &image->rgb[size_t(y) * size_t(image->width) * 3];
        for (LONG x = 0; x < image->width; ++x)
            row[x * 3] = in[x * 3 + 2], row[x * 3 + 1] = in[x * 3 + 1], row[x * 3 + 2] = in[x * 3];
    }
    return PCD_OK;
}

// Builds the indexes for the palette format and returns at once for the others or when they are
// still current. It reads rgb, so Decode must have succeeded first.
int MakeIndexes(HPCD image)
{
    if (image->format != PCD_FORMAT_PALETTE || image->indexedFormat == PCD_FORMAT_PALETTE)
        return PCD_OK;
    IMGBITMAPHANDLE bitmap, reduced;
    int result = AsBitmap(image, bitmap);
    if (result != PCD_OK)
        return result;
    // Without a palette from the caller, a null pointer and a count of 256 leave the choice of
    // colours to the reduction.
    const bool own = !image->palette.empty();
    const int reducedResult = ImgColourReduce(&reduced, &bitmap, own ? image->palette.data() : nullptr,
                                              own ? UINT(image->palette.size()) : 256u, IMG_DITHER_DIFFUSION);
    ImgFreeBitmap(&bitmap);
    if (reducedResult != IMG_SUCCESS)
        return PCD_ERROR_NO_MEMORY;
    // The indexes are packed, one byte a pixel with no row padding, which is how PutRow addresses
    // them.
    image->indexes.resize(size_t(image->width) * size_t(image->height));
    for (LONG y = 0; y < image->height; ++y)
        std::memcpy(&image->indexes[size_t(y) * size_t(image->width)], ImgGetRow(&reduced, y), size_t(image->width));
    // Copied before ImgFreeBitmap, which resets the whole handle.
    image->shownPalette.assign(reduced.Palette, reduced.Palette + reduced.PaletteCount);
    ImgFreeBitmap(&reduced);
    image->indexedFormat = PCD_FORMAT_PALETTE;
    return PCD_OK;
}

// Rounds a row up to whole 32-bit units: 768 pixels of 24 bits are 18432 bits, 576 units, 2304
// bytes. It uses the decoded width, so it is meaningful only after Prepare.
LONG BytesPerRow(HPCD image)
{
    const LONG bits = image->format == PCD_FORMAT_RGB ? 24 : 8;
    return LONG(((size_t(image->width) * size_t(bits) + 31) / 32) * 4);
}

// PCDgetBlock and PCDloadImage call this before they touch pixels. The order matters: Decode
// supplies rgb and may mark the indexes stale, and MakeIndexes then renews them.
int Prepare(HPCD image)
{
    const int result = Decode(image);
    return result == PCD_OK ? MakeIndexes(image) : result;
}

// Writes row y, counted from the top, in the chosen format and without padding. It reads rgb and
// indexes unchecked, so Prepare must have succeeded. The grey weights add up to 1000 and the 500
// rounds: red 200, green 100, blue 50 gives 124700 / 1000 = 124.
void PutRow(HPCD image, LONG y, BYTE* out)
{
    const BYTE* in = &image->rgb[size_t(y) * size_t(image->width) * 3];
    for (LONG x = 0; x < image->width; ++x) {
        const BYTE* p = in + size_t(x) * 3;
        if (image->format == PCD_FORMAT_RGB)
            out[x * 3] = p[2], out[x * 3 + 1] = p[1], out[x * 3 + 2] = p[0];
        else if (image->format == PCD_FORMAT_GREY)
            out[x] = BYTE((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
        else
            out[x] = image->indexes[size_t(y) * size_t(image->width) + size_t(x)];
    }
}

} // namespace

#define PCD_EXPORT extern "C" __attribute__((visibility("default")))

// Loads the start of the pack into memory and does not keep the file open. Once the parameters are
// accepted, *image stays null on each error return; on success the caller owns the handle and ends
// it with PCDclose.
PCD_EXPORT int PCDopen(LPCWSTR path, HPCD* image)
{
    if (!path || !image)
        return PCD_ERROR_PARAMETER;
    *image = nullptr;
    const std::string native = VnToNativePath(path);
    std::ifstream in(native, std::ios::binary);
    if (native.empty() || !in)
        return PCD_ERROR_OPEN;
    auto opened = std::make_unique<_PCDIMAGE>();
    // The largest base resolution ends here; nothing past it is read.
    const size_t end = kStored[PCD_BASE].offset + size_t(768) * 512 * 3 / 2;
    // Room for the largest case, then cut to the bytes really read. A shorter file is no error in
    // itself: the remaining size later decides which resolutions can be decoded.
    opened->file.resize(end);
    in.read(reinterpret_cast<char*>(opened->file.data()), std::streamsize(end));
    opened->file.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    // The minimum of three sectors also keeps the read of byte 0xE02, in the second sector, inside
    // the buffer.
    if (opened->file.size() < 3 * kSector || std::memcmp(&opened->file[kSector], "PCD_IPI", 7) != 0)
        return PCD_ERROR_FORMAT;
    // Doubled to move the count into bits 1 and 2: a stored 3 becomes transform 6.
    opened->transform = (opened->file[0xE02] & 3) * 2;
    *image = opened.release();
    return PCD_OK;
}

PCD_EXPORT int PCDclose(HPCD image)
{
    // Deleting null does nothing, so closing a null handle also returns PCD_OK.
    delete image;
    return PCD_OK;
}

PCD_EXPORT int PCDgetCount(HPCD image, DWORD* mask, int* count)
{
    if (!image || !mask || !count)
        return PCD_ERROR_PARAMETER;
    // Only the resolutions the file holds whole.
    *mask = 0;
    *count = 0;
    // Bit i stands for entry i of kStored. A file of 95 sectors holds the first two whole but not
    // Base, which gives mask 3 and count 2.
    for (int i = 0; i < PCD_RESOLUTIONS; ++i)
        if (image->file.size() >= kStored[i].offset + size_t(kStored[i].width) * size_t(kStored[i].height) * 3 / 2) {
            *mask |= 1u << i;
            ++*count;
        }
    return PCD_OK;
}

PCD_EXPORT int PCDlistResolution(HPCD image, int resolution, LONG* width, LONG* height)
{
    if (!image || !width || !height || resolution < 0 || resolution >= PCD_RESOLUTIONS)
        return PCD_ERROR_PARAMETER;
    // Works from the table and the transform without decoding. Transform 6 means three turns, so
    // Base is listed as 512 by 768; mirroring does not affect the size.
    const bool turned = (image->transform >> 1) % 2 != 0;
    *width = turned ? kStored[resolution].height : kStored[resolution].width;
    *height = turned ? kStored[resolution].width : kStored[resolution].height;
    return PCD_OK;
}

PCD_EXPORT int PCDgetResolution(HPCD image, int* resolution)
{
    if (!image || !resolution)
        return PCD_ERROR_PARAMETER;
    *resolution = image->resolution;
    return PCD_OK;
}

// A resolution the file does not hold whole is accepted here and fails with PCD_ERROR_FORMAT at
// the next decode.
PCD_EXPORT int PCDsetResolution(HPCD image, int resolution)
{
    if (!image || resolution < 0 || resolution >= PCD_RESOLUTIONS)
        return PCD_ERROR_PARAMETER;
    image->resolution = resolution;
    return PCD_OK;
}

PCD_EXPORT int PCDgetFormat(HPCD image, int* format)
{
    if (!image || !format)
        return PCD_ERROR_PARAMETER;
    *format = image->format;
    return PCD_OK;
}

// Drops the indexes but keeps rgb, so the next load converts the picture already decoded.
PCD_EXPORT int PCDsetFormat(HPCD image, int format)
{
    if (!image || (format != PCD_FORMAT_GREY && format != PCD_FORMAT_RGB && format != PCD_FORMAT_PALETTE))
        return PCD_ERROR_PARAMETER;
    image->format = format;
    image->indexedFormat = 0;
    return PCD_OK;
}

PCD_EXPORT int PCDgetTransform(HPCD image, int* transform)
{
    if (!image || !transform)
        return PCD_ERROR_PARAMETER;
    *transform = image->transform;
    return PCD_OK;
}

// Replaces the turns read from the pack instead of adding to them; 0 shows the picture as it is
// stored.
PCD_EXPORT int PCDsetTransform(HPCD image, int transform)
{
    if (!image || transform < 0 || transform > 7)
        return PCD_ERROR_PARAMETER;
    image->transform = transform;
    return PCD_OK;
}

// A null progress switches the reports off, since Report tests it before each call.
PCD_EXPORT int PCDsetProgress(HPCD image, PCDPROGRESSPROC progress, LPARAM data)
{
    if (!image)
        return PCD_ERROR_PARAMETER;
    image->progress = progress;
    image->progressData = data;
    return PCD_OK;
}

PCD_EXPORT int PCDgetProgress(HPCD image, PCDPROGRESSPROC* progress, LPARAM* data)
{
    if (!image || !progress || !data)
        return PCD_ERROR_PARAMETER;
    *progress = image->progress;
    *data = image->progressData;
    return PCD_OK;
}

PCD_EXPORT int PCDgetAllowance(HPCD image, LONG* bytes)
{
    if (!image || !bytes)
        return PCD_ERROR_PARAMETER;
    *bytes = image->allowance;
    return PCD_OK;
}

PCD_EXPORT int PCDsetAllowance(HPCD image, LONG bytes)
{
    if (!image || bytes <= 0)
        return PCD_ERROR_PARAMETER;
    image->allowance = bytes;
    return PCD_OK;
}

// The colours are copied, so the caller's array need not outlive the call. A count of 0 empties
// the palette and hands the choice back to the reduction.
PCD_EXPORT int PCDsetPalette(HPCD image, const RGBQUAD* palette, int count)
{
    if (!image || count < 0 || count > 256 || (count && !palette))
        return PCD_ERROR_PARAMETER;
    image->palette.assign(palette, palette + count);
    image->indexedFormat = 0;
    return PCD_OK;
}

// Picks colours for the current picture but stores none in the handle; they take effect only if
// the caller passes them to PCDsetPalette. Entries beyond those the reduction found are zeroed.
PCD_EXPORT int PCDcreatePalette(HPCD image, RGBQUAD* palette, int count)
{
    if (!image || !palette || count < 2 || count > 256)
        return PCD_ERROR_PARAMETER;
    int result = Decode(image);
    if (result != PCD_OK)
        return result;
    IMGBITMAPHANDLE bitmap, reduced;
    result = AsBitmap(image, bitmap);
    if (result != PCD_OK)
        return result;
    // The reduced pixels are thrown away and just the palette is kept, so dithering would be
    // wasted.
    const int reducedResult = ImgColourReduce(&reduced, &bitmap, nullptr, UINT(count), IMG_DITHER_NONE);
    ImgFreeBitmap(&bitmap);
    if (reducedResult != IMG_SUCCESS)
        return PCD_ERROR_NO_MEMORY;
    for (int i = 0; i < count; ++i)
        palette[i] = UINT(i) < reduced.PaletteCount ? reduced.Palette[i] : RGBQUAD {};
    ImgFreeBitmap(&reduced);
    return PCD_OK;
}

// Needs no decode, so a caller can size a buffer for PCDgetBlock beforehand. The row length is
// worked out here because BytesPerRow reads the decoded width, which may be 0 or belong to an
// earlier setting. bytesPerRow may be null.
PCD_EXPORT int PCDgetSize(HPCD image, LONG* width, LONG* height, LONG* bytesPerRow)
{
    if (!image || !width || !height)
        return PCD_ERROR_PARAMETER;
    LONG w = 0, h = 0;
    PCDlistResolution(image, image->resolution, &w, &h);
    *width = w;
    *height = h;
    if (bytesPerRow)
        *bytesPerRow = LONG(((size_t(w) * size_t(image->format == PCD_FORMAT_RGB ? 24 : 8) + 31) / 32) * 4);
    return PCD_OK;
}

// Copies a rectangle, right and bottom exclusive, top row first. The buffer must have room for its
// rows at the given stride; an empty rectangle copies nothing.
PCD_EXPORT int PCDgetBlock(HPCD image, const RECT* rect, BYTE* buffer, LONG stride)
{
    if (!image || !rect || !buffer || rect->left < 0 || rect->top < 0 || rect->right < rect->left ||
        rect->bottom < rect->top)
        return PCD_ERROR_PARAMETER;
    const int result = Prepare(image);
    if (result != PCD_OK)
        return result;
    const size_t pixel = image->format == PCD_FORMAT_RGB ? 3 : 1;
    // Checked after Prepare, because width and height are valid only then. A negative stride
    // counts as 0 and is refused unless the rectangle has no width.
    if (rect->right > image->width || rect->bottom > image->height ||
        size_t(std::max<LONG>(stride, 0)) < size_t(rect->right - rect->left) * pixel)
        return PCD_ERROR_PARAMETER;
    std::vector<BYTE> row(size_t(BytesPerRow(image)));
    for (LONG y = rect->top; y < rect->bottom; ++y) {
        // The whole row is converted, then cut: in RGB, left 10 and right 20 copy 30 bytes from
        // byte 30.
        PutRow(image, y, row.data());
        std::memcpy(buffer + size_t(y - rect->top) * size_t(stride), row.data() + size_t(rect->left) * pixel,
                    size_t(rect->right - rect->left) * pixel);
    }
    return PCD_OK;
}

// Returns a packed DIB in one movable block: header, colour table for 8-bit formats, then the
// rows. The caller owns it and releases it with PCDfreeBitmap.
PCD_EXPORT int PCDloadImage(HPCD image, HGLOBAL* dib)
{
    if (!image || !dib)
        return PCD_ERROR_PARAMETER;
    *dib = nullptr;
    const int result = Prepare(image);
    if (result != PCD_OK)
        return result;
    const LONG stride = BytesPerRow(image);
    const bool indexed = image->format != PCD_FORMAT_RGB;
    // Grey needs a table too, as an 8-bit DIB shows its pixels through one. The full 256 entries
    // are written, black after the last palette colour.
    const size_t colours = indexed ? 256 : 0;
    const size_t header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header + size_t(stride) * size_t(image->height));
    BYTE* bytes = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
    if (!bytes) {
        if (memory)
            GlobalFree(memory);
        return PCD_ERROR_NO_MEMORY;
    }
    BITMAPINFOHEADER info {};
    info.biSize = sizeof info;
    info.biWidth = image->width;
    info.biHeight = image->height;
    info.biPlanes = 1;
    info.biBitCount = WORD(indexed ? 8 : 24);
    info.biSizeImage = DWORD(size_t(stride) * size_t(image->height));
    info.biClrUsed = DWORD(colours);
    std::memcpy(bytes, &info, sizeof info);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(bytes + sizeof info);
    for (size_t i = 0; i < colours; ++i)
        table[i] = image->format == PCD_FORMAT_GREY ? RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 }
                   : i < image->shownPalette.size() ? image->shownPalette[i]
                                                    : RGBQUAD {};
    // A positive biHeight means the bottom row comes first, so picture row 0 lands in the last row
    // of the block.
    for (LONG y = 0; y < image->height; ++y)
        PutRow(image, y, bytes + header + size_t(image->height - 1 - y) * size_t(stride));
    GlobalUnlock(memory);
    *dib = memory;
    return PCD_OK;
}

PCD_EXPORT int PCDfreeBitmap(HGLOBAL dib)
{
    if (dib)
        GlobalFree(dib);
    return PCD_OK;
}

// Overview files.

struct _PCDOVERVIEW {
    // Stays open as long as the handle, because thumbnails are read when they are asked for.
    std::ifstream file;
    struct Entry {
        std::wstring name;
        int turns;
    };
    std::vector<Entry> entries;
    size_t firstThumbnail { 0 };
    // Counted from 1. At 0 nothing is chosen, and PCDOgetFriend and PCDOloadImage refuse until
    // PCDOsetSelect has run.
    int selected { 0 };
    int format { PCD_FORMAT_RGB };
};

namespace {

constexpr char kOverviewSignature[] = "PHOTO_CD";

// A picture's file name as the disc writes it; anything else (a separator,
// "..", a character outside the disc's set) refuses the overview.
bool ReadEntryName(const BYTE* bytes, std::wstring& name)
{
    name.clear();
    // A name may fill the field with no zero after it, so the field length ends the loop as well.
    for (size_t i = 0; i < PCD_OVERVIEW_NAME && bytes[i]; ++i) {
        const BYTE c = bytes[i];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '.';
        if (!allowed)
            return false;
        name += wchar_t(c);
    }
    // After the first zero the rest of the field must be zero too, so no bytes hide behind the
    // name.
    for (size_t i = name.size(); i < PCD_OVERVIEW_NAME; ++i)
        if (bytes[i])
            return false;
    return !name.empty() && name[0] != L'.';
}

// Checks the header and loads the table of entries; the pixels stay in the file. The layout is one
// header sector, the table rounded up to whole sectors, then the thumbnails back to back.
int ReadOverview(_PCDOVERVIEW& overview)
{
    std::ifstream& in = overview.file;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < std::streamoff(kSector))
        return PCD_ERROR_FORMAT;
    const size_t size = size_t(end);
    BYTE header[kSector];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header), kSector))
        return PCD_ERROR_FORMAT;
    if (std::memcmp(header, kOverviewSignature, 8) != 0)
        return PCD_ERROR_FORMAT;
    // The count must fit the bytes after the header: its entries, then its
    // thumbnails; nothing is allocated before that holds.
    const size_t count = size_t(header[8]) << 8 | header[9];
    const size_t tableSectors = (count * PCD_OVERVIEW_ENTRY + kSector - 1) / kSector;
    const size_t left = size - kSector;
    // The first test keeps the subtraction in the second from wrapping below zero, and dividing
    // avoids a product that could overflow.
    if (tableSectors * kSector > left || count > (left - tableSectors * kSector) / PCD_OVERVIEW_THUMBNAIL)
        return PCD_ERROR_FORMAT;
    std::vector<BYTE> table(count * PCD_OVERVIEW_ENTRY);
    // The header read left the stream at the table, so no seek is needed. An overview with no
    // pictures is valid and skips the read.
    if (count && !in.read(reinterpret_cast<char*>(table.data()), std::streamsize(table.size())))
        return PCD_ERROR_FORMAT;
    overview.entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = &table[i * PCD_OVERVIEW_ENTRY];
        std::wstring name;
        if (!ReadEntryName(entry, name))
            return PCD_ERROR_FORMAT;
        overview.entries.push_back({ std::move(name), entry[PCD_OVERVIEW_NAME] & 3 });
    }
    overview.firstThumbnail = (1 + tableSectors) * kSector;
    return PCD_OK;
}

} // namespace

PCD_EXPORT int PCDOopen(LPCWSTR path, HPCDO* overview)
{
    if (!path || !overview)
        return PCD_ERROR_PARAMETER;
    *overview = nullptr;
    const std::string native = VnToNativePath(path);
    auto opened = std::make_unique<_PCDOVERVIEW>();
    if (!native.empty())
        opened->file.open(native, std::ios::binary);
    if (native.empty() || !opened->file)
        return PCD_ERROR_OPEN;
    // On failure the unique_ptr closes the file and *overview stays null.
    const int result = ReadOverview(*opened);
    if (result != PCD_OK)
        return result;
    *overview = opened.release();
    return PCD_OK;
}

PCD_EXPORT int PCDOclose(HPCDO overview)
{
    delete overview;
    return PCD_OK;
}

PCD_EXPORT int PCDOgetCount(HPCDO overview, int* count)
{
    if (!overview || !count)
        return PCD_ERROR_PARAMETER;
    *count = int(overview->entries.size());
    return PCD_OK;
}

PCD_EXPORT int PCDOsetSelect(HPCDO overview, int number)
{
    if (!overview || number < 1 || size_t(number) > overview->entries.size())
        return PCD_ERROR_PARAMETER;
    overview->selected = number;
    return PCD_OK;
}

PCD_EXPORT int PCDOgetFriend(HPCDO overview, LPWSTR name, int size)
{
    if (!overview || !name || overview->selected < 1)
        return PCD_ERROR_PARAMETER;
    const std::wstring& chosen = overview->entries[size_t(overview->selected - 1)].name;
    // size counts characters including the closing zero: a name of 12 needs at least 13. A buffer
    // too small is refused and nothing is cut short.
    if (size <= 0 || chosen.size() >= size_t(size))
        return PCD_ERROR_PARAMETER;
    std::wmemcpy(name, chosen.c_str(), chosen.size() + 1);
    return PCD_OK;
}

PCD_EXPORT int PCDOsetResolution(HPCDO overview, int resolution)
{
    // Overviews hold their thumbnails at one size.
    if (!overview || resolution != PCD_OVERVIEW_RESOLUTION)
        return PCD_ERROR_PARAMETER;
    return PCD_OK;
}

PCD_EXPORT int PCDOsetFormat(HPCDO overview, int format)
{
    if (!overview || (format != PCD_FORMAT_GREY && format != PCD_FORMAT_RGB && format != PCD_FORMAT_PALETTE))
        return PCD_ERROR_PARAMETER;
    overview->format = format;
    return PCD_OK;
}

PCD_EXPORT int PCDOloadImage(HPCDO overview, HGLOBAL* dib)
{
    if (!overview || !dib || overview->selected < 1)
        return PCD_ERROR_PARAMETER;
    *dib = nullptr;
    const size_t index = size_t(overview->selected - 1);
    // The thumbnail is decoded as a pack's Base/16 would be.
    _PCDIMAGE image;
    // The thumbnail is placed where Decode looks for Base/16; the zeros before it are not read.
    const size_t at = kStored[PCD_BASE_16].offset;
    image.file.resize(at + PCD_OVERVIEW_THUMBNAIL);
    // An earlier failed read leaves the stream in a failed state, in which the seek would fail
    // too.
    overview->file.clear();
    overview->file.seekg(std::streamoff(overview->firstThumbnail + index * PCD_OVERVIEW_THUMBNAIL));
    if (!overview->file.read(reinterpret_cast<char*>(image.file.data() + at), PCD_OVERVIEW_THUMBNAIL))
        return PCD_ERROR_FORMAT;
    image.resolution = PCD_BASE_16;
    image.transform = overview->entries[index].turns * 2;
    image.format = overview->format;
    // The temporary image has no palette and no progress callback, so palette format gets colours
    // chosen for this thumbnail. The DIB is separate memory and outlives it.
    return PCDloadImage(&image, dib);
}
