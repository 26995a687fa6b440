/*
 * Supplies the MFC run-time class data for CResourceBitmap, based on CDIBitmap.
 */
#include "model/pictures/ResourceBitmap.h"

IMPLEMENT_DYNAMIC(CResourceBitmap, CDIBitmap)
