// The transparency attribute of a title run (glyph attribute slot 4): a
// transparency of the rendering library in its control rectangle.
#pragma once

#include "effects/text/TextFillTransAtt.h"

#include <Story/Atts.h>

namespace QuarnAV {

class CTextTransAtt : public Story::CAtt
{
    DECLARE_SERIAL(CTextTransAtt)
public:
    // No transparency.
    CTextTransAtt();
    // A flat transparency of the level (0 opaque, 255 clear).
    explicit CTextTransAtt(BYTE level);
    explicit CTextTransAtt(const QuarnGDI::CFill& transparency);
    CTextTransAtt(const CTextTransAtt& other);

    const CTextFillTransAtt& GetTransAtt() const { return m_trans; }
    // Only on a mutable copy.
    void SetTransparency(const QuarnGDI::CFill& fill, const CRect* rect = nullptr) { m_trans.SetFill(fill, rect); }
    int GetGlyphAttType() const override { return 4; }

    size_t GetHash() const override { return m_trans.GetHash(); }
    bool IsEqual(const Story::CAtt& other) const override;
    Story::CAtt* MakeMutableCopy() const override { return new CTextTransAtt(*this); }

    // Schema 10, the attribute part, the transparency with its rectangle.
    void Serialize(CArchive& ar) override;

private:
    CTextFillTransAtt m_trans;
};

} // namespace QuarnAV
