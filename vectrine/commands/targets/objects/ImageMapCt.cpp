/*
 * Supplies the runtime class information of CImageMapCt, based on CBaseCt.
 */
#include "commands/targets/objects/ImageMapCt.h"

IMPLEMENT_DYNAMIC(CImageMapCt, CBaseCt)
