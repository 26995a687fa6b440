// The picture a capture graph previews: the last frame of the tee's preview
// output, kept (as 32-bit rows, top row first) for the window that shows
// it, which is told of each new frame through a notice it sets (called on the
// graph's streaming thread; it should only post). The streaming thread
// writes, the window's thread reads. The window itself is
// made by the preview library (a factory it installs), since the engine
// draws no windows of its own.
#pragma once

#include "engine/dshow/MinerRenderer.h"

#include <Kernel/RefCount.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace QuarnAV {

class CVideoSurface;

class CCapturePreviewFrames : public Kernel::CRefCount, public IMinerRendererCallback
{
public:
    // The picture's size; 0 x 0 before the preview connected.
    SIZE GetSize() const;
    // The last frame as rows of 32-bit blue, green, red and unused bytes;
    // false when none came yet.
    bool GetFrame(std::vector<BYTE>& rows, SIZE& size) const;
    // Called for a new frame (one at a time: the next after the window took
    // the last, FrameTaken); empty to stop.
    void SetFrameNotice(std::function<void()> notice);
    void FrameTaken() { m_pending = false; }

    HRESULT ReceiveSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT OnMediaTypeChanged(const CMediaType& type) override;

private:
    mutable std::mutex m_lock;
    DWORD m_compression { 0 };
    WORD m_bits { 0 };
    LONG m_width { 0 };
    LONG m_height { 0 };
    bool m_bottomUp { true };
    std::vector<BYTE> m_rows;
    bool m_hasFrame { false };
    std::function<void()> m_notice;
    std::atomic<bool> m_pending { false };
};

// The surface that shows a capture preview, as the installed factory makes
// it; null when none is installed.
using CaptureSurfaceFactory = CVideoSurface* (*)(CCapturePreviewFrames* frames);
void SetCaptureSurfaceFactory(CaptureSurfaceFactory factory);
CVideoSurface* MakeCaptureSurface(CCapturePreviewFrames* frames);

} // namespace QuarnAV
