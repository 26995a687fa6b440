// Integer points (x then y, 32 bits each), stored as a count and the raw
// points. Its drawing and bounding operations grow with the older curves.
#pragma once

#include "model/base/KArrayB.h"

#include <atltypes.h>

class CArrayPoint : public CKArrayB<CPoint>
{
    DECLARE_SERIAL(CArrayPoint)
public:
    explicit CArrayPoint(int initialCount = 0) : CKArrayB<CPoint>(initialCount) { SetTypeTag(0); }
    CArrayPoint(const CArrayPoint& other) : CKArrayB<CPoint>(0)
    {
        Copy(other);
        SetTypeTag(0);
    }
    CArrayPoint& operator=(const CArrayPoint& other)
    {
        Copy(other);
        return *this;
    }
};
