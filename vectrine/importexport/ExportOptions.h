// CExportOptions: the settings with which a picture file is written or a
// selection is turned into a bitmap. A plain value, copied whole; twelve of
// its fields are kept in the application registry, one key for each use
// ("ExportOptionsConvertToBitmap", "ExportOptionsPng", "ExportOptionsBmp",
// ...).
#pragma once

#include <afx.h>

class CExportOptions
{
public:
    // Export areas.
    enum { AreaWholePage = 0, AreaSelectedRegion = 1, AreaSelectedObjects = 2 };
    // Palettes and dithering.
    enum { PaletteWebSafe = 0, PaletteOptimized = 1 };
    enum { DitherNone = 0, DitherOrdered = 1, DitherErrorDiffusion = 2 };

    CExportOptions() = default;

    int m_nBitDepth { 8 };  // 32, 24, 8, 4 or 1
    int m_nResolution { 96 };  // dots per inch
    int m_nWidth { 0 };  // pixels
    int m_nHeight { 0 };
    int m_nPalette { PaletteWebSafe };
    int m_nDither { DitherNone };
    int m_nCompression { 0 };  // TIFF: none, LZW, PackBits; BMP: none, RLE
    int m_nQuality { 100 };  // percent
    int m_nLoopCount { 0 };  // -1 endlessly
    int m_bTransparent { 0 };
    int m_nTransparencyDither { DitherNone };
    int m_bMatte { 0 };  // composite 32-bit pictures over the matte colour below 32 bits
    COLORREF m_matteColour { RGB(255, 255, 255) };
    int m_bInterlaced { 0 };
    int m_bAntiAliased { 1 };
    int m_bCmyk { 0 };  // TIFF of 24 bits or more in CMYK
    int m_nNumColours { 256 };  // GIF palette size; 0 leaves it to the bit depth
    int m_nFormat { 6 };  // the type id of the chosen export filter: 6 BMP
    int m_nFilterIndex { 0 };  // in the filter registry's export list
    int m_nExportArea { AreaWholePage };
    int m_bImageSlices { 0 };
    int m_bImageMaps { 0 };
    int m_bHtmlPage { 0 };
    int m_nFrame { 0 };  // the animation frame written as a still picture
    int m_nMetafileBands { 75 };  // bands of graduated fills in a metafile
    int m_bAnimatedGif { 1 };
};

// Reads the twelve stored values from the key (each missing one takes its
// default), then fits them to the export filter at the record's filter
// index: bit depths outside 1 to 32 become 8, JPEG and video filters force
// 24 bits, the animated-GIF flag is set for an animated GIF filter only,
// and the number of colours is kept within 0 to 256 (0 meaning 256 for
// GIF).
void ReadExportOptions(CExportOptions& options, LPCTSTR keyName);
// Writes the twelve stored values to the key.
void WriteExportOptions(const CExportOptions& options, LPCTSTR keyName);

// The position of an export format among those whose settings are kept per
// format (the last position holding it), -1 for none.
int ExportOptionsSectionIndex(int format);
// The registry section of a format's kept settings; null for a format that
// has none (its settings are never read or stored).
LPCTSTR ExportOptionsSection(int format);
