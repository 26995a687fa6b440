// Picture files named by documents and pictures: read only when the path is
// a regular file under a size bound, and decoded by the imaging toolkit from
// its signature. Anything else gives null.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

constexpr unsigned long long MaxPictureFileBytes = 256ull << 20;

#include <afx.h>

#include <vector>

Kernel::CPtr<QuarnGDI::CLtBitmap> LoadPictureFile(LPCTSTR path);

// The file's bytes, when the path is a regular file of 1 to
// MaxPictureFileBytes bytes whose signature names a picture format the
// imaging toolkit reads; alpha tells whether it carries an alpha channel.
bool ReadPictureFileBytes(LPCTSTR path, std::vector<BYTE>& bytes, bool& alpha);
