/*
 * Implements the MFC run-time class information for CFillsCT, based on CBaseCt.
 */
#include "commands/targets/FillsCT.h"

IMPLEMENT_DYNAMIC(CFillsCT, CBaseCt)
