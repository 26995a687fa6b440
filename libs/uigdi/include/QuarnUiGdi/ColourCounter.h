// CColourCounter: the colours an imposition's printed sheets use, as the
// print sheet's separations page lists them. A program's counter draws the
// sheets through the rendering library's colour-counting draw mode and fills
// the list and the mode's flag byte; the counter owns the colours.
#pragma once

#include "QuarnUiGdiForward.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <windef.h>

#include <vector>

namespace QuarnUiGdi {

class CColourCounter
{
public:
    CColourCounter() = default;
    CColourCounter(const CColourCounter&) = delete;
    CColourCounter& operator=(const CColourCounter&) = delete;
    virtual ~CColourCounter();

    // Counts again (the list is replaced) and returns how many colours were
    // found; with findDarkest the darkest colour comes first.
    virtual int Count(const CImposition& imposition, bool findDarkest) = 0;

    int GetColourCount() const { return static_cast<int>(m_colours.size()); }
    const QuarnGDI::CColour* GetColour(int i) const;
    // The counting draw mode's flags (QuarnGDI::CDrawModeColourCount).
    BYTE GetFlags() const { return m_flags; }

protected:
    void ClearColours();

    std::vector<QuarnGDI::CColour*> m_colours;
    BYTE m_flags { 0 };
};

} // namespace QuarnUiGdi
