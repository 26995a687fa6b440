/*
 * Hides paragraph ends from the last line on, except the story's last two.
 */
#include "objects/text/CurveTextFieldExpander.h"

#include <Story/Story.h>

bool CCurveTextFieldExpander::IsHiddenEop(const Story::CStory& story, int para) const
{
    const int storyEnd = story.GetParagraphCount() - 1;
    // With m_lines 3 and six paragraphs, storyEnd is 5: only 2 and 3 are hidden.
    return para >= m_lines - 1 && para != storyEnd && para + 1 != storyEnd;
}
