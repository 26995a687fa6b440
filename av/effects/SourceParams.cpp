/*
 * Reads and writes the archive part shared by procedural sources, and gives their default
 * comparison and bounding box.
 */
#include "effects/SourceParams.h"

#include "engine/archive/PersistRef.h"
#include "engine/formats/DIBFormat.h"

#include <cmath>

namespace QuarnAV {

namespace {
constexpr LONG kSourceParamsSchema = 12;
} // namespace

void CSourceParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, kSourceParamsSchema);
    if (schema >= 12) {
        CVideoParams::Serialize(ar);
        return;
    }
    CParams::Serialize(ar);
    if (schema == 11) {
        // The format is read to move the archive past its bytes; without this, whatever follows
        // would be read from the wrong place.
        CDIBFormat older(CSize(320, 240));
        older.Serialize(ar);
    }
}

bool CSourceParams::operator==(const CSourceParams& other) const
{
    return !IsUsingProgress() || std::fabs(GetProgress() - other.GetProgress()) <= 1e-6;
}

bool CSourceParams::operator==(const CParams& other) const
{
    const auto* source = dynamic_cast<const CSourceParams*>(&other);
    // Calls the virtual comparison of two sources, so a kind's own override decides.
    return source && *this == *source;
}

CRect CSourceParams::GetBBox(const CDIBFormat& format, double) const
{
    return CRect(0, 0, format.GetWidth(), format.GetHeight());
}

} // namespace QuarnAV
