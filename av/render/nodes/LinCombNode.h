// A weighted sum of its children's pictures, one coefficient per child.
#pragma once

#include "render/nodes/VideoNode.h"

#include <vector>

namespace QuarnAV {

// Kills and transforms pass straight through to the children, because the sum is the same whether
// they act before or after it.
class CLinCombNode : public CVideoNode
{
public:
    CLinCombNode() = default;

    // Children and coefficients pair by position, so a child attached without its coefficient
    // would break the pairing.
    void Append(CVideoNode* child, double coefficient);

    void Emit(CNodeGraphBuilder& builder) override;
    bool MergeWith(const CVideoNode& other, LONG interlacing) override;
    CString Describe() const override;
    bool AbsorbKill(LONG field) override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;
    // Counts coefficients; GetPassThroughChild also asks for exactly one child.
    bool IsPassThrough() const override { return m_coefficients.size() == 1; }

    const std::vector<double>& GetCoefficients() const { return m_coefficients; }

private:
    std::vector<double> m_coefficients;
};

} // namespace QuarnAV
