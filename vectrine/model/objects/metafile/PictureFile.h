// Picture files named by documents and pictures: read only when the path is
// a regular file under a size bound, and decoded by the imaging toolkit from
// its signature. Anything else gives null.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

constexpr unsigned long long MaxPictureFileBytes = 256ull << 20;

Kernel::CPtr<QuarnGDI::CLtBitmap> LoadPictureFile(LPCTSTR path);
