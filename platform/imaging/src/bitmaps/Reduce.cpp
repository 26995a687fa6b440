// Colour reduction to a palette of at most 256 colours, chosen for the
// picture or given, with no dithering, ordered dithering or error diffusion.
#include <vnimaging.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Channels are int rather than BYTE so that dither offsets and error terms can be added before
// clamping.
struct Rgb {
    int r, g, b;
};

// Reads one pixel as red, green, blue whatever the storage. The depth must be 8, 24 or 32, which
// ImgColourReduce checks before the first call. An 8-bit bitmap without a palette is taken as
// grey.
Rgb SourcePixel(const IMGBITMAPHANDLE* bitmap, const BYTE* row, LONG x)
{
    if (bitmap->BitsPerPixel == 8) {
        const BYTE v = row[x];
        if (!bitmap->PaletteCount)
            return { v, v, v };
        // An index at or beyond PaletteCount becomes black instead of reading an entry that is not
        // in use.
        const RGBQUAD c = v < bitmap->PaletteCount ? bitmap->Palette[v] : RGBQUAD {};
        return { c.rgbRed, c.rgbGreen, c.rgbBlue };
    }
    // At 32 bits the step is 4 bytes and the fourth byte is ignored, so alpha plays no part in the
    // reduction.
    const BYTE* p = row + x * (bitmap->BitsPerPixel / 8);
    if (bitmap->Order == IMG_ORDER_BGR)
        return { p[2], p[1], p[0] };
    return { p[0], p[1], p[2] };
}

// Cells of 5 bits a channel, for choosing a palette.
struct Cell {
    unsigned count = 0;
    // Sums of the full 8-bit channels, not of the 5-bit ones, so a palette entry is the true mean
    // of its pixels rather than the centre of a cell.
    unsigned long long r = 0, g = 0, b = 0;
};

struct Box {
    std::vector<int> cells;  // indexes of occupied cells
    unsigned long long weight = 0;
};

// Channel 0 is red in bits 10 to 14, 1 is green in bits 5 to 9, 2 is blue in bits 0 to 4. This
// must match the packing in ImgColourReduce.
int CellChannel(int cell, int channel) { return (cell >> (10 - 5 * channel)) & 31; }

// Median cut over the occupied cells: the box of the most pixels whose
// colours spread is split along its longest side at its weighted median.
std::vector<RGBQUAD> ChoosePalette(const std::vector<Cell>& cells, UINT colours)
{
    // Starts with one box of all occupied cells; each pass of the loop below turns one box into
    // two.
    std::vector<Box> boxes(1);
    for (int i = 0; i < int(cells.size()); ++i)
        if (cells[i].count) {
            boxes[0].cells.push_back(i);
            boxes[0].weight += cells[i].count;
        }
    while (boxes.size() < colours) {
        int best = -1, bestSide = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            // A box of one cell cannot be divided. When no other kind is left the loop stops early
            // and the palette has fewer entries than asked for.
            if (boxes[i].cells.size() < 2)
                continue;
            if (best < 0 || boxes[i].weight > boxes[best].weight)
                best = i;
        }
        if (best < 0)
            break;
        // This reference points into boxes, and the push_back at the end of the pass may move the
        // storage, so box must not be used after it.
        Box& box = boxes[best];
        int longest = 0;
        // Cells in a box are distinct, so with two or more at least one channel has a spread above
        // 0 and bestSide is set afresh. On a tie the earlier channel wins.
        for (int channel = 0; channel < 3; ++channel) {
            int low = 31, high = 0;
            for (int cell : box.cells) {
                low = std::min(low, CellChannel(cell, channel));
                high = std::max(high, CellChannel(cell, channel));
            }
            if (high - low > longest)
                longest = high - low, bestSide = channel;
        }
        std::sort(box.cells.begin(), box.cells.end(),
                  [&](int a, int b) { return CellChannel(a, bestSide) < CellChannel(b, bestSide); });
        unsigned long long half = 0;
        // split is the number of cells that stay in the lower box. With counts 5, 1, 1, 1 (weight
        // 8) the first cell already gives 2 * 5 >= 8, so split is 1.
        size_t split = 1;
        for (; split < box.cells.size(); ++split) {
            half += cells[box.cells[split - 1]].count;
            if (2 * half >= box.weight)
                break;
        }
        // Keeps at least one cell for the upper box. With counts 1, 1, 1, 5 the half is reached
        // only by the last cell, the loop runs out at split 4, and this brings it back to 3.
        split = std::min(split, box.cells.size() - 1);
        Box upper;
        upper.cells.assign(box.cells.begin() + std::ptrdiff_t(split), box.cells.end());
        box.cells.resize(split);
        box.weight = 0;
        for (int cell : box.cells)
            box.weight += cells[cell].count;
        for (int cell : upper.cells)
            upper.weight += cells[cell].count;
        boxes.push_back(std::move(upper));
    }
    std::vector<RGBQUAD> palette;
    for (const Box& box : boxes) {
        unsigned long long n = 0, r = 0, g = 0, b = 0;
        for (int cell : box.cells)
            n += cells[cell].count, r += cells[cell].r, g += cells[cell].g, b += cells[cell].b;
        // Adding n / 2 rounds the mean to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3. The
        // fields of RGBQUAD go blue, green, red. A box without pixels adds no entry.
        if (n)
            palette.push_back(RGBQUAD { BYTE((b + n / 2) / n), BYTE((g + n / 2) / n), BYTE((r + n / 2) / n), 0 });
    }
    return palette;
}

// Finds the palette index closest to a colour and remembers the answer for each exact colour. It
// keeps a reference to the palette, so the palette must outlive it and must not change, or
// remembered indexes would be wrong.
class NearestColour
{
public:
    explicit NearestColour(const std::vector<RGBQUAD>& palette) : m_palette(palette) {}

    // The channels must lie in 0 to 255, or they would overlap in the key; the dithering code
    // clamps before calling.
    BYTE operator()(int r, int g, int b)
    {
        const unsigned key = unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b);
        if (const auto found = m_cache.find(key); found != m_cache.end())
            return found->second;
        int best = 0;
        // -1 marks that nothing has been compared yet. The strict comparison below keeps the
        // lowest index when two entries are equally near.
        long bestDistance = -1;
        for (int i = 0; i < int(m_palette.size()); ++i) {
            const long dr = r - m_palette[i].rgbRed, dg = g - m_palette[i].rgbGreen, db = b - m_palette[i].rgbBlue;
            // Squared distance weighted 3, 4, 2, so a difference in green counts most and one in
            // blue least. The largest value, 9 * 255 * 255 = 585225, fits a long easily.
            const long distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (bestDistance < 0 || distance < bestDistance)
                best = i, bestDistance = distance;
        }
        // Bounds the memory for pictures with very many colours. Emptying the cache costs only
        // repeated searches, never a different answer.
        if (m_cache.size() > (1u << 20))
            m_cache.clear();
        m_cache.emplace(key, BYTE(best));
        return BYTE(best);
    }

private:
    const std::vector<RGBQUAD>& m_palette;
    std::unordered_map<unsigned, BYTE> m_cache;
};

// How far apart the palette's colours lie: the median, over its entries, of
// the largest channel difference to the nearest other entry. An ordered
// pattern spreads each pixel by that much.
int PaletteStep(const std::vector<RGBQUAD>& palette)
{
    // A single colour has no neighbour; a step of 0 makes the ordered offset 0 everywhere.
    if (palette.size() < 2)
        return 0;
    std::vector<int> nearest;
    for (size_t i = 0; i < palette.size(); ++i) {
        // Stays at 255 if all the other entries have the same colour as this one.
        int least = 255;
        for (size_t j = 0; j < palette.size(); ++j) {
            if (i == j)
                continue;
            const int d = std::max({ std::abs(palette[i].rgbRed - palette[j].rgbRed),
                                     std::abs(palette[i].rgbGreen - palette[j].rgbGreen),
                                     std::abs(palette[i].rgbBlue - palette[j].rgbBlue) });
            // Repeated colours are skipped; otherwise a palette padded with duplicates would have
            // a step of 0 and no visible pattern.
            if (d > 0)
                least = std::min(least, d);
        }
        nearest.push_back(least);
    }
    // Only the middle element has to be in place, so a full sort is not needed. Black and white
    // alone give 255; 16 evenly spaced greys give 17.
    std::nth_element(nearest.begin(), nearest.begin() + std::ptrdiff_t(nearest.size() / 2), nearest.end());
    return nearest[nearest.size() / 2];
}

// Threshold matrix holding 0 to 63 once each, repeated every 8 pixels both ways. High and low
// values alternate, so neighbouring pixels are pushed in opposite directions.
constexpr std::array<std::array<int, 8>, 8> kBayer { {
    { 0, 32, 8, 40, 2, 34, 10, 42 },
    { 48, 16, 56, 24, 50, 18, 58, 26 },
    { 12, 44, 4, 36, 14, 46, 6, 38 },
    { 60, 28, 52, 20, 62, 30, 54, 22 },
    { 3, 35, 11, 43, 1, 33, 9, 41 },
    { 51, 19, 59, 27, 49, 17, 57, 25 },
    { 15, 47, 7, 39, 13, 45, 5, 37 },
    { 63, 31, 55, 23, 61, 29, 53, 21 },
} };

} // namespace

// Works in two passes: settle the palette, then map each pixel to an index. The result is built in
// a local handle and stored in pDest at the very end, so a failure return leaves pDest untouched.
int ImgColourReduce(IMGBITMAPHANDLE* pDest, const IMGBITMAPHANDLE* pSource, const RGBQUAD* pPalette, UINT uColours,
                    int dither)
{
    if (!pDest || pDest == pSource || !pSource || !pSource->Data || pSource->Width <= 0 || pSource->Height <= 0)
        return IMG_ERROR_INV_PARAMETER;
    // A given palette may hold a single colour, but a chosen one needs room for at least two. The
    // limit of 256 lets an index fit a byte.
    if ((pSource->BitsPerPixel != 8 && pSource->BitsPerPixel != 24 && pSource->BitsPerPixel != 32) ||
        (pPalette ? uColours < 1 : uColours < 2) || uColours > 256 || dither < IMG_DITHER_NONE ||
        dither > IMG_DITHER_DIFFUSION)
        return IMG_ERROR_INV_PARAMETER;
    const LONG width = pSource->Width, height = pSource->Height;
    std::vector<RGBQUAD> palette;
    try {
        if (pPalette) {
            palette.assign(pPalette, pPalette + uColours);
        } else {
            // The picture's own colours when there are few enough, else a
            // palette chosen over 15-bit cells.
            std::unordered_map<unsigned, unsigned> exact;
            std::vector<Cell> cells(1 << 15);
            for (LONG y = 0; y < height; ++y) {
                const BYTE* row = ImgGetRow(pSource, y);
                for (LONG x = 0; x < width; ++x) {
                    const Rgb c = SourcePixel(pSource, row, x);
                    // The map grows to at most uColours + 1 entries; the one extra is enough to
                    // show that there are too many colours. For 16 colours, the 17th distinct one
                    // ends the collecting.
                    if (exact.size() <= uColours)
                        exact.emplace(unsigned(c.r) << 16 | unsigned(c.g) << 8 | unsigned(c.b), 0);
                    // Drops the low 3 bits of each channel. The colour (255, 128, 7) gives 31, 16
                    // and 0, so cell 31 * 1024 + 16 * 32 = 32256.
                    Cell& cell = cells[(c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)];
                    ++cell.count, cell.r += c.r, cell.g += c.g, cell.b += c.b;
                }
            }
            if (exact.size() <= uColours) {
                std::vector<unsigned> colours;
                for (const auto& entry : exact)
                    colours.push_back(entry.first);
                // The map has no defined order, so sorting makes the palette the same on each run:
                // by red, then green, then blue, darkest red first.
                std::sort(colours.begin(), colours.end());
                for (unsigned c : colours)
                    palette.push_back(RGBQUAD { BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0 });
            } else {
                palette = ChoosePalette(cells, uColours);
            }
        }
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
    IMGBITMAPHANDLE reduced;
    int result = ImgCreateBitmap(&reduced, width, height, 8);
    if (result != IMG_SUCCESS)
        return result;
    // Made only once the palette is final, because it refers to the vector instead of copying it.
    NearestColour nearest(palette);
    const int step = dither == IMG_DITHER_ORDERED ? PaletteStep(palette) : 0;
    // Error diffusion: this row's and the next row's errors, one pixel of
    // room each side.
    std::vector<std::array<int, 3>> errors, next;
    try {
        if (dither == IMG_DITHER_DIFFUSION)
            errors.assign(size_t(width) + 2, {}), next.assign(size_t(width) + 2, {});
    } catch (const std::bad_alloc&) {
        // The bitmap already exists here and no one else holds it, so it has to be freed before
        // leaving.
        ImgFreeBitmap(&reduced);
        return IMG_ERROR_NO_MEMORY;
    }
    const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    for (LONG y = 0; y < height; ++y) {
        const BYTE* in = ImgGetRow(pSource, y);
        BYTE* out = ImgGetRow(&reduced, y);
        for (LONG x = 0; x < width; ++x) {
            Rgb c = SourcePixel(pSource, in, x);
            if (dither == IMG_DITHER_ORDERED) {
                // Thresholds centred on 0, from -step/2 to +step/2.
                const int offset = ((2 * kBayer[y & 7][x & 7] + 1) * step) / 128 - step / 2;
                // With a step of 64, matrix value 0 gives 64 / 128 - 32 = -32 and value 63 gives
                // 127 * 64 / 128 - 32 = 31. All three channels move by the same amount.
                c = { clamp(c.r + offset), clamp(c.g + offset), clamp(c.b + offset) };
            } else if (dither == IMG_DITHER_DIFFUSION) {
                // Slot x + 1 belongs to pixel x, so the writes to the left and right neighbours
                // need no edge tests. Errors are stored in sixteenths and divided only here, which
                // lets small shares add up first.
                const auto& e = errors[size_t(x) + 1];
                c = { clamp(c.r + e[0] / 16), clamp(c.g + e[1] / 16), clamp(c.b + e[2] / 16) };
            }
            const BYTE index = nearest(c.r, c.g, c.b);
            out[x] = index;
            if (dither == IMG_DITHER_DIFFUSION) {
                const RGBQUAD& p = palette[index];
                // Measured from the clamped colour, so error beyond 0 or 255 is dropped instead of
                // building up along a row.
                const int diff[3] = { c.r - p.rgbRed, c.g - p.rgbGreen, c.b - p.rgbBlue };
                for (int k = 0; k < 3; ++k) {
                    // The weights 7, 3, 5 and 1 add up to 16, so the whole error is handed on. A
                    // difference of 32 sends 14 to the right, and 6, 10 and 2 to the row below.
                    errors[size_t(x) + 2][k] += diff[k] * 7;
                    next[size_t(x)][k] += diff[k] * 3;
                    next[size_t(x) + 1][k] += diff[k] * 5;
                    next[size_t(x) + 2][k] += diff[k];
                }
            }
        }
        if (dither == IMG_DITHER_DIFFUSION) {
            // The row below becomes the current one; the other buffer still holds used errors and
            // must be cleared before it collects new ones.
            errors.swap(next);
            std::fill(next.begin(), next.end(), std::array<int, 3> {});
        }
    }
    reduced.Order = pSource->Order;
    reduced.XResolution = pSource->XResolution;
    reduced.YResolution = pSource->YResolution;
    // May be lower than uColours when the palette was chosen and the picture has fewer colours. A
    // given palette keeps its order and length, so the indexes match the caller's.
    reduced.PaletteCount = UINT(palette.size());
    std::memcpy(reduced.Palette, palette.data(), palette.size() * sizeof(RGBQUAD));
    *pDest = reduced;
    return IMG_SUCCESS;
}
