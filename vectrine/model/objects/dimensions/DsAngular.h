// CDsAngular: the style of an angular dimension. Its text always sits in
// the arc, and it keeps to angle units.
#pragma once

#include "model/objects/dimensions/DsBase.h"

class CDsAngular : public CDsBase
{
    DECLARE_SERIAL(CDsAngular)
public:
    CDsAngular();

    void SetUnits(int units) override;
    void SetTextPosition(int) override {}
};
