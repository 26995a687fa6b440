/*
 * Implements the MFC run-time class information for CLinesCT, based on CBaseCt.
 */
#include "commands/targets/LinesCT.h"

IMPLEMENT_DYNAMIC(CLinesCT, CBaseCt)
