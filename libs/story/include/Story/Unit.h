// The unit a story root measures in, as units per inch.
#pragma once

#include "StoryForward.h"

namespace Story {

class CUnit
{
public:
    explicit CUnit(int unitsPerInch = 72000) : m_nUnitsPerInch(unitsPerInch > 0 ? unitsPerInch : 72000) {}
    virtual ~CUnit() = default;

    int GetUnitsPerInch() const { return m_nUnitsPerInch; }

private:
    int m_nUnitsPerInch;
};

} // namespace Story
