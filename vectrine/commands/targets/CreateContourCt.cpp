/*
 * Gives CCreateContourCt its MFC run-time class record, based on CBaseCt.
 */
#include "commands/targets/CreateContourCt.h"

IMPLEMENT_DYNAMIC(CCreateContourCt, CBaseCt)
