/*
 * Gives CBitmapCt its MFC run-time class record, based on CBaseCt.
 */
#include "commands/targets/BitmapCt.h"

IMPLEMENT_DYNAMIC(CBitmapCt, CBaseCt)
