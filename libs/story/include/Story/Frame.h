// The engine's view of what shows a column: a program's text frame.
#pragma once

#include "StoryForward.h"

namespace Story {

class CFrame
{
public:
    virtual ~CFrame() = default;
    // 0 top, 1 middle, 2 bottom (of the flow box) for the column's lines.
    virtual int GetVAlign(const CColumn*) const { return 0; }
};

} // namespace Story
