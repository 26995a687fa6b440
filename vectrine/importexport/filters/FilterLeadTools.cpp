/*
 * Saves and loads raster pictures through the imaging toolkit, with m_format deciding the file
 * type and the export options the details. A single export reduces the bitmap's colours, derives
 * the save format, quality and file depth from the static helpers, and then saves. Exporting a
 * picture object copies its bitmap and follows the same path, because the export consumes the
 * bitmap it is given. The animation writer works apart from this: it brings the frames to one
 * shared palette, collects them in a list of its own and saves that as a GIF. Import goes the
 * other way, from file to toolkit bitmap to device-independent bitmap to a new resource picture.
 */
#include "importexport/filters/FilterLeadTools.h"

#include "importexport/ExportOptions.h"
#include "importexport/filters/ExportBitmap.h"
#include "model/animation/FlattenBitmapListAlpha.h"
#include "model/pictures/LtBitmapFile.h"
#include "model/pictures/ResourceBitmap.h"

#include <Common/Progress.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kTiff = 3;
constexpr int kBmp = 6;
constexpr int kPng = 75;
// Format that needs a picture of 576 x 720.
constexpr int kFixedSize = 51;

// A progress object takes precedence, and the message to the main window is sent only without one.
// The message carries position 0 in its first parameter and the end value in its second. With
// neither an object nor a message number nothing happens.
void BeginProgress(QCProgress* progress, UINT message, int end)
{
    if (progress)
        progress->SetRange(0, end, 1);
    else if (message)
        ::SendMessageW(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, message, 0, end);
}

} // namespace

int CFilterLeadTools::SaveFormatFor(int format, const CExportOptions& options)
{
    // Compression 1 selects LZW and 2 PackBits, and other values write uncompressed data. The CMYK
    // variants need both the CMYK option and a depth of at least 24, so a CMYK request at 8 bits
    // falls through to the ordinary TIFF formats.
    if (format == kTiff) {
        if (options.m_nBitDepth >= 24 && options.m_bCmyk)
            return options.m_nCompression == 1 ? IMG_FILE_TIF_CMYK_LZW
                   : options.m_nCompression == 2 ? IMG_FILE_TIF_CMYK_PACKBITS
                                                 : IMG_FILE_TIF_CMYK;
        return options.m_nCompression == 1 ? IMG_FILE_TIF_LZW : options.m_nCompression == 2 ? IMG_FILE_TIF_PACKBITS : format;
    }
    if (format == kBmp && options.m_nCompression == 1)
        return IMG_FILE_BMP_RLE;
    return format;
}

int CFilterLeadTools::QualityFor(int format, const CExportOptions& options)
{
    if (format == kPng)
        return 0;
    // These formats get the 0 to 100 quality turned round onto a scale from 2 (best) to 255
    // (smallest file). Quality 100 gives 0 * 253 / 100 + 2 = 2, quality 75 gives 25 * 253 / 100 +
    // 2 = 65, and quality 0 gives 255. The clamp keeps out-of-range options inside those ends.
    if (format == IMG_FILE_JPEG || format == 98 || format == IMG_FILE_JP2_FILE || format == IMG_FILE_J2K_STREAM)
        return (100 - std::clamp(options.m_nQuality, 0, 100)) * 253 / 100 + 2;
    return options.m_nQuality;
}

int CFilterLeadTools::FileBitsFor(int format, const CExportOptions& options)
{
    int bits = options.m_nBitDepth;
    // Only a GIF below 24 bits with fewer than 256 colours has its depth worked out from the
    // colour count; otherwise the option's depth stands.
    if (bits < 24 && format == IMG_FILE_GIF && options.m_nNumColours < 256)
        bits = BitsForColours(options.m_nNumColours);
    // Transparency raises only a depth of exactly 24 to 32. The result is a wish: ExportBitmap
    // lowers it again when the bitmap has just 24 bits.
    if (bits == 24 && options.m_bTransparent)
        bits = 32;
    return bits;
}

int CFilterLeadTools::Import(LPCTSTR path, CGdiFile*& picture, INT_PTR, LONG*)
{
    // Cleared first, so that the caller finds null after each failure return below.
    picture = nullptr;
    IMGFILEINFO info {};
    info.uStructSize = sizeof info;
    ImgFileInfo(path, &info, nullptr);
    IMGBITMAPHANDLE bitmap;
    ImgInitBitmapHandle(&bitmap);
    if (ImgLoadFile(path, &bitmap, 24, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
        return ConversionFailed;
    HGLOBAL dib = nullptr;
    const int converted = ImgConvertToDIB(&bitmap, &dib);
    // Freed before the result is tested, so that a failed conversion does not leak the loaded
    // bitmap.
    ImgFreeBitmap(&bitmap);
    if (converted != IMG_SUCCESS)
        return ConversionFailed;
    auto resource = std::make_unique<CResourceBitmap>();
    if (!resource->LoadFromGlobal(dib)) {
        // A block that the picture did not accept still belongs to this method and has to be freed
        // here.
        GlobalFree(dib);
        return ConversionFailed;
    }
    resource->SetFileName(path);
    // Ownership of the new picture passes to the caller.
    picture = resource.release();
    return Done;
}

int CFilterLeadTools::ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress* progress, CExportOptions* options)
{
    // Works only for toolkit bitmap pictures that hold pixel data; another kind of picture gives a
    // null cast result and fails.
    auto* bitmapFile = dynamic_cast<CLtBitmapFile*>(picture);
    const IMGBITMAPHANDLE* held = bitmapFile ? bitmapFile->GetBitmapHandle() : nullptr;
    if (!held || !held->Data)
        return ConversionFailed;
    // ExportBitmap frees what it is given, so it gets a copy and the picture keeps its own bitmap.
    IMGBITMAPHANDLE copy;
    if (ImgCopyBitmap(&copy, held) != IMG_SUCCESS)
        return ConversionFailed;
    return ExportBitmap(path, &copy, progress, options);
}

// Consumes the bitmap: it goes to FreeExportBitmap on the early return as well as at the end, so a
// caller must not use it afterwards. Once past the argument check, a failing step only sets the
// result, and control still runs through the progress calls and the release.
int CFilterLeadTools::ExportBitmap(LPCTSTR path, IMGBITMAPHANDLE* bitmap, QCProgress* progress,
                                   CExportOptions* options)
{
    if (!bitmap || !bitmap->Data || !options) {
        FreeExportBitmap(bitmap);
        return ConversionFailed;
    }
    int result = Done;
    if (!ReduceColoursForExport(bitmap, *options))
        result = ConversionFailed;
    // The save format may be a compressed variant of m_format, so later tests for a file type look
    // at m_format and not at this value.
    const int format = SaveFormatFor(m_format, *options);
    const int quality = QualityFor(m_format, *options);
    if (result == Done && m_format == kFixedSize && (bitmap->Width != 576 || bitmap->Height != 720) &&
        ImgResizeBitmap(bitmap, 576, 720, IMG_RESIZE_BILINEAR) != IMG_SUCCESS)
        result = ConversionFailed;
    BeginProgress(progress, m_progressMessage, bitmap->Height);
    if (result == Done) {
        // Both axes get the same resolution, with 96 standing in when the options give none.
        bitmap->XResolution = bitmap->YResolution = options->m_nResolution > 0 ? options->m_nResolution : 96;
        IMGSAVEOPTIONS save;
        ImgGetDefaultSaveOptions(&save);
        if (m_format == IMG_FILE_GIF && options->m_bInterlaced)
            save.Flags |= IMG_SAVE_INTERLACE;
        // Depths below 8 are palette bitmaps written packed.
        int bits = FileBitsFor(m_format, *options);
        // A 24-bit bitmap has no alpha channel to write, so the 32 bits asked for because of
        // transparency drop back to 24.
        if (bits == 32 && bitmap->BitsPerPixel == 24)
            bits = 24;
        if (ImgSaveFileWithOptions(path, bitmap, format, bits, quality, &save) != IMG_SUCCESS)
            result = ConversionFailed;
    }
    if (progress)
        progress->Complete();
    FreeExportBitmap(bitmap);
    return result;
}

// Returns 1 when the file was written and 0 otherwise, not the result codes of the other export
// methods. Frames are copied to 24 bits, reduced to a common palette, given their transparent
// area, and only then saved together.
int CFilterLeadTools::SaveBitmapList(LPCTSTR path, HIMGBITMAPLIST list, int, CExportOptions* options)
{
    if (m_format != IMG_FILE_GIF || !options || !list)
        return 0;
    UINT count = 0;
    if (ImgGetBitmapListCount(list, &count) != IMG_SUCCESS || count == 0)
        return 0;
    const int depth = options->m_nBitDepth >= 24 ? 8 : options->m_nBitDepth;
    CExportOptions gif = *options;
    gif.m_nFormat = IMG_FILE_GIF;
    // The depth sets the upper limit and the colour option can only lower it: depth 4 with 10
    // colours gives 10, while depth 4 with 200 colours stays at 16.
    int colours = depth == 8 ? 256 : depth == 4 ? 16 : 2;
    if (options->m_nNumColours >= 1 && options->m_nNumColours <= 256)
        colours = std::min(colours, options->m_nNumColours);
    const bool optimised = options->m_nPalette == CExportOptions::PaletteOptimized;
    // The reserved transparent entry comes first in an optimised palette and last in a fixed one.
    // The palette building below has to keep to these positions.
    const int transparentIndex = optimised ? 0 : colours - 1;
    const bool masked = options->m_bTransparent || options->m_bAnimatedGif;
    const int bits = colours < 256 ? std::max(1, BitsForColours(colours)) : 8;
    // Flattening works on the list itself, so it must come before the frames are copied out of it.
    if (options->m_bMatte && options->m_nBitDepth < 32 && !FlattenBitmapListAlpha(list, options->m_matteColour))
        return 0;
    // Every frame through one palette: the optimised one is chosen over all
    // the frames stacked as one picture.
    std::vector<IMGBITMAPHANDLE> frames(count);
    LONG width = 0, height = 0;
    for (UINT i = 0; i < count; ++i) {
        IMGBITMAPHANDLE item;
        if (ImgGetBitmapListItem(list, i, &item) != IMG_SUCCESS || ImgConvertBitmapDepth(&frames[i], &item, 24, IMG_ORDER_BGR) != IMG_SUCCESS) {
            // Only the frames before this one were converted successfully, so only those are
            // freed.
            for (UINT j = 0; j < i; ++j)
                ImgFreeBitmap(&frames[j]);
            return 0;
        }
        // Delay, disposal and position are carried over by hand to the converted copy, and again
        // to the reduced one later.
        frames[i].Delay = item.Delay, frames[i].Disposal = item.Disposal, frames[i].Left = item.Left, frames[i].Top = item.Top;
        // The stack is as wide as the widest frame and as high as all of them together: 100 x 50
        // and 80 x 60 make 100 x 110.
        width = std::max(width, item.Width);
        height += item.Height;
    }
    auto freeFrames = [&] {
        for (IMGBITMAPHANDLE& f : frames)
            FreeExportBitmap(&f);
    };
    std::vector<RGBQUAD> palette;
    if (optimised) {
        IMGBITMAPHANDLE stack, reduced;
        if (ImgCreateBitmap(&stack, width, height, 24) != IMG_SUCCESS) {
            freeFrames();
            return 0;
        }
        LONG at = 0;
        for (IMGBITMAPHANDLE& f : frames)
            for (LONG y = 0; y < f.Height; ++y, ++at)
                std::copy_n(ImgGetRow(&f, y), size_t(f.Width) * 3, ImgGetRow(&stack, at));
        // A null table lets the toolkit choose the colours. With masking one colour fewer is asked
        // for, so 256 becomes 255 and the transparent entry fits in front.
        const int made = ImgColourReduce(&reduced, &stack, nullptr, UINT(std::max(2, masked ? colours - 1 : colours)), IMG_DITHER_NONE);
        ImgFreeBitmap(&stack);
        if (made != IMG_SUCCESS) {
            freeFrames();
            return 0;
        }
        palette.assign(reduced.Palette, reduced.Palette + reduced.PaletteCount);
        ImgFreeBitmap(&reduced);
        if (masked)
            palette.insert(palette.begin(), RGBQUAD { 127, 0, 127, 1 });
    } else {
        gif.m_nPalette = CExportOptions::PaletteWebSafe;
        gif.m_nNumColours = colours;
    }
    HIMGBITMAPLIST written = nullptr;
    if (ImgCreateBitmapList(&written) != IMG_SUCCESS) {
        freeFrames();
        return 0;
    }
    bool ok = true;
    for (UINT i = 0; ok && i < count; ++i) {
        IMGBITMAPHANDLE copy;
        ImgInitBitmapHandle(&copy);
        if (masked && ImgCopyBitmap(&copy, &frames[i]) != IMG_SUCCESS) {
            ok = false;
            break;
        }
        // A fixed palette keeps its last entry for the transparent area.
        IMGBITMAPHANDLE reduced;
        const RGBQUAD* table = nullptr;
        UINT entries = 0;
        std::vector<RGBQUAD> fixed;
        if (optimised) {
            table = masked ? palette.data() + 1 : palette.data();
            entries = UINT(masked ? palette.size() - 1 : palette.size());
        } else {
            // A one-pixel bitmap is reduced just to read the fixed palette from it. Its last entry
            // is then dropped when masking, so that no frame pixel can be matched to the
            // transparent colour.
            CExportOptions still = gif;
            still.m_nBitDepth = depth;
            IMGBITMAPHANDLE probe;
            ImgCreateBitmap(&probe, 1, 1, 24);
            still.m_bTransparent = 0;
            still.m_bMatte = 0;
            still.m_nFormat = IMG_FILE_GIF;
            still.m_nPalette = CExportOptions::PaletteWebSafe;
            ReduceColoursForExport(&probe, still);
            fixed.assign(probe.Palette, probe.Palette + probe.PaletteCount);
            ImgFreeBitmap(&probe);
            if (masked && !fixed.empty())
                fixed.pop_back();
            table = fixed.data();
            entries = UINT(fixed.size());
        }
        ok = ImgColourReduce(&reduced, &frames[i], table, entries, options->m_nDither == 1 ? IMG_DITHER_ORDERED
                                                                     : options->m_nDither == 2 ? IMG_DITHER_DIFFUSION
                                                                                              : IMG_DITHER_NONE) == IMG_SUCCESS;
        if (!ok) {
            FreeExportBitmap(&copy);
            break;
        }
        std::vector<RGBQUAD> shown(reduced.Palette, reduced.Palette + reduced.PaletteCount);
        if (masked && optimised) {
            // The frame was reduced against the palette without its transparent entry. Putting
            // that entry in front moves each colour up one place, so the pixels must follow: index
            // 0 becomes 1 and 254 becomes 255. The table holds at most 255 colours here, so the
            // byte does not wrap.
            for (LONG y = 0; y < reduced.Height; ++y) {
                BYTE* row = ImgGetRow(&reduced, y);
                for (LONG x = 0; x < reduced.Width; ++x)
                    ++row[x];
            }
            shown.insert(shown.begin(), RGBQUAD { 127, 0, 127, 1 });
        } else if (masked) {
            shown.push_back(RGBQUAD { 127, 0, 127, 1 });
        }
        reduced.PaletteCount = UINT(std::min<size_t>(shown.size(), 256));
        std::copy_n(shown.begin(), reduced.PaletteCount, reduced.Palette);
        reduced.Delay = frames[i].Delay, reduced.Disposal = frames[i].Disposal;
        reduced.Left = frames[i].Left, reduced.Top = frames[i].Top;
        if (masked)
            ok = MakeTransparentFromMask(&reduced, &copy, IMG_PALETTE_COLOUR(transparentIndex), true, 0);
        FreeExportBitmap(&copy);
        // The caller's options receive the frame size, and after the loop they hold that of the
        // last frame handled.
        options->m_nWidth = reduced.Width;
        options->m_nHeight = reduced.Height;
        if (ok)
            ok = ImgInsertBitmapListItem(written, IMG_APPEND, &reduced) == IMG_SUCCESS;
        FreeExportBitmap(&reduced);
    }
    freeFrames();
    IMGSAVEOPTIONS save;
    ImgGetDefaultSaveOptions(&save);
    // The option counts plays while the file counts repeats: 3 plays are written as 2. An option
    // of -1 means endless and is written as 0, and 0 or 1 sets no loop flag.
    if (options->m_nLoopCount == -1 || options->m_nLoopCount > 1) {
        save.Flags |= IMG_SAVE_LOOP;
        save.LoopCount = options->m_nLoopCount == -1 ? 0 : UINT(options->m_nLoopCount - 1);
    }
    if (options->m_bInterlaced)
        save.Flags |= IMG_SAVE_INTERLACE;
    bool written_ok = false;
    if (ok) {
        IMGBITMAPHANDLE shown;
        if (ImgGetBitmapListItem(written, 0, &shown) == IMG_SUCCESS) {
            // All frames were reduced against the same colours, so the first frame's palette can
            // serve as the global one.
            save.Flags |= IMG_SAVE_GLOBAL_PALETTE;
            save.GlobalPaletteCount = shown.PaletteCount;
            std::copy_n(shown.Palette, shown.PaletteCount, save.GlobalPalette);
        }
        written_ok = ImgSaveBitmapList(path, written, IMG_FILE_GIF, bits, 0, &save) == IMG_SUCCESS;
    }
    ImgDestroyBitmapList(written);
    return written_ok ? 1 : 0;
}
