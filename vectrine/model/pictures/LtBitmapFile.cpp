/*
 * Supplies the MFC run-time class data for CLtBitmapFile, with CObject as base.
 */
#include "model/pictures/LtBitmapFile.h"

IMPLEMENT_DYNAMIC(CLtBitmapFile, CObject)
