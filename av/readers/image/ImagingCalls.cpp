/*
 * Wraps the toolkit's C functions so that callers see true or false instead of status codes.
 * Records and new handles are put into a known state before the toolkit sees them, and a null path
 * fails without a toolkit load or query. To decode into the caller's memory the order is
 * InitBitmap, AttachMemory, LoadInto, then Free.
 */
#include "readers/image/ImagingCalls.h"

namespace QuarnAV::ImagingCalls {

bool FileInfo(LPCWSTR path, IMGFILEINFO& info, const IMGLOADOPTIONS* options)
{
    info = IMGFILEINFO {};
    info.uStructSize = sizeof(IMGFILEINFO);
    return path && ImgFileInfo(path, &info, options) == IMG_SUCCESS;
}

bool DefaultLoadOptions(IMGLOADOPTIONS& options)
{
    options = IMGLOADOPTIONS {};
    options.uStructSize = sizeof(IMGLOADOPTIONS);
    return ImgGetDefaultLoadOptions(&options) == IMG_SUCCESS;
}

bool Load(LPCWSTR path, IMGBITMAPHANDLE& bitmap, LONG bitsPerPixel, int order, const IMGLOADOPTIONS* options,
          IMGFILEINFO* info)
{
    // Overwrites the handle without freeing it: a bitmap it already holds must go through Free
    // first.
    ImgInitBitmapHandle(&bitmap);
    return path && ImgLoadFile(path, &bitmap, bitsPerPixel, order, options, info) == IMG_SUCCESS;
}

bool LoadInto(LPCWSTR path, IMGBITMAPHANDLE& bitmap, int order, const IMGLOADOPTIONS* options, IMGFILEINFO* info)
{
    // The handle is not initialised here, since that would lose the shape and the memory attached
    // to it.
    return path && ImgLoadFileInto(path, &bitmap, order, options, info) == IMG_SUCCESS;
}

bool InitBitmap(IMGBITMAPHANDLE& bitmap, LONG width, LONG height, LONG bitsPerPixel)
{
    ImgInitBitmapHandle(&bitmap);
    return ImgInitBitmap(&bitmap, width, height, bitsPerPixel) == IMG_SUCCESS;
}

bool AttachMemory(IMGBITMAPHANDLE& bitmap, BYTE* pixels, LONG bytesPerLine)
{
    return ImgAttachBitmapMemory(&bitmap, pixels, bytesPerLine) == IMG_SUCCESS;
}

LONG GetRow(const IMGBITMAPHANDLE& bitmap, BYTE* buffer, LONG row, UINT bytes)
{
    return ImgGetBitmapRow(&bitmap, buffer, row, bytes);
}

bool ConvertDepth(IMGBITMAPHANDLE& converted, const IMGBITMAPHANDLE& source, LONG bitsPerPixel)
{
    ImgInitBitmapHandle(&converted);
    return ImgConvertBitmapDepth(&converted, &source, bitsPerPixel, source.Order) == IMG_SUCCESS;
}

void Free(IMGBITMAPHANDLE& bitmap)
{
    ImgFreeBitmap(&bitmap);
}

bool TransparentColour(const IMGBITMAPHANDLE& bitmap, COLORREF& colour)
{
    // The colour is left as the caller set it when there is none.
    if (!bitmap.Flags.Transparency)
        return false;
    // Keeps the three colour bytes and drops the top one: 0x020000FF becomes 0x0000FF.
    colour = ImgResolveColour(&bitmap, bitmap.Transparency) & 0xFFFFFF;
    return true;
}

} // namespace QuarnAV::ImagingCalls
