#include "model/effects/Do3dEffects.h"

IMPLEMENT_SERIAL(CDo3dEffects, CDo3dBaseEffects, VERSIONABLE_SCHEMA | 10)
