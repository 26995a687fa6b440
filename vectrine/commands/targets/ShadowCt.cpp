/*
 * Defines the MFC run-time class record of CShadowCt, based on CBaseCt.
 */
#include "commands/targets/ShadowCt.h"

IMPLEMENT_DYNAMIC(CShadowCt, CBaseCt)
