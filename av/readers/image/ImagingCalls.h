// The calls through which the still-image and image-list readers reach the imaging
// toolkit. Each forwards to one toolkit call and fills in the record size the
// toolkit checks; none keeps state or takes a lock, so reader threads call them at
// once. Paths go to the toolkit as they are (wide), never through a code page.
#pragma once

#include <vnimaging.h>

namespace QuarnAV::ImagingCalls {

// Each answers true on success.
bool FileInfo(LPCWSTR path, IMGFILEINFO& info, const IMGLOADOPTIONS* options = nullptr);
bool DefaultLoadOptions(IMGLOADOPTIONS& options);
// Into a new toolkit bitmap at bitsPerPixel (8, 24 or 32) in that colour order.
bool Load(LPCWSTR path, IMGBITMAPHANDLE& bitmap, LONG bitsPerPixel, int order, const IMGLOADOPTIONS* options,
          IMGFILEINFO* info);
// Into a bitmap prepared with InitBitmap and AttachMemory: what fits of the page.
bool LoadInto(LPCWSTR path, IMGBITMAPHANDLE& bitmap, int order, const IMGLOADOPTIONS* options, IMGFILEINFO* info);
// A handle of that shape without pixels.
bool InitBitmap(IMGBITMAPHANDLE& bitmap, LONG width, LONG height, LONG bitsPerPixel);
// The caller's pixels, rows bytesPerLine apart; the toolkit never frees them.
bool AttachMemory(IMGBITMAPHANDLE& bitmap, BYTE* pixels, LONG bytesPerLine);
// Copies up to bytes of a row (from the top); the bytes copied, below 1 a failure.
LONG GetRow(const IMGBITMAPHANDLE& bitmap, BYTE* buffer, LONG row, UINT bytes);
// A new bitmap of another depth in the same colour order.
bool ConvertDepth(IMGBITMAPHANDLE& converted, const IMGBITMAPHANDLE& source, LONG bitsPerPixel);
// Releases the toolkit's pixels (attached memory stays the caller's).
void Free(IMGBITMAPHANDLE& bitmap);
// The transparent colour of a loaded bitmap as red, green and blue, a palette
// index looked up in its palette; false when it has none.
bool TransparentColour(const IMGBITMAPHANDLE& bitmap, COLORREF& colour);

} // namespace QuarnAV::ImagingCalls
