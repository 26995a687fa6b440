// CLineStyleStroke: a brush stroke. The line runs along the path as a band
// whose width follows the stroke's pen pressure (the style's width at full
// pressure). Its brush lays its vector items, or its texture (where the
// processor has SSE), along the band by the brush's sections; without either
// the band has round ends and joins and is filled with the pen's fill. Made
// from another style it keeps that style's width and settings.
#pragma once
#include "LineStyle.h"
#include "Stroke.h"

namespace QuarnGDI {

class CLineStyleStroke : public CLineStyle {
    DECLARE_SERIAL(CLineStyleStroke)
public:
    explicit CLineStyleStroke(double width = 0);
    // The other style's settings with no brush and flat pressure.
    explicit CLineStyleStroke(const CLineStyle &settings);
    CLineStyleStroke(const CLineStyleStroke &other);
    ~CLineStyleStroke() override;

    const CStroke &GetStroke() const { return m_stroke; }
    CStroke &GetStroke() { return m_stroke; }
    void SetStroke(const CStroke &stroke) { m_stroke = stroke; }

    // The half widths along a flattened path (document units): one per point.
    void GetHalfWidths(const double *xy, int n, bool closed, std::vector<double> &halfWidths) const;

    CLineStyle *Clone() const override { return new CLineStyleStroke(*this); }
    UINT GetHash() const override;
    void Serialize(CArchive &ar) override;

protected:
    void StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                    double tolerance) const override;
    bool SameKindSettings(const CLineStyle &other) const override;

private:
    CStroke m_stroke;
};

}  // namespace QuarnGDI
