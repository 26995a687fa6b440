// CDo3dEffects: the instant 3-D effect of one filled object.
#pragma once

#include "model/effects/Do3dBaseEffects.h"

class CDo3dEffects : public CDo3dBaseEffects
{
    DECLARE_SERIAL(CDo3dEffects)
public:
    CDo3dEffects() = default;
};
