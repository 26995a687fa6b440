// The drop shadow of one object, as the shadow tool and the shadow context
// toolbar set it.
#pragma once

class CBaseDo;

namespace Raster {
class CDropShadowEffect;
}

// Puts the shadow into the object's effects, keeping its other effects; a
// disabled shadow takes the shadow off (and the effects holder goes when
// nothing else is left in it).
void SetObjectShadow(CBaseDo* pObject, const Raster::CDropShadowEffect& shadow);
