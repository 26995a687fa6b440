// A fill's reference to a shared bitmap in an archive: its name. Reading
// looks the name up in the bitmap table; a name that is not a GUID name is
// taken for a picture file's path. A name that resolves to no picture gives
// the default bitmap and a note in the load's report, so a fill never lacks
// a picture.
#pragma once

#include "model/bitmaps/SharedBitmap.h"

void SerializeSharedBitmapRef(Kernel::CPtr<CSharedBitmap>& reference, CArchive& ar);
