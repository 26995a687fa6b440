// The compressors of writing graphs, over libavcodec: one stream in, the
// same stream compressed out.
// - "MJPEG Compressor": uncompressed 24- or 32-bit RGB in, motion JPEG out
//   (each picture a JPEG image, 4:2:2), at the quality its interface sets.
// - "DV Video Encoder": uncompressed RGB of 720 x 576 or 720 x 480 in, DV
//   frames of that system out (4:2:0 for PAL, 4:1:1 for NTSC), with IDVEnc.
// - The audio compressors of the audio compressor category, by format tag:
//   16-bit PCM in, the tag's format out at the same rate and channels.
// The samples keep their times; the end of the stream flushes the codec
// (a last audio block is made up with silence).
// The video compressor names its settings page and keeps its settings (the
// quality) in a stream; the audio compressors have neither.
#pragma once
#include <ocidl.h>
#include <streams.h>
#include <writingif.h>

#include <memory>
#include <vector>

namespace vn::dshow {

class Encoder;

class EncoderInput : public CBaseInputPin {
public:
    EncoderInput(Encoder *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;

private:
    Encoder *m_pEncoder;
};

class EncoderOutput : public CBaseOutputPin, public IAMVideoCompression, public IAMStreamConfig {
public:
    EncoderOutput(Encoder *pFilter, CCritSec *pLock, HRESULT *phr);
    // A pin's references are its filter's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseOutputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseOutputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;

    HRESULT STDMETHODCALLTYPE put_Quality(double Quality) override;
    HRESULT STDMETHODCALLTYPE get_Quality(double *pQuality) override;
    HRESULT STDMETHODCALLTYPE GetInfo(LPWSTR pszVersion, int *pcbVersion, LPWSTR pszDescription,
                                      int *pcbDescription, long *pDefaultKeyFrameRate, long *pDefaultPFramesPerKey,
                                      double *pDefaultQuality, long *pCapabilities) override;

    // Audio: the formats of the codec by rate and channels. The format set
    // is the one the output gives when its input has that rate and channels.
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE **ppmt) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *piCount, int *piSize) override;
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC) override;

private:
    const std::vector<CMediaType> &Capabilities();

    Encoder *m_pEncoder;
    std::vector<CMediaType> m_caps;
    CMediaType m_chosen;
};

class Encoder : public CBaseFilter, public ISpecifyPropertyPages, public IPersistStream, public IDVEnc {
public:
    enum class Codec { Mjpeg, DV, ImaAdpcm, MsAdpcm, ALaw, MuLaw, Gsm, Mp3 };
    Encoder(Codec codec, const CLSID &clsid, LPCWSTR name, HRESULT *phr);
    ~Encoder() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pPages) override;
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClsID) override { return CBaseFilter::GetClassID(pClsID); }
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    // The settings' bytes: "VnCs", a version (1) and the quality in
    // ten-thousandths, each 32 bits little-endian. Anything else is refused
    // and changes nothing.
    HRESULT STDMETHODCALLTYPE Load(IStream *pStm) override;
    HRESULT STDMETHODCALLTYPE Save(IStream *pStm, BOOL fClearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER *pcbSize) override;

    HRESULT STDMETHODCALLTYPE get_IFormatResolution(int *VideoFormat, int *DVFormat, int *Resolution, BYTE fDVInfo,
                                                    struct tagDVINFO *sDVInfo) override;
    HRESULT STDMETHODCALLTYPE put_IFormatResolution(int VideoFormat, int DVFormat, int Resolution, BYTE fDVInfo,
                                                    struct tagDVINFO *sDVInfo) override;

    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;

    bool IsVideo() const { return m_codec == Codec::Mjpeg || m_codec == Codec::DV; }
    // The wave format tag of an audio codec.
    static WORD FormatTag(Codec codec);

private:
    friend class EncoderInput;
    friend class EncoderOutput;
    struct State;

    // The output type for the connected input; false when there is none.
    bool MakeOutputType(CMediaType &type);
    // The codec's format at that rate and channels; false when it has none.
    static bool MakeAudioType(Codec codec, LONG rate, WORD channels, CMediaType &type);
    HRESULT Open();
    HRESULT Encode(IMediaSample *sample);
    HRESULT Drain(bool end);
    // Delivers every packet the codec has ready.
    HRESULT SendPackets();
    HRESULT Fail(HRESULT hr);

    CCritSec m_filterLock;
    CCritSec m_streamLock;
    Codec m_codec;
    EncoderInput m_input;
    EncoderOutput m_output;
    double m_quality { 0.75 };
    bool m_dirty { false };
    // What IDVEnc was told (the pictures' size decides the system encoded).
    int m_dvVideoFormat { DVENCODERVIDEOFORMAT_NTSC };
    int m_dvFormat { DVENCODERFORMAT_DVSD };
    int m_dvResolution { DVENCODERRESOLUTION_720x480 };
    std::unique_ptr<State> m_state;
    HRESULT m_failure { S_OK };
};

// The audio compressors the category lists: friendly name, device path and
// class, for the system device enumerator.
struct EncoderDevice {
    LPCWSTR friendlyName;
    std::wstring devicePath;
    CLSID clsid;
};
std::vector<EncoderDevice> AudioCompressorDevices();

// The video compressor's settings page.
DEFINE_GUID(CLSID_VnCompressorSettingsPage, 0x3A8E51C4, 0x6D2F, 0x4B90, 0x8E, 0x17, 0x2C, 0x95, 0xD0, 0x4A, 0x63, 0xB8);

} // namespace vn::dshow
