// The anti-aliased coverage of a shape over one tile: 0 outside, 255 inside.
#pragma once

#include <afx.h>

#include <memory>

class CMemoryBitmap;
class Q2DLtBase;

class IntensityMap
{
public:
    // samples: 1, 2, 4, 8 or 16 per side of a pixel.
    IntensityMap(LONG width, LONG height, int samples);
    virtual ~IntensityMap();
    IntensityMap(const IntensityMap&) = delete;
    IntensityMap& operator=(const IntensityMap&) = delete;

    // The polygons through the transform; false when nothing could be painted.
    bool Paint(const POINT* points, const int* counts, int polygonCount, const Q2DLtBase& transform);
    // Null when the map could not be made; such a tile draws nothing.
    CMemoryBitmap* GetBitmap() const { return m_bitmap.get(); }
    int GetSamples() const { return m_samples; }

private:
    std::unique_ptr<CMemoryBitmap> m_bitmap;
    int m_samples;
};
