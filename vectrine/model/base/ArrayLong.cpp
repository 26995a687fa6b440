/*
 * Registers CArrayLong for MFC serialization, with CKArrayG as its runtime base.
 */
#include "model/base/ArrayLong.h"

IMPLEMENT_SERIAL(CArrayLong, CKArrayG, 0)
