// The natural size of a bitmap resource in document units, for the picture
// dialogs.
#pragma once

#include <atltypes.h>

namespace QuarnGDI {
class DocResource;
}

// With usePixels the pixel size at the resolution (dots per inch; below 1
// the bitmap's own resolutions), else the bitmap's size on paper. False
// when there is no resource, it holds no bitmap, or the size does not fit
// the document's coordinates.
bool GetBitmapResourceSize(const QuarnGDI::DocResource* pResource, bool usePixels, CSize& size, int resolution);
// The same at the bitmap's own resolution, for bitmap resources only.
bool GetBitmapSize(const QuarnGDI::DocResource* pResource, bool usePixels, CSize& size);
