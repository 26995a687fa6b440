// Length-prefixed (Pascal) strings.
#pragma once
#include "MacTypes.h"

// Copies at most 255 characters.
void c2pstrcpy(Str255 dst, const char *src);
// dst holds at least 256 characters.
void p2cstrcpy(char *dst, ConstStr255Param src);
