// 32-bit integers, stored as a count and the raw values (the guide list
// builds on it).
#pragma once

#include "model/base/KArrayB.h"

class CArrayLong : public CKArrayB<LONG>
{
    DECLARE_SERIAL(CArrayLong)
public:
    explicit CArrayLong(int initialCount = 0) : CKArrayB<LONG>(initialCount) { SetTypeTag(0); }
    CArrayLong(const CArrayLong& other) : CKArrayB<LONG>(0)
    {
        Copy(other);
        SetTypeTag(0);
    }
    CArrayLong& operator=(const CArrayLong& other)
    {
        Copy(other);
        return *this;
    }
};
