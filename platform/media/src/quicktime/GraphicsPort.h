// A graphics port: a pixel map with its pixels and the port's clip.
#pragma once
#include "QTCore.h"
#include <Quickdraw.h>

struct CGrafPort {
    PixMapHandle portPixMap = nullptr;
    Rect portRect{};
    Rect clip{};                 // the clip region, always a rectangle
    std::vector<unsigned char> pixels;
    unsigned char *external = nullptr;   // the caller's pixels, for a world made over them
    SInt16 rowBytes = 0;         // as made, to check the pixel map against
    OSType pixelFormat = 0;
    bool offscreen = false;
    unsigned char *Bits() { return external ? external : pixels.data(); }
    const unsigned char *Bits() const { return external ? external : pixels.data(); }
};

namespace qt {
bool IsGWorld(const CGrafPort *port);
CGrafPort *CurrentPort();
// Bytes per pixel of the pixel formats offscreen worlds take: 4 or 3, 0 for others.
int BytesPerPixel(OSType pixelFormat);
// The pixel map of a live offscreen world, as the world made it (a changed
// base address, row size or bounds would point outside its pixels).
bool IsPixMap(PixMapHandle pm);
Rect Intersect(const Rect &a, const Rect &b);
Rect Union(const Rect &a, const Rect &b);
inline bool EmptyRect(const Rect &r) { return r.bottom <= r.top || r.right <= r.left; }
} // namespace qt
