// Opens a picture file of any graphic-file kind by trying each in turn.
#pragma once

#include <afx.h>

class CGdiFile;

// A metafile, an enhanced metafile, a ".bmp" file, or the thumbnail of a
// compound document; null for an empty name or a file none of them reads.
// The caller owns the result.
CGdiFile* LoadGdiFile(LPCTSTR name);
