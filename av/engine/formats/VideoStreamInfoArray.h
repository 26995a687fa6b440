// The descriptions of one video stream.
#pragma once

#include "engine/formats/MediaStreamInfoArray.h"

namespace QuarnAV {

class CVideoStreamInfoArray : public CMediaStreamInfoArray
{
public:
    CVideoStreamInfoArray* Clone() const override { return new CVideoStreamInfoArray(*this); }
};

} // namespace QuarnAV
