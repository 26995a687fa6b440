// CTextLineStyleAtt: an outline attribute of a run of text, holding a line
// style of the rendering library. Immutable once shared, like the colour
// attribute; it scales with the text when its style has a width that scales.
#pragma once

#include <QuarnGDI/lines/LineStyle.h>
#include <Story/Atts.h>

#include <memory>

class CTextLineStyleAtt : public Story::CAtt
{
    DECLARE_SERIAL(CTextLineStyleAtt)
public:
    CTextLineStyleAtt();
    explicit CTextLineStyleAtt(const QuarnGDI::CLineStyle& style);
    // Takes the style over unless asked to copy it.
    CTextLineStyleAtt(QuarnGDI::CLineStyle* pStyle, bool copy);
    CTextLineStyleAtt(const CTextLineStyleAtt& other);
    ~CTextLineStyleAtt() override;

    void Serialize(CArchive& ar) override;
    size_t GetHash() const override;
    bool IsEqual(const Story::CAtt& other) const override;
    bool IsScalable(double sx, double sy) const override;
    Story::CAtt* MakeScaled(double sx, double sy) const override;
    Story::CAtt* MakeMutableCopy() const override { return new CTextLineStyleAtt(*this); }

    const QuarnGDI::CLineStyle& GetLineStyle() const { return *m_pStyle; }

private:
    std::unique_ptr<QuarnGDI::CLineStyle> m_pStyle;
};
