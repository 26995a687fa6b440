/*
 * Supplies the run-time class data for CLtBitmapFile, based on CObject.
 */
#include "core/pictures/LtBitmapFile.h"

IMPLEMENT_DYNAMIC(CLtBitmapFile, CObject)
