// CMYK colours to the screen's RGB: through a mapping table file when one
// is loaded, else by the plain subtractive formula.
//
// Table file (ours): the 8 bytes "QCMYKMAP", one byte n (2..33), then n^4
// RGB triples, c slowest and k fastest, grid point i standing for i/(n-1)
// of full ink. Colours between grid points are interpolated over the 16
// surrounding points.
#pragma once

#include <afxstr.h>
#include <windef.h>

#include <vector>

namespace QuarnGDI {

class CCMYK_Mapper
{
public:
    // The process-wide mapper; the first call with a path loads that table,
    // later paths replace it unless it is semi-permanent.
    static CCMYK_Mapper& Instance(LPCTSTR tablePath = nullptr);
    // A semi-permanent table stays until the process ends.
    static void SetSemiPerm(bool semiPermanent);
    static bool IsSemiPerm();

    // False (the formula then serves) when the file is missing or damaged.
    bool Load(LPCTSTR tablePath);
    bool HasTable() const { return m_size != 0; }
    void Unload();

    // Ink levels 0..255.
    COLORREF MapToRGB(BYTE c, BYTE m, BYTE y, BYTE k) const;

private:
    CCMYK_Mapper() = default;

    int m_size { 0 };
    std::vector<BYTE> m_table;
};

}  // namespace QuarnGDI
