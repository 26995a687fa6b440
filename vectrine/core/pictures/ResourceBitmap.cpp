/*
 * Gives the bitmap class MFC run-time type information, with CDIBitmap as its base.
 */
#include "core/pictures/ResourceBitmap.h"

IMPLEMENT_DYNAMIC(CResourceBitmap, CDIBitmap)
