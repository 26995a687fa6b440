// The decoders: one class under the identifier of each decoder the reading
// graphs name, each taking the compressed types of its kind that FFmpeg
// decodes, and offering 32-bit RGB pictures or 16-bit PCM. The DV decoder
// offers its picture at the resolution IIPDVDec chooses; the media-object
// wrapper takes Windows Media audio once Init names its decoder. Seeking is
// the stream's upstream.
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <mmreg.h>
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vn::dshow {
namespace {

// The existing colour space converter is also the one the reading graphs name.
ClassRegistration g_colourConverter2(CLSID_Colour2, &CreateColourConverter);

constexpr DWORD DecoderFourCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

bool IsFourCC(const GUID &subtype, std::initializer_list<DWORD> codes)
{
    if (!VnIsFourCCSubtype(subtype)) return false;
    for (DWORD c : codes)
        if (subtype.Data1 == c) return true;
    return false;
}

WORD WaveTag(const CMediaType &mt)
{
    if (*mt.FormatType() != FORMAT_WaveFormatEx || !mt.Format() || mt.FormatLength() < sizeof(WAVEFORMATEX)) return 0;
    return reinterpret_cast<const WAVEFORMATEX *>(mt.Format())->wFormatTag;
}

bool IsWindowsMediaAudio(const CMediaType &mt)
{
    return *mt.Type() == MEDIATYPE_Audio && VnIsFourCCSubtype(*mt.Subtype())
           && (mt.Subtype()->Data1 == 0x000A || mt.Subtype()->Data1 == 0x0130
               || (mt.Subtype()->Data1 >= 0x0161 && mt.Subtype()->Data1 <= 0x0163));
}

// The compressed types each decoder takes, by its identifier.
bool Takes(const CLSID &clsid, bool dmoReady, const CMediaType &mt)
{
    const GUID &major = *mt.Type();
    const GUID &sub = *mt.Subtype();
    const bool video = major == MEDIATYPE_Video;
    const bool audio = major == MEDIATYPE_Audio;
    if (clsid == CLSID_DVVideoCodec) return video && sub == MEDIASUBTYPE_dvsd;
    if (clsid == CLSID_MCMpegVideoDecoder)
        return video && (sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1Payload || sub == MEDIASUBTYPE_MPEG2_VIDEO);
    if (clsid == CLSID_CMpegVideoCodec) return video && (sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1Payload);
    if (clsid == CLSID_QuickTimeDecoder)
        return video && IsFourCC(sub, { DecoderFourCC('r', 'p', 'z', 'a'), DecoderFourCC('s', 'm', 'c', ' '), DecoderFourCC('r', 'l', 'e', ' '),
                                        DecoderFourCC('j', 'p', 'e', 'g') });
    if (clsid == CLSID_MjpegDec) return video && IsFourCC(sub, { DecoderFourCC('M', 'J', 'P', 'G') });
    const bool divx = IsFourCC(sub, { DecoderFourCC('D', 'X', '5', '0'), DecoderFourCC('D', 'I', 'V', '3'), DecoderFourCC('D', 'I', 'V', '4'),
                                      DecoderFourCC('D', 'I', 'V', '5'), DecoderFourCC('D', 'I', 'V', 'X'), DecoderFourCC('d', 'i', 'v', 'x') });
    if (clsid == CLSID_DivXDecoder) return video && divx;
    // ffdshow also decodes H.264 and the other MPEG-4 part 2 kinds.
    if (clsid == CLSID_FFDShow)
        return video && (divx || IsFourCC(sub, { DecoderFourCC('a', 'v', 'c', '1'), DecoderFourCC('H', '2', '6', '4'), DecoderFourCC('h', '2', '6', '4'),
                                                 DecoderFourCC('X', '2', '6', '4'), DecoderFourCC('x', '2', '6', '4'), DecoderFourCC('m', 'p', '4', 'v'),
                                                 DecoderFourCC('M', 'P', '4', 'V'), DecoderFourCC('X', 'V', 'I', 'D'), DecoderFourCC('x', 'v', 'i', 'd'),
                                                 DecoderFourCC('F', 'M', 'P', '4') }));
    if (clsid == CLSID_AVIDec) return video && VnIsFourCCSubtype(sub);
    if (clsid == CLSID_MCMpegAudioDecoder)
        return ((audio || major == MEDIATYPE_MPEG2_PES)
                && (sub == MEDIASUBTYPE_MPEG2_AUDIO || sub == MEDIASUBTYPE_DVD_LPCM_AUDIO))
               || (audio && (sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1AudioPayload || sub == GUID_NULL));
    if (clsid == CLSID_CMpegAudioCodec)
        return audio && (sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1AudioPayload
                         || sub == MEDIASUBTYPE_MPEG1Payload || sub == GUID_NULL);
    if (clsid == CLSID_MP3Decoder) return audio && IsFourCC(sub, { 0x0055 });
    if (clsid == CLSID_AC3Filter) return audio && sub == MEDIASUBTYPE_DOLBY_AC3;
    if (clsid == CLSID_ACMWrapper) return audio && (sub == GUID_NULL || (VnIsFourCCSubtype(sub) && WaveTag(mt) > 1));
    if (clsid == CLSID_DMOWrapperFilter) return dmoReady && IsWindowsMediaAudio(mt);
    return false;
}

class Decoder;

class DecoderInput : public CBaseInputPin {
public:
    DecoderInput(Decoder *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;

private:
    Decoder *m_decoder;
};

class DecoderOutput : public CBaseOutputPin {
public:
    DecoderOutput(Decoder *filter, CCritSec *lock, HRESULT *phr);
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    HRESULT CheckConnect(IPin *pPin) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT DecideBufferSize(IMemAllocator *alloc, ALLOCATOR_PROPERTIES *) override;

private:
    Decoder *m_decoder;
};

class Decoder : public CBaseFilter, public IIPDVDec, public IDMOWrapperFilter {
public:
    Decoder(const CLSID &clsid, HRESULT *phr)
        : CBaseFilter(L"Decoder", nullptr, &m_lock, clsid, phr), m_input(this, &m_lock, phr), m_output(this, &m_lock, phr)
    {
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IIPDVDec && m_clsid == CLSID_DVVideoCodec) return GetInterface(static_cast<IIPDVDec *>(this), ppv);
        if (riid == IID_IDMOWrapperFilter && m_clsid == CLSID_DMOWrapperFilter)
            return GetInterface(static_cast<IDMOWrapperFilter *>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return 2; }
    CBasePin *GetPin(int n) override { return n == 0 ? static_cast<CBasePin *>(&m_input) : n == 1 ? &m_output : nullptr; }

    HRESULT STDMETHODCALLTYPE get_IPDisplay(int *displayPix) override
    {
        if (!displayPix) return E_POINTER;
        *displayPix = m_resolution;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IPDisplay(int displayPix) override
    {
        if (displayPix < DVRESOLUTION_FULL || displayPix > DVRESOLUTION_DC) return E_INVALIDARG;
        CAutoLock lock(&m_lock);
        m_resolution = displayPix;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Init(REFCLSID clsidDMO, REFCLSID catDMO) override
    {
        // Of the media objects, the Windows Media audio decoder is offered.
        if (clsidDMO != CLSID_CWMADecMediaObject || catDMO != DMOCATEGORY_AUDIO_DECODER) return REGDB_E_CLASSNOTREG;
        m_dmoReady = true;
        return S_OK;
    }

    bool Accepts(const CMediaType &mt) const
    {
        if (!Takes(m_clsid, m_dmoReady, mt)) return false;
        AVCodecParameters *par = avcodec_parameters_alloc();
        if (!par) return false;
        const AVCodecID id = TypeCodec(mt, par);
        bool ok = id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) ok = ok && par->width > 0 && par->height > 0 && par->width <= 32768 && par->height <= 32768;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) ok = ok && par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
        avcodec_parameters_free(&par);
        return ok;
    }

    // The decoded type for the input's type.
    bool OutputType(CMediaType &out)
    {
        if (!m_input.IsConnected()) return false;
        const CMediaType &in = m_input.CurrentMediaType();
        if (*in.Type() == MEDIATYPE_Video) {
            const VIDEOINFOHEADER *vih = VnVideoInfo(&in);
            if (!vih) return false;
            const LONG width = vih->bmiHeader.biWidth;
            const LONG height = std::abs(vih->bmiHeader.biHeight);
            if (m_clsid != CLSID_DVVideoCodec) {
                MakeRGB32Type(out, width, height, vih->AvgTimePerFrame);
                return out.IsValid();
            }
            // The DV picture at full, half, quarter or DC size, with the
            // interlacing of a whole frame and DV's 4:3 picture.
            const int shift = m_resolution - DVRESOLUTION_FULL;
            MakeRGB32Type(out, width >> shift, height >> shift, vih->AvgTimePerFrame);
            const VIDEOINFOHEADER plain = *reinterpret_cast<const VIDEOINFOHEADER *>(out.Format());
            auto *vih2 = reinterpret_cast<VIDEOINFOHEADER2 *>(out.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
            if (!vih2) return false;
            *vih2 = VIDEOINFOHEADER2 {};
            vih2->AvgTimePerFrame = plain.AvgTimePerFrame;
            vih2->bmiHeader = plain.bmiHeader;
            vih2->dwInterlaceFlags = shift == 0 ? AMINTERLACE_IsInterlaced : 0;
            vih2->dwPictAspectRatioX = 4;
            vih2->dwPictAspectRatioY = 3;
            out.SetFormatType(&FORMAT_VideoInfo2);
            return true;
        }
        if (*in.FormatType() != FORMAT_WaveFormatEx || in.FormatLength() < sizeof(WAVEFORMATEX)) return false;
        const auto *wfx = reinterpret_cast<const WAVEFORMATEX *>(in.Format());
        MakePCMType(out, wfx->nSamplesPerSec, wfx->nChannels, 16);
        return out.IsValid();
    }

    DecoderInput m_input;

private:
    CCritSec m_lock;
    DecoderOutput m_output;
    int m_resolution { DVRESOLUTION_FULL };
    bool m_dmoReady { false };
};

DecoderInput::DecoderInput(Decoder *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Decoder input", filter, lock, phr, L"Input"), m_decoder(filter)
{
}

HRESULT DecoderInput::CheckMediaType(const CMediaType *pmt)
{
    return m_decoder->Accepts(*pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

DecoderOutput::DecoderOutput(Decoder *filter, CCritSec *lock, HRESULT *phr)
    : CBaseOutputPin(L"Decoder output", filter, lock, phr, L"Output"), m_decoder(filter)
{
}

HRESULT STDMETHODCALLTYPE DecoderOutput::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    // Lengths are the stream's: asked of the pin that feeds the decoder.
    if (riid == IID_IMediaSeeking) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        IPin *upstream = m_decoder->m_input.GetConnected();
        return upstream ? upstream->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT DecoderOutput::CheckConnect(IPin *pPin)
{
    if (!m_decoder->m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT DecoderOutput::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    return m_decoder->OutputType(*pMediaType) ? S_OK : VFW_S_NO_MORE_ITEMS;
}

HRESULT DecoderOutput::CheckMediaType(const CMediaType *pmt)
{
    CMediaType offered;
    if (!m_decoder->OutputType(offered)) return VFW_E_NOT_CONNECTED;
    return *pmt == offered ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT DecoderOutput::DecideBufferSize(IMemAllocator *alloc, ALLOCATOR_PROPERTIES *)
{
    const LONG size = LONG(std::max<ULONG>(m_mt.GetSampleSize(), 32768));
    ALLOCATOR_PROPERTIES want { 2, size, 1, 0 }, actual {};
    return alloc->SetProperties(&want, &actual);
}

template <const CLSID &Class> HRESULT CreateDecoder(REFIID riid, void **ppv)
{
    return CreateFilterOfClass<Decoder>(Class, riid, ppv);
}

#define VN_DECODER_CLASS(var, clsid) ClassRegistration var(clsid, &CreateDecoder<clsid>)
VN_DECODER_CLASS(g_dvDecoder, CLSID_DVVideoCodec);
VN_DECODER_CLASS(g_mcVideoDecoder, CLSID_MCMpegVideoDecoder);
VN_DECODER_CLASS(g_mpegVideoDecoder, CLSID_CMpegVideoCodec);
VN_DECODER_CLASS(g_quickTimeDecoder, CLSID_QuickTimeDecoder);
VN_DECODER_CLASS(g_mjpegDecoder, CLSID_MjpegDec);
VN_DECODER_CLASS(g_divxDecoder, CLSID_DivXDecoder);
VN_DECODER_CLASS(g_ffdshowDecoder, CLSID_FFDShow);
VN_DECODER_CLASS(g_aviDecompressor, CLSID_AVIDec);
VN_DECODER_CLASS(g_mcAudioDecoder, CLSID_MCMpegAudioDecoder);
VN_DECODER_CLASS(g_mpegAudioDecoder, CLSID_CMpegAudioCodec);
VN_DECODER_CLASS(g_mp3Decoder, CLSID_MP3Decoder);
VN_DECODER_CLASS(g_ac3Decoder, CLSID_AC3Filter);
VN_DECODER_CLASS(g_acmWrapper, CLSID_ACMWrapper);
VN_DECODER_CLASS(g_dmoWrapper, CLSID_DMOWrapperFilter);

} // namespace
} // namespace vn::dshow
