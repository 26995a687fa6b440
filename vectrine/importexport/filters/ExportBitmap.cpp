/*
 * Turns a bitmap in place into what the export options ask for. ReduceColoursForExport steers the
 * work: it settles the depth, flattens alpha, keeps a copy if a transparent area is needed,
 * reduces the colours and finally writes the area's index over the result. The order matters,
 * because the mask is read from colours that the reduction replaces by indexes. Where a step makes
 * a new bitmap, the old one is freed and the handle overwritten, so the caller goes on with the
 * same handle.
 */
#include "importexport/filters/ExportBitmap.h"

#include "importexport/ExportOptions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The colour reserved for the transparent area; no picture colour maps to it.
constexpr RGBQUAD kReserved { 127, 0, 127, 1 };

// The program's fixed palette for 8 bits: the 216 colours of the colour cube
// (steps of 51), then 40 greys between its steps.
std::vector<RGBQUAD> ProgramPalette()
{
    std::vector<RGBQUAD> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(RGBQUAD { BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0 });
    // The greys are i * 255 / 41, from 6 at i = 1 to 248 at i = 40. Multiples of 51 are skipped
    // because the cube already holds those greys; none falls in this range, so 216 + 40 gives
    // exactly 256.
    for (int i = 1; palette.size() < 256; ++i) {
        const BYTE v = BYTE(i * 255 / 41);
        if (v % 51)
            palette.push_back(RGBQUAD { v, v, v, 0 });
    }
    palette.resize(256);
    return palette;
}

// The sixteen colours: the dark ones at 128 (silver at 192), the bright at 255.
std::vector<RGBQUAD> SixteenColours()
{
    const COLORREF colours[16] = { RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0),
                                   RGB(0, 0, 128), RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                                   RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
                                   RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255) };
    std::vector<RGBQUAD> palette;
    for (COLORREF c : colours)
        palette.push_back(RGBQUAD { GetBValue(c), GetGValue(c), GetRValue(c), 0 });
    return palette;
}

// Values other than 1 and 2 mean no dithering.
int DitherOf(int dither)
{
    return dither == 1 ? IMG_DITHER_ORDERED : dither == 2 ? IMG_DITHER_DIFFUSION : IMG_DITHER_NONE;
}

} // namespace

void FreeExportBitmap(IMGBITMAPHANDLE* bitmap)
{
    if (bitmap && bitmap->Data)
        ImgFreeBitmap(bitmap);
}

// For 5 colours, 4 is still too few, so the answer is 3 bits. The loop stops at 8, which is
// therefore also the answer for more than 256 colours.
int BitsForColours(int colours)
{
    int bits = 0;
    while (bits < 8 && (1 << bits) < colours)
        ++bits;
    return bits;
}

void FlattenBitmapAlpha(IMGBITMAPHANDLE* bitmap, COLORREF colour)
{
    if (!bitmap || !bitmap->Data || bitmap->BitsPerPixel != 32)
        return;
    const bool bgr = bitmap->Order == IMG_ORDER_BGR;
    // The colour's parts are put in the bitmap's own byte order, so that index c below means the
    // same channel in both.
    const int k[3] = { bgr ? GetBValue(colour) : GetRValue(colour), GetGValue(colour),
                       bgr ? GetRValue(colour) : GetBValue(colour) };
    for (LONG y = 0; y < bitmap->Height; ++y) {
        BYTE* p = ImgGetRow(bitmap, y);
        for (LONG x = 0; x < bitmap->Width; ++x, p += 4) {
            // Alpha 255 keeps the byte and alpha 0 gives the background. A byte of 200 with alpha
            // 128 over 255 becomes (25600 + 32385) / 255 = 227. The alpha byte itself is left as
            // it was.
            const int a = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = BYTE((p[c] * a + k[c] * (255 - a)) / 255);
        }
    }
}

// What both the still and the animated reductions use.
struct Reduction {
    int colours { 2 };
    std::vector<RGBQUAD> palette;  // empty: chosen for the picture
    int dither { IMG_DITHER_NONE };
};

Reduction ReductionFor(const CExportOptions& options, int bits)
{
    Reduction r;
    r.colours = bits == 8 ? 256 : bits == 4 ? 16 : 2;
    // A GIF may ask for its own number of colours; a number outside 1 to 256 leaves the one given
    // by the depth.
    if (options.m_nFormat == IMG_FILE_GIF && options.m_nNumColours >= 1 && options.m_nNumColours <= 256)
        r.colours = options.m_nNumColours;
    if (options.m_nPalette != CExportOptions::PaletteOptimized) {
        if (bits == 8)
            r.palette = ProgramPalette();
        else if (bits == 4)
            r.palette = SixteenColours(), r.colours = 16;
        else
            r.palette = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
        // A fixed palette is cut to the number of colours: a GIF of 8 bits with 64 colours keeps
        // the first 64 entries of the program palette.
        r.palette.resize(std::min<size_t>(r.palette.size(), size_t(std::max(r.colours, 1))));
    }
    r.dither = DitherOf(options.m_nDither);
    return r;
}

// The bitmap as 8-bit indexes of the reduction, with the entry at reserved
// (-1 for none) kept for the transparent area and no pixel mapped to it.
bool ReduceToIndexes(IMGBITMAPHANDLE* bitmap, const Reduction& r, int reserved)
{
    // The reserved entry is taken out of a fixed palette before the mapping, so no pixel can be
    // given it. It is put back afterwards, which restores the palette's length.
    std::vector<RGBQUAD> usable = r.palette;
    const int total = std::max(2, r.colours);
    if (reserved >= 0 && !usable.empty() && size_t(reserved) < usable.size())
        usable.erase(usable.begin() + reserved);
    // The reserved entry uses up one colour: of 256, the picture itself gets 255. Without a fixed
    // palette at least 2 colours are requested.
    const UINT wanted = UINT(std::max(1, reserved >= 0 ? total - 1 : total));
    IMGBITMAPHANDLE reduced;
    if (ImgColourReduce(&reduced, bitmap, usable.empty() ? nullptr : usable.data(),
                        usable.empty() ? std::max(2u, wanted) : UINT(usable.size()), r.dither) != IMG_SUCCESS)
        return false;
    if (reserved >= 0) {
        // Indexes from the reserved one upwards move up by one to make room. With 255 colours the
        // highest index, 254, becomes 255 and still fits a byte.
        for (LONG y = 0; y < reduced.Height; ++y) {
            BYTE* row = ImgGetRow(&reduced, y);
            for (LONG x = 0; x < reduced.Width; ++x)
                if (row[x] >= reserved)
                    ++row[x];
        }
        // The palette gets its new entry at the same place, so that the moved indexes still point
        // to their own colours.
        std::vector<RGBQUAD> palette(reduced.Palette, reduced.Palette + reduced.PaletteCount);
        palette.insert(palette.begin() + std::min<size_t>(size_t(reserved), palette.size()), kReserved);
        palette.resize(std::min<size_t>(palette.size(), 256));
        reduced.PaletteCount = UINT(palette.size());
        std::copy(palette.begin(), palette.end(), reduced.Palette);
    }
    // The reduction made a separate bitmap, so resolution and the frame's delay, disposal and
    // position are carried over before the old one is freed. A failed reduction returned earlier,
    // with the caller's bitmap still in place.
    reduced.XResolution = bitmap->XResolution;
    reduced.YResolution = bitmap->YResolution;
    reduced.Delay = bitmap->Delay;
    reduced.Disposal = bitmap->Disposal;
    reduced.Left = bitmap->Left;
    reduced.Top = bitmap->Top;
    ImgFreeBitmap(bitmap);
    *bitmap = reduced;
    return true;
}

bool ReduceColoursForExport(IMGBITMAPHANDLE* bitmap, const CExportOptions& options)
{
    if (!bitmap || !bitmap->Data)
        return false;
    int bits = options.m_nBitDepth;
    // Transparency at 24 bits needs an alpha channel, so the depth becomes 32. Such a bitmap then
    // passes both depth branches below unchanged.
    if (bits == 24 && options.m_bTransparent)
        bits = 32;
    // Below 24 bits transparency is a palette index instead of alpha, and this needs the mask.
    const bool mask = options.m_bTransparent && bits < 24;
    const Reduction r = ReductionFor(options, bits);
    const bool gif = options.m_nFormat == IMG_FILE_GIF;
    // A matte is applied at any depth below 32. Without one, alpha is flattened over white, except
    // for a transparent picture or a GIF.
    if (options.m_bMatte && bits < 32)
        FlattenBitmapAlpha(bitmap, options.m_matteColour);
    else if (!options.m_bMatte && !options.m_bTransparent && bits < 32 && !gif)
        FlattenBitmapAlpha(bitmap, RGB(255, 255, 255));
    // The copy is taken after the flattening and before the reduction. The handle is initialised
    // even when no mask is wanted, because the failure path below passes it to FreeExportBitmap.
    IMGBITMAPHANDLE copy;
    ImgInitBitmapHandle(&copy);
    if (mask && ImgCopyBitmap(&copy, bitmap) != IMG_SUCCESS)
        return false;
    if (bits < 24) {
        // Entry 0 is the reserved one when there is a mask, and must agree with the palette colour
        // passed to MakeTransparentFromMask below.
        if (!ReduceToIndexes(bitmap, r, mask ? 0 : -1)) {
            FreeExportBitmap(&copy);
            return false;
        }
    } else if (bits == 24 && bitmap->BitsPerPixel != 24) {
        IMGBITMAPHANDLE deep;
        if (ImgConvertBitmapDepth(&deep, bitmap, 24, bitmap->Order) != IMG_SUCCESS)
            return false;
        deep.XResolution = bitmap->XResolution;
        deep.YResolution = bitmap->YResolution;
        ImgFreeBitmap(bitmap);
        *bitmap = deep;
    }
    // The copy is freed by the call when it succeeds; after a failure it still has to be freed
    // here.
    if (mask && !MakeTransparentFromMask(bitmap, &copy, IMG_PALETTE_COLOUR(0), true, options.m_nTransparencyDither)) {
        FreeExportBitmap(&copy);
        return false;
    }
    return true;
}

// Works out for each pixel of the copy whether it is in the area, then writes the transparent
// index to the same places in the bitmap. The bitmap must be 8-bit and as large as the copy. The
// bitmap is untouched on failure, and freeCopy takes effect on success alone.
bool MakeTransparentFromMask(IMGBITMAPHANDLE* bitmap, IMGBITMAPHANDLE* copy, COLORREF transparentColour,
                             bool freeCopy, int method)
{
    if (!bitmap || !bitmap->Data || !copy || !copy->Data || bitmap->BitsPerPixel != 8 ||
        copy->Width != bitmap->Width || copy->Height != bitmap->Height)
        return false;
    // The area as dark pixels of an 8-bit mask: black pixels, or those a
    // two-colour reduction makes black.
    std::vector<BYTE> inside(size_t(copy->Width) * size_t(copy->Height));
    // Converting to 24 bits gives three bytes per pixel whatever the copy's depth. Only exact
    // black counts here: a pixel of (0, 0, 1) stays outside.
    if (method == 0) {
        IMGBITMAPHANDLE deep;
        if (ImgConvertBitmapDepth(&deep, copy, 24, IMG_ORDER_BGR) != IMG_SUCCESS)
            return false;
        for (LONG y = 0; y < deep.Height; ++y) {
            const BYTE* row = ImgGetRow(&deep, y);
            for (LONG x = 0; x < deep.Width; ++x)
                inside[size_t(y) * size_t(deep.Width) + size_t(x)] =
                    row[x * 3] == 0 && row[x * 3 + 1] == 0 && row[x * 3 + 2] == 0;
        }
        ImgFreeBitmap(&deep);
    } else {
        // Black is entry 0 of this palette, which is why index 0 below means inside.
        const RGBQUAD blackAndWhite[2] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
        IMGBITMAPHANDLE two;
        if (ImgColourReduce(&two, copy, blackAndWhite, 2, DitherOf(method)) != IMG_SUCCESS)
            return false;
        for (LONG y = 0; y < two.Height; ++y) {
            const BYTE* row = ImgGetRow(&two, y);
            for (LONG x = 0; x < two.Width; ++x)
                inside[size_t(y) * size_t(two.Width) + size_t(x)] = row[x] == 0;
        }
        ImgFreeBitmap(&two);
    }
    // The low byte of the palette colour serves as the index.
    const BYTE index = BYTE(transparentColour & 0xFF);
    for (LONG y = 0; y < bitmap->Height; ++y) {
        BYTE* row = ImgGetRow(bitmap, y);
        for (LONG x = 0; x < bitmap->Width; ++x)
            if (inside[size_t(y) * size_t(bitmap->Width) + size_t(x)])
                row[x] = index;
    }
    bitmap->Flags.Transparency = 1;
    bitmap->Transparency = IMG_PALETTE_COLOUR(index);
    if (freeCopy)
        ImgFreeBitmap(copy);
    return true;
}
