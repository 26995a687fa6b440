/*
 * Implements the MFC run-time class information for CImageMapCt, based on CBaseCt.
 */
#include "commands/targets/ImageMapCt.h"

IMPLEMENT_DYNAMIC(CImageMapCt, CBaseCt)
