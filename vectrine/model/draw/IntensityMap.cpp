/*
 * Rasterises polygons into an 8-bit coverage bitmap made by the constructor, passing the sample
 * count on to FillPolygons. If creation fails, m_bitmap stays null and Paint answers false without
 * calling the filler.
 */
#include "model/draw/IntensityMap.h"

#include "model/bitmaps/MemoryBitmap.h"
#include "model/draw/PolygonFiller.h"

IntensityMap::IntensityMap(LONG width, LONG height, int samples) : m_samples(samples)
{
    auto bitmap = std::make_unique<CMemoryBitmap>();
    if (bitmap->Create(width, height, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0))
        m_bitmap = std::move(bitmap);
}

IntensityMap::~IntensityMap() = default;

bool IntensityMap::Paint(const POINT* points, const int* counts, int polygonCount, const Q2DLtBase& transform)
{
    return m_bitmap && FillPolygons(m_bitmap.get(), points, counts, polygonCount, &transform, m_samples);
}
