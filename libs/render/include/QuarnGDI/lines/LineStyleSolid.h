// CLineStyleSolid: a plain line of a width.
#pragma once
#include "LineStyle.h"

namespace QuarnGDI {

class CLineStyleSolid : public CLineStyle {
    DECLARE_SERIAL(CLineStyleSolid)
public:
    explicit CLineStyleSolid(double width = 0) : CLineStyle(width) {}
    CLineStyleSolid(const CLineStyleSolid &other) : CLineStyle(other) {}

    CLineStyle *Clone() const override { return new CLineStyleSolid(*this); }
    void Serialize(CArchive &ar) override;
};

}  // namespace QuarnGDI
