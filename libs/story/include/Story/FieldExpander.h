// Decides, while a layout composes, which paragraph ends are hidden: a
// hidden end lets the next paragraph run on in the same line. The plain
// expander hides none.
#pragma once

#include "StoryForward.h"

#include <Kernel/RefCount.h>

namespace Story {

class CFieldExpander : public Kernel::CRefCount
{
public:
    ~CFieldExpander() override = default;
    virtual bool IsHiddenEop(const CStory&, int) const { return false; }
    // Whether the layout adds a blank before the paragraph's end mark (one
    // that marks itself as added, integer attribute 11).
    virtual bool AddsBlankBeforeEop(const CStory&, int) const { return false; }
    // The attributes the layout places and draws a glyph with in place of
    // the story's own (a new set), or null to keep them. The story itself
    // is not changed.
    virtual CGlyphAtts* LayoutAtts(const CGlyphAtts&) const { return nullptr; }
    virtual CFieldExpander* Clone() const { return new CFieldExpander; }
};

} // namespace Story
