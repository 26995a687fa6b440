/*
 * Supplies the defaults for a kind without values of its own: sets compare equal whatever the
 * other is, so kinds with values must override the comparison.
 */
#include "records/Params.h"

#include "engine/archive/PersistRef.h"

namespace QuarnAV {

void CParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, 10);
    Kernel::CRefCount::Serialize(ar);
}

CParams* CParams::TweenParams(double, const CParams*) const
{
    return nullptr;
}

bool CParams::SetIntoTarget(CParamsTarget*) const
{
    return false;
}

bool CParams::operator==(const CParams&) const
{
    return true;
}

} // namespace QuarnAV
