/*
 * Gives CConnectorCt its MFC run-time class record, based on CBaseCt.
 */
#include "commands/targets/ConnectorCt.h"

IMPLEMENT_DYNAMIC(CConnectorCt, CBaseCt)
