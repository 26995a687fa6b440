/*
 * Implements the MFC run-time class information for CLineAsObjectCt, based on CBaseCt.
 */
#include "commands/targets/LineAsObjectCt.h"

IMPLEMENT_DYNAMIC(CLineAsObjectCt, CBaseCt)
