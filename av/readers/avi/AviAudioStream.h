// An "auds" stream: its format block is a WAVEFORMATEX.
#pragma once

#include "readers/avi/AviStream.h"

namespace QuarnAV {

class CAviAudioStream : public CAviStream
{
public:
    static constexpr DWORD MinFormatSize = 14;
    LONG GetStreamType() const override { return 1; }
};

} // namespace QuarnAV
