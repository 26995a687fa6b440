// CFillThreeColour: three colours blended over a triangle. P0, P1 and P2 are
// the corners and stop i (in position order) the colour of corner i; the
// stop positions play no part in drawing. Outside the triangle the colour of
// the nearest point of its long side (clamped), or, when tiled, the triangle
// mirrored across its sides endlessly. New ones: magenta, yellow and cyan at
// the bottom-left, bottom-right and top-left corners of the rectangle.
#pragma once
#include "FillGradient.h"

namespace QuarnGDI {

class CFillThreeColour : public CFillGradient {
    DECLARE_SERIAL(CFillThreeColour)
public:
    CFillThreeColour();
    CFillThreeColour(const CFillThreeColour &other) : CFillGradient(other), m_tiled(other.m_tiled) {}

    bool IsTiled() const { return m_tiled; }
    void SetTiled(bool tiled) { m_tiled = tiled; }

    CFill *Clone() const override { return new CFillThreeColour(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    int GetControlCount() const override { return 3; }
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;

protected:
    void SetCornerStops(const CColour &a, const CColour &b, const CColour &c);

private:
    bool m_tiled { false };
};

}  // namespace QuarnGDI
