// CLineStyleDashed: a line broken into dashes. The segment spacing lists
// lengths in document units, alternately dash and gap, starting with a dash
// at the path's start and repeating; each dash is stroked with the style's
// cap (new dashed styles have flat caps). A closed path's pattern runs round
// it once from its first point. An empty or all-zero pattern draws solid.
#pragma once
#include <vector>
#include "LineStyle.h"

namespace QuarnGDI {

class CLineStyleDashed : public CLineStyle {
    DECLARE_SERIAL(CLineStyleDashed)
public:
    explicit CLineStyleDashed(double width = 0);
    CLineStyleDashed(const CLineStyleDashed &other) : CLineStyle(other), m_segments(other.m_segments) {}

    // Negative and non-finite lengths count as 0; at most 64 are kept.
    void SetSegmentSpacing(const std::vector<double> &lengths);
    void SetSegmentSpacing(const int *lengths, int count);
    const std::vector<double> &GetSegmentSpacing() const { return m_segments; }

    CLineStyle *Clone() const override { return new CLineStyleDashed(*this); }
    UINT GetHash() const override;
    void Transform(const Q2DLtBase &t) override;
    void Serialize(CArchive &ar) override;

protected:
    void StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                    double tolerance) const override;
    bool SameKindSettings(const CLineStyle &other) const override;
    void TweenKindSettings(const CLineStyle &from, const CLineStyle &to, double t) override;

private:
    std::vector<double> m_segments;
};

}  // namespace QuarnGDI
