/*
 * Registers CArrayShort for MFC serialization, with CKArrayG as its runtime base.
 */
#include "model/base/ArrayShort.h"

IMPLEMENT_SERIAL(CArrayShort, CKArrayG, 0)
