// A fill's reference to a shared bitmap in an archive: its name. Reading
// looks the name up in the bitmap table; a name the table does not hold gives
// the default bitmap, so a fill never lacks a picture.
#pragma once

#include "model/bitmaps/SharedBitmap.h"

void SerializeSharedBitmapRef(Kernel::CPtr<CSharedBitmap>& reference, CArchive& ar);
