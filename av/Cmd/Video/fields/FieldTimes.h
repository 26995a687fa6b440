// Which field of an interlaced frame comes first in time, and the field
// information of pictures made from one field.
#pragma once

#include "engine/frames/FieldInfo.h"

namespace QuarnAV::Cmd::Video {

// Interlacing types: 0 progressive, 1 field 0 first, 2 field 1 first.
// The time of field f (0 or 1) in a frame of that type: 0 first, 1 second,
// 2 both (progressive frames, or f = 2).
inline LONG FieldTime(LONG field, LONG interlacing)
{
    if (field != 0 && field != 1)
        return 2;
    if (interlacing == 1)
        return field;
    if (interlacing == 2)
        return field == 0 ? 1 : 0;
    return 2;
}

// The parts of the field information: times, lines, time, interlacing.
inline LONG InterlacingOf(const CFieldInfo& info)
{
    return info.m_values[3];
}

} // namespace QuarnAV::Cmd::Video
