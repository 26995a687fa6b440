/*
 * Replaces the 32-bit bitmaps of a list, one by one, with 24-bit bitmaps blended over a solid
 * colour. Each replacement is built completely before the old item is deleted and the new one
 * inserted at the same index, so the other frames keep their places. A failure stops the pass at
 * once, leaving the frames already handled flattened.
 */
#include "model/animation/FlattenBitmapListAlpha.h"

namespace {

// The straight-alpha pixel over the background, rounded.
BYTE Over(BYTE value, BYTE background, BYTE alpha)
{
    // Adding 127 rounds to the nearest value: 10 over 255 with alpha 100 is 40525 / 255 = 158.9,
    // which gives 159 instead of 158. Alpha 255 returns the value itself and alpha 0 the
    // background.
    return static_cast<BYTE>((value * alpha + background * (255 - alpha) + 127) / 255);
}

} // namespace

bool FlattenBitmapListAlpha(HIMGBITMAPLIST hList, COLORREF colour)
{
    UINT count = 0;
    if (!hList || ImgGetBitmapListCount(hList, &count) != IMG_SUCCESS)
        return false;
    for (UINT i = 0; i < count; ++i) {
        IMGBITMAPHANDLE item;
        ImgInitBitmapHandle(&item);
        if (ImgGetBitmapListItem(hList, i, &item) != IMG_SUCCESS)
            return false;
        if (item.BitsPerPixel != 32)
            continue;
        IMGBITMAPHANDLE flat;
        ImgInitBitmapHandle(&flat);
        if (ImgCreateBitmap(&flat, item.Width, item.Height, 24) != IMG_SUCCESS)
            return false;
        // Channel order of the source: blue first unless it says otherwise.
        const bool bgr = item.Order != IMG_ORDER_RGB;
        for (LONG y = 0; y < item.Height; ++y) {
            const BYTE* src = ImgGetRow(&item, y);
            BYTE* dst = ImgGetRow(&flat, y);
            for (LONG x = 0; x < item.Width; ++x, src += 4, dst += 3) {
                const BYTE b = bgr ? src[0] : src[2];
                const BYTE g = src[1];
                const BYTE r = bgr ? src[2] : src[0];
                dst[0] = Over(b, GetBValue(colour), src[3]);
                dst[1] = Over(g, GetGValue(colour), src[3]);
                dst[2] = Over(r, GetRValue(colour), src[3]);
            }
        }
        // The new bitmap was created from its size and depth alone, so the animation and
        // resolution settings have to be carried over by hand.
        flat.Delay = item.Delay;
        flat.Disposal = item.Disposal;
        flat.Left = item.Left;
        flat.Top = item.Top;
        flat.XResolution = item.XResolution;
        flat.YResolution = item.YResolution;
        if (ImgDeleteBitmapListItems(hList, i, 1) != IMG_SUCCESS) {
            ImgFreeBitmap(&flat);
            return false;
        }
        if (ImgInsertBitmapListItem(hList, i, &flat) != IMG_SUCCESS) {
            // Until the insert succeeds the new bitmap belongs to this function. The old one is
            // already gone here, so the list is one frame shorter.
            ImgFreeBitmap(&flat);
            return false;
        }
    }
    return true;
}
