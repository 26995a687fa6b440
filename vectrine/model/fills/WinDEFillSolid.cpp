/*
 * Stores, paints, copies and compares a fill made of a single colour, adding that colour to what
 * the base class does.
 */
#include "model/fills/WinDEFillSolid.h"

#include "model/fills/ColourRamp.h"

IMPLEMENT_SERIAL(WinDEFillSolid, WinDEFill, VERSIONABLE_SCHEMA | 10)

void WinDEFillSolid::Serialize(CArchive& ar)
{
    WinDEFill::Serialize(ar);
    m_colour.Serialize(ar);
}

void WinDEFillSolid::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    FillBitmapWithColour(bitmap, GetShadedSolidColour());
}

void WinDEFillSolid::CopyFrom(const WinDEFill& other)
{
    WinDEFill::CopyFrom(other);
    // Another kind of fill passes on only its base part, and the colour here stays as it was.
    if (const WinDEFillSolid* solid = dynamic_cast<const WinDEFillSolid*>(&other))
        m_colour = solid->m_colour;
}

bool WinDEFillSolid::IsEqual(const WinDEFill& other) const
{
    const WinDEFillSolid* solid = dynamic_cast<const WinDEFillSolid*>(&other);
    return WinDEFill::IsEqual(other) && solid && m_colour.IsEqual(solid->m_colour);
}
