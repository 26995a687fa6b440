/*
 * Implements the MFC run-time class information for CImageSliceCt, based on CBaseCt.
 */
#include "commands/targets/ImageSliceCt.h"

IMPLEMENT_DYNAMIC(CImageSliceCt, CBaseCt)
