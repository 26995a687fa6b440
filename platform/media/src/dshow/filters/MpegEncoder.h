// The MPEG encoder filters, over libavcodec and libavformat:
// - the combined encoder: uncompressed pictures (input 0) and 16-bit PCM
//   (input 1) in, an MPEG stream (MPEG-1 system, VCD, MPEG-2 program, SVCD or
//   DVD by its preset) out, with MPEG audio Layer II;
// - the video encoder: pictures in, the elementary video stream out, one
//   coded picture a sample (no reordered pictures, so its time is its order);
// - the multiplexer: that elementary stream and 16-bit PCM (kept as LPCM) in,
//   the MPEG stream out.
// Their settings come as the records of the settings interfaces (the field
// offsets are the records'). The video record's passes field (the encoder's
// own setting, "MpegPasses" of the media settings, in its defaults) asks for
// two passes: the first run of the graph codes the pictures only to learn
// them and ends with EC_PREPROCESS_COMPLETE instead of the end of the stream;
// the next run writes, with the rate spent where the first pass found it is
// needed. The stream goes out as bytes with their
// positions as times, for the File Writer.
#pragma once
#include <streams.h>
#include <writingif.h>

#include <memory>
#include <string>
#include <vector>

namespace vn::dshow {

class MpegEncoder;

class MpegEncoderInput : public CBaseInputPin {
public:
    MpegEncoderInput(MpegEncoder *pFilter, CCritSec *pLock, HRESULT *phr, bool video);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;

private:
    MpegEncoder *m_pEncoder;
    bool m_video;
};

class MpegEncoderOutput : public CBaseOutputPin {
public:
    MpegEncoderOutput(MpegEncoder *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;

private:
    MpegEncoder *m_pEncoder;
};

// One settings interface of the filter; its references are the filter's.
template <class I> class MpegSettings : public I {
public:
    MpegSettings(MpegEncoder *owner, std::vector<BYTE> &record) : m_owner(owner), m_record(record) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDefaults(LONG preset, BOOL pal, BYTE *record);
    HRESULT STDMETHODCALLTYPE GetDefaults(LONG preset, BYTE *record);
    HRESULT STDMETHODCALLTYPE SetSettings(const BYTE *record) override;

private:
    MpegEncoder *m_owner;
    std::vector<BYTE> &m_record;
};

class MpegEncoder : public CBaseFilter {
public:
    enum class Role { Combined, Video, Multiplexer };
    MpegEncoder(Role role, HRESULT *phr);
    ~MpegEncoder() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    int GetPinCount() override;
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;

    // The defaults of a preset, for the records' users.
    static void VideoDefaults(LONG preset, bool pal, BYTE *record);
    static void AudioDefaults(LONG preset, BYTE *record);
    static void MuxDefaults(LONG preset, BYTE *record);

private:
    friend class MpegEncoderInput;
    friend class MpegEncoderOutput;
    template <class I> friend class MpegSettings;
    struct Engine;

    HRESULT Take(bool video, IMediaSample *sample);
    HRESULT EndOf(bool video);
    // Passes on every packet the stream's coder has ready.
    HRESULT Pass(bool video);
    HRESULT Fail(HRESULT hr);
    // Sends bytes of the stream downstream at their position.
    HRESULT Send(const BYTE *data, size_t length);

    CCritSec m_filterLock;
    CCritSec m_streamLock;
    Role m_role;
    MpegEncoderInput m_video;
    MpegEncoderInput m_audio;
    MpegEncoderOutput m_output;
    std::vector<BYTE> m_videoRecord;
    std::vector<BYTE> m_audioRecord;
    std::vector<BYTE> m_muxRecord;
    MpegSettings<IMpegVideoSettings> m_videoSettings { this, m_videoRecord };
    MpegSettings<IMpegAudioSettings> m_audioSettings { this, m_audioRecord };
    MpegSettings<IMpegMuxSettings> m_muxSettings { this, m_muxRecord };
    std::unique_ptr<Engine> m_engine;
    HRESULT m_failure { S_OK };
    // Two passes: what the first learnt, kept for the next run, which writes.
    bool m_firstPassDone { false };
    std::string m_passStats;
};

} // namespace vn::dshow
