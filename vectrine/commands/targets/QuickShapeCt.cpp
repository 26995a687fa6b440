/*
 * Defines the MFC run-time class record of CQuickShapeCt, based on CBaseCt.
 */
#include "commands/targets/QuickShapeCt.h"

IMPLEMENT_DYNAMIC(CQuickShapeCt, CBaseCt)
