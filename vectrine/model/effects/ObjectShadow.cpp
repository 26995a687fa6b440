/*
 * Builds the change on a local copy of the object's effects, then passes that copy to the object's
 * SetEffects.
 */
#include "model/effects/ObjectShadow.h"

#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"

#include <Raster/DropShadowEffect.h>

void SetObjectShadow(CBaseDo* pObject, const Raster::CDropShadowEffect& shadow)
{
    CDoFX effects(pObject);
    effects.CopyFrom(*pObject->GetEffectsHolder());
    effects.SetEffect(shadow);
    effects.DropIfEmpty();
    pObject->SetEffects(&effects);
}
