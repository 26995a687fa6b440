// The version byte each level of an older style writes: the current one when
// storing, the stored one (10 to current) when loading.
#pragma once

#include "model/objects/ObjectWa.h"

inline int SerializeStyleVersion(CArchive& ar, int current)
{
    int version = current;
    SerializeSchemaWa(ar, version, current);
    return version;
}
