// Archive form of a gain: the level in dB, minus infinity as the IEEE value.
#include "PersistRef.h"
#include "Gain.h"

#include <afx.h>

namespace QuarnAV {

void CGain::Serialize(CArchive& ar)
{
    SerializeSchema(ar, 10);
    SerializeDouble(ar, m_dB);
}

} // namespace QuarnAV
