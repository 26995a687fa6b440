// The colour attribute of a title run: a fill, a transparency and a pen that
// outlines the glyphs. Its plain colour (for whoever reads it as a colour) is
// the fill's when that is solid, white otherwise.
#pragma once

#include "effects/draw/Pen.h"

#include <Story/Atts.h>

#include <memory>

namespace QuarnAV {

class CTextFillAtt : public Story::CColorAtt
{
    DECLARE_SERIAL(CTextFillAtt)
public:
    // White, opaque, no outline.
    CTextFillAtt();
    CTextFillAtt(const CBrush& brush, const CPen& pen);
    CTextFillAtt(const CTextFillAtt& other);
    ~CTextFillAtt() override;

    const CBrush& GetBrush() const { return *m_brush; }
    const CPen& GetPen() const { return *m_pen; }
    COLORREF GetColour() const override;

    size_t GetHash() const override;
    bool IsEqual(const Story::CAtt& other) const override;
    Story::CAtt* MakeMutableCopy() const override { return new CTextFillAtt(*this); }

    // Schema 10, the colour part, then the brush and the pen in place.
    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<CBrush> m_brush;
    std::unique_ptr<CPen> m_pen;
};

} // namespace QuarnAV
