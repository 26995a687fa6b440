// The DV Mux: DV video frames on its first input and 16-bit stereo PCM at
// 48 kHz on its second (optional), one interleaved DV stream out: each video
// frame leaves with the sound of its time placed in its audio blocks (the
// frames of 525/60 take 1600 and 1602 samples in turn). Sound that ends
// early is made up with silence; sound past the last frame is dropped.
#pragma once
#include <streams.h>

#include <memory>
#include <deque>
#include <vector>

namespace vn::dshow {

class DVMux;

class DVMuxInput : public CBaseInputPin {
public:
    DVMuxInput(DVMux *pFilter, CCritSec *pLock, HRESULT *phr, bool video);

    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;

private:
    DVMux *m_pMux;
    bool m_video;
};

class DVMuxOutput : public CBaseOutputPin {
public:
    DVMuxOutput(DVMux *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;

private:
    DVMux *m_pMux;
};

class DVMux : public CBaseFilter {
public:
    DVMux(LPUNKNOWN pUnk, HRESULT *phr);
    ~DVMux() override;

    int GetPinCount() override { return 3; }
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;

private:
    friend class DVMuxInput;
    friend class DVMuxOutput;
    struct Muxer;
    struct Frame {
        REFERENCE_TIME start { 0 }, stop { 0 };
        std::vector<BYTE> data;
    };

    // Whether the connected video is of the 625/50 system.
    bool IsPal() const;
    DWORD FrameBytes() const;
    HRESULT TakeVideo(IMediaSample *sample);
    HRESULT TakeAudio(IMediaSample *sample);
    HRESULT EndOf(bool video);
    // Sends every frame whose sound is at hand (all of them once the sound ended).
    HRESULT Process();
    HRESULT Fail(HRESULT hr);

    CCritSec m_filterLock;
    CCritSec m_muxLock;
    DVMuxInput m_video;
    DVMuxInput m_audio;
    DVMuxOutput m_output;

    std::unique_ptr<Muxer> m_muxer;
    std::deque<Frame> m_frames;
    std::deque<BYTE> m_sound;
    bool m_videoEnded { false };
    bool m_audioEnded { false };
    bool m_endSent { false };
    LONGLONG m_frameCount { 0 };
    HRESULT m_failure { S_OK };
};

} // namespace vn::dshow
