// What a pipeline hands its commands when they put their media requests: how to
// call back, for whom, and the values the requests carry through.
#pragma once

#include "readers/mine/MineForward.h"

#include <Kernel/RefCount.h>

namespace QuarnAV::Cmd {

struct CRequestContext
{
    BYTE m_urgent { 0 };
    // Passed through to the request unchanged.
    BYTE m_priority { 0 };
    MineCallback m_callback { nullptr };
    // Each request takes a reference on it; the callback gives it back.
    Kernel::CRefCount* m_user { nullptr };
    // Passed through to the request unchanged.
    ULONG m_readerKey { 0 };
};

} // namespace QuarnAV::Cmd
