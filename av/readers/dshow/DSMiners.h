// The DirectShow readers of video frames and of audio blocks. The video
// reader numbers frames by counting from the seek and makes each bitmap on
// the memory block the decoder wrote into when the decoder took its
// allocator; the audio reader gathers the PCM it receives into blocks of the
// mine's audio block size and delivers each full block, and the last partial
// one when the run ends.
#pragma once

#include "readers/dshow/DirectShowMiner.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CAudioBuffer;

class CDSVideoMiner : public CDirectShowMiner
{
public:
    static constexpr LONGLONG LookAheadFrames = 10;
    static constexpr LONGLONG LookBackFrames = 10;

    CDSVideoMiner(CMineThread* owner, CBitmapAllocator* allocator);
    ~CDSVideoMiner() override;

protected:
    HRESULT ConfigureRenderer(IMinerRenderer* renderer, const CMineRequest& request) override;
    bool AcceptMediaType(const CMediaType& type) override;
    HRESULT InitTimeFormat(const CMineRequest& request) override;
    bool PlanRun(const CMineRequest& request, LONGLONG& seek, LONGLONG& runStart, LONGLONG& runEnd) override;
    void DeliverSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop, bool& reachedEnd) override;

private:
    bool m_topDown { false };
    CComPtr<IMemAllocator> m_mineAllocator;
};

class CDSAudioMiner : public CDirectShowMiner
{
public:
    static constexpr LONGLONG LookAheadSamples = 65536;

    explicit CDSAudioMiner(CMineThread* owner);
    ~CDSAudioMiner() override;

protected:
    HRESULT ConfigureRenderer(IMinerRenderer* renderer, const CMineRequest& request) override;
    bool AcceptMediaType(const CMediaType&) override { return true; }
    HRESULT InitTimeFormat(const CMineRequest& request) override;
    bool PlanRun(const CMineRequest& request, LONGLONG& seek, LONGLONG& runStart, LONGLONG& runEnd) override;
    void DeliverSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop, bool& reachedEnd) override;
    void ResetBlock() override;
    void EndRun() override;

private:
    // Hands the block over as a frame of its first n samples; under the position lock.
    void DeliverBlock(LONG samples);

    Kernel::CPtr<CAudioBuffer> m_block;
    LONG m_blockBytes { 0 };
    LONGLONG m_blockStart { 0 };
    LONG m_samplesPerBlock { 0 };
};

} // namespace QuarnAV
