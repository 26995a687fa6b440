// The poster service: makes still pictures of timelines for the client's
// thumbnails. Until it takes orders its thread only waits to be ended.
#pragma once

#include "caches/IdleServer.h"

namespace QuarnAV {

class CPosterServer : public CIdleServer
{
public:
    using CIdleServer::CIdleServer;
};

} // namespace QuarnAV
