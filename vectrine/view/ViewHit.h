// What lies under a point of the view: nothing, a drawing object, or a part
// of the current tool (kinds 2 and up, the tool's own).
#pragma once

#include "model/objects/ObjectsForward.h"

struct CViewHit
{
    enum { None = 0, Object = 1 };

    int m_nKind { None };
    CBaseDoPtr m_object;
    int m_nSpread { -1 };
    // The tool's own detail of a tool part.
    int m_nPart { 0 };
};
