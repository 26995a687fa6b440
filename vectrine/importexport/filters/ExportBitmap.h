// Preparing bitmaps for the picture filters' exports: alpha flattened over a
// colour, colours reduced to the depth and palette the options ask for, and
// a transparent area made from a copy taken before the reduction.
#pragma once

#include <vnimaging.h>

class CExportOptions;

// Frees a bitmap handed to an export (null or empty: nothing).
void FreeExportBitmap(IMGBITMAPHANDLE* bitmap);
// 32-bit bitmaps: each colour byte becomes (c * a + k * (255 - a)) / 255.
void FlattenBitmapAlpha(IMGBITMAPHANDLE* bitmap, COLORREF colour);
bool ReduceColoursForExport(IMGBITMAPHANDLE* bitmap, const CExportOptions& options);
// Method 0 takes the copy's black pixels; 1 and 2 its dark pixels after a
// two-colour reduction with ordered or error-diffusion dithering (others
// none). The area takes the palette colour (IMG_PALETTE_COLOUR).
bool MakeTransparentFromMask(IMGBITMAPHANDLE* bitmap, IMGBITMAPHANDLE* copy, COLORREF transparentColour,
                             bool freeCopy, int method);
// The smallest b with 2^b >= colours (0 colours: 0).
int BitsForColours(int colours);
