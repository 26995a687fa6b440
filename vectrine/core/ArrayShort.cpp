/*
 * Registers CArrayShort for MFC serialization, with schema number 0.
 */
#include "core/ArrayShort.h"

IMPLEMENT_SERIAL(CArrayShort, CKArrayG, 0)
