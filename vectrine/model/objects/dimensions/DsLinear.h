// CDsLinear: the style of a dimension that measures a distance; it keeps
// to length units.
#pragma once

#include "model/objects/dimensions/DsBase.h"

class CDsLinear : public CDsBase
{
    DECLARE_SERIAL(CDsLinear)
public:
    CDsLinear() = default;

    void SetUnits(int units) override;
};
