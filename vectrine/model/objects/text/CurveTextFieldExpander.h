// The field expander of text on a curve: one line per sub-path. Paragraph
// ends from the last sub-path on are hidden, so the rest of the story runs
// on along the last sub-path, except the end before the story's last paragraph.
#pragma once

#include <Story/FieldExpander.h>

class CCurveTextFieldExpander : public Story::CFieldExpander
{
public:
    explicit CCurveTextFieldExpander(int lines) : m_lines(lines) {}
    bool IsHiddenEop(const Story::CStory& story, int para) const override;
    // From the last sub-path on, paragraphs running on in one line keep a blank between them.
    bool AddsBlankBeforeEop(const Story::CStory&, int para) const override { return para >= m_lines - 1; }
    // Characters along a path are turned and placed by the path alone: a
    // set with a character rotation or an offset is laid out without them.
    Story::CGlyphAtts* LayoutAtts(const Story::CGlyphAtts& atts) const override;
    Story::CFieldExpander* Clone() const override { return new CCurveTextFieldExpander(m_lines); }
    int GetLineCount() const { return m_lines; }

private:
    int m_lines;
};
