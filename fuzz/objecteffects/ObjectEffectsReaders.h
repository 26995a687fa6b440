// The readers the effects fuzz target drives, chosen by an input's first
// byte: the layer-effects holder's part, a 3-D effect's part (of an object
// and of a group), and an instant-effect presets file.
#pragma once

#include "model/effects/Do3dEffects.h"
#include "model/effects/Do3dGroupEffects.h"
#include "model/effects/DoFX.h"
#include "model/tables/gallery/InstantEffectsTable.h"

#include <afx.h>

namespace ObjectEffectsFuzz {

enum Reader : unsigned char { Holder = 0, Effect3d = 1, Group3d = 2, Presets = 3, Count = 4 };

template <class F>
void WithReader(unsigned char kind, F&& f)
{
    switch (kind % Count) {
    case Holder: {
        CDoFX fx(nullptr);
        f(fx);
        break;
    }
    case Effect3d: {
        CDo3dEffects effects;
        f(effects);
        break;
    }
    case Group3d: {
        CDo3dGroupEffects effects;
        f(effects);
        break;
    }
    default: {
        CInstantEffectsTable table;
        f(table);
        break;
    }
    }
}

} // namespace ObjectEffectsFuzz
