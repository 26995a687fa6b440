/*
 * Archives the enabled switch as one byte, ahead of the derived effects' own fields.
 */
#include <Raster/LayerEffect.h>

namespace Raster {

void CLayerEffect::Serialize(CArchive& ar, LONG)
{
    if (ar.IsStoring()) {
        ar << BYTE(m_enabled ? 1 : 0);
    } else {
        BYTE enabled = 0;
        ar >> enabled;
        m_enabled = enabled != 0;
    }
}

} // namespace Raster
