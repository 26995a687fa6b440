// The program's standard palette: the Windows palette, its colours as a
// blue-green-red-zero table sorted by hue, and the same colours as the
// imaging toolkit's palette, for converting and drawing DIBs.
#pragma once

#include <afxgdi.h>

#include <vnimaging.h>

#include <vector>

class CStandardPalette : public CPalette
{
public:
    CStandardPalette() = default;
    ~CStandardPalette() override = default;

    // Creates the Windows palette, reads its entries back and keeps them
    // sorted by hue. The Windows palette keeps the built-in order, which the
    // program's palette indexes name.
    bool Create(const LOGPALETTE* palette);

    // Blue, green, red, 0 for each entry, in hue order.
    const std::vector<RGBQUAD>& GetTable() const { return m_table; }
    // The toolkit's palette of the same colours.
    const RGBQUAD* GetToolkitPalette() const { return m_table.empty() ? nullptr : m_table.data(); }
    UINT GetToolkitPaletteCount() const { return static_cast<UINT>(m_table.size()); }

    // Hue of a colour on the 0 to 240 scale (0 for greys).
    static int Hue(BYTE red, BYTE green, BYTE blue);
    // In place: a later entry of smaller hue is exchanged into each place in
    // turn. The hue is taken of an entry's bytes in table order (blue first)
    // as red, green and blue.
    static void SortByHue(std::vector<RGBQUAD>& table);

private:
    std::vector<RGBQUAD> m_table;
};
