// Which kind of colour a colour is, as the colour models choose by it.
#pragma once

#include <QuarnGDI/colour/Colour.h>

#include <cstring>

// A spot (Pantone) colour: tints run 0 to 100 only.
inline bool IsSpotColour(const QuarnGDI::CColour& colour)
{
    const CRuntimeClass* pClass = colour.GetRuntimeClass();
    return pClass != nullptr && pClass->m_lpszClassName != nullptr &&
           std::strcmp(pClass->m_lpszClassName, "CPantoneColour") == 0;
}
