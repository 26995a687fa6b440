// CFillTween: a fill part of the way between two fills that cannot blend
// into one of their own kind (a linear and a radial gradient, a picture and
// a plasma, anything and no fill): each pixel is the first fill's colour
// mixed with the second's by the fraction (0 all first, 1 all second), so a
// blend of several steps fades from one to the other. CFill::MakeTween makes
// them; the fill editors leave them alone. The fill's own shade lightens or
// darkens the mixed colour.
#pragma once
#include <memory>
#include "Fill.h"

namespace QuarnGDI {

class CFillTween : public CFill {
    DECLARE_SERIAL(CFillTween)
public:
    // Half way between two none fills.
    CFillTween();
    // Copies of both fills (null: a none fill); the fraction is clamped to 0..1.
    CFillTween(const CFill *pFirst, const CFill *pSecond, double fraction);
    CFillTween(const CFillTween &other);
    ~CFillTween() override;

    const CFill &GetFirst() const { return *m_first; }
    const CFill &GetSecond() const { return *m_second; }
    double GetFraction() const { return m_fraction; }

    CFill *Clone() const override { return new CFillTween(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    // Both fills are laid out, moved and visited.
    void SetDefaultControls(const CRect &rect) override;
    void Transform(const Q2DLtBase &t) override;
    void Accept(CColourVisitor &visitor) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    // Own schema, the base, the fraction, then both fills as archive objects.
    void Serialize(CArchive &ar) override;

protected:
    // What a missing part reads as (a none fill; a none transparency for those).
    virtual CFill *MakeNonePart() const;

private:
    std::unique_ptr<CFill> m_first;
    std::unique_ptr<CFill> m_second;
    double m_fraction { 0.5 };
};

}  // namespace QuarnGDI
