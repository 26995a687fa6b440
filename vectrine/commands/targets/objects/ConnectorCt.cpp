#include "commands/targets/objects/ConnectorCt.h"

IMPLEMENT_DYNAMIC(CConnectorCt, CBaseCt)
