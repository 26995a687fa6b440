// What a party of a shared seek tells the seek manager: whether it is ready,
// and the time range it covers.
#pragma once

#include "engine/time/TRange.h"

namespace QuarnAV {

class CSyncSeekState
{
public:
    virtual ~CSyncSeekState() = default;
    virtual bool IsReady() = 0;
    virtual CTRange GetRange() = 0;
};

} // namespace QuarnAV
