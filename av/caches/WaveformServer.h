// The waveform service: measures the sound of media files for the client's
// waveform displays. Until it takes requests its thread only waits to be ended.
#pragma once

#include "caches/IdleServer.h"

namespace QuarnAV {

class CWaveformServer : public CIdleServer
{
public:
    using CIdleServer::CIdleServer;
};

} // namespace QuarnAV
