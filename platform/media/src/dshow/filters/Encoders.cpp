/*
 * Wraps libavcodec encoders as DirectShow filters: RGB pictures become MJPEG or DV frames, and
 * 16-bit PCM becomes one of six compressed sound formats. The Codec value given to an Encoder
 * decides which types its pins take and which interfaces it offers. Pause from stopped opens a
 * fresh State; each sample then passes through Encode and Drain to SendPackets, which delivers the
 * finished packets. At the end of the stream Drain empties the codec before the end is passed on.
 * m_streamLock is held while encoding; where it is needed together with m_filterLock, the filter
 * lock comes first.
 */
#include "dshow/filters/Encoders.h"
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "readingif.h"

#include <amvideo.h>
#include <dvinfo.h>
#include <mmreg.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>

// The audio compressors' classes: one per format tag, the tag in the first field.
DEFINE_GUID(CLSID_VnAudioEncoderBase, 0x00000000, 0x7E2A, 0x4B7C, 0x9A, 0x41, 0x5C, 0x0E, 0x3D, 0x62, 0xA1, 0x77);

namespace vn::dshow {
namespace {

// Declared ahead because the registration below needs the address, while the definition needs the
// CreateEncoder template further down.
HRESULT CreateMjpegEncoder(REFIID riid, void **ppv);
ClassRegistration g_mjpegClass(CLSID_MJPGEnc, &CreateMjpegEncoder);
HRESULT CreateDVEncoder(REFIID riid, void **ppv);
ClassRegistration g_dvClass(CLSID_DVVideoEnc, &CreateDVEncoder);

// Stored little-endian, so the lowest byte 0x4D is the M that comes first in memory.
constexpr DWORD kMjpg = 0x47504A4D; // 'MJPG'
constexpr DWORD kDvsd = 0x64737664; // 'dvsd'
// REFERENCE_TIME counts units of 100 nanoseconds.
constexpr REFERENCE_TIME kEncoderSecond = 10000000;

struct AudioCodecInfo {
    Encoder::Codec codec;
    AVCodecID id;
    const wchar_t *name;
};

// The sound formats that CodecId, CodecName and AudioCompressorDevices search. A new row also
// needs a tag in FormatTag and its own identifier and registration below.
const AudioCodecInfo kAudioCodecs[] = {
    { Encoder::Codec::ImaAdpcm, AV_CODEC_ID_ADPCM_IMA_WAV, L"IMA ADPCM" },
    { Encoder::Codec::MsAdpcm, AV_CODEC_ID_ADPCM_MS, L"Microsoft ADPCM" },
    { Encoder::Codec::ALaw, AV_CODEC_ID_PCM_ALAW, L"CCITT A-Law" },
    { Encoder::Codec::MuLaw, AV_CODEC_ID_PCM_MULAW, L"CCITT u-Law" },
    { Encoder::Codec::Gsm, AV_CODEC_ID_GSM_MS, L"GSM 6.10" },
    { Encoder::Codec::Mp3, AV_CODEC_ID_MP3, L"MPEG Layer-3" },
};

AVCodecID CodecId(Encoder::Codec codec)
{
    if (codec == Encoder::Codec::Mjpeg) return AV_CODEC_ID_MJPEG;
    if (codec == Encoder::Codec::DV) return AV_CODEC_ID_DVVIDEO;
    for (const AudioCodecInfo &info : kAudioCodecs)
        if (info.codec == codec) return info.id;
    // libavcodec has no encoder for this value, so the callers' null check catches an unknown
    // codec.
    return AV_CODEC_ID_NONE;
}

const wchar_t *CodecName(Encoder::Codec codec)
{
    for (const AudioCodecInfo &info : kAudioCodecs)
        if (info.codec == codec) return info.name;
    return codec == Encoder::Codec::DV ? L"DV Video Encoder" : L"MJPEG Compressor";
}

// Puts the format tag into the first field of the base identifier, so MP3 gets 00000055 there.
// Distinct tags are what keep the six classes apart.
CLSID AudioClass(Encoder::Codec codec)
{
    CLSID clsid = CLSID_VnAudioEncoderBase;
    clsid.Data1 = Encoder::FormatTag(codec);
    return clsid;
}

// One instance per codec, because a registration takes a plain function of two arguments and the
// codec has to be fixed at compile time.
template <Encoder::Codec C> HRESULT CreateEncoder(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    const CLSID clsid = C == Encoder::Codec::Mjpeg ? CLSID_MJPGEnc : C == Encoder::Codec::DV ? CLSID_DVVideoEnc : AudioClass(C);
    auto *encoder = new (std::nothrow) Encoder(C, clsid, CodecName(C), &hr);
    if (!encoder) return E_OUTOFMEMORY;
    // A new object starts with no references. Holding one across the query means that on success
    // the caller's reference remains, and on failure the release below deletes the object.
    encoder->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = encoder->NonDelegatingQueryInterface(riid, ppv);
    encoder->NonDelegatingRelease();
    return hr;
}

HRESULT CreateMjpegEncoder(REFIID riid, void **ppv) { return CreateEncoder<Encoder::Codec::Mjpeg>(riid, ppv); }
HRESULT CreateDVEncoder(REFIID riid, void **ppv) { return CreateEncoder<Encoder::Codec::DV>(riid, ppv); }

// A DV picture: 720 x 576 (PAL) or 720 x 480 (NTSC).
bool IsDVSize(const CMediaType &type)
{
    // Reads the format block unchecked, so IsRgbVideo must have accepted the type first;
    // CheckMediaType calls them in that order.
    const auto &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(type.Format())->bmiHeader;
    return bmi.biWidth == 720 && (std::abs(bmi.biHeight) == 576 || std::abs(bmi.biHeight) == 480);
}

// The registrations keep the address of their class identifier.
const CLSID g_imaId = AudioClass(Encoder::Codec::ImaAdpcm);
const CLSID g_msId = AudioClass(Encoder::Codec::MsAdpcm);
const CLSID g_alawId = AudioClass(Encoder::Codec::ALaw);
const CLSID g_mulawId = AudioClass(Encoder::Codec::MuLaw);
const CLSID g_gsmId = AudioClass(Encoder::Codec::Gsm);
const CLSID g_mp3Id = AudioClass(Encoder::Codec::Mp3);
// The registrations stand after the identifiers because objects in one source file are initialised
// in the order they are defined.
ClassRegistration g_imaClass(g_imaId, &CreateEncoder<Encoder::Codec::ImaAdpcm>);
ClassRegistration g_msClass(g_msId, &CreateEncoder<Encoder::Codec::MsAdpcm>);
ClassRegistration g_alawClass(g_alawId, &CreateEncoder<Encoder::Codec::ALaw>);
ClassRegistration g_mulawClass(g_mulawId, &CreateEncoder<Encoder::Codec::MuLaw>);
ClassRegistration g_gsmClass(g_gsmId, &CreateEncoder<Encoder::Codec::Gsm>);
ClassRegistration g_mp3Class(g_mp3Id, &CreateEncoder<Encoder::Codec::Mp3>);

// Accepts uncompressed 24-bit or 32-bit RGB with a positive width. A negative height is allowed
// and means that the rows run from the top; Encode handles both directions.
bool IsRgbVideo(const CMediaType &type)
{
    if (*type.Type() != MEDIATYPE_Video || *type.FormatType() != FORMAT_VideoInfo
        || type.FormatLength() < sizeof(VIDEOINFOHEADER) || !type.Format())
        return false;
    const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(type.Format())->bmiHeader;
    return bmi.biCompression == BI_RGB && (bmi.biBitCount == 24 || bmi.biBitCount == 32) && bmi.biWidth > 0
        && bmi.biHeight != 0;
}

// Mono or stereo 16-bit PCM at any positive rate. Whether the codec supports that rate shows
// later, when MakeAudioType opens it.
bool IsPcm16(const CMediaType &type)
{
    if (*type.FormatType() != FORMAT_WaveFormatEx || type.FormatLength() < sizeof(WAVEFORMATEX) || !type.Format())
        return false;
    const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(type.Format());
    return wave.wFormatTag == WAVE_FORMAT_PCM && wave.wBitsPerSample == 16 && wave.nChannels >= 1
        && wave.nChannels <= 2 && wave.nSamplesPerSec > 0;
}

} // namespace

// The WAVE format tag of a sound codec, which goes into the class identifier, the device path, the
// media subtype and the format block. Video codecs give 0.
WORD Encoder::FormatTag(Codec codec)
{
    switch (codec) {
    case Codec::ImaAdpcm: return 0x0011;
    case Codec::MsAdpcm: return 0x0002;
    case Codec::ALaw: return 0x0006;
    case Codec::MuLaw: return 0x0007;
    case Codec::Gsm: return 0x0031;
    case Codec::Mp3: return 0x0055;
    default: return 0;
    }
}

std::vector<EncoderDevice> AudioCompressorDevices()
{
    std::vector<EncoderDevice> devices;
    for (const AudioCodecInfo &info : kAudioCodecs) {
        // A libavcodec build may lack some encoders; those formats are not listed.
        if (!avcodec_find_encoder(info.id)) continue;
        wchar_t path[80];
        // The tag is printed in decimal, so the MP3 path ends in 85 for 0x55. The text before it
        // takes 42 characters and a tag at most 5, well within the array.
        std::swprintf(path, 80, L"cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\%u", unsigned(Encoder::FormatTag(info.codec)));
        devices.push_back({ info.name, path, AudioClass(info.codec) });
    }
    return devices;
}

// Everything that belongs to one run of the codec. Open makes it and Stop discards it, so no
// waiting sound, count or codec history carries over into the next run.
struct Encoder::State {
    AVCodecContext *context { nullptr };
    AVFrame *frame { nullptr };
    AVPacket *packet { nullptr };
    SwsContext *scaler { nullptr };
    // Audio waiting for a whole block.
    std::deque<BYTE> pending;
    // Counts pictures for video and samples per channel for sound; its value before each addition
    // is the time stamp of the frame being sent.
    LONGLONG samplesIn { 0 };
    // Times of the latest input sample that had any; SendPackets puts them on video packets.
    REFERENCE_TIME lastStart { 0 }, lastStop { 0 };

    // These functions accept null pointers, so a State that Open filled only in part is released
    // the same way.
    ~State()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

// --- pins ---------------------------------------------------------------------

EncoderInput::EncoderInput(Encoder *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseInputPin(L"Encoder input", pFilter, pLock, phr, L"Input"), m_pEncoder(pFilter)
{
}

HRESULT EncoderInput::CheckMediaType(const CMediaType *pmt)
{
    // DV is tied to its two fixed picture sizes; MJPEG takes any size that IsRgbVideo allows.
    const bool fits = m_pEncoder->IsVideo()
        ? IsRgbVideo(*pmt) && (m_pEncoder->m_codec != Encoder::Codec::DV || IsDVSize(*pmt))
        : IsPcm16(*pmt);
    return fits ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT STDMETHODCALLTYPE EncoderInput::Receive(IMediaSample *pSample)
{
    // Taken before the base class checks the state, so Stop cannot discard State between that
    // check and the encoding.
    CAutoLock lock(&m_pEncoder->m_streamLock);
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    hr = m_pEncoder->Encode(pSample);
    // Makes the base class refuse later samples until the pin is started again.
    if (FAILED(hr)) m_bRunTimeError = true;
    return hr;
}

HRESULT STDMETHODCALLTYPE EncoderInput::EndOfStream()
{
    CAutoLock lock(&m_pEncoder->m_streamLock);
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    // Has to come before the end is delivered: it encodes the last partial block of sound and
    // fetches packets the codec still holds.
    hr = m_pEncoder->Drain(true);
    if (FAILED(hr)) return hr;
    return m_pEncoder->m_output.DeliverEndOfStream();
}

HRESULT STDMETHODCALLTYPE EncoderInput::BeginFlush()
{
    // The base class first marks the pin as flushing so new samples are refused, then the flush
    // goes downstream. m_streamLock is not taken, because a Receive waiting downstream may hold it
    // and this very call is what frees it.
    CBaseInputPin::BeginFlush();
    return m_pEncoder->m_output.DeliverBeginFlush();
}

HRESULT STDMETHODCALLTYPE EncoderInput::EndFlush()
{
    CBaseInputPin::EndFlush();
    return m_pEncoder->m_output.DeliverEndFlush();
}

EncoderOutput::EncoderOutput(Encoder *pFilter, CCritSec *pLock, HRESULT *phr)
    : CBaseOutputPin(L"Encoder output", pFilter, pLock, phr, L"Output"), m_pEncoder(pFilter)
{
}

HRESULT STDMETHODCALLTYPE EncoderOutput::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    // Quality control is offered for the video codecs and format selection for the sound codecs,
    // so callers can tell the two kinds apart by what the pin answers.
    if (riid == IID_IAMVideoCompression && m_pEncoder->IsVideo())
        return GetInterface(static_cast<IAMVideoCompression *>(this), ppv);
    if (riid == IID_IAMStreamConfig && !m_pEncoder->IsVideo())
        return GetInterface(static_cast<IAMStreamConfig *>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT EncoderOutput::CheckMediaType(const CMediaType *pmt)
{
    CMediaType own;
    if (!m_pEncoder->MakeOutputType(own)) return VFW_E_NOT_CONNECTED;
    // Compares major type and subtype only; the format block of the proposed type is not examined.
    return *pmt->Type() == *own.Type() && *pmt->Subtype() == *own.Subtype() ? S_OK : S_FALSE;
}

HRESULT EncoderOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!pMediaType) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    // There is one type to offer, and it is derived from the input, so nothing can be given before
    // the input is connected.
    return m_pEncoder->MakeOutputType(*pMediaType) ? S_OK : E_UNEXPECTED;
}

HRESULT EncoderOutput::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps)
{
    if (!pAlloc || !pProps) return E_POINTER;
    CMediaType own;
    if (!m_pEncoder->MakeOutputType(own)) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want = *pProps, actual {};
    want.cBuffers = std::max<LONG>(want.cBuffers, 2);
    want.cbAlign = 1;
    if (m_pEncoder->IsVideo()) {
        const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(own.Format())->bmiHeader;
        // A JPEG image of a picture stays well below its uncompressed size;
        // a DV frame has its own.
        want.cbBuffer = m_pEncoder->m_codec == Encoder::Codec::DV ? LONG(bmi.biSizeImage)
                                                                  : LONG(bmi.biWidth * std::abs(bmi.biHeight) * 3 + 65536);
    } else {
        const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(own.Format());
        // Room for 64 blocks plus 65536 bytes; a block size of 1 gives 65600.
        want.cbBuffer = LONG(std::max<DWORD>(wave.nBlockAlign, 1) * 64 + 65536);
    }
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // A smaller grant than asked is refused at connection. SendPackets still compares every packet
    // with its buffer.
    return actual.cBuffers < 1 || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

// Stores the quality for the next start: Open reads it when it sets up the codec, so a running
// MJPEG stream keeps its old value. A negative argument selects the default of 0.75, and a value
// above 1 is refused.
HRESULT STDMETHODCALLTYPE EncoderOutput::put_Quality(double Quality)
{
    if (Quality > 1.0) return E_INVALIDARG;
    CAutoLock lock(&m_pEncoder->m_filterLock);
    const double quality = Quality < 0 ? 0.75 : Quality;
    // Setting the same value again does not mark the filter as changed.
    if (quality != m_pEncoder->m_quality) m_pEncoder->m_dirty = true;
    m_pEncoder->m_quality = quality;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EncoderOutput::get_Quality(double *pQuality)
{
    if (!pQuality) return E_POINTER;
    *pQuality = m_pEncoder->m_quality;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EncoderOutput::GetInfo(LPWSTR, int *pcbVersion, LPWSTR, int *pcbDescription,
                                                 long *pDefaultKeyFrameRate, long *pDefaultPFramesPerKey,
                                                 double *pDefaultQuality, long *pCapabilities)
{
    // A length of 0 tells the caller that there is no version text; the description below is
    // treated the same way.
    if (pcbVersion) *pcbVersion = 0;
    if (pcbDescription) *pcbDescription = 0;
    // A key frame interval of 1 with no predicted frames: every picture is coded by itself.
    if (pDefaultKeyFrameRate) *pDefaultKeyFrameRate = 1;
    if (pDefaultPFramesPerKey) *pDefaultPFramesPerKey = 0;
    if (pDefaultQuality) *pDefaultQuality = 0.75;
    if (pCapabilities) *pCapabilities = CompressionCaps_CanQuality;
    return S_OK;
}

const std::vector<CMediaType> &EncoderOutput::Capabilities()
{
    // The codec's formats at the usual rates, mono and stereo.
    if (m_caps.empty())
        for (LONG rate : { 8000, 11025, 16000, 22050, 32000, 44100, 48000 })
            for (WORD channels : { WORD(1), WORD(2) }) {
                CMediaType type;
                // Opens the codec for each of the 14 combinations and leaves out those it rejects.
                // The list is kept after the first call, since this is slow and SetFormat compares
                // against the same entries.
                if (Encoder::MakeAudioType(m_pEncoder->m_codec, rate, channels, type)) m_caps.push_back(type);
            }
    return m_caps;
}

HRESULT STDMETHODCALLTYPE EncoderOutput::SetFormat(AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    // The format may change only while the filter is stopped.
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    for (const CMediaType &type : Capabilities())
        if (type.FormatLength() == pmt->cbFormat && pmt->pbFormat
            && std::memcmp(type.Format(), pmt->pbFormat, type.FormatLength()) == 0) {
            // The proposal matched a listed format byte for byte, codec-specific bytes included.
            // The listed copy is kept, and GetFormat reports it while the pin is unconnected.
            m_chosen = type;
            return S_OK;
        }
    return VFW_E_INVALIDMEDIATYPE;
}

HRESULT STDMETHODCALLTYPE EncoderOutput::GetFormat(AM_MEDIA_TYPE **ppmt)
{
    if (!ppmt) return E_POINTER;
    CMediaType type;
    // The connected type comes first, then the chosen one, then the last capability, which is the
    // highest accepted rate with the most channels.
    if (IsConnected()) type = CurrentMediaType();
    else if (m_chosen.Format()) type = m_chosen;
    else if (!Capabilities().empty()) type = Capabilities().back();
    else return E_FAIL;
    *ppmt = CreateMediaType(&type);
    // The caller owns the new type and frees it with DeleteMediaType.
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE EncoderOutput::GetNumberOfCapabilities(int *piCount, int *piSize)
{
    if (!piCount || !piSize) return E_POINTER;
    *piCount = int(Capabilities().size());
    *piSize = int(sizeof(AUDIO_STREAM_CONFIG_CAPS));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EncoderOutput::GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC)
{
    if (!ppmt || !pSCC) return E_POINTER;
    const std::vector<CMediaType> &caps = Capabilities();
    // S_FALSE tells a caller stepping through the list that the index lies outside it.
    if (iIndex < 0 || size_t(iIndex) >= caps.size()) return S_FALSE;
    const CMediaType &type = caps[size_t(iIndex)];
    const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(type.Format());
    AUDIO_STREAM_CONFIG_CAPS range {};
    range.guid = MEDIATYPE_Audio;
    // An entry describes exactly one format, so the smallest and largest values are equal
    // throughout.
    range.MinimumChannels = range.MaximumChannels = wave.nChannels;
    range.ChannelsGranularity = 1;
    range.MinimumBitsPerSample = range.MaximumBitsPerSample = wave.wBitsPerSample;
    range.BitsPerSampleGranularity = 1;
    range.MinimumSampleFrequency = range.MaximumSampleFrequency = wave.nSamplesPerSec;
    range.SampleFrequencyGranularity = 1;
    std::memcpy(pSCC, &range, sizeof range);
    *ppmt = CreateMediaType(&type);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

// --- the filter -----------------------------------------------------------------

Encoder::Encoder(Codec codec, const CLSID &clsid, LPCWSTR name, HRESULT *phr)
    : CBaseFilter(name, nullptr, &m_filterLock, clsid, phr), m_codec(codec), m_input(this, &m_filterLock, phr),
      m_output(this, &m_filterLock, phr)
{
}

// Defined in this file because State is complete only here, and destroying m_state needs the full
// type.
Encoder::~Encoder() = default;

namespace {

constexpr DWORD kSettingsTag = 0x73436E56; // "VnCs"
constexpr DWORD kSettingsVersion = 1;
// Three 32-bit values: tag, version and quality.
constexpr ULONG kSettingsBytes = 12;

} // namespace

HRESULT STDMETHODCALLTYPE Encoder::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    // Only the MJPEG filter has a settings page and stored settings; DV answers for its own
    // encoder interface instead, and the sound codecs for none of these.
    if (m_codec == Codec::Mjpeg) {
        if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages *>(this), ppv);
        if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream *>(this), ppv);
    }
    if (m_codec == Codec::DV && riid == IID_IDVEnc) return GetInterface(static_cast<IDVEnc *>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE Encoder::GetPages(CAUUID *pPages)
{
    if (!pPages) return E_POINTER;
    // The caller releases the array with CoTaskMemFree, so it must come from the COM task
    // allocator.
    pPages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pPages->pElems) {
        pPages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pPages->cElems = 1;
    pPages->pElems[0] = CLSID_VnCompressorSettingsPage;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Encoder::IsDirty()
{
    CAutoLock lock(&m_filterLock);
    return m_dirty ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE Encoder::Load(IStream *pStm)
{
    if (!pStm) return E_POINTER;
    BYTE bytes[kSettingsBytes] {};
    ULONG read = 0;
    HRESULT hr = pStm->Read(bytes, kSettingsBytes, &read);
    if (FAILED(hr)) return hr;
    // Puts a value together from the lowest byte up, which mirrors Save and needs no aligned
    // access.
    auto at = [&](int i) { return DWORD(bytes[i]) | DWORD(bytes[i + 1]) << 8 | DWORD(bytes[i + 2]) << 16 | DWORD(bytes[i + 3]) << 24; };
    // Everything is checked before a member changes, so a short or foreign stream leaves the
    // present quality as it was.
    if (read != kSettingsBytes || at(0) != kSettingsTag || at(4) != kSettingsVersion || at(8) > 10000) return E_FAIL;
    CAutoLock lock(&m_filterLock);
    // Stored in ten-thousandths: 7500 is read back as 0.75.
    m_quality = at(8) / 10000.0;
    m_dirty = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Encoder::Save(IStream *pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    CAutoLock lock(&m_filterLock);
    // Rounding keeps a value such as 0.29 from losing a step when its binary form lies slightly
    // below the decimal one.
    const DWORD quality = DWORD(std::lround(std::clamp(m_quality, 0.0, 1.0) * 10000));
    BYTE bytes[kSettingsBytes];
    const DWORD values[] = { kSettingsTag, kSettingsVersion, quality };
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 4; ++i) bytes[v * 4 + i] = BYTE(values[v] >> (8 * i));
    ULONG written = 0;
    const HRESULT hr = pStm->Write(bytes, kSettingsBytes, &written);
    if (FAILED(hr)) return hr;
    // A stream may take fewer bytes and still report success; the settings then stay dirty.
    if (written != kSettingsBytes) return STG_E_MEDIUMFULL;
    if (fClearDirty) m_dirty = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Encoder::get_IFormatResolution(int *VideoFormat, int *DVFormat, int *Resolution, BYTE fDVInfo,
                                                          struct tagDVINFO *sDVInfo)
{
    // The structure pointer is needed only when the caller asks for the structure through fDVInfo.
    if (!VideoFormat || !DVFormat || !Resolution || (fDVInfo && !sDVInfo)) return E_POINTER;
    CAutoLock lock(&m_filterLock);
    *VideoFormat = m_dvVideoFormat;
    *DVFormat = m_dvFormat;
    *Resolution = m_dvResolution;
    if (fDVInfo) *sDVInfo = DVINFO {};
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Encoder::put_IFormatResolution(int VideoFormat, int DVFormat, int Resolution, BYTE,
                                                          struct tagDVINFO *)
{
    // Values outside the interface's ranges are invalid arguments, while valid ones the codec
    // cannot write get E_NOTIMPL below, so a caller can tell the cases apart.
    if ((VideoFormat != DVENCODERVIDEOFORMAT_NTSC && VideoFormat != DVENCODERVIDEOFORMAT_PAL)
        || DVFormat < DVENCODERFORMAT_DVSD || DVFormat > DVENCODERFORMAT_DVSL
        || Resolution < DVENCODERRESOLUTION_720x480 || Resolution > DVENCODERRESOLUTION_88x60)
        return E_INVALIDARG;
    // Full-size standard DV only: the codec writes nothing else.
    if (DVFormat != DVENCODERFORMAT_DVSD || Resolution != DVENCODERRESOLUTION_720x480) return E_NOTIMPL;
    CAutoLock lock(&m_filterLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    m_dvVideoFormat = VideoFormat;
    m_dvFormat = DVFormat;
    m_dvResolution = Resolution;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Encoder::GetSizeMax(ULARGE_INTEGER *pcbSize)
{
    if (!pcbSize) return E_POINTER;
    // The settings have a fixed length, so the upper bound is also the exact size.
    pcbSize->QuadPart = kSettingsBytes;
    return S_OK;
}

CBasePin *Encoder::GetPin(int n)
{
    if (n == 0) return &m_input;
    if (n == 1) return &m_output;
    return nullptr;
}

// Derives the output type from the connected input and returns false if there is none or memory
// runs out. The casts rely on CheckMediaType having verified the format block. For sound the codec
// itself supplies the details through MakeAudioType.
bool Encoder::MakeOutputType(CMediaType &type)
{
    if (!m_input.IsConnected()) return false;
    const CMediaType &in = m_input.CurrentMediaType();
    type.InitMediaType();
    if (m_codec == Codec::DV) {
        const auto &from = *reinterpret_cast<const VIDEOINFOHEADER *>(in.Format());
        // The system follows the height of the incoming picture, by the same test that Open uses
        // for the codec.
        const bool pal = std::abs(from.bmiHeader.biHeight) == 576;
        type.SetType(&MEDIATYPE_Video);
        type.SetSubtype(&MEDIASUBTYPE_dvsd);
        type.SetFormatType(&FORMAT_VideoInfo);
        auto *info = reinterpret_cast<VIDEOINFOHEADER *>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!info) return false;
        *info = VIDEOINFOHEADER {};
        // In units of 100 nanoseconds: 1/25 second is 400000, and 1001/30000 second rounds to
        // 333667.
        info->AvgTimePerFrame = pal ? 400000 : 333667;
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = 720;
        info->bmiHeader.biHeight = pal ? 576 : 480;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 24;
        info->bmiHeader.biCompression = kDvsd;
        info->bmiHeader.biSizeImage = pal ? 144000 : 120000;
        type.SetTemporalCompression(FALSE);
        type.SetSampleSize(info->bmiHeader.biSizeImage);
        return true;
    }
    if (IsVideo()) {
        const auto &from = *reinterpret_cast<const VIDEOINFOHEADER *>(in.Format());
        type.SetType(&MEDIATYPE_Video);
        const GUID subtype = VnFourCCSubtype(kMjpg);
        type.SetSubtype(&subtype);
        type.SetFormatType(&FORMAT_VideoInfo);
        auto *info = reinterpret_cast<VIDEOINFOHEADER *>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!info) return false;
        *info = from;
        // The frame time and rectangles come from the input with the copy above. The height is
        // made positive, since the row direction of the RGB input means nothing for a compressed
        // image.
        info->bmiHeader.biHeight = std::abs(from.bmiHeader.biHeight);
        info->bmiHeader.biBitCount = 24;
        info->bmiHeader.biCompression = kMjpg;
        info->bmiHeader.biSizeImage = DWORD(info->bmiHeader.biWidth * info->bmiHeader.biHeight * 3);
        type.SetTemporalCompression(FALSE);
        // JPEG images differ in length from picture to picture, unlike the fixed DV frames.
        type.SetVariableSize();
        return true;
    }
    const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(in.Format());
    return MakeAudioType(m_codec, LONG(wave.nSamplesPerSec), wave.nChannels, type);
}

bool Encoder::MakeAudioType(Codec codecId, LONG rate, WORD channels, CMediaType &type)
{
    // The codec's block size decides the format: ask an opened one.
    const AVCodec *codec = avcodec_find_encoder(CodecId(codecId));
    if (!codec || rate <= 0 || channels < 1 || channels > 2) return false;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) return false;
    context->sample_rate = int(rate);
    av_channel_layout_default(&context->ch_layout, channels);
    // Takes the first sample layout the encoder lists, as Open does. Drain can fill interleaved
    // 16-bit, planar 16-bit and planar float frames and fails on others.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // 64 kbit/s for each channel, so stereo gets 128000. Open uses the same rule; if the two
    // differed, the announced format would not describe the stream.
    if (codecId == Codec::Mp3) context->bit_rate = channels * 64000;
    const bool opened = avcodec_open2(context, codec, nullptr) >= 0;
    // Codec-specific bytes that follow the WAVEFORMATEX; cbSize carries their count so that a
    // decoder can find them.
    const WORD extra = WORD(opened && context->extradata_size > 0 ? context->extradata_size : 0);
    bool made = false;
    if (opened) {
        type.InitMediaType();
        type.SetType(&MEDIATYPE_Audio);
        const GUID subtype = VnFourCCSubtype(FormatTag(codecId));
        type.SetSubtype(&subtype);
        type.SetFormatType(&FORMAT_WaveFormatEx);
        auto *out = reinterpret_cast<WAVEFORMATEX *>(type.AllocFormatBuffer(sizeof(WAVEFORMATEX) + extra));
        if (out) {
            out->wFormatTag = FormatTag(codecId);
            out->nChannels = channels;
            out->nSamplesPerSec = DWORD(rate);
            // Codecs without a fixed frame length report 0; taking 1 avoids a division by zero
            // below.
            const int frameSize = context->frame_size > 0 ? context->frame_size : 1;
            const int blockAlign = context->block_align > 0 ? context->block_align
                : codecId == Codec::ALaw || codecId == Codec::MuLaw ? channels : 1;
            out->nBlockAlign = WORD(blockAlign);
            // With a bit rate it is simply divided: 128000 gives 16000 bytes a second. Otherwise
            // it is the block size times the number of blocks in a second.
            out->nAvgBytesPerSec = context->bit_rate > 0 ? DWORD(context->bit_rate / 8)
                : DWORD(LONGLONG(blockAlign) * rate / frameSize);
            out->wBitsPerSample = WORD(av_get_bits_per_sample(codec->id));
            out->cbSize = extra;
            if (extra) std::memcpy(reinterpret_cast<BYTE *>(out) + sizeof(WAVEFORMATEX), context->extradata, extra);
            type.SetSampleSize(ULONG(blockAlign));
            made = true;
        }
    }
    // Reached whether or not the codec opened; the extra bytes have been copied out by then.
    avcodec_free_context(&context);
    return made;
}

// Sets up codec, frame, packet and, for video, the scaler from the connected input type. An error
// can leave State partly filled; Pause then discards it.
HRESULT Encoder::Open()
{
    m_state = std::make_unique<State>();
    State &s = *m_state;
    const AVCodec *codec = avcodec_find_encoder(CodecId(m_codec));
    if (!codec || !(s.context = avcodec_alloc_context3(codec)) || !(s.frame = av_frame_alloc())
        || !(s.packet = av_packet_alloc()))
        return E_OUTOFMEMORY;
    const CMediaType &in = m_input.CurrentMediaType();
    if (IsVideo()) {
        const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(in.Format())->bmiHeader;
        s.context->width = bmi.biWidth;
        s.context->height = std::abs(bmi.biHeight);
        // MJPEG uses 4:2:2 planes with the full value range of JPEG.
        AVPixelFormat planes = AV_PIX_FMT_YUVJ422P;
        if (m_codec == Codec::DV) {
            // The system's sampling: 4:2:0 for 625/50, 4:1:1 for 525/60.
            const bool pal = s.context->height == 576;
            planes = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
            s.context->time_base = pal ? AVRational { 1, 25 } : AVRational { 1001, 30000 };
        } else {
            // Merely numbers the pictures for the codec; the times on the delivered samples are
            // those of the input.
            s.context->time_base = AVRational { 1, 25 };
            // Makes the encoder work at the constant quality set below and not towards a bit rate.
            s.context->flags |= AV_CODEC_FLAG_QSCALE;
            // Quality 1 is the finest scale, 0 the coarsest.
            const double q = 1.0 + (1.0 - std::clamp(m_quality, 0.0, 1.0)) * 30.0;
            // FF_QP2LAMBDA is 118, so quality 1 gives scale 1 and 118, the default 0.75 gives
            // scale 8.5 and 1003, and quality 0 gives scale 31 and 3658.
            s.context->global_quality = int(q * FF_QP2LAMBDA);
        }
        s.context->pix_fmt = planes;
        // Same size in and out, so this changes the pixel format alone. Windows RGB bitmaps store
        // blue first, hence the BGR names.
        s.scaler = sws_getContext(s.context->width, s.context->height,
                                  bmi.biBitCount == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA, s.context->width,
                                  s.context->height, planes, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!s.scaler) return E_FAIL;
        // Format and size must be set before av_frame_get_buffer below, which works out the planes
        // from them.
        s.frame->format = planes;
        s.frame->width = s.context->width;
        s.frame->height = s.context->height;
    } else {
        const auto &wave = *reinterpret_cast<const WAVEFORMATEX *>(in.Format());
        s.context->sample_rate = int(wave.nSamplesPerSec);
        av_channel_layout_default(&s.context->ch_layout, wave.nChannels);
        s.context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        s.context->time_base = AVRational { 1, s.context->sample_rate };
        if (m_codec == Codec::Mp3) s.context->bit_rate = wave.nChannels * 64000;
    }
    if (avcodec_open2(s.context, codec, nullptr) < 0) return E_FAIL;
    // Video reuses this one frame for the whole run; sound frames get their buffers block by block
    // in Drain.
    if (IsVideo() && av_frame_get_buffer(s.frame, 0) < 0) return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Encoder::Pause()
{
    {
        CAutoLock lock(&m_filterLock);
        // Going from running to paused keeps the open codec; only a start from stopped makes a new
        // one and clears an earlier failure.
        if (m_State == State_Stopped) {
            CAutoLock stream(&m_streamLock);
            m_failure = S_OK;
            if (m_input.IsConnected()) {
                const HRESULT hr = Open();
                if (FAILED(hr)) {
                    m_state.reset();
                    return hr;
                }
            }
        }
    }
    // The codec is ready before the base class activates the pins and samples can arrive.
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE Encoder::Stop()
{
    // The base class goes first: it decommits the output allocator, which releases an encoding
    // call that waits for a buffer while holding m_streamLock. Taking the lock earlier could hang
    // here.
    HRESULT hr = CBaseFilter::Stop();
    CAutoLock stream(&m_streamLock);
    m_state.reset();
    return hr;
}

// Keeps the first failure and notifies the graph once; Encode and Drain return that code for the
// rest of the run.
HRESULT Encoder::Fail(HRESULT hr)
{
    if (SUCCEEDED(m_failure)) {
        m_failure = hr;
        NotifyEvent(EC_ERRORABORT, hr, 0);
    }
    return hr;
}

// Feeds one input sample to the codec; the caller holds m_streamLock. A picture is converted and
// sent at once, while sound is added to the waiting bytes and cut into blocks by Drain.
HRESULT Encoder::Encode(IMediaSample *sample)
{
    if (FAILED(m_failure)) return m_failure;
    if (!m_state) return E_UNEXPECTED;
    State &s = *m_state;
    BYTE *data = nullptr;
    const LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || length < 0 || (length && !data)) return Fail(E_UNEXPECTED);
    REFERENCE_TIME start = 0, stop = 0;
    // A sample without times leaves those of the previous one in place.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        s.lastStart = start;
        s.lastStop = stop;
    }
    if (IsVideo()) {
        const BITMAPINFOHEADER &bmi = reinterpret_cast<const VIDEOINFOHEADER *>(m_input.CurrentMediaType().Format())->bmiHeader;
        const int height = std::abs(bmi.biHeight);
        // Bitmap rows are padded to a multiple of four bytes: 322 pixels of 24 bits take 966
        // bytes, stored as 968.
        const int stride = ((bmi.biWidth * bmi.biBitCount / 8) + 3) & ~3;
        // A buffer shorter than the picture would make the scaler read past its end.
        if (LONGLONG(stride) * height > length) return Fail(E_UNEXPECTED);
        // A bottom-up picture is read from its last row upwards.
        const uint8_t *rows[1] = { data };
        int steps[1] = { stride };
        // A positive height means the bottom row comes first in memory. For 480 rows of 1920
        // bytes, reading starts at offset 919680 and steps back 1920 at a time, so the codec gets
        // the top row first.
        if (bmi.biHeight > 0) {
            rows[0] = data + LONGLONG(stride) * (height - 1);
            steps[0] = -stride;
        }
        // The codec may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(s.frame) < 0) return Fail(E_OUTOFMEMORY);
        sws_scale(s.scaler, rows, steps, 0, height, s.frame->data, s.frame->linesize);
        s.frame->pts = s.samplesIn++;
        if (avcodec_send_frame(s.context, s.frame) < 0) return Fail(E_FAIL);
        return Drain(false);
    }
    s.pending.insert(s.pending.end(), data, data + length);
    return Drain(false);
}

// Turns waiting sound into whole codec frames and sends the packets that are ready; for video it
// just fetches packets. With end set, a partial block is encoded too and the codec is emptied.
HRESULT Encoder::Drain(bool end)
{
    if (FAILED(m_failure)) return m_failure;
    if (!m_state) return E_UNEXPECTED;
    State &s = *m_state;
    if (!IsVideo()) {
        const int channels = s.context->ch_layout.nb_channels;
        // Some encoders take frames of any length and report 0; they get 1152 samples at a time.
        const size_t frameSamples = s.context->frame_size > 0 ? size_t(s.context->frame_size) : 1152;
        // Two bytes per value: 1152 samples of stereo are 4608 bytes.
        const size_t bytes = frameSamples * size_t(channels) * 2;
        while (s.pending.size() >= bytes || (end && !s.pending.empty())) {
            // Starts as zeros, so a short last block is filled up with silence. With 5000 stereo
            // bytes left at the end and 4608 to a block, the second block has 392 real bytes and
            // 4216 zeros.
            std::vector<BYTE> block(bytes, 0);
            const size_t take = std::min(bytes, s.pending.size());
            std::copy_n(s.pending.begin(), take, block.begin());
            s.pending.erase(s.pending.begin(), s.pending.begin() + std::ptrdiff_t(take));
            // Drops the previous buffers, which the codec may still be using, and resets the
            // fields, so format, length and layout are set again for every block.
            av_frame_unref(s.frame);
            s.frame->format = s.context->sample_fmt;
            s.frame->nb_samples = int(frameSamples);
            s.frame->sample_rate = s.context->sample_rate;
            av_channel_layout_copy(&s.frame->ch_layout, &s.context->ch_layout);
            if (av_frame_get_buffer(s.frame, 0) < 0) return Fail(E_OUTOFMEMORY);
            const auto *pcm = reinterpret_cast<const int16_t *>(block.data());
            if (s.context->sample_fmt == AV_SAMPLE_FMT_S16) {
                std::memcpy(s.frame->data[0], block.data(), bytes);
            } else if (s.context->sample_fmt == AV_SAMPLE_FMT_S16P) {
                for (int c = 0; c < channels; ++c) {
                    auto *plane = reinterpret_cast<int16_t *>(s.frame->data[c]);
                    // Separates the interleaved channels: in stereo, plane 0 takes values 0, 2, 4
                    // and plane 1 takes 1, 3, 5.
                    for (size_t i = 0; i < frameSamples; ++i) plane[i] = pcm[i * size_t(channels) + size_t(c)];
                }
            } else if (s.context->sample_fmt == AV_SAMPLE_FMT_FLTP) {
                for (int c = 0; c < channels; ++c) {
                    auto *plane = reinterpret_cast<float *>(s.frame->data[c]);
                    // Scales to the range from -1 up to just below 1: -32768 becomes -1.0 and
                    // 16384 becomes 0.5.
                    for (size_t i = 0; i < frameSamples; ++i) plane[i] = pcm[i * size_t(channels) + size_t(c)] / 32768.0f;
                }
            } else {
                return Fail(E_FAIL);
            }
            // In samples per channel, which matches the time base of one over the sample rate set
            // in Open.
            s.frame->pts = s.samplesIn;
            s.samplesIn += LONGLONG(frameSamples);
            if (avcodec_send_frame(s.context, s.frame) < 0) return Fail(E_FAIL);
            // Packets of this block go out before the next one is made.
            const HRESULT hr = SendPackets();
            if (FAILED(hr)) return hr;
        }
        // In mid-stream the loop has already sent what was ready, and less than a block stays for
        // the next sample.
        if (!end) return S_OK;
    }
    // A null frame tells the codec that no more input follows. It accepts no frames after this, so
    // encoding again needs a new State from Open.
    if (end && avcodec_send_frame(s.context, nullptr) < 0) return Fail(E_FAIL);
    return SendPackets();
}

// Delivers packets until the codec has none ready. The caller must have checked m_state, and holds
// m_streamLock even while this waits for a free output buffer.
HRESULT Encoder::SendPackets()
{
    State &s = *m_state;
    for (;;) {
        const int got = avcodec_receive_packet(s.context, s.packet);
        // EAGAIN means the codec wants more input and EOF that it has been emptied; both are
        // normal ends of the loop.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
        if (got < 0) return Fail(E_FAIL);
        IMediaSample *out = nullptr;
        HRESULT hr = m_output.GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr)) return Fail(hr);
        BYTE *to = nullptr;
        out->GetPointer(&to);
        // The packet length is known only now, so it is compared with the buffer before the copy.
        if (s.packet->size > out->GetSize()) {
            out->Release();
            return Fail(E_UNEXPECTED);
        }
        std::memcpy(to, s.packet->data, size_t(s.packet->size));
        out->SetActualDataLength(s.packet->size);
        if (IsVideo()) {
            // Video packets carry the times of the latest timed input sample.
            out->SetTime(&s.lastStart, &s.lastStop);
        } else {
            // Sound times are worked out from the sample count, not from the input's stamps:
            // position 1152 at 48 kHz is 240000, or 24 milliseconds.
            REFERENCE_TIME at = s.packet->pts * kEncoderSecond / s.context->sample_rate;
            REFERENCE_TIME until = (s.packet->pts + s.packet->duration) * kEncoderSecond / s.context->sample_rate;
            out->SetTime(&at, &until);
        }
        // Every packet is marked as a point where decoding can start.
        out->SetSyncPoint(TRUE);
        hr = m_output.Deliver(out);
        out->Release();
        // Released before the result is examined, so a failed delivery leaves no packet data
        // behind.
        av_packet_unref(s.packet);
        if (FAILED(hr)) return Fail(hr);
    }
}

} // namespace vn::dshow
