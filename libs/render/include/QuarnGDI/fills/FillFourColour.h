// CFillFourColour: four colours blended over a parallelogram. P0 is the first
// corner, P1 the corner along the first axis, P2 the corner along the second
// axis and P3 the opposite corner (kept for editing; drawing uses the
// parallelogram of P0, P1 and P2). The stops, in position order, colour the
// corners P0, P1, P3 and P2; their positions play no part in drawing.
// Outside, the edge colours continue (clamped), or when tiled the
// parallelogram repeats mirrored. New ones: red, green, blue and yellow at
// 0, 3300, 6700 and 10000, P0 at the rectangle's bottom left.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillFourColour : public CFillGradient {
    DECLARE_SERIAL(CFillFourColour)
public:
    CFillFourColour();
    CFillFourColour(const CFillFourColour &other) : CFillGradient(other), m_tiled(other.m_tiled) {}

    bool IsTiled() const { return m_tiled; }
    void SetTiled(bool tiled) { m_tiled = tiled; }

    CFill *Clone() const override { return new CFillFourColour(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    int GetControlCount() const override { return 4; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;

protected:
    void SetCornerStops(const CColour &a, const CColour &b, const CColour &c, const CColour &d);

private:
    bool m_tiled { false };
};

}  // namespace QuarnGDI
