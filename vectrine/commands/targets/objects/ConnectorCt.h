// CConnectorCt: the command target of the router kind of connectors and the
// obstructive property of objects. It is made for every view in its place of
// the registration order; its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CConnectorCt : public CBaseCt
{
    DECLARE_DYNAMIC(CConnectorCt)
public:
    CConnectorCt() = default;
};
