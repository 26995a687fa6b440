// Pixel operations on whole bitmaps and single rows: filling, copying parts,
// row order, depth and colour order, resampling, alpha.
#include "Region.h"

#include <vnimaging.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The common gate of the bitmap functions here. Refusing depths other than 8, 24 and 32 is what
// lets the callers step through a row by BitsPerPixel / 8 whole bytes.
bool HasPixels(const IMGBITMAPHANDLE* bitmap)
{
    return bitmap && bitmap->Data && bitmap->Width > 0 && bitmap->Height > 0 &&
           (bitmap->BitsPerPixel == 8 || bitmap->BitsPerPixel == 24 || bitmap->BitsPerPixel == 32);
}

// The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and the result fits
// a BYTE. Pure red gives (76245 + 500) / 1000 = 76.
BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

// One pixel as red, green, blue, alpha, whatever the row's depth and order.
void ReadPixel(const BYTE* row, LONG x, LONG bits, int order, const RGBQUAD* palette, UINT paletteCount,
               BYTE rgba[4])
{
    // With a palette the byte is an index, and one past the palette's end reads as black. Without
    // a palette the byte is itself the grey level.
    if (bits == 8) {
        const BYTE v = row[x];
        if (palette && paletteCount) {
            const RGBQUAD c = v < paletteCount ? palette[v] : RGBQUAD {};
            rgba[0] = c.rgbRed, rgba[1] = c.rgbGreen, rgba[2] = c.rgbBlue;
        } else {
            rgba[0] = rgba[1] = rgba[2] = v;
        }
        rgba[3] = 255;
        return;
    }
    const BYTE* p = row + x * (bits / 8);
    // An order other than IMG_ORDER_BGR is taken as red first; WritePixel makes the same choice,
    // so the two agree on a row.
    if (order == IMG_ORDER_BGR)
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0];
    else
        rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2];
    rgba[3] = bits == 32 ? p[3] : 255;
}

// The counterpart of ReadPixel. An 8-bit target receives a grey level, not a palette index, and
// alpha survives only in a 32-bit target.
void WritePixel(BYTE* row, LONG x, LONG bits, int order, const BYTE rgba[4])
{
    if (bits == 8) {
        row[x] = Grey(rgba[0], rgba[1], rgba[2]);
        return;
    }
    BYTE* p = row + x * (bits / 8);
    if (order == IMG_ORDER_BGR)
        p[0] = rgba[2], p[1] = rgba[1], p[2] = rgba[0];
    else
        p[0] = rgba[0], p[1] = rgba[1], p[2] = rgba[2];
    if (bits == 32)
        p[3] = rgba[3];
}

// Counts the bytes that hold pixels, without the padding at the end of a stored row: 10 pixels at
// 24 bits give 30. The product is formed in 64 bits so that a large width does not overflow it.
LONG RowBytes(LONG width, LONG bits)
{
    return static_cast<LONG>((static_cast<long long>(width) * bits + 7) / 8);
}

} // namespace

int ImgFillBitmap(IMGBITMAPHANDLE* pBitmap, COLORREF colour)
{
    if (!HasPixels(pBitmap))
        return IMG_ERROR_NO_BITMAP;
    // The top byte of the colour becomes the alpha of a 32-bit bitmap. A value made with RGB has
    // zero there, so such a fill writes alpha 0.
    const BYTE rgba[4] = { GetRValue(colour), GetGValue(colour), GetBValue(colour), BYTE(colour >> 24) };
    for (LONG y = 0; y < pBitmap->Height; ++y) {
        BYTE* row = ImgGetRow(pBitmap, y);
        for (LONG x = 0; x < pBitmap->Width; ++x) {
            // An 8-bit fill stores the low byte of the colour unchanged, bypassing the grey
            // conversion of WritePixel. The caller can therefore pass a palette index there.
            if (pBitmap->BitsPerPixel == 8)
                row[x] = rgba[0];
            else
                WritePixel(row, x, pBitmap->BitsPerPixel, pBitmap->Order, rgba);
        }
    }
    return IMG_SUCCESS;
}

// Builds the part in a local handle and assigns it to pDest at the very end, so a failing call
// leaves pDest unchanged. What pDest held before is not freed here; that remains the caller's
// business.
int ImgCopyBitmapRect(IMGBITMAPHANDLE* pDest, const IMGBITMAPHANDLE* pSource, LONG left, LONG top, LONG width,
                      LONG height)
{
    if (!pDest || !HasPixels(pSource) || pDest == pSource)
        return IMG_ERROR_INV_PARAMETER;
    // The far edges are worked out from the original left and top, before those are raised to
    // zero. A left of -10 with width 30 thus yields columns 0 to 19 rather than 30 columns. The
    // 64-bit sum keeps a huge width from overflowing.
    const LONG right = std::min<long long>(pSource->Width, static_cast<long long>(left) + width);
    const LONG bottom = std::min<long long>(pSource->Height, static_cast<long long>(top) + height);
    left = std::max(0L, static_cast<long>(left));
    top = std::max(0L, static_cast<long>(top));
    if (right <= left || bottom <= top)
        return IMG_ERROR_INV_PARAMETER;
    IMGBITMAPHANDLE copy;
    const int result = ImgCreateBitmap(&copy, right - left, bottom - top, pSource->BitsPerPixel);
    if (result != IMG_SUCCESS)
        return result;
    const size_t bytes = static_cast<size_t>(RowBytes(copy.Width, copy.BitsPerPixel));
    const size_t skip = static_cast<size_t>(RowBytes(left, pSource->BitsPerPixel));
    for (LONG y = 0; y < copy.Height; ++y)
        std::memcpy(ImgGetRow(&copy, y), ImgGetRow(pSource, top + y) + skip, bytes);
    copy.Order = pSource->Order;
    copy.XResolution = pSource->XResolution;
    copy.YResolution = pSource->YResolution;
    copy.Flags.Transparency = pSource->Flags.Transparency;
    copy.Transparency = pSource->Transparency;
    copy.PaletteCount = pSource->PaletteCount;
    std::memcpy(copy.Palette, pSource->Palette, sizeof(copy.Palette));
    // The region is the last thing that can fail. At this point the new pixels belong to the local
    // handle alone, so they have to be freed before returning.
    if (ImgBitmapHasRegion(pSource) &&
        !(copy.Region = imaging::CopyRegion(pSource->Region, left, top, copy.Width, copy.Height))) {
        ImgFreeBitmap(&copy);
        return IMG_ERROR_NO_MEMORY;
    }
    *pDest = copy;
    return IMG_SUCCESS;
}

// Reverses the order of the rows in memory and changes the flag to match, so that the picture
// itself stays the same way up. It addresses Data directly because it deals with stored rows, not
// with rows as seen.
int ImgChangeViewPerspective(IMGBITMAPHANDLE* pBitmap, int viewPerspective)
{
    if (!HasPixels(pBitmap))
        return IMG_ERROR_NO_BITMAP;
    if (viewPerspective != IMG_TOP_LEFT && viewPerspective != IMG_BOTTOM_LEFT)
        return IMG_ERROR_INV_PARAMETER;
    if (pBitmap->ViewPerspective == viewPerspective)
        return IMG_SUCCESS;
    std::vector<BYTE> swap(static_cast<size_t>(pBitmap->BytesPerLine));
    // Half the height is enough, as one step places two rows: with height 5, rows 0 and 4 and then
    // 1 and 3 trade places, and row 2 stays. Whole lines are moved, padding included.
    for (LONG y = 0; y < pBitmap->Height / 2; ++y) {
        BYTE* a = pBitmap->Data + static_cast<size_t>(y) * pBitmap->BytesPerLine;
        BYTE* b = pBitmap->Data + static_cast<size_t>(pBitmap->Height - 1 - y) * pBitmap->BytesPerLine;
        std::memcpy(swap.data(), a, swap.size());
        std::memcpy(a, b, swap.size());
        std::memcpy(b, swap.data(), swap.size());
    }
    pBitmap->ViewPerspective = viewPerspective;
    return IMG_SUCCESS;
}

// Returns the number of bytes copied on success, not IMG_SUCCESS, so callers must tell a count
// from an error code. A request longer than the row is cut to its pixel bytes; padding is not
// handed out.
int ImgGetBitmapRow(const IMGBITMAPHANDLE* pBitmap, BYTE* pBuffer, LONG row, UINT uBytes)
{
    if (!pBuffer || !HasPixels(pBitmap))
        return IMG_ERROR_INV_PARAMETER;
    const BYTE* source = ImgGetRow(pBitmap, row);
    if (!source)
        return IMG_ERROR_INV_PARAMETER;
    const UINT bytes = std::min<UINT>(uBytes, static_cast<UINT>(RowBytes(pBitmap->Width, pBitmap->BitsPerPixel)));
    std::memcpy(pBuffer, source, bytes);
    return static_cast<int>(bytes);
}

// The reverse of ImgGetBitmapRow, with the same kind of return value. If uBytes is shorter than
// the row, the remaining pixels keep their old values.
int ImgPutBitmapRow(IMGBITMAPHANDLE* pBitmap, const BYTE* pBuffer, LONG row, UINT uBytes)
{
    if (!pBuffer || !HasPixels(pBitmap))
        return IMG_ERROR_INV_PARAMETER;
    BYTE* dest = ImgGetRow(pBitmap, row);
    if (!dest)
        return IMG_ERROR_INV_PARAMETER;
    // This limit keeps a longer buffer from being written past the pixels of the row.
    const UINT bytes = std::min<UINT>(uBytes, static_cast<UINT>(RowBytes(pBitmap->Width, pBitmap->BitsPerPixel)));
    std::memcpy(dest, pBuffer, bytes);
    return static_cast<int>(bytes);
}

// Converts one row in place, so the buffer must have room for the larger of the two depths. Going
// from 8 to 32 bits, 100 pixels are read from 100 bytes but written to 400.
int ImgConvertBuffer(BYTE* pBuffer, LONG width, LONG bitsIn, LONG bitsOut, int orderIn, int orderOut,
                     const RGBQUAD* pPalette, UINT uPaletteCount)
{
    auto depthOk = [](LONG bits) { return bits == 8 || bits == 24 || bits == 32; };
    if (!pBuffer || width <= 0 || width > IMG_MAX_SIDE || !depthOk(bitsIn) || !depthOk(bitsOut))
        return IMG_ERROR_INV_PARAMETER;
    // The input is copied because output can overtake it: at 8 to 32 bits, writing pixel 0 already
    // covers the bytes of pixels 0 to 3.
    std::vector<BYTE> in(pBuffer, pBuffer + RowBytes(width, bitsIn));
    for (LONG x = 0; x < width; ++x) {
        BYTE rgba[4];
        ReadPixel(in.data(), x, bitsIn, orderIn, pPalette, uPaletteCount, rgba);
        WritePixel(pBuffer, x, bitsOut, orderOut, rgba);
    }
    return IMG_SUCCESS;
}

// Makes a new bitmap of the same size by passing the pixels through ReadPixel and WritePixel. The
// source must be a different handle, because assigning the result over it would lose the only
// reference to its pixels.
int ImgConvertBitmapDepth(IMGBITMAPHANDLE* pDest, const IMGBITMAPHANDLE* pSource, LONG bitsPerPixel, int order)
{
    if (!pDest || !HasPixels(pSource) || pDest == pSource)
        return IMG_ERROR_INV_PARAMETER;
    IMGBITMAPHANDLE converted;
    int result = ImgCreateBitmap(&converted, pSource->Width, pSource->Height, bitsPerPixel);
    if (result != IMG_SUCCESS)
        return result;
    // A null palette tells ReadPixel to take 8-bit values as grey levels instead of indexes.
    const RGBQUAD* palette = pSource->PaletteCount ? pSource->Palette : nullptr;
    for (LONG y = 0; y < pSource->Height; ++y) {
        const BYTE* in = ImgGetRow(pSource, y);
        BYTE* out = ImgGetRow(&converted, y);
        for (LONG x = 0; x < pSource->Width; ++x) {
            BYTE rgba[4];
            ReadPixel(in, x, pSource->BitsPerPixel, pSource->Order, palette, pSource->PaletteCount, rgba);
            WritePixel(out, x, bitsPerPixel, order, rgba);
        }
    }
    converted.Order = order;
    converted.XResolution = pSource->XResolution;
    converted.YResolution = pSource->YResolution;
    converted.Flags.Transparency = pSource->Flags.Transparency;
    converted.Transparency = pSource->Transparency;
    // WritePixel has stored grey levels, so the source palette would show wrong colours. The ramp
    // maps index i to grey i, which makes an indexed reading and a grey reading agree.
    if (bitsPerPixel == 8) {
        converted.PaletteCount = 256;
        for (int i = 0; i < 256; ++i)
            converted.Palette[i] = RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 };
    } else {
        converted.PaletteCount = pSource->PaletteCount;
        std::memcpy(converted.Palette, pSource->Palette, sizeof(converted.Palette));
    }
    if (ImgBitmapHasRegion(pSource) &&
        !(converted.Region = imaging::CopyRegion(pSource->Region, 0, 0, converted.Width, converted.Height))) {
        ImgFreeBitmap(&converted);
        return IMG_ERROR_NO_MEMORY;
    }
    *pDest = converted;
    return IMG_SUCCESS;
}

// Resamples into a second bitmap and swaps it in once it is complete. If creating that bitmap
// fails, for instance over the requested size, the original is still intact.
int ImgResizeBitmap(IMGBITMAPHANDLE* pBitmap, LONG width, LONG height, UINT uFlags)
{
    if (!HasPixels(pBitmap))
        return IMG_ERROR_NO_BITMAP;
    if (width == pBitmap->Width && height == pBitmap->Height)
        return IMG_SUCCESS;
    IMGBITMAPHANDLE resized;
    int result = ImgCreateBitmap(&resized, width, height, pBitmap->BitsPerPixel);
    if (result != IMG_SUCCESS)
        return result;
    const LONG bpp = pBitmap->BitsPerPixel / 8;
    const LONG sw = pBitmap->Width, sh = pBitmap->Height;
    // Indexes have no meaningful average: palette pictures resample by the nearest pixel.
    const bool indexed = bpp == 1 && pBitmap->PaletteCount > 0;
    const UINT mode = indexed ? IMG_RESIZE_NEAREST : uFlags;
    for (LONG y = 0; y < height; ++y) {
        BYTE* out = ImgGetRow(&resized, y);
        for (LONG x = 0; x < width; ++x) {
            BYTE* o = out + x * bpp;
            if (mode == IMG_RESIZE_BILINEAR) {
                // Pixel centres map onto pixel centres.
                const double fx = std::clamp((x + 0.5) * sw / width - 0.5, 0.0, double(sw - 1));
                // Going from 4 pixels to 2, position 0 maps to 0.5 * 4 / 2 - 0.5 = 0.5, halfway
                // between the first two. Going from 2 to 4 it maps to -0.25, which the clamp turns
                // into 0.
                const double fy = std::clamp((y + 0.5) * sh / height - 0.5, 0.0, double(sh - 1));
                const LONG x0 = LONG(fx), y0 = LONG(fy);
                // On the last column or row the second neighbour is the pixel itself, so nothing
                // beyond the picture is read.
                const LONG x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                const double ax = fx - x0, ay = fy - y0;
                const BYTE* r0 = ImgGetRow(pBitmap, y0);
                const BYTE* r1 = ImgGetRow(pBitmap, y1);
                for (LONG c = 0; c < bpp; ++c) {
                    const double top = r0[x0 * bpp + c] * (1 - ax) + r0[x1 * bpp + c] * ax;
                    const double bottom = r1[x0 * bpp + c] * (1 - ax) + r1[x1 * bpp + c] * ax;
                    // The cast to BYTE cuts off the fraction, so 0.5 is added to round to nearest.
                    o[c] = BYTE(std::clamp(top * (1 - ay) + bottom * ay + 0.5, 0.0, 255.0));
                }
            } else if (mode == IMG_RESIZE_AVERAGE) {
                // The source pixels under the destination pixel, at least one.
                const LONG sx0 = LONG(static_cast<long long>(x) * sw / width);
                // Neighbouring boxes meet without gap or overlap: 10 pixels into 4 give columns
                // 0-1, 2-4, 5-6 and 7-9. When enlarging, start and end can coincide, and the
                // minimum of one pixel then prevents a division by zero below.
                const LONG sx1 = std::max(sx0 + 1, LONG(static_cast<long long>(x + 1) * sw / width));
                const LONG sy0 = LONG(static_cast<long long>(y) * sh / height);
                const LONG sy1 = std::max(sy0 + 1, LONG(static_cast<long long>(y + 1) * sh / height));
                unsigned long long sum[4] = {};
                for (LONG sy = sy0; sy < sy1; ++sy) {
                    const BYTE* r = ImgGetRow(pBitmap, sy);
                    for (LONG sx = sx0; sx < sx1; ++sx)
                        for (LONG c = 0; c < bpp; ++c)
                            sum[c] += r[sx * bpp + c];
                }
                // Adding half of n rounds the average: a sum of 7 over 2 pixels gives (7 + 1) / 2
                // = 4.
                const unsigned long long n = static_cast<unsigned long long>(sx1 - sx0) * (sy1 - sy0);
                for (LONG c = 0; c < bpp; ++c)
                    o[c] = BYTE((sum[c] + n / 2) / n);
            } else {
                // Flags that match neither mode above end up here too. The division rounds down,
                // so 2 pixels stretched to 5 repeat as 0, 0, 0, 1, 1.
                const LONG sx = LONG(static_cast<long long>(x) * sw / width);
                const LONG sy = LONG(static_cast<long long>(y) * sh / height);
                std::memcpy(o, ImgGetRow(pBitmap, sy) + sx * bpp, static_cast<size_t>(bpp));
            }
        }
    }
    resized.Order = pBitmap->Order;
    resized.XResolution = pBitmap->XResolution;
    resized.YResolution = pBitmap->YResolution;
    resized.Flags.Transparency = pBitmap->Flags.Transparency;
    resized.Transparency = pBitmap->Transparency;
    resized.PaletteCount = pBitmap->PaletteCount;
    std::memcpy(resized.Palette, pBitmap->Palette, sizeof(resized.Palette));
    resized.Delay = pBitmap->Delay;
    resized.Disposal = pBitmap->Disposal;
    // The old bitmap may be released only now, after its pixels, palette and settings have been
    // read. The caller's handle then takes over the new pixels, and row pointers obtained earlier
    // are no longer valid.
    ImgFreeBitmap(pBitmap);
    *pBitmap = resized;
    return IMG_SUCCESS;
}

// Copies the alpha bytes of a 32-bit bitmap into a new 8-bit one of the same size. pAlpha is
// assigned only on success, and whatever it held before is not released.
int ImgGetBitmapAlpha(const IMGBITMAPHANDLE* pBitmap, IMGBITMAPHANDLE* pAlpha)
{
    if (!pAlpha || !HasPixels(pBitmap) || pBitmap->BitsPerPixel != 32)
        return IMG_ERROR_INV_PARAMETER;
    IMGBITMAPHANDLE alpha;
    const int result = ImgCreateBitmap(&alpha, pBitmap->Width, pBitmap->Height, 8);
    if (result != IMG_SUCCESS)
        return result;
    for (LONG y = 0; y < pBitmap->Height; ++y) {
        const BYTE* in = ImgGetRow(pBitmap, y);
        BYTE* out = ImgGetRow(&alpha, y);
        // Alpha is the fourth byte in both colour orders, so Order need not be looked at.
        for (LONG x = 0; x < pBitmap->Width; ++x)
            out[x] = in[x * 4 + 3];
    }
    *pAlpha = alpha;
    return IMG_SUCCESS;
}

// Writes an 8-bit bitmap into the alpha bytes and leaves the colour bytes alone; colours are not
// multiplied by the new alpha. The sizes must be equal, as nothing is scaled.
int ImgSetBitmapAlpha(IMGBITMAPHANDLE* pBitmap, const IMGBITMAPHANDLE* pAlpha)
{
    if (!HasPixels(pBitmap) || !HasPixels(pAlpha) || pBitmap->BitsPerPixel != 32 || pAlpha->BitsPerPixel != 8 ||
        pAlpha->Width != pBitmap->Width || pAlpha->Height != pBitmap->Height)
        return IMG_ERROR_INV_PARAMETER;
    for (LONG y = 0; y < pBitmap->Height; ++y) {
        const BYTE* in = ImgGetRow(pAlpha, y);
        BYTE* out = ImgGetRow(pBitmap, y);
        for (LONG x = 0; x < pBitmap->Width; ++x)
            out[x * 4 + 3] = in[x];
    }
    return IMG_SUCCESS;
}

// Turns a colour that may name a palette entry into a plain RGB value. An index without an entry,
// or without a bitmap to look in, gives black. The top byte is dropped from plain colours so that
// the result can be compared with values made by RGB.
COLORREF ImgResolveColour(const IMGBITMAPHANDLE* pBitmap, COLORREF colour)
{
    if (!IMG_IS_PALETTE_COLOUR(colour))
        return colour & 0xFFFFFF;
    const UINT index = colour & 0xFF;
    if (!pBitmap || index >= pBitmap->PaletteCount)
        return 0;
    const RGBQUAD& entry = pBitmap->Palette[index];
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// Checks that the block is long enough for what its header announces, then passes it to
// ImgConvertFromDIB. That function receives no length and cannot make this check itself.
int ImgConvertFromDIBMemory(IMGBITMAPHANDLE* pBitmap, const void* pDib, size_t size)
{
    // Null pointers count as a caller's mistake, a block shorter than the header as bad data.
    if (!pBitmap || !pDib || size < sizeof(BITMAPINFOHEADER))
        return pDib && pBitmap ? IMG_ERROR_BAD_DATA : IMG_ERROR_INV_PARAMETER;
    BITMAPINFOHEADER header;
    std::memcpy(&header, pDib, sizeof(header));
    // The lowest LONG is refused as a height because its positive counterpart does not fit a LONG,
    // and ImgConvertFromDIB negates negative heights.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == LONG(0x80000000) || header.biBitCount == 0 ||
        header.biBitCount > 32)
        return IMG_ERROR_BAD_DATA;
    // What the conversion reads: header, colour table or masks, rows.
    const unsigned long long bits = header.biBitCount;
    // Must match the way ImgConvertFromDIB steps over the table. A 4-bit picture with biClrUsed 0
    // has 16 entries, 64 bytes, and a larger biClrUsed is cut to 16; bit fields take three masks,
    // 12 bytes.
    unsigned long long table = 0;
    if (header.biCompression == BI_BITFIELDS)
        table = 3 * sizeof(DWORD);
    else if (bits <= 8)
        table = sizeof(RGBQUAD) * (header.biClrUsed ? std::min<unsigned long long>(header.biClrUsed, 1ull << bits)
                                                    : (1ull << bits));
    const unsigned long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, 32 bytes.
    const unsigned long long rows = ((static_cast<unsigned long long>(header.biWidth) * bits + 31) / 32) * 4 * height;
    if (header.biSize + table + rows > size)
        return IMG_ERROR_BAD_DATA;
    return ImgConvertFromDIB(pBitmap, static_cast<const BITMAPINFOHEADER*>(pDib));
}

// Expands an uncompressed DIB of the listed depths to a new 32-bit bitmap with alpha 255. The
// colour table and rows must follow the header in memory without a gap, since their positions are
// computed from biSize.
int ImgConvertFromDIB(IMGBITMAPHANDLE* pBitmap, const BITMAPINFOHEADER* pHeader)
{
    if (!pBitmap || !pHeader || pHeader->biSize < sizeof(BITMAPINFOHEADER) || pHeader->biWidth <= 0 ||
        pHeader->biHeight == 0 || pHeader->biHeight == LONG(0x80000000))
        return IMG_ERROR_INV_PARAMETER;
    const LONG bits = pHeader->biBitCount;
    const DWORD compression = pHeader->biCompression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return IMG_ERROR_FILE_FORMAT;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32)))
        return IMG_ERROR_FILE_FORMAT;
    const LONG width = pHeader->biWidth;
    const LONG height = pHeader->biHeight < 0 ? -pHeader->biHeight : pHeader->biHeight;
    const BYTE* base = reinterpret_cast<const BYTE*>(pHeader) + pHeader->biSize;
    UINT colours = 0;
    if (bits <= 8)
        colours = pHeader->biClrUsed ? std::min<UINT>(pHeader->biClrUsed, 1u << bits) : (1u << bits);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(base);
    // Without masks of its own, a 16-bit picture uses five bits per colour with red on top; a
    // 32-bit one uses a byte per colour.
    DWORD masks[3] = { 0x7C00, 0x03E0, 0x001F };
    if (bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    // The masks stand where a colour table would. Above 8 bits colours is 0, so the other branch
    // then leaves base at the first row.
    if (compression == BI_BITFIELDS) {
        std::memcpy(masks, base, sizeof(masks));
        base += sizeof(masks);
    } else {
        base += colours * sizeof(RGBQUAD);
    }
    IMGBITMAPHANDLE out;
    const int result = ImgCreateBitmap(&out, width, height, 32);
    if (result != IMG_SUCCESS)
        return result;
    // Shifts a colour down to bit 0 and stretches it to 0-255. With mask 0x7C00 the shift is 10
    // and the mask becomes 31, so 31 gives 255 and 16 gives 131. A zero mask must leave early, as
    // the loop would find no set bit to stop at.
    auto channel = [](DWORD value, DWORD mask) -> BYTE {
        if (!mask)
            return 0;
        int shift = 0;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        const DWORD v = (value >> shift) & mask;
        return BYTE(mask == 0xFF ? v : v * 255 / mask);
    };
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    for (LONG y = 0; y < height; ++y) {
        // A positive height means the rows are stored from the bottom up: with height 100, output
        // row 0 comes from stored row 99.
        const LONG stored = pHeader->biHeight > 0 ? height - 1 - y : y;
        const BYTE* row = base + static_cast<size_t>(stored) * stride;
        BYTE* o = ImgGetRow(&out, y);
        for (LONG x = 0; x < width; ++x, o += 4) {
            if (bits <= 8) {
                const UINT perByte = 8 / bits;
                const BYTE byte = row[x / perByte];
                // The leftmost pixel sits in the highest bits. At 4 bits the shifts are 4 and then
                // 0, so byte 0xA3 gives index 10 followed by 3.
                const UINT shift = 8 - bits * (x % perByte + 1);
                const UINT index = (byte >> shift) & ((1u << bits) - 1);
                // A table may be shorter than the depth allows; an index beyond it becomes black
                // instead of reading the bytes that follow.
                const RGBQUAD c = index < colours ? table[index] : RGBQUAD {};
                o[0] = c.rgbBlue, o[1] = c.rgbGreen, o[2] = c.rgbRed;
            } else if (bits == 24) {
                o[0] = row[x * 3], o[1] = row[x * 3 + 1], o[2] = row[x * 3 + 2];
            } else {
                DWORD v = 0;
                // For 16 bits only the two low bytes of v are filled, which is why it starts at
                // zero.
                std::memcpy(&v, row + x * (bits / 8), size_t(bits / 8));
                o[0] = channel(v, masks[2]), o[1] = channel(v, masks[1]), o[2] = channel(v, masks[0]);
            }
            o[3] = 255;
        }
    }
    // Converts pixels per metre to pixels per inch: 3780 * 254 / 10000 = 96. Where the DIB gives
    // none, the value set by ImgCreateBitmap stays.
    if (pHeader->biXPelsPerMeter > 0)
        out.XResolution = static_cast<LONG>(pHeader->biXPelsPerMeter * 254LL / 10000);
    if (pHeader->biYPelsPerMeter > 0)
        out.YResolution = static_cast<LONG>(pHeader->biYPelsPerMeter * 254LL / 10000);
    *pBitmap = out;
    return IMG_SUCCESS;
}
