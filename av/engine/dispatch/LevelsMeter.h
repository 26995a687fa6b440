// A meter of the sound being played: told once per block handed to the device.
#pragma once

namespace QuarnAV {

class CLevelsMeter
{
public:
    virtual void OnAudioBlock() = 0;

protected:
    ~CLevelsMeter() = default;
};

} // namespace QuarnAV
