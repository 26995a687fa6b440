// CQsGroup1Do: the QuickShapes that imports, older documents and
// combinations create; records of schema 16 and older hold the first 25
// kinds as they are.
#pragma once

#include "model/objects/quickshapes/QShapeDo.h"

class CQsGroup1Do : public CQShapeDo
{
    DECLARE_SERIAL(CQsGroup1Do)
public:
    CQsGroup1Do() = default;
    // Calls SetKind when the kind is 0 or more.
    explicit CQsGroup1Do(int kind);

    int GetKindCount() const override { return 25; }
};
