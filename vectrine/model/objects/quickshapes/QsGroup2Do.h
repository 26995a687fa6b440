// CQsGroup2Do: QuickShapes whose older records numbered the second group of
// kinds from 0 (web, tear, cloud, chevron, badge, petal).
#pragma once

#include "model/objects/quickshapes/QShapeDo.h"

class CQsGroup2Do : public CQShapeDo
{
    DECLARE_SERIAL(CQsGroup2Do)
public:
    CQsGroup2Do() = default;
    // Calls SetKind when the kind is 0 or more.
    explicit CQsGroup2Do(int kind);

    int MapOldKind(int storedKind) const override;
};
