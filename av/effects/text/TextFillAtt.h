// The colour attribute of a title run: any fill of the rendering library
// (not only a colour) in its control rectangle. Its plain colour (for
// whoever reads it as a colour) is the fill's when that is solid, white
// otherwise.
//
// The first form of this attribute carried the run's transparency and
// outline pen with its fill. An attribute made so, or read from that form,
// keeps them, and the renderer draws them where the run has no transparency
// or pen attribute of its own.
#pragma once

#include "effects/draw/Pen.h"
#include "effects/text/TextFillTransAtt.h"

#include <Story/Atts.h>


namespace QuarnAV {

class CTextFillAtt : public Story::CColorAtt
{
    DECLARE_SERIAL(CTextFillAtt)
public:
    // White.
    CTextFillAtt();
    explicit CTextFillAtt(COLORREF colour);
    explicit CTextFillAtt(const QuarnGDI::CFill& fill);
    // The first form: the brush's fill, with its transparency and the pen
    // carried (a transparency of none and a null pen are not carried).
    CTextFillAtt(const CBrush& brush, const CPen& pen);
    CTextFillAtt(const CTextFillAtt& other);
    ~CTextFillAtt() override;

    const CTextFillTransAtt& GetFillAtt() const { return m_fill; }
    // Only on a mutable copy.
    void SetFill(const QuarnGDI::CFill& fill, const CRect* rect = nullptr);
    // What the first form carried; null when nothing.
    const QuarnGDI::CFill* GetCarriedTransparency() const;
    const CPen* GetCarriedPen() const;
    COLORREF GetColour() const override;

    size_t GetHash() const override;
    bool IsEqual(const Story::CAtt& other) const override;
    Story::CAtt* MakeMutableCopy() const override { return new CTextFillAtt(*this); }

    // Schema 10, the colour part, then in place the brush (the fill and the
    // carried transparency or none) and the pen (the carried one or a null
    // pen), while the fill lies in the default control rectangle; otherwise
    // schema 11: the colour part, the fill with its rectangle, and a byte
    // saying whether a carried transparency and pen follow (brush and pen
    // as in the first form).
    void Serialize(CArchive& ar) override;

private:
    CTextFillTransAtt m_fill;
    // The first form's parts: the fill with the carried transparency (or
    // none), and the carried pen (or a null pen). They live as long as the
    // attribute, so an archive never meets two of their objects at one address.
    CBrush m_brush;
    CPen m_pen;
};

} // namespace QuarnAV
