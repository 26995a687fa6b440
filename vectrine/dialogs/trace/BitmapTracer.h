// Tracing a picture into shapes: the picture is smoothed by a median filter,
// then split into connected areas of similar colour (each pixel's channels
// within the tolerance of the area's first pixel, its seed), and each area
// becomes one filled polygon of the seed's colour around its outer border, in
// a metafile of one unit a pixel. Areas are drawn in the order of their seeds
// in reading order, so an area inside another's hole lies over it.
#pragma once

#include <Q2DFloodFill.h>

#include <afxwin.h>
#include <vnimaging.h>

#include <vector>

class CRegion;

// One area of similar colour: the flood fill from a seed, marking the mask.
// A pixel already marked, or clipped off by the region (value 0 there), is
// never inside, so each pixel is visited once.
class CRegionFinder : public Q2DFloodFill
{
public:
    // The mask is 8-bit and of the source's size; the source 32-bit. The
    // clip may be null. The number of pixels marked.
    long long Find(BYTE* mask, LONG maskStride, const IMGBITMAPHANDLE& source, int x, int y, int tolerance, BYTE mark,
                   const CRegion* pClip);

protected:
    bool IsInside(int x, int y) override;
    void SetPixel(int x, int y) override;

private:
    // Blue, green, red, alpha of a source pixel.
    void Read(int x, int y, BYTE bgra[4]) const;

    const IMGBITMAPHANDLE* m_pSource { nullptr };
    BYTE* m_pMask { nullptr };
    LONG m_maskStride { 0 };
    bool m_transparentSeed { false };
    BYTE m_low[3] {}, m_high[3] {};  // blue, green, red
    const CRegion* m_pClip { nullptr };
    BYTE m_mark { 0 };
};

class CBitmapTracer
{
public:
    // The outer border of one area, with the colour it is drawn in.
    struct Shape {
        COLORREF colour;
        std::vector<POINT> points;
    };

    CBitmapTracer(int filterSize, int tolerance);
    virtual ~CBitmapTracer();

    // Traces a 32-bit picture, which is filtered in place (pass a copy); the
    // caller owns the metafile. The progress bar (or none) runs from 0 to the
    // picture's pixel count as areas are done and ends at 0.
    HMETAFILE Trace(IMGBITMAPHANDLE& bitmap, HWND progress);

    int GetPolygonCount() const { return m_nPolygons; }
    const std::vector<Shape>& GetShapes() const { return m_shapes; }

    // The outer border of the pixels holding the value in an 8-bit mask, from
    // its first pixel in reading order (x, y), along the pixels' edges with
    // the area on the right; a vertex wherever the border turns. Pixels that
    // touch only at a corner are not joined.
    static std::vector<POINT> TraceOutline(const BYTE* mask, LONG stride, int width, int height, int x, int y,
                                           BYTE value);

private:
    int m_nFilterSize;
    int m_nTolerance;
    int m_nPolygons { 0 };
    std::vector<Shape> m_shapes;
};
