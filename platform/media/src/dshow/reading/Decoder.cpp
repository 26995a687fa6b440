// The decoders: one class under the identifier of each decoder the reading
// graphs name, each taking the compressed types of its kind that FFmpeg
// decodes, and offering 32-bit RGB pictures or 16-bit PCM. The DV decoder
// offers its picture at the resolution IIPDVDec chooses; the media-object
// wrapper takes Windows Media audio once Init names its decoder. Seeking is
// the stream's upstream. Samples are decoded on the thread that delivers
// them; what decodes to before the segment's start (the pictures from the
// key frame before a seek's position, the head of the sound) is dropped.
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <mmreg.h>
#include <cstring>
#include <mutex>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <libavutil/opt.h>
}

namespace vn::dshow {
namespace {

// The existing colour space converter is also the one the reading graphs name.
ClassRegistration g_colourConverter2(CLSID_Colour2, &CreateColourConverter);

// Puts the first letter in the lowest byte, as FOURCC subtypes hold it in Data1: M, J, P, G gives
// 0x47504A4D. The BYTE casts keep a negative char from spreading its sign over the other letters.
constexpr DWORD DecoderFourCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

// The form of the subtype is tested first, since Data1 alone does not identify a GUID. Case
// counts, which is why some lists name a code in both cases.
bool IsFourCC(const GUID &subtype, std::initializer_list<DWORD> codes)
{
    if (!VnIsFourCCSubtype(subtype)) return false;
    for (DWORD c : codes)
        if (subtype.Data1 == c) return true;
    return false;
}

// Gives 0 when the format block is absent, of another kind or too short to read, so the caller
// needs no check of its own.
WORD WaveTag(const CMediaType &mt)
{
    if (*mt.FormatType() != FORMAT_WaveFormatEx || !mt.Format() || mt.FormatLength() < sizeof(WAVEFORMATEX)) return 0;
    return reinterpret_cast<const WAVEFORMATEX *>(mt.Format())->wFormatTag;
}

// Audio subtypes of this form hold the wave format tag in Data1, so the FOURCC test serves for
// tags too. The range includes both ends: 0x0163 passes, 0x0164 does not.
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
    // The identifier picks one rule and each branch returns, so an identifier without a branch
    // reaches the final false and takes nothing.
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
    // Lets through video of any FOURCC; whether FFmpeg has a decoder for it is settled afterwards
    // in Decoder::Accepts.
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
    // Tag 0 (no readable format block) and tag 1 (plain PCM) are turned away. A null subtype
    // passes here, but Accepts must still find a codec for it.
    if (clsid == CLSID_ACMWrapper) return audio && (sub == GUID_NULL || (VnIsFourCCSubtype(sub) && WaveTag(mt) > 1));
    // Nothing is taken until Init has succeeded, so Init must come before the input is connected.
    if (clsid == CLSID_DMOWrapperFilter) return dmoReady && IsWindowsMediaAudio(mt);
    return false;
}

// Declared ahead because the pins point to the filter while the filter holds the pins by value.
class Decoder;

// Turns the calls of the upstream pin into work for the Decoder: samples are decoded, the end of
// the stream drains the codec, a flush empties it and a disconnection closes it.
class DecoderInput : public CBaseInputPin {
public:
    DecoderInput(Decoder *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    HRESULT BreakConnect() override;

private:
    // The filter that contains this pin; it outlives the pin, so no reference is held.
    Decoder *m_decoder;
};

// Offers a single type, derived from the input's, and so cannot be connected before the input is.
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

// The class identifier decides which types the filter takes and which extra interfaces it shows.
// The codec is opened by the first sample, not on connection, and stays open through flushes until
// the input is disconnected or the filter destroyed. m_codecLock is separate from m_lock because
// it stays held while frames are delivered downstream.
class Decoder : public CBaseFilter, public IIPDVDec, public IDMOWrapperFilter {
public:
    Decoder(const CLSID &clsid, HRESULT *phr)
        : CBaseFilter(L"Decoder", nullptr, &m_lock, clsid, phr), m_input(this, &m_lock, phr), m_output(this, &m_lock, phr)
    {
    }
    ~Decoder() override { CloseCodec(); }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        // The class implements both extra interfaces, but each is shown only under the identifier
        // it belongs to.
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
        // The limits matter beyond this check: OutputType uses the distance from DVRESOLUTION_FULL
        // as a shift count.
        if (displayPix < DVRESOLUTION_FULL || displayPix > DVRESOLUTION_DC) return E_INVALIDARG;
        CAutoLock lock(&m_lock);
        // An output already connected keeps its type, and DeliverPicture scales to that; the new
        // size shows in the next type offered.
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

    // After the identifier's own rule, the type is tried on TypeCodec as OpenCodec will do later,
    // so an undecodable type is refused at connection and not at the first sample. The parameters
    // are only a probe and are freed again.
    bool Accepts(const CMediaType &mt) const
    {
        if (!Takes(m_clsid, m_dmoReady, mt)) return false;
        AVCodecParameters *par = avcodec_parameters_alloc();
        if (!par) return false;
        const AVCodecID id = TypeCodec(mt, par);
        bool ok = id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
        // Each side of a picture must be 1 to 32768, and sound needs a rate and at least one
        // channel.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) ok = ok && par->width > 0 && par->height > 0 && par->width <= 32768 && par->height <= 32768;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) ok = ok && par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
        avcodec_parameters_free(&par);
        return ok;
    }

    // The decoded type for the input's type.
    bool OutputType(CMediaType &out)
    {
        // Without an input there is nothing to derive from: GetMediaType then offers no type and
        // CheckMediaType reports the pin as not connected.
        if (!m_input.IsConnected()) return false;
        const CMediaType &in = m_input.CurrentMediaType();
        if (*in.Type() == MEDIATYPE_Video) {
            const VIDEOINFOHEADER *vih = VnVideoInfo(&in);
            if (!vih) return false;
            const LONG width = vih->bmiHeader.biWidth;
            // The sign of biHeight only tells the row order; the size is wanted here.
            const LONG height = std::abs(vih->bmiHeader.biHeight);
            if (m_clsid != CLSID_DVVideoCodec) {
                MakeRGB32Type(out, width, height, vih->AvgTimePerFrame);
                return out.IsValid();
            }
            // The DV picture at full, half, quarter or DC size, with the
            // interlacing of a whole frame and DV's 4:3 picture.
            const int shift = m_resolution - DVRESOLUTION_FULL;
            // Each step halves both sides: 720 x 576 is offered as such, or as 360 x 288, 180 x
            // 144 or 90 x 72 for shifts of 0 to 3.
            MakeRGB32Type(out, width >> shift, height >> shift, vih->AvgTimePerFrame);
            // Copied by value, because AllocFormatBuffer below replaces the block it is read from.
            const VIDEOINFOHEADER plain = *reinterpret_cast<const VIDEOINFOHEADER *>(out.Format());
            auto *vih2 = reinterpret_cast<VIDEOINFOHEADER2 *>(out.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
            if (!vih2) return false;
            *vih2 = VIDEOINFOHEADER2 {};
            vih2->AvgTimePerFrame = plain.AvgTimePerFrame;
            vih2->bmiHeader = plain.bmiHeader;
            // Only the full-size picture is described as interlaced; the reduced ones are not.
            vih2->dwInterlaceFlags = shift == 0 ? AMINTERLACE_IsInterlaced : 0;
            vih2->dwPictAspectRatioX = 4;
            vih2->dwPictAspectRatioY = 3;
            out.SetFormatType(&FORMAT_VideoInfo2);
            return true;
        }
        if (*in.FormatType() != FORMAT_WaveFormatEx || in.FormatLength() < sizeof(WAVEFORMATEX)) return false;
        const auto *wfx = reinterpret_cast<const WAVEFORMATEX *>(in.Format());
        // Rate and channel count are taken over, which lets DeliverSound convert the sample form
        // alone.
        MakePCMType(out, wfx->nSamplesPerSec, wfx->nChannels, 16);
        return out.IsValid();
    }

    // On the delivering thread: decodes the sample and delivers what it gives.
    HRESULT Decode(IMediaSample *sample);
    // Decodes what the codec still holds and delivers it.
    void Drain();
    // Forgets what the codec holds (a seek follows).
    void Flush();
    void CloseCodec();

    DecoderInput m_input;
    DecoderOutput m_output;

private:
    bool OpenCodec();
    // Delivers every frame the codec has ready.
    HRESULT DeliverDecoded();
    HRESULT DeliverPicture(const AVFrame *frame);
    HRESULT DeliverSound(const AVFrame *frame);

    CCritSec m_lock;
    int m_resolution { DVRESOLUTION_FULL };
    bool m_dmoReady { false };

    // The codec's state; the streaming thread and a flush take it in turn.
    std::mutex m_codecLock;
    // Null until OpenCodec has succeeded; while it is set, m_packet and m_frame are set too.
    AVCodecContext *m_codec { nullptr };
    AVPacket *m_packet { nullptr };
    AVFrame *m_frame { nullptr };
    SwsContext *m_scale { nullptr };
    // The range m_scale was last set up for, kept so that DeliverPicture notices a change.
    bool m_fullRange { false };
    SwrContext *m_resample { nullptr };
    // Holds the compressed data of the current sample; as a member, its memory is reused from one
    // sample to the next.
    std::vector<BYTE> m_input_copy;
    std::vector<BYTE> m_sound;
};

DecoderInput::DecoderInput(Decoder *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Decoder input", filter, lock, phr, L"Input"), m_decoder(filter)
{
}

HRESULT DecoderInput::CheckMediaType(const CMediaType *pmt)
{
    return m_decoder->Accepts(*pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT STDMETHODCALLTYPE DecoderInput::Receive(IMediaSample *pSample)
{
    // The base class checks the pin's state first. Anything but S_OK, such as S_FALSE during a
    // flush, goes back upstream before the codec is touched.
    const HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    return m_decoder->Decode(pSample);
}

HRESULT STDMETHODCALLTYPE DecoderInput::EndOfStream()
{
    // An end told during a flush belongs to data that is being thrown away.
    if (IsFlushing()) return S_OK;
    // The codec may still hold frames; they must go out before the end of the stream, or the last
    // ones would be lost.
    m_decoder->Drain();
    return m_decoder->m_output.DeliverEndOfStream();
}

HRESULT STDMETHODCALLTYPE DecoderInput::BeginFlush()
{
    // The pin refuses samples from here on. The flush passed downstream then frees a streaming
    // thread blocked in a delivery. The codec is left alone, since that thread may hold
    // m_codecLock.
    CBaseInputPin::BeginFlush();
    return m_decoder->m_output.DeliverBeginFlush();
}

HRESULT STDMETHODCALLTYPE DecoderInput::EndFlush()
{
    // The codec is emptied while the pin still refuses samples, so none from after the flush can
    // slip in ahead of the reset.
    m_decoder->Flush();
    CBaseInputPin::EndFlush();
    return m_decoder->m_output.DeliverEndFlush();
}

HRESULT STDMETHODCALLTYPE DecoderInput::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBasePin::NewSegment(tStart, tStop, dRate);
    return m_decoder->m_output.IsConnected() ? m_decoder->m_output.DeliverNewSegment(tStart, tStop, dRate) : S_OK;
}

HRESULT DecoderInput::BreakConnect()
{
    // The next connection may bring another type, and OpenCodec would go on using the old codec as
    // long as m_codec is set.
    m_decoder->CloseCodec();
    return CBaseInputPin::BreakConnect();
}

// Called with m_codecLock held. Either m_codec, m_packet and m_frame are all set on return, or all
// three are null and the next sample tries again.
bool Decoder::OpenCodec()
{
    if (m_codec) return true;
    if (!m_input.IsConnected()) return false;
    AVCodecParameters *par = avcodec_parameters_alloc();
    if (!par) return false;
    const AVCodecID id = TypeCodec(m_input.CurrentMediaType(), par);
    const AVCodec *codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = context && avcodec_parameters_to_context(context, par) >= 0;
    avcodec_parameters_free(&par);
    if (ok) {
        // Sample times count 100 ns units, 10,000,000 to the second. With this time base they go
        // into packets and come out of frames without conversion.
        context->pkt_timebase = AVRational { 1, 10000000 };
        // With one thread the codec works on the calling thread and adds no delay of its own for
        // frame threading.
        context->thread_count = 1;
        ok = avcodec_open2(context, codec, nullptr) >= 0;
    }
    m_packet = ok ? av_packet_alloc() : nullptr;
    m_frame = ok ? av_frame_alloc() : nullptr;
    // The free functions accept null, so this one path undoes a failure at any stage.
    if (!ok || !m_packet || !m_frame) {
        avcodec_free_context(&context);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        return false;
    }
    // Set last, as the other methods take it as the sign that the codec is open.
    m_codec = context;
    return true;
}

// Also runs for a decoder that was never opened; the calls here all accept null.
void Decoder::CloseCodec()
{
    std::lock_guard lock(m_codecLock);
    avcodec_free_context(&m_codec);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    sws_freeContext(m_scale);
    // Unlike the other free functions, sws_freeContext cannot clear the pointer, and the next
    // sws_getCachedContext would otherwise be handed a freed scaler.
    m_scale = nullptr;
    swr_free(&m_resample);
}

HRESULT Decoder::Decode(IMediaSample *sample)
{
    std::lock_guard lock(m_codecLock);
    if (!OpenCodec()) {
        // Upstream gets the error and the graph gets the event, one of those that end
        // FilterGraph::WaitForCompletion.
        NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
        return E_FAIL;
    }
    BYTE *data = nullptr;
    sample->GetPointer(&data);
    const LONG size = sample->GetActualDataLength();
    if (!data || size <= 0) return S_OK;
    // The codec may read a little past the data: a padded copy.
    m_input_copy.assign(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(m_input_copy.data(), data, size_t(size));
    m_packet->data = m_input_copy.data();
    m_packet->size = size;
    REFERENCE_TIME start = 0, stop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    // An untimed sample is marked as such, because a time of 0 would mean the start of the
    // segment.
    m_packet->pts = timed ? start : AV_NOPTS_VALUE;
    m_packet->dts = AV_NOPTS_VALUE;
    m_packet->duration = timed && stop > start ? stop - start : 0;
    m_packet->flags = sample->IsSyncPoint() == S_OK ? AV_PKT_FLAG_KEY : 0;
    const int sent = avcodec_send_packet(m_codec, m_packet);
    // The packet only borrowed m_input_copy, which the next sample overwrites. The codec makes its
    // own copy of data that is not reference counted.
    m_packet->data = nullptr;
    m_packet->size = 0;
    // A packet the codec cannot read is passed over; the next may decode.
    if (sent < 0 && sent != AVERROR(EAGAIN)) return S_OK;
    return DeliverDecoded();
}

void Decoder::Drain()
{
    std::lock_guard lock(m_codecLock);
    if (!m_codec) return;
    // A null packet starts draining: the codec then gives out the frames it held back.
    if (avcodec_send_packet(m_codec, nullptr) >= 0) DeliverDecoded();
    // A drained codec refuses further packets until it is flushed, so samples after the end, as
    // when seeking back, would not decode without this.
    avcodec_flush_buffers(m_codec);
}

void Decoder::Flush()
{
    std::lock_guard lock(m_codecLock);
    if (m_codec) avcodec_flush_buffers(m_codec);
}

// Called with m_codecLock held, which stays held through each delivery downstream.
HRESULT Decoder::DeliverDecoded()
{
    for (;;) {
        const int got = avcodec_receive_frame(m_codec, m_frame);
        // A negative answer means that the codec wants more input, is fully drained or failed on
        // this data; none of these stops the stream.
        if (got < 0) return S_OK;
        // Sound frames have a width of 0, which tells the two kinds apart.
        const HRESULT hr = m_frame->width > 0 ? DeliverPicture(m_frame) : DeliverSound(m_frame);
        av_frame_unref(m_frame);
        // Downstream refuses (a flush, a stop): the rest is not wanted.
        if (hr != S_OK) return hr;
    }
}

HRESULT Decoder::DeliverPicture(const AVFrame *frame)
{
    const CMediaType &out = m_output.CurrentMediaType();
    const BITMAPINFOHEADER *header = nullptr;
    REFERENCE_TIME perFrame = 0;
    // The DV output carries the larger VIDEOINFOHEADER2 made by OutputType; both forms are reduced
    // to a bitmap header and a frame time.
    if (const VIDEOINFOHEADER *vih = VnVideoInfo(&out)) {
        header = &vih->bmiHeader;
        perFrame = vih->AvgTimePerFrame;
    } else if (*out.FormatType() == FORMAT_VideoInfo2 && out.FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
        const auto *vih2 = reinterpret_cast<const VIDEOINFOHEADER2 *>(out.Format());
        header = &vih2->bmiHeader;
        perFrame = vih2->AvgTimePerFrame;
    }
    if (!header || !m_output.IsConnected()) return S_OK;
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    REFERENCE_TIME start = ts == AV_NOPTS_VALUE ? 0 : ts;
    // The codec's duration, else the type's. Half of it decides what is dropped below: at 400000
    // per frame, a picture starting at -200000 is kept and one at -200001 is not.
    const REFERENCE_TIME duration = frame->pkt_duration > 0 ? frame->pkt_duration : perFrame;
    // Decoded only to reach the segment's first picture.
    if (ts != AV_NOPTS_VALUE && start + duration / 2 < 0) return S_OK;
    const int width = header->biWidth;
    const int height = std::abs(header->biHeight);
    // Rows of 32-bit pixels need no padding: 720 x 576 takes 1,658,880 bytes.
    const LONG bytes = LONG(width) * height * 4;
    // The JPEG formats are the plain ones at full range.
    AVPixelFormat source = AVPixelFormat(frame->format);
    // Full range is told either by the frame's colour range or by one of the pixel formats below.
    bool full = frame->color_range == AVCOL_RANGE_JPEG;
    switch (source) {
    case AV_PIX_FMT_YUVJ420P: source = AV_PIX_FMT_YUV420P, full = true; break;
    case AV_PIX_FMT_YUVJ422P: source = AV_PIX_FMT_YUV422P, full = true; break;
    case AV_PIX_FMT_YUVJ444P: source = AV_PIX_FMT_YUV444P, full = true; break;
    case AV_PIX_FMT_YUVJ440P: source = AV_PIX_FMT_YUV440P, full = true; break;
    case AV_PIX_FMT_YUVJ411P: source = AV_PIX_FMT_YUV411P, full = true; break;
    default: break;
    }
    SwsContext *scale = sws_getCachedContext(m_scale, frame->width, frame->height, source, width, height,
                                             AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scale) return S_OK;
    // The colour settings belong to the scaler, so a new scaler or a changed range needs them
    // again. The RGB side is full range in both cases, and 1 << 16 is 1.0 in fixed point, leaving
    // contrast and saturation as they are.
    if (scale != m_scale || full != m_fullRange) {
        const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scale, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
        m_fullRange = full;
    }
    m_scale = scale;
    IMediaSample *sample = nullptr;
    HRESULT hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr) || !sample) return hr;
    BYTE *buffer = nullptr;
    sample->GetPointer(&buffer);
    // A picture larger than the buffer downstream gave is not written into it.
    if (!buffer || sample->GetSize() < bytes) {
        sample->Release();
        return S_OK;
    }
    // Bottom-up rows for a positive height, as a DIB lays them out.
    const bool bottomUp = header->biHeight > 0;
    // For bottom-up rows, writing starts at the last row and the negative stride steps back: at
    // 720 x 576 the picture's top row goes to byte 1,656,000 and the stride is -2880.
    uint8_t *dst[4] = { bottomUp ? buffer + size_t(height - 1) * width * 4 : buffer, nullptr, nullptr, nullptr };
    int dstStride[4] = { bottomUp ? -width * 4 : width * 4, 0, 0, 0 };
    sws_scale(m_scale, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sample->SetActualDataLength(bytes);
    REFERENCE_TIME stop = start + duration;
    sample->SetTime(&start, &stop);
    // A decoded picture depends on no other, so downstream may start at any of them.
    sample->SetSyncPoint(TRUE);
    hr = m_output.Deliver(sample);
    sample->Release();
    return hr;
}

HRESULT Decoder::DeliverSound(const AVFrame *frame)
{
    if (!m_output.IsConnected() || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) return S_OK;
    const int channels = frame->ch_layout.nb_channels;
    const int rate = frame->sample_rate;
    // Layout and rate are the same on both sides, so the resampler only changes the sample form to
    // interleaved 16-bit.
    if (!m_resample) {
        AVChannelLayout *layout = const_cast<AVChannelLayout *>(&frame->ch_layout);
        if (swr_alloc_set_opts2(&m_resample, layout, AV_SAMPLE_FMT_S16, rate, layout, AVSampleFormat(frame->format), rate,
                                0, nullptr) < 0
            || swr_init(m_resample) < 0) {
            // Freed and set to null, so that the next frame tries afresh and does not meet a
            // half-built resampler.
            swr_free(&m_resample);
            return S_OK;
        }
    }
    // Two bytes per sample and channel, and 64 to spare: 1152 stereo samples take 4608 + 64 bytes.
    m_sound.resize(size_t(frame->nb_samples) * channels * 2 + 64);
    uint8_t *out[1] = { m_sound.data() };
    const int converted = swr_convert(m_resample, out, frame->nb_samples,
                                      const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (converted <= 0) return S_OK;
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    REFERENCE_TIME start = ts == AV_NOPTS_VALUE ? 0 : ts;
    // One sample of every channel, 4 bytes for stereo. Skips and cuts below are multiples of it,
    // so the channels stay in step.
    const LONG frameBytes = channels * 2;
    const BYTE *data = m_sound.data();
    LONG size = LONG(converted) * frameBytes;
    // The head of the sound before the segment's start is dropped.
    if (ts != AV_NOPTS_VALUE && start < 0) {
        // Time to samples, rounded to the nearest: at 48000 Hz a start of -100000 (10 ms) skips
        // 480 samples, 1920 bytes in stereo.
        const LONGLONG skip = (-start * rate + 5000000) / 10000000;
        // The whole frame lies before the segment, so nothing is left to deliver.
        if (skip * frameBytes >= size) return S_OK;
        data += skip * frameBytes;
        size -= LONG(skip * frameBytes);
        start = 0;
    }
    while (size > 0) {
        IMediaSample *sample = nullptr;
        HRESULT hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr) || !sample) return hr;
        BYTE *buffer = nullptr;
        sample->GetPointer(&buffer);
        // Sound larger than the buffer goes out in pieces of whole sample frames: with 6 channels
        // (12 bytes) a buffer of 32768 takes 32760.
        const LONG take = std::min(size, sample->GetSize() - sample->GetSize() % frameBytes);
        if (!buffer || take <= 0) {
            sample->Release();
            return S_OK;
        }
        std::memcpy(buffer, data, size_t(take));
        sample->SetActualDataLength(take);
        // The end follows from the samples written, 480 at 48000 Hz giving 100000, and the next
        // piece starts there, so the pieces join without a gap.
        REFERENCE_TIME stop = start + LONGLONG(take / frameBytes) * 10000000 / rate;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        hr = m_output.Deliver(sample);
        sample->Release();
        if (hr != S_OK) return hr;
        data += take;
        size -= take;
        start = stop;
    }
    return S_OK;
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
        // GetConnected adds no reference, while QueryInterface adds the caller's.
        // FilterGraph::RendererSeeking, asking the pin that feeds a renderer, reaches past the
        // decoder this way.
        IPin *upstream = m_decoder->m_input.GetConnected();
        return upstream ? upstream->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT DecoderOutput::CheckConnect(IPin *pPin)
{
    // The output type is derived from the input's, so the input has to be connected first.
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
    // The whole type is compared, format block included, so a picture of another size or frame
    // time is refused.
    return *pmt == offered ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT DecoderOutput::DecideBufferSize(IMemAllocator *alloc, ALLOCATOR_PROPERTIES *)
{
    // A type that states a small sample size, or none, still gets 32768 bytes; DeliverSound cuts
    // its output to what fits.
    const LONG size = LONG(std::max<ULONG>(m_mt.GetSampleSize(), 32768));
    ALLOCATOR_PROPERTIES want { 2, size, 1, 0 }, actual {};
    return alloc->SetProperties(&want, &actual);
}

// With the identifier as template argument, each decoder gets a plain function of the form the
// registration takes, while Decoder receives the identifier as a value.
template <const CLSID &Class> HRESULT CreateDecoder(REFIID riid, void **ppv)
{
    return CreateFilterOfClass<Decoder>(Class, riid, ppv);
}

// Binds an identifier to its own CreateDecoder. A further decoder needs a line here and a branch
// in Takes, without which it would accept no type.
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
