// The unit in which decoded and rendered media travel through the engine.
// Frames are shared: several holders may refer to one frame, which is never
// changed once handed on; a holder that wants to change the media makes its own
// frame first (Share, Clone or Fresh of the derived classes). The reference
// count decides a frame's life; the context count says how many context
// pointers hold it.
#pragma once

#include "engine/base/ContextCount.h"

#include <Kernel/RefCount.h>

namespace QuarnAV {

class CMediaFrame : public Kernel::CRefCount, public CContextCount
{
public:
    CMediaFrame() = default;
    // A copy is a new frame: both counts start at 0.
    CMediaFrame(const CMediaFrame&) : Kernel::CRefCount(), CContextCount() {}
    CMediaFrame& operator=(const CMediaFrame&) = delete;
    ~CMediaFrame() override = default;

    // A new frame of the same class with its own copy of the media; null where
    // the media cannot be copied. The caller takes the first reference.
    virtual CMediaFrame* Clone() const = 0;
    // The media bytes the frame holds.
    virtual LONG GetDataSize() const = 0;
};

} // namespace QuarnAV
