// Where the video preview shows frames: a window, or memory for hosts without one.
// A device keeps its own reference to the frame it shows.
#pragma once

#include "engine/formats/DIBFormat.h"

#include <Kernel/RefCount.h>

namespace QuarnAV {

class CVideoFrame;
class CVideoRenderCallback;

class CVideoDevice : public Kernel::CRefCount
{
public:
    void SetCallback(CVideoRenderCallback* callback) { m_callback = callback; }
    CVideoRenderCallback* GetCallback() const { return m_callback; }

    virtual bool Open(const CDIBFormat& format) = 0;
    virtual void Close() = 0;
    // Shows the frame now; false when the device refuses it.
    virtual bool Render(CVideoFrame* frame) = 0;
    // The frame shown, with a reference for the caller; null when none.
    virtual CVideoFrame* GetFrame() = 0;

protected:
    CVideoRenderCallback* m_callback { nullptr };  // not counted
};

} // namespace QuarnAV
