// A stream of any other type: its format block is kept as raw bytes.
#pragma once

#include "readers/avi/AviStream.h"

namespace QuarnAV {

class CAviUnknownStream : public CAviStream
{
public:
    LONG GetStreamType() const override { return 0; }
};

} // namespace QuarnAV
