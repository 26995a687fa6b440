// CLineStyleChain: copies of a chain's elements placed along the path (the
// chain says how: spacing, order, rotation, scale, offset). The style owns a
// copy of its chain; the program's display lists are chains too.
#pragma once
#include <memory>
#include "LineStyle.h"

namespace QuarnGDI {

class CLineStyleChain : public CLineStyle {
    DECLARE_SERIAL(CLineStyleChain)
public:
    CLineStyleChain();
    // A copy of the chain (CChain::Clone).
    explicit CLineStyleChain(const CChain &chain);
    CLineStyleChain(const CLineStyleChain &other);
    ~CLineStyleChain() override;

    const CChain *GetChain() const { return m_chain.get(); }
    CChain *GetChain() { return m_chain.get(); }
    // Keeps a copy (null: an empty chain).
    void SetChain(const CChain *pChain);

    CLineStyle *Clone() const override { return new CLineStyleChain(*this); }
    UINT GetHash() const override;
    void Transform(const Q2DLtBase &t) override;
    double GetExtent() const override;
    void Serialize(CArchive &ar) override;
    // Elements are drawn, not outlined.
    bool IsShiftExact() const override { return false; }

protected:
    void StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                    double tolerance) const override;
    bool SameKindSettings(const CLineStyle &other) const override;

private:
    std::unique_ptr<CChain> m_chain;
};

}  // namespace QuarnGDI
