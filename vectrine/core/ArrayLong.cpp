/*
 * Registers CArrayLong for MFC serialization, with schema number 0.
 */
#include "core/ArrayLong.h"

IMPLEMENT_SERIAL(CArrayLong, CKArrayG, 0)
