/*
 * Multiplies each paragraph's leading by one factor, in whichever attribute its leading type uses:
 * types 1 and 2 hold a whole number, the others a floating-point one.
 */
#include "model/objects/text/CmdScaleLeading.h"

#include "Vectrine/TextRes.h"

#include <Story/Story.h>
#include <cmath>

using Story::CCmdFormatAll;
IMPLEMENT_DYNAMIC(CCmdScaleLeading, CCmdFormatAll)

CString CCmdScaleLeading::GetDescription(int maxLength) const
{
    CString s;
    if (!s.LoadString(IDS_TEXT_EDIT_LEADING))
        s = L"Edit Leading";
    return Shorten(s, maxLength);
}

void CCmdScaleLeading::FormatPara(const Story::CParaAtts& atts, Story::CParaAttsDelta& delta)
{
    const int type = atts.GetInt(Story::ParaIntLeadingType);
    if (type <= 0 || type > 2) {
        delta.SetFloat(Story::ParaFloatLeading, atts.GetFloat(Story::ParaFloatLeading) * m_factor);
        return;
    }
    // Exact and extra leadings are whole units, rounded to even on ties.
    const double scaled = atts.GetInt(Story::ParaIntLeading) * m_factor;
    // With a factor of 1.5, 1001 gives 1501.5 and becomes 1502, while 1003 gives 1504.5 and
    // becomes 1504.
    delta.SetInt(Story::ParaIntLeading, static_cast<int>(std::nearbyint(scaled)));
}
