// 16-bit integers, stored as a count and the raw values.
#pragma once

#include "model/base/KArrayB.h"

class CArrayShort : public CKArrayB<short>
{
    DECLARE_SERIAL(CArrayShort)
public:
    explicit CArrayShort(int initialCount = 0) : CKArrayB<short>(initialCount) { SetTypeTag(0); }
};
