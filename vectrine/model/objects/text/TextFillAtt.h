// CTextFillAtt: the colour attribute of a run of text, holding a fill of the
// rendering library. Immutable once shared: changes go through a mutable
// copy and a glyph-attribute delta.
#pragma once

#include <QuarnGDI/fills/Fill.h>
#include <Story/Atts.h>

#include <memory>

namespace Story {
class CGlyphAttsDelta;
}

class CTextFillAtt : public Story::CColorAtt
{
    DECLARE_SERIAL(CTextFillAtt)
public:
    CTextFillAtt();
    explicit CTextFillAtt(COLORREF colour);
    explicit CTextFillAtt(const QuarnGDI::CFill& fill);
    CTextFillAtt(const CTextFillAtt& other);
    ~CTextFillAtt() override;

    void Serialize(CArchive& ar) override;
    size_t GetHash() const override;
    bool IsEqual(const Story::CAtt& other) const override;
    Story::CAtt* MakeMutableCopy() const override { return new CTextFillAtt(*this); }
    COLORREF GetColour() const override;

    const QuarnGDI::CFill& GetFill() const { return *m_pFill; }
    // Only on a mutable copy.
    QuarnGDI::CFill& GetMutableFill() { return *m_pFill; }
    void SetFill(const QuarnGDI::CFill& fill);

private:
    std::unique_ptr<QuarnGDI::CFill> m_pFill;
};

// The delta that gives text a new colour attribute holding a copy of the fill.
Story::CGlyphAttsDelta* MakeTextFillDelta(const QuarnGDI::CFill& fill);
