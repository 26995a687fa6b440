// How a sheet is drawn: the composite (none mode) or one ink plate of a
// separation. A plate draws each colour as the grey of its ink on that plate.
#pragma once

#include <afxstr.h>
#include <windef.h>

#include <vector>

namespace QuarnUiGdi {

class CSeparationDrawMode
{
public:
    enum Plate : int { PlateNone = 0, PlateCyan = 1, PlateMagenta = 2, PlateYellow = 3, PlateBlack = 4 };

    CSeparationDrawMode() = default;
    explicit CSeparationDrawMode(int plate) : m_plate(plate) {}

    int GetPlate() const { return m_plate; }
    bool IsNone() const { return m_plate == PlateNone; }
    // The plate's name ("Cyan" ...); empty for the composite.
    CString GetName() const;
    // The ink of a colour on this plate, 0 (none) to 255 (full), by the
    // plain under-colour-removal separation; the composite answers 0.
    BYTE GetInk(COLORREF colour) const;
    // The colour the plate is proofed in: white with no ink, black with full.
    COLORREF Separate(COLORREF colour) const;

    // The four process plates in printing order.
    static std::vector<CSeparationDrawMode> ProcessPlates();

private:
    int m_plate { PlateNone };
};

} // namespace QuarnUiGdi
