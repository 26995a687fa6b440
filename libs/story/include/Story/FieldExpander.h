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
    virtual CFieldExpander* Clone() const { return new CFieldExpander; }
};

} // namespace Story
