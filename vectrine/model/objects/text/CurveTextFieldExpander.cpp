/*
 * Decides how a story is spread over the sub-paths of a curve, by hiding paragraph ends and by
 * dropping glyph attributes that the path overrides.
 */
#include "model/objects/text/CurveTextFieldExpander.h"

#include <Story/GlyphAtts.h>
#include <Story/Story.h>

bool CCurveTextFieldExpander::IsHiddenEop(const Story::CStory& story, int para) const
{
    // With 2 lines and 5 paragraphs, storyEnd is 4: ends 1 and 2 are hidden, while 0, 3 and 4
    // stay.
    const int storyEnd = story.GetParagraphCount() - 1;
    return para >= m_lines - 1 && para != storyEnd && para + 1 != storyEnd;
}

Story::CGlyphAtts* CCurveTextFieldExpander::LayoutAtts(const Story::CGlyphAtts& atts) const
{
    if (atts.GetInt(Story::GlyphIntRotation) == 0 && atts.GetFloat(Story::GlyphFloatOffsetX) == 0 &&
        atts.GetFloat(Story::GlyphFloatOffsetY) == 0)
        return nullptr;
    // One delta serves every curve layout of the process.
    static const Kernel::CPtr<Story::CGlyphAttsDelta> reset = [] {
        Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
        delta->SetInt(Story::GlyphIntRotation, 0);
        delta->SetFloat(Story::GlyphFloatOffsetX, 0.0);
        delta->SetFloat(Story::GlyphFloatOffsetY, 0.0);
        return delta;
    }();
    return reset->Apply(atts);
}
