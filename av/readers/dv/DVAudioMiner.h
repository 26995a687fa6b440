// Reads the sound interleaved in a DV stream of an AVI file: each DV frame's
// samples are taken out of its audio blocks, kept for the frames around the one
// served, and resampled (with the frames either side) when the request's rate
// is not the frame's. The reader remembers where the last frame it served
// begins on the request's sample axis, so that a request that continues the
// last one goes on at the next DV frame.
#pragma once

#include "readers/avi/AviMiner.h"

#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>
#include <Raster/ResampleKernelBins.h>

#include <list>
#include <memory>

namespace QuarnAV {

class CAudioFrame;

class CDVAudioMiner : public CAviMiner
{
public:
    explicit CDVAudioMiner(CMineThread* owner) : CAviMiner(owner, nullptr) {}
    ~CDVAudioMiner() override;

    // The decoded sound of DV frame index (from the cache, or decoded and added
    // to it); with a rate other than 0, a frame of another rate is refused.
    bool DecodeFrameAudio(LONG index, Kernel::CPtr<CAudioFrame>& frame, int rate);

protected:
    void Serve(CMineRequest* request) override;

private:
    struct CachedFrame {
        Kernel::CPtr<CAudioFrame> frame;
        LONG index;
    };
    // Keeps the frames index - 1 to index + 1.
    void PurgeAround(LONG index);
    // Frame h's sound at the target's rate, resampled with its neighbours, into
    // a buffer of p sample frames; null when it cannot be made.
    Kernel::CPtr<CAudioFrame> Resampled(const CAudioFrame& frame, LONG h, LONG total, int targetRate, LONG p);

    CTRange m_lastRange;
    LONG m_lastIndex { -1 };
    std::list<CachedFrame> m_cache;
    std::unique_ptr<CResampleKernel_Bins> m_kernel;
};

} // namespace QuarnAV
