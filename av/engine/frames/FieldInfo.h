// How the two fields of an interlaced picture relate. The frame carries the
// four values unchanged from producer to consumer; only vertical coherence is
// read from them here.
#pragma once

#include <windef.h>

namespace QuarnAV {

struct CFieldInfo
{
    LONG m_values[4] { 1, 2, 2, 0 };

    CFieldInfo() = default;
    CFieldInfo(LONG a, LONG b, LONG c, LONG d) : m_values { a, b, c, d } {}

    // Whether rows can be treated as one picture, without regard to fields.
    bool IsVerticalCoherence() const { return m_values[0] != 0 ? m_values[3] == 0 : m_values[1] == 2; }
    bool operator==(const CFieldInfo&) const = default;
};

} // namespace QuarnAV
