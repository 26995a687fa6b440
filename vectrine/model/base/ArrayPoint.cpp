#include "model/base/ArrayPoint.h"

static_assert(sizeof(CPoint) == 8, "points are stored as two 32-bit values");

IMPLEMENT_SERIAL(CArrayPoint, CKArrayG, 0)
