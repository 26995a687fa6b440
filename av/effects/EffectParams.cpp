/*
 * Reads and writes the archive part that effect sets share, choosing the base part by the schema
 * found.
 */
#include "effects/EffectParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV {

namespace {
constexpr LONG kEffectParamsSchema = 11;
} // namespace

void CEffectParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, kEffectParamsSchema);
    // Storing takes the other branch whatever the schema, so old records are read but not written.
    if (!ar.IsStoring() && schema <= 10)
        CParams::Serialize(ar);
    else
        CVideoParams::Serialize(ar);
}

} // namespace QuarnAV
