// The descriptions of one audio stream.
#pragma once

#include "engine/formats/MediaStreamInfoArray.h"

namespace QuarnAV {

class CAudioStreamInfoArray : public CMediaStreamInfoArray
{
public:
    CAudioStreamInfoArray* Clone() const override { return new CAudioStreamInfoArray(*this); }
};

} // namespace QuarnAV
