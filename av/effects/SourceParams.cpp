#include "effects/SourceParams.h"

#include <cmath>

namespace QuarnAV {

bool CSourceParams::operator==(const CSourceParams& other) const
{
    return !IsUsingProgress() || std::fabs(GetProgress() - other.GetProgress()) <= 1e-6;
}

} // namespace QuarnAV
