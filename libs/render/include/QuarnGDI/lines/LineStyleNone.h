// CLineStyleNone: no line.
#pragma once
#include "LineStyle.h"

namespace QuarnGDI {

// Keeps the base style's settings through copying and cloning, but overrides the width, extent and
// stroking so that nothing is drawn.
class CLineStyleNone : public CLineStyle {
    DECLARE_SERIAL(CLineStyleNone)
public:
    CLineStyleNone() = default;
    CLineStyleNone(const CLineStyleNone &other) : CLineStyle(other) {}

    CLineStyle *Clone() const override { return new CLineStyleNone(*this); }
    bool IsNone() const override { return true; }
    // A constant, so settings held by the base cannot change it.
    double GetEffectiveWidth() const override { return 0; }
    double GetExtent() const override { return 0; }
    void Serialize(CArchive &ar) override;

protected:
    // Sends nothing to the sink, whatever the path or tolerance.
    void StrokePath(const double *, int, bool, const Q2DLtGeneral &, CStrokeSink &, double) const override {}
};

}  // namespace QuarnGDI
