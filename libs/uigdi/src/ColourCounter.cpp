/*
 * Holds heap-allocated colours that it owns: GetColour gives null outside the list, and clearing
 * deletes each colour and resets the flags.
 */
#include "QuarnUiGdi/ColourCounter.h"

#include <QuarnGDI/colour/Colour.h>

namespace QuarnUiGdi {

CColourCounter::~CColourCounter()
{
    ClearColours();
}

const QuarnGDI::CColour* CColourCounter::GetColour(int i) const
{
    return i >= 0 && i < GetColourCount() ? m_colours[i] : nullptr;
}

void CColourCounter::ClearColours()
{
    for (QuarnGDI::CColour* p : m_colours)
        delete p;
    m_colours.clear();
    m_flags = 0;
}

} // namespace QuarnUiGdi
