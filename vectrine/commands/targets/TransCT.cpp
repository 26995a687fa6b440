/*
 * Defines the MFC run-time class record of CTransCT, based on CBaseCt.
 */
#include "commands/targets/TransCT.h"

IMPLEMENT_DYNAMIC(CTransCT, CBaseCt)
