// CQsGroup3Do: QuickShapes whose older records numbered the shapes of the
// symbols file from 0.
#pragma once

#include "model/objects/quickshapes/QShapeDo.h"

class CQsGroup3Do : public CQShapeDo
{
    DECLARE_SERIAL(CQsGroup3Do)
public:
    CQsGroup3Do() = default;
    // Calls SetKind when the kind is 0 or more.
    explicit CQsGroup3Do(int kind);

    int MapOldKind(int storedKind) const override { return storedKind + 31; }
};
