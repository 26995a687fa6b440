/*
 * Makes a cloudy noise pattern by recursive midpoint subdivision and paints it as a tiled picture.
 * Each generation clears the cells, seeds rand, places four corners and then subdivides; the same
 * seed, size and roughness repeat the pattern only while the order of the rand calls stays the
 * same. On 8-bit targets the cells are rescaled between two levels, on 32-bit ones they index a
 * colour ramp. Bitmaps reach the generator through an unpadded block, so it never deals with row
 * layout.
 */
#include "model/fills/patterns/Plasma.h"

#include "model/bitmaps/MemoryBitmap.h"
#include "model/fills/ColourRamp.h"
#include "model/fills/patterns/TiledBitmap.h"

#include <crtrand.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One generation's state.
class PlasmaGenerator
{
public:
    // Keeps a pointer to the caller's cells, which must hold width times height zeroed bytes.
    PlasmaGenerator(BYTE* cells, int width, int height, int roughness)
        : m_cells(cells), m_width(width), m_height(height), m_roughness(roughness)
    {
    }

    // Fills the edge midpoints and the centre of one rectangle, then does the same for its
    // quarters. The corners must be placed before the first call.
    void Subdivide(int x0, int y0, int x1, int y1)
    {
        if (x1 - x0 < 2 && y1 - y0 < 2)
            return;
        ++m_depth;
        // Halves the noise at each level: 160 at depth 1, 80 at depth 2, nothing from depth 9 on.
        // It is used only before the recursive calls, so m_depth alone needs restoring.
        m_amplitude = 320 >> m_depth;
        // The first column and row stand for the last: the pattern wraps.
        const int left = x0 == 0 ? m_width - 1 : x0;
        const int top = y0 == 0 ? m_height - 1 : y0;
        const int right = x1 == 0 ? m_width - 1 : x1;
        const int bottom = y1 == 0 ? m_height - 1 : y1;
        const int mx = (x0 + x1) >> 1, my = (y0 + y1) >> 1;

        BYTE& topMiddle = At(mx, top);
        BYTE& middleRight = At(right, my);
        BYTE& bottomMiddle = At(mx, bottom);
        BYTE& middleLeft = At(left, my);
        // Neighbouring rectangles share edge midpoints, so one already filled is kept; computing
        // it again would break the match along the edge and draw an extra random number.
        if (!topMiddle)
            topMiddle = Noise(At(left, top), At(right, top));
        if (!middleRight)
            middleRight = Noise(At(right, top), At(right, bottom));
        if (!bottomMiddle)
            bottomMiddle = Noise(At(left, bottom), At(right, bottom));
        if (!middleLeft)
            middleLeft = Noise(At(left, top), At(left, bottom));
        BYTE& centre = At(mx, my);
        // The centre gets the rounded mean without noise. As the four midpoints are at least 1, it
        // can't come out as the 0 of an empty cell.
        if (!centre)
            centre = BYTE((topMiddle + middleLeft + middleRight + bottomMiddle + 2) >> 2);

        // The order of the quarters decides which cell gets which random number, so changing it
        // changes the pattern for a given seed.
        Subdivide(x0, y0, mx, my);
        Subdivide(mx, y0, x1, my);
        Subdivide(mx, my, x1, y1);
        Subdivide(x0, my, mx, y1);
        --m_depth;
    }

    void PlaceCorners(const BYTE values[4])
    {
        // Clockwise from the top left. Because index 0 stands for the last row and column, the
        // first subdivision reads all its corners from the last cell, values[2]. In a 1 by 1
        // pattern the last write wins.
        At(0, 0) = values[0];
        At(m_width - 1, 0) = values[1];
        At(m_width - 1, m_height - 1) = values[2];
        At(0, m_height - 1) = values[3];
    }

private:
    BYTE& At(int x, int y) { return m_cells[size_t(y) * size_t(m_width) + size_t(x)]; }

    // 0 marks a cell not yet computed, so values stay 1..255. The product
    // wraps as the 32-bit arithmetic it reproduces.
    BYTE Noise(int a, int b)
    {
        // Ranges from -16383 to 16384. With amplitude 160 and roughness 10 the largest value adds
        // 100 to the rounded mean of a and b; one level down it adds 50.
        const int r = (rand() & 0x7FFF) - 16383;
        const int32_t product = int32_t(uint32_t(int64_t(m_amplitude) * m_roughness * r));
        int value = (product >> 18) + ((a + b + 1) >> 1);
        return BYTE(value < 1 ? 1 : value > 255 ? 255 : value);
    }

    BYTE* m_cells;
    int m_width;
    int m_height;
    int m_roughness;
    int m_depth { 0 };
    int m_amplitude { 0 };
};

bool ValidSize(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxPlasmaResolution && height <= kMaxPlasmaResolution;
}

// An 8-bit square bitmap's bytes as one unpadded block and back.
template <typename Generate>
void IntoBitmap(Kernel::CBaseBitmap* bitmap, Generate generate)
{
    // Other depths and missing pixels leave the bitmap as it is.
    if (!bitmap || bitmap->GetBitsPerPixel() != 8 || !bitmap->GetBits())
        return;
    const int width = bitmap->Width(), height = bitmap->Height();
    if (!ValidSize(width, height))
        return;
    std::vector<BYTE> cells(size_t(width) * size_t(height));
    generate(cells.data(), width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap->GetBits(CPoint(0, y)), cells.data() + size_t(y) * size_t(width), size_t(width));
}

} // namespace

void GeneratePlasma(BYTE* cells, int width, int height, int seed, int roughness)
{
    if (!cells || !ValidSize(width, height))
        return;
    // Subdivision takes any nonzero cell as finished, so leftover bytes would survive in the
    // pattern.
    std::memset(cells, 0, size_t(width) * size_t(height));
    srand(unsigned(seed));
    BYTE corners[4];
    // Gives 1 to 254, never the 0 of an empty cell: the largest draw, 127, becomes 32385 >> 7 =
    // 253, plus 1.
    for (BYTE& corner : corners)
        corner = BYTE((((rand() >> 8) & 0x7F) * 255 >> 7) + 1);
    PlasmaGenerator generator(cells, width, height, roughness);
    generator.PlaceCorners(corners);
    generator.Subdivide(0, 0, width - 1, height - 1);
}

void GeneratePlasmaLevels(BYTE* cells, int width, int height, int seed, int roughness, BYTE start, BYTE end)
{
    if (!cells || !ValidSize(width, height))
        return;
    const int delta = int(end) - int(start);
    // Equal levels need no noise, and a span of 0 would divide by zero in the corner formula
    // below.
    if (delta == 0) {
        std::memset(cells, start, size_t(width) * size_t(height));
        return;
    }
    std::memset(cells, 0, size_t(width) * size_t(height));
    srand(unsigned(seed));
    const int span = std::abs(delta);
    BYTE corners[4];
    for (BYTE& corner : corners)
        corner = BYTE((((rand() & 0x7FFF) / span * (span - 1)) >> 7) + start + 1);
    PlasmaGenerator generator(cells, width, height, roughness);
    generator.PlaceCorners(corners);
    generator.Subdivide(0, 0, width - 1, height - 1);
    BYTE table[256];
    // Rescales the noise between the levels, rising or falling: from 50 to 150, cell 128 gives 100
    // and cell 255 gives 149, just short of the end.
    for (int c = 0; c < 256; ++c)
        table[c] = BYTE(int(start + double(c) * delta / 256.0));
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        cells[i] = table[cells[i]];
}

void GeneratePlasma(Kernel::CBaseBitmap* bitmap, int seed, int roughness)
{
    IntoBitmap(bitmap, [&](BYTE* cells, int w, int h) { GeneratePlasma(cells, w, h, seed, roughness); });
}

void GeneratePlasmaLevels(Kernel::CBaseBitmap* bitmap, int seed, int roughness, BYTE start, BYTE end)
{
    IntoBitmap(bitmap, [&](BYTE* cells, int w, int h) { GeneratePlasmaLevels(cells, w, h, seed, roughness, start, end); });
}

void RenderPlasma(Kernel::CBaseBitmap* target, int seed, int roughness, const CPoint* points, const COLORREF* colours,
                  const int* positions, int count, bool inverted, int resolution)
{
    if (!target || !points || !ValidSize(resolution, resolution))
        return;
    const int bits = target->GetBitsPerPixel();
    std::vector<BYTE> cells(size_t(resolution) * size_t(resolution));
    CMemoryBitmap pattern;
    if (bits == 8) {
        if (count < 1 || !colours)
            return;
        // Here the low byte of each colour is a level, not a colour. A single colour serves as
        // both ends and gives a flat pattern; the positions are not used.
        const BYTE start = BYTE(colours[0]), end = BYTE(count > 1 ? colours[1] : colours[0]);
        GeneratePlasmaLevels(cells.data(), resolution, resolution, seed, roughness, start, end);
        if (!pattern.Create(resolution, resolution, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0))
            return;
        for (int y = 0; y < resolution; ++y)
            std::memcpy(pattern.GetBits(CPoint(0, y)), cells.data() + size_t(y) * resolution, size_t(resolution));
    } else if (bits == 32) {
        const std::vector<DWORD> ramp = BuildColourRamp(count, colours, positions, target->GetColourOrder(), 256);
        // A cell can hold any value up to 255, so a shorter ramp would be read past its end.
        if (ramp.size() < 256)
            return;
        GeneratePlasma(cells.data(), resolution, resolution, seed, roughness);
        // The ramp is packed in the target's order, and so is the pattern:
        // its bytes pass through unchanged.
        if (!pattern.Create(resolution, resolution, 24, target->GetColourOrder(), Kernel::Origin_TopDown, false, 0))
            return;
        for (int y = 0; y < resolution; ++y) {
            BYTE* out = pattern.GetBits(CPoint(0, y));
            const BYTE* in = cells.data() + size_t(y) * resolution;
            for (int x = 0; x < resolution; ++x, out += 3) {
                const DWORD entry = ramp[in[x]];
                // The pattern has three bytes per pixel, so the entry's top byte is dropped.
                out[0] = BYTE(entry);
                out[1] = BYTE(entry >> 8);
                out[2] = BYTE(entry >> 16);
            }
        }
    } else {
        return;
    }
    // Both branches meet here with the pattern complete; the points place it as the centre and
    // half-axis ends of a tile.
    RenderTiledBitmap(target, &pattern, points[0], points[1], points[2], inverted);
}
