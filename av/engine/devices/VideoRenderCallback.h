// How a video device tells its feeder about the frames it shows.
#pragma once

#include <Q2DLtGeneral.h>
#include <atltypes.h>

namespace QuarnAV {

class CVideoFrame;

class CVideoRenderCallback
{
public:
    // The device took the frame as its current one and painted the rectangle
    // (empty when nothing was painted).
    virtual void OnFrameShown(CVideoFrame* frame, const CRect* painted) = 0;
    // The device's visible area or view transform changed.
    virtual void OnDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh) = 0;

protected:
    ~CVideoRenderCallback() = default;
};

} // namespace QuarnAV
