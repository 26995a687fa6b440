// Archive form of a gain: the level in dB, minus infinity as the IEEE value.
#include "engine/archive/PersistRef.h"
#include "engine/audio/Gain.h"

#include <afx.h>

namespace QuarnAV {

void CGain::Serialize(CArchive& ar)
{
    SerializeSchema(ar, 10);
    SerializeDouble(ar, m_dB);
}

} // namespace QuarnAV
