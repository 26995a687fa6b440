// What every reader sets on the frames it delivers.
#pragma once

#include "engine/formats/StreamTypes.h"
#include "engine/frames/FieldInfo.h"

namespace QuarnAV {

// A whole decoded frame: both field times, all lines, and the stream's scanning.
inline CFieldInfo ReaderFieldInfo(InterlaceType interlacing)
{
    return CFieldInfo(1, 2, 2, LONG(interlacing));
}

} // namespace QuarnAV
