// An "iavs" stream: interleaved DV, its format block the 32-byte DV description.
#pragma once

#include "readers/avi/AviStream.h"

namespace QuarnAV {

class CAviDVType1Stream : public CAviStream
{
public:
    static constexpr DWORD MinFormatSize = 32;
    LONG GetStreamType() const override { return 3; }
};

} // namespace QuarnAV
