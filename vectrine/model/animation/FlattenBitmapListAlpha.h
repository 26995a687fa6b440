// Lays every 32-bit bitmap of a list over a solid colour by its alpha and
// puts the opaque 24-bit result back in its place, keeping the frame's delay,
// disposal and position. Bitmaps of other depths stay as they are.
#pragma once

#include <vnimaging.h>

// False when a toolkit call fails (the list may then be part done).
bool FlattenBitmapListAlpha(HIMGBITMAPLIST hList, COLORREF colour);
