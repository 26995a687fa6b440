/*
 * Gives CCurveEditCt its MFC run-time class record, based on CBaseCt.
 */
#include "commands/targets/CurveEditCt.h"

IMPLEMENT_DYNAMIC(CCurveEditCt, CBaseCt)
