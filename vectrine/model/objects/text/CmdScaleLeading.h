// CCmdScaleLeading: scales the line spacing of every paragraph of the
// selection by one factor, as the text node tool drags the text's height.
#pragma once

#include <Story/Cmd.h>

class CCmdScaleLeading : public Story::CCmdFormatAll
{
    DECLARE_DYNAMIC(CCmdScaleLeading)
public:
    explicit CCmdScaleLeading(double factor) : m_factor(factor) {}

    QCCmd* Clone() const override { return new CCmdScaleLeading(m_factor); }
    CString GetDescription(int maxLength) const override;

protected:
    void FormatPara(const Story::CParaAtts& atts, Story::CParaAttsDelta& delta) override;

private:
    double m_factor;
};
