/*
 * Creates a palette from a LOGPALETTE and keeps a table of its colours in ascending order of the
 * number Hue returns.
 */
#include "model/pictures/StandardPalette.h"

#include <algorithm>
#include <utility>

int CStandardPalette::Hue(BYTE red, BYTE green, BYTE blue)
{
    // The usual hue, lightness and saturation on a 0 to 240 scale.
    constexpr int kScale = 240;
    const int high = std::max({ red, green, blue });
    const int low = std::min({ red, green, blue });
    // Greys have no hue; returning here also avoids dividing by a zero range.
    if (high == low)
        return 0;
    const int range = high - low;
    // Each distance from the highest channel is scaled to 0 to 40, rounded. For 255, 128, 0 these
    // are 0, 20 and 40, so the hue is 40 - 20 = 20.
    const int r = ((high - red) * (kScale / 6) + range / 2) / range;
    const int g = ((high - green) * (kScale / 6) + range / 2) / range;
    const int b = ((high - blue) * (kScale / 6) + range / 2) / range;
    int hue = 0;
    if (red == high)
        hue = b - g;
    else if (green == high)
        hue = kScale / 3 + r - b;
    else
        hue = 2 * kScale / 3 + g - r;
    if (hue < 0)
        hue += kScale;
    if (hue > kScale)
        hue -= kScale;
    return hue;
}

void CStandardPalette::SortByHue(std::vector<RGBQUAD>& table)
{
    auto hueOf = [](const RGBQUAD& q) { return Hue(q.rgbBlue, q.rgbGreen, q.rgbRed); };
    // Compares each pair, so time grows with the square of the table. Entries of equal hue may
    // change their relative order.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (hueOf(table[j]) < hueOf(table[i]))
                std::swap(table[i], table[j]);
}

bool CStandardPalette::Create(const LOGPALETTE* palette)
{
    if (!palette || palette->palNumEntries == 0 || !CreatePalette(const_cast<LOGPALETTE*>(palette)))
        return false;
    const UINT count = palette->palNumEntries;
    std::vector<PALETTEENTRY> entries(count);
    if (GetPaletteEntries(0, count, entries.data()) != count)
        return false;
    // The table is replaced only after a complete read. Once sorted, its positions no longer match
    // the palette's indices.
    m_table.resize(count);
    for (UINT i = 0; i < count; ++i)
        m_table[i] = RGBQUAD { entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0 };
    SortByHue(m_table);
    return true;
}
