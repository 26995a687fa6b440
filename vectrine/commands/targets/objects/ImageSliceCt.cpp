/*
 * Supplies the runtime class information of CImageSliceCt, based on CBaseCt.
 */
#include "commands/targets/objects/ImageSliceCt.h"

IMPLEMENT_DYNAMIC(CImageSliceCt, CBaseCt)
