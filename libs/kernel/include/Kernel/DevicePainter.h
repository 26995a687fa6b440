// How bitmaps reach a device context. Device contexts belong to the drawing
// layer, which this library does not load; the library that brings device
// contexts into a process installs the painter, and bitmaps draw through it.
#pragma once

#include <atltypes.h>
#include <wingdi.h>

class CDC;

namespace Kernel {

// The stretch mode that drops rows and columns without blending them.
inline constexpr int StretchMode_ColourOnColour = 3;

class CDevicePainter
{
public:
    // Draws the source rectangle of a device-independent bitmap (source y
    // counted from the top of the picture) stretched into the destination
    // rectangle. False when nothing could be drawn.
    virtual bool StretchBits(CDC* dc, const CRect& dest, const CRect& source, const BITMAPINFO& info,
                             const void* bits) = 0;
    // Sets the device context's stretch mode and returns the previous one.
    virtual int SetStretchMode(CDC* dc, int mode) = 0;
    // Draws lines with a solid pen one pixel wide in the colour: each of the
    // `lines` runs of `counts[i]` points is a move to its first point and a
    // line to each further one (a line leaves out its end point). The device
    // context's pen is put back; only its current position changes.
    virtual void DrawLines(CDC* dc, COLORREF colour, const POINT* points, const DWORD* counts, DWORD lines) = 0;

protected:
    ~CDevicePainter() = default;
};

// Installs the process's painter (it lives as long as the process); returns
// the previous one.
CDevicePainter* SetDevicePainter(CDevicePainter* painter);
// Null until a drawing layer has installed one.
CDevicePainter* GetDevicePainter();

} // namespace Kernel
