/*
 * Fills the preview with one grey made from a stored level. Streams carry the base part and then
 * that level; CopyFrom changes nothing unless the source is also solid.
 */
#include "model/transparency/WinDETransSolid.h"

#include "model/fills/ColourRamp.h"
#include "model/objects/ObjectWa.h"

IMPLEMENT_SERIAL(WinDETransSolid, WinDETrans, VERSIONABLE_SCHEMA | 10)

void WinDETransSolid::Serialize(CArchive& ar)
{
    WinDETrans::Serialize(ar);
    SerializeLong(ar, m_level);
}

void WinDETransSolid::CopyFrom(const WinDETrans& other)
{
    if (const auto* solid = dynamic_cast<const WinDETransSolid*>(&other))
        m_level = solid->m_level;
}

void WinDETransSolid::Render(Kernel::CBaseBitmap* bitmap, bool, bool, bool)
{
    FillBitmapWithColour(bitmap, PreviewGrey(m_level));
}
