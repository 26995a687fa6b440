// The synchronous reader over libavformat: Windows Media (ASF) and MP3
// files, their outputs (each audio or video stream, in file order) offered
// as 32-bit RGB or 16-bit PCM, the "Duration" attribute, the file's streams
// as a profile, and the samples of the selected streams, their times and
// durations in 100 ns: as the file holds them, or, once an output's format
// is chosen (SetOutputProps), decoded by libavcodec into it (pictures
// bottom-up, sound through libswresample). SetRange moves to a time: the
// next samples start at or before it.
#include "wmf/Profile.h"
#include "wmf/StreamConfig.h"
#include "wmf/WmObject.h"

#include <amvideo.h>
#include <mmreg.h>
#include <vnpath.h>
#include <wmsdk.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace wmf {
namespace {

// A media type with its format block, handed out through GetMediaType.
struct TypeRecord {
    GUID major {};
    GUID subtype {};
    GUID formatType {};
    // CopyType reports the opposite of this as temporal compression; the uncompressed formats
    // Describe offers set it.
    bool fixedSize { false };
    ULONG sampleSize { 0 };
    // The raw bytes of a VIDEOINFOHEADER or WAVEFORMATEX, laid down by Append; SetOutputProps
    // casts them back to read the picture size or the channels.
    std::vector<BYTE> format;
};

// Works in two calls: with no type it only sets *size, then, given a block of that size, it fills
// in the structure and the format bytes behind it. A block that is too small gets
// ASF_E_BUFFERTOOSMALL with the needed size in *size, and nothing is written to it.
HRESULT CopyType(const TypeRecord &t, WM_MEDIA_TYPE *type, DWORD *size)
{
    if (!size) return E_POINTER;
    const DWORD needed = DWORD(sizeof(WM_MEDIA_TYPE) + t.format.size());
    if (!type) {
        *size = needed;
        return S_OK;
    }
    if (*size < needed) {
        *size = needed;
        return ASF_E_BUFFERTOOSMALL;
    }
    std::memset(type, 0, sizeof *type);
    type->majortype = t.major;
    type->subtype = t.subtype;
    type->bFixedSizeSamples = t.fixedSize;
    type->bTemporalCompression = !t.fixedSize;
    type->lSampleSize = t.sampleSize;
    type->formattype = t.formatType;
    type->cbFormat = ULONG(t.format.size());
    // The format bytes lie straight after the structure in the caller's own block, and pbFormat
    // points there. Nothing is to be freed apart, but a plain copy of the block made elsewhere
    // still points back into this one.
    type->pbFormat = t.format.empty() ? nullptr : reinterpret_cast<BYTE *>(type + 1);
    if (!t.format.empty()) std::memcpy(type->pbFormat, t.format.data(), t.format.size());
    *size = needed;
    return S_OK;
}

// One format of an output as a snapshot: it owns its TypeRecord and holds no link to the reader,
// so it stays usable after Close. It cannot be changed, so what SetOutputProps gets back from it
// is exactly what GetOutputFormat put in.
class OutputProps : public ObjectRoot, public IWMOutputMediaProps
{
public:
    explicit OutputProps(TypeRecord type) : m_type(std::move(type)) {}
    BEGIN_COM_MAP(OutputProps)
    COM_INTERFACE_ENTRY(IWMOutputMediaProps)
    COM_INTERFACE_ENTRY(IWMMediaProps)
    END_COM_MAP()

    STDMETHOD(GetType)(GUID *pguidType) override
    {
        if (!pguidType) return E_POINTER;
        *pguidType = m_type.major;
        return S_OK;
    }
    STDMETHOD(GetMediaType)(WM_MEDIA_TYPE *pType, DWORD *pcbType) override { return CopyType(m_type, pType, pcbType); }
    STDMETHOD(SetMediaType)(WM_MEDIA_TYPE *) override { return E_NOTIMPL; }
    STDMETHOD(GetStreamGroupName)(WCHAR *pwszName, WORD *pcchName) override { return CopyText(L"", pwszName, pcchName); }
    STDMETHOD(GetConnectionName)(WCHAR *pwszName, WORD *pcchName) override { return CopyText(L"", pwszName, pcchName); }

private:
    TypeRecord m_type;
};

// The memory of a sample that GetNextSample hands out. It copies the bytes, so the packet or
// decoded picture they came from can go at once. The capacity is fixed at construction and only
// the length in use can change.
class Buffer : public ObjectRoot, public INSSBuffer
{
public:
    Buffer(const BYTE *data, size_t size) : m_bytes(data, data + size) {}
    BEGIN_COM_MAP(Buffer)
    COM_INTERFACE_ENTRY(INSSBuffer)
    END_COM_MAP()

    STDMETHOD(GetLength)(DWORD *pdwLength) override
    {
        if (!pdwLength) return E_POINTER;
        *pdwLength = m_length;
        return S_OK;
    }
    STDMETHOD(SetLength)(DWORD dwLength) override
    {
        if (dwLength > m_bytes.size()) return E_INVALIDARG;
        m_length = dwLength;
        return S_OK;
    }
    STDMETHOD(GetMaxLength)(DWORD *pdwLength) override
    {
        if (!pdwLength) return E_POINTER;
        *pdwLength = DWORD(m_bytes.size());
        return S_OK;
    }
    STDMETHOD(GetBuffer)(BYTE **ppdwBuffer) override
    {
        if (!ppdwBuffer) return E_POINTER;
        *ppdwBuffer = m_bytes.data();
        return S_OK;
    }
    STDMETHOD(GetBufferAndLength)(BYTE **ppdwBuffer, DWORD *pdwLength) override
    {
        if (!ppdwBuffer || !pdwLength) return E_POINTER;
        *ppdwBuffer = m_bytes.data();
        *pdwLength = m_length;
        return S_OK;
    }

private:
    std::vector<BYTE> m_bytes;
    // Has to stay below m_bytes: members are initialised in the order they are declared, and this
    // one reads the vector's size.
    DWORD m_length { DWORD(m_bytes.size()) };
};

struct Decoded {
    std::vector<BYTE> bytes;
    QWORD time { 0 };
    QWORD duration { 0 };
};

// An output's decoding once its format is chosen.
struct Decoding {
    // Opened by SetOutputProps together with frame; scale and resample stay null until Drain meets
    // the first picture or sound and learns its real format.
    AVCodecContext *codec { nullptr };
    SwsContext *scale { nullptr };
    SwrContext *resample { nullptr };
    AVFrame *frame { nullptr };
    int width { 0 };
    int height { 0 };    // of the picture asked for; negative: top-down
    int channels { 0 };
    // Sound is timed from its first decoded sample: a decoder that holds
    // back its first packets starts later than their times say.
    int64_t firstPts { AV_NOPTS_VALUE };
    // Filled by Drain and emptied from the front by GetNextSample, since one packet may give no
    // sample, one or several.
    std::deque<Decoded> ready;
    // The early returns of SetOutputProps rely on this: each of these calls accepts a null
    // pointer, so a half-built Decoding is released as it stands. A copy would be released twice,
    // so it has to stay behind the shared pointer.
    ~Decoding()
    {
        avcodec_free_context(&codec);
        sws_freeContext(scale);
        swr_free(&resample);
        av_frame_free(&frame);
    }
};

// One audio or video stream as the reader offers it. Its position in m_outputs is the output
// number callers use, which differs from the container's index once a stream of another kind comes
// before it.
struct Output {
    int stream { -1 };  // index in the container
    WORD number { 0 };  // the file's stream number
    bool video { false };
    std::vector<TypeRecord> formats;
    TypeRecord compressed;
    bool selected { true };
    // Null until SetOutputProps succeeds; while it is null, GetNextSample hands out the packets as
    // they are.
    std::shared_ptr<Decoding> decoding;
};

// Compares the format block byte for byte, so a caller has to return an offered type unaltered:
// another frame time or picture size is already a different type. A block that claims a length but
// has no pointer does not match.
bool SameType(const TypeRecord &a, const WM_MEDIA_TYPE &b)
{
    return a.major == b.majortype && a.subtype == b.subtype && a.formatType == b.formattype
           && a.format.size() == b.cbFormat && (a.format.empty() || (b.pbFormat && std::memcmp(a.format.data(), b.pbFormat, a.format.size()) == 0));
}

// Copies the object's bytes as they lie in memory, so T has to be a plain structure, like the two
// headers Describe passes.
template <class T> void Append(std::vector<BYTE> &bytes, const T &value)
{
    const BYTE *p = reinterpret_cast<const BYTE *>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// Open builds m_outputs and the profile; from then on a single read position in m_fmt serves the
// outputs together. GetNextSample pulls packets from it and either hands them out or sends them
// through the output's Decoding, where Drain queues the results. SetOutputProps switches an output
// to decoding, and SetRange moves the shared position and empties the decoders.
class SyncReader : public ObjectRoot, public IWMSyncReader, public IWMHeaderInfo
{
public:
    SyncReader() = default;
    ~SyncReader() { Close(); }

    // IWMProfile is answered by the profile object that Open makes, not by this class, so there is
    // one to ask for only between Open and Close.
    BEGIN_COM_MAP(SyncReader)
    COM_INTERFACE_ENTRY(IWMSyncReader)
    COM_INTERFACE_ENTRY(IWMHeaderInfo)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IWMProfile, m_profile)
    END_COM_MAP()

    STDMETHOD(Open)(const WCHAR *pwszFilename) override
    {
        if (!pwszFilename) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (m_fmt) return NS_E_INVALID_REQUEST;
        // "file:" names the file itself, whatever the name holds.
        const std::string name = "file:" + VnToNativePath(pwszFilename);
        // On failure avformat_open_input frees the context itself, so nothing is closed here, and
        // a later Open finds the reader unused.
        if (avformat_open_input(&m_fmt, name.c_str(), nullptr, nullptr) < 0) {
            m_fmt = nullptr;
            return NS_E_FILE_OPEN_FAILED;
        }
        const std::string format = m_fmt->iformat->name;
        if ((format != "asf" && format != "mp3") || avformat_find_stream_info(m_fmt, nullptr) < 0) {
            avformat_close_input(&m_fmt);
            return NS_E_FILE_OPEN_FAILED;
        }
        // This first reference passes to m_profile below and is given up in Close.
        IWMProfile *profile = NewObject<Profile>(WMT_VER_9_0);
        if (!profile) return E_OUTOFMEMORY;
        for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
            const AVStream *s = m_fmt->streams[i];
            const AVCodecParameters *par = s->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            Output out;
            out.stream = int(i);
            // Stream numbers in ASF run from 1 to 127, so an id in that range is kept. Otherwise
            // the position is counted from 1: a stream with id 0 at index 0 becomes number 1.
            // Number 0 must not occur, because GetNextSample reads it as any selected stream.
            out.number = WORD(s->id > 0 && s->id < 128 ? s->id : i + 1);
            out.video = par->codec_type == AVMEDIA_TYPE_VIDEO;
            // A stream without a usable size, rate or channel count gets neither an output nor a
            // place in the profile.
            if (!Describe(s, out)) continue;
            StreamState state;
            state.streamType = out.compressed.major;
            state.number = out.number;
            state.majorType = out.compressed.major;
            state.subtype = out.compressed.subtype;
            state.formatType = out.compressed.formatType;
            state.format = out.compressed.format;
            if (IWMStreamConfig *config = StreamConfig::Create(state)) {
                profile->AddStream(config);
                config->Release();
            }
            m_outputs.push_back(std::move(out));
        }
        m_profile = profile;
        return S_OK;
    }
    // Can be called in any state. Clearing m_outputs also frees the decoders, and without the
    // reset of m_ended a file opened next would seem to have no samples.
    STDMETHOD(Close)() override
    {
        std::lock_guard guard(m_lock);
        if (m_fmt) avformat_close_input(&m_fmt);
        m_outputs.clear();
        m_ended = false;
        if (m_profile) m_profile->Release();
        m_profile = nullptr;
        return S_OK;
    }
    STDMETHOD(GetOutputCount)(DWORD *pcOutputs) override
    {
        if (!pcOutputs) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (!m_fmt) return NS_E_INVALID_REQUEST;
        *pcOutputs = DWORD(m_outputs.size());
        return S_OK;
    }
    STDMETHOD(GetOutputProps)(DWORD dwOutputNum, IWMOutputMediaProps **ppOutput) override
    {
        return GetOutputFormat(dwOutputNum, 0, ppOutput);
    }
    STDMETHOD(GetOutputFormatCount)(DWORD dwOutputNum, DWORD *pcFormats) override
    {
        if (!pcFormats) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (dwOutputNum >= m_outputs.size()) return E_INVALIDARG;
        *pcFormats = DWORD(m_outputs[dwOutputNum].formats.size());
        return S_OK;
    }
    STDMETHOD(GetOutputFormat)(DWORD dwOutputNum, DWORD dwFormatNum, IWMOutputMediaProps **ppProps) override
    {
        if (!ppProps) return E_POINTER;
        *ppProps = nullptr;
        std::lock_guard guard(m_lock);
        // Before Open and after Close m_outputs is empty, so this check also turns away calls on a
        // closed reader.
        if (dwOutputNum >= m_outputs.size() || dwFormatNum >= m_outputs[dwOutputNum].formats.size()) return E_INVALIDARG;
        *ppProps = NewObject<OutputProps>(m_outputs[dwOutputNum].formats[dwFormatNum]);
        return *ppProps ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHOD(GetStreamNumberForOutput)(DWORD dwOutputNum, WORD *pwStreamNum) override
    {
        if (!pwStreamNum) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (dwOutputNum >= m_outputs.size()) return E_INVALIDARG;
        *pwStreamNum = m_outputs[dwOutputNum].number;
        return S_OK;
    }
    STDMETHOD(GetOutputNumberForStream)(WORD wStreamNum, DWORD *pdwOutputNum) override
    {
        if (!pdwOutputNum) return E_POINTER;
        std::lock_guard guard(m_lock);
        for (size_t o = 0; o < m_outputs.size(); ++o)
            if (m_outputs[o].number == wStreamNum) {
                *pdwOutputNum = DWORD(o);
                return S_OK;
            }
        return NS_E_INVALID_STREAM;
    }
    // The selections are applied in a second pass, once every number has been found, so an unknown
    // number leaves them all as they were. Any value except WMT_OFF selects the stream, and if a
    // number is repeated the later entry wins.
    STDMETHOD(SetStreamsSelected)(WORD cStreamCount, WORD *pwStreamNumbers, WMT_STREAM_SELECTION *pSelections) override
    {
        if (!pwStreamNumbers || !pSelections) return E_POINTER;
        std::lock_guard guard(m_lock);
        for (WORD i = 0; i < cStreamCount; ++i) {
            auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                                   [&](const Output &o) { return o.number == pwStreamNumbers[i]; });
            if (it == m_outputs.end()) return NS_E_INVALID_STREAM;
        }
        for (WORD i = 0; i < cStreamCount; ++i)
            for (Output &o : m_outputs)
                if (o.number == pwStreamNumbers[i]) o.selected = pSelections[i] != WMT_OFF;
        return S_OK;
    }
    // Takes waiting decoded samples first, then the file's next packet, which is either handed out
    // as it is or sent to the decoder, after which the loop looks at the queues again. With
    // wStreamNum 0 any selected output will do, otherwise only the one named. The last three
    // pointers may be null.
    STDMETHOD(GetNextSample)(WORD wStreamNum, INSSBuffer **ppSample, QWORD *pcnsSampleTime, QWORD *pcnsDuration,
                             DWORD *pdwFlags, DWORD *pdwOutputNum, WORD *pwStreamNum) override
    {
        if (!ppSample || !pcnsSampleTime || !pcnsDuration) return E_POINTER;
        *ppSample = nullptr;
        std::lock_guard guard(m_lock);
        if (!m_fmt) return NS_E_INVALID_REQUEST;
        // Naming a stream does not override the selection: an unselected one yields no samples.
        auto wanted = [&](const Output &o) { return o.selected && (wStreamNum == 0 || wStreamNum == o.number); };
        AVPacket *packet = av_packet_alloc();
        if (!packet) return E_OUTOFMEMORY;
        HRESULT hr = NS_E_NO_MORE_SAMPLES;
        for (;;) {
            // Decoded samples waiting go first.
            bool handed = false;
            // When several outputs have samples waiting, as after the draining at the end of the
            // file, they go by output number and not by time.
            for (size_t index = 0; index < m_outputs.size() && !handed; ++index) {
                Output &o = m_outputs[index];
                if (!wanted(o) || !o.decoding || o.decoding->ready.empty()) continue;
                Decoded d = std::move(o.decoding->ready.front());
                o.decoding->ready.pop_front();
                *pcnsSampleTime = d.time;
                *pcnsDuration = d.duration;
                if (pdwFlags) *pdwFlags = WM_SF_CLEANPOINT;
                if (pdwOutputNum) *pdwOutputNum = DWORD(index);
                if (pwStreamNum) *pwStreamNum = o.number;
                *ppSample = NewObject<Buffer>(d.bytes.data(), d.bytes.size());
                hr = *ppSample ? S_OK : E_OUTOFMEMORY;
                handed = true;
            }
            // The end is tested after the queues, so the samples drained there are still handed
            // out call by call before NS_E_NO_MORE_SAMPLES appears.
            if (handed || m_ended) break;
            // Any read failure counts as the end of the file, and m_ended keeps later calls from
            // reading on until SetRange or Close clears it.
            if (av_read_frame(m_fmt, packet) < 0) {
                // The end: what the decoders still hold comes out.
                m_ended = true;
                // After a null packet a codec takes no more input until it is flushed, which
                // SetRange does.
                for (Output &o : m_outputs)
                    if (o.decoding && avcodec_send_packet(o.decoding->codec, nullptr) >= 0) Drain(o);
                continue;
            }
            Output *out = nullptr;
            size_t index = 0;
            for (; index < m_outputs.size(); ++index)
                if (m_outputs[index].stream == packet->stream_index) {
                    out = &m_outputs[index];
                    break;
                }
            // Such a packet is read and dropped, so asking for one stream moves past the packets
            // of the others too.
            if (!out || !wanted(*out)) {
                av_packet_unref(packet);
                continue;
            }
            const AVRational tb = m_fmt->streams[packet->stream_index]->time_base;
            // The packet may give nothing yet, or several samples, so the loop returns to the
            // queues. Drain empties the codec each time, which leaves it ready for the next
            // packet.
            if (out->decoding) {
                // A packet the codec cannot read is passed over.
                if (avcodec_send_packet(out->decoding->codec, packet) >= 0) Drain(*out);
                av_packet_unref(packet);
                continue;
            }
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            *pcnsSampleTime = QWORD(std::max<int64_t>(0, av_rescale_q(pts, tb, AVRational { 1, 10000000 })));
            *pcnsDuration = QWORD(std::max<int64_t>(0, av_rescale_q(packet->duration, tb, AVRational { 1, 10000000 })));
            if (pdwFlags) *pdwFlags = (packet->flags & AV_PKT_FLAG_KEY) ? WM_SF_CLEANPOINT : 0;
            if (pdwOutputNum) *pdwOutputNum = DWORD(index);
            if (pwStreamNum) *pwStreamNum = out->number;
            *ppSample = NewObject<Buffer>(packet->data, size_t(packet->size));
            hr = *ppSample ? S_OK : E_OUTOFMEMORY;
            av_packet_unref(packet);
            break;
        }
        av_packet_free(&packet);
        return hr;
    }

    // Turns what the output's codec has ready into samples of its chosen format.
    void Drain(Output &o)
    {
        // The caller must hold m_lock, and the output must already have its Decoding.
        Decoding &d = *o.decoding;
        const AVStream *stream = m_fmt->streams[o.stream];
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        while (avcodec_receive_frame(d.codec, d.frame) >= 0) {
            AVFrame *f = d.frame;
            const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            Decoded out;
            int64_t origin = start;
            if (!o.video && ts != AV_NOPTS_VALUE) {
                // With a time base of 1/1000 and a first sound at 3100, that sound gets time 0 and
                // one at 3146 gets 46 ms, which is 460000.
                if (d.firstPts == AV_NOPTS_VALUE) d.firstPts = ts;
                origin = d.firstPts;
            }
            // A time before the origin becomes 0, because QWORD has no sign and a negative value
            // would turn into a huge one. A frame without a timestamp gets 0 as well.
            out.time = QWORD(std::max<int64_t>(0, av_rescale_q(ts == AV_NOPTS_VALUE ? 0 : ts - origin, stream->time_base,
                                                               AVRational { 1, 10000000 })));
            out.duration = QWORD(std::max<int64_t>(0, av_rescale_q(f->pkt_duration, stream->time_base,
                                                                   AVRational { 1, 10000000 })));
            if (o.video) {
                const int width = d.width, height = std::abs(d.height);
                // Keeps the scaler while the decoded size and format stay the same and builds
                // another when they change in mid-stream.
                d.scale = sws_getCachedContext(d.scale, f->width, f->height, AVPixelFormat(f->format), width, height,
                                               AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                if (d.scale && width > 0 && height > 0) {
                    out.bytes.resize(size_t(width) * height * 4);
                    // Bottom-up rows for a positive height, as the DIB says.
                    const bool bottomUp = d.height > 0;
                    // A bottom-up picture is written from its last row backwards. At 4 by 3 pixels
                    // a row takes 16 bytes, so writing starts at byte 32 with a stride of -16, and
                    // the top row ends up last in memory.
                    uint8_t *dst[4] = { out.bytes.data() + (bottomUp ? size_t(height - 1) * width * 4 : 0), nullptr,
                                        nullptr, nullptr };
                    int stride[4] = { bottomUp ? -width * 4 : width * 4, 0, 0, 0 };
                    sws_scale(d.scale, f->data, f->linesize, 0, f->height, dst, stride);
                    d.ready.push_back(std::move(out));
                }
            } else if (f->sample_rate > 0 && f->ch_layout.nb_channels == d.channels) {
                // Made from the first frame, since only a decoded frame tells the codec's actual
                // sample format. Rate and layout are the same on both sides. If it cannot be set
                // up it is freed again, and the next frame tries anew.
                if (!d.resample) {
                    AVChannelLayout *layout = &f->ch_layout;
                    if (swr_alloc_set_opts2(&d.resample, layout, AV_SAMPLE_FMT_S16, f->sample_rate, layout,
                                            AVSampleFormat(f->format), f->sample_rate, 0, nullptr) < 0
                        || swr_init(d.resample) < 0)
                        swr_free(&d.resample);
                }
                if (d.resample) {
                    out.bytes.resize(size_t(f->nb_samples) * d.channels * 2);
                    uint8_t *dst[1] = { out.bytes.data() };
                    // Planar sound with many channels can have more planes than data has room for;
                    // extended_data lists them all.
                    const int n = swr_convert(d.resample, dst, f->nb_samples,
                                              const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
                    if (n > 0) {
                        out.bytes.resize(size_t(n) * d.channels * 2);
                        // Counted from the samples actually made: 1024 of them at 44100 Hz last
                        // 232199 units.
                        out.duration = QWORD(LONGLONG(n) * 10000000 / f->sample_rate);
                        d.ready.push_back(std::move(out));
                    }
                }
            }
            av_frame_unref(f);
        }
    }

    // Switches an output from packets to decoded samples in one of its offered formats. The new
    // Decoding is built aside and put in place only when everything has worked, so a failed call
    // leaves the output as it was. Going back to packets takes Close and Open.
    STDMETHOD(SetOutputProps)(DWORD dwOutputNum, IWMOutputMediaProps *pOutput) override
    {
        if (!pOutput) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (!m_fmt || dwOutputNum >= m_outputs.size()) return E_INVALIDARG;
        DWORD size = 0;
        if (FAILED(pOutput->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE)) return E_INVALIDARG;
        std::vector<BYTE> bytes(size);
        auto *type = reinterpret_cast<WM_MEDIA_TYPE *>(bytes.data());
        if (FAILED(pOutput->GetMediaType(type, &size))) return E_INVALIDARG;
        Output &out = m_outputs[dwOutputNum];
        const auto format = std::find_if(out.formats.begin(), out.formats.end(),
                                         [&](const TypeRecord &t) { return SameType(t, *type); });
        if (format == out.formats.end()) return NS_E_INVALID_OUTPUT_FORMAT;
        auto decoding = std::make_shared<Decoding>();
        const AVStream *stream = m_fmt->streams[out.stream];
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        decoding->codec = codec ? avcodec_alloc_context3(codec) : nullptr;
        decoding->frame = av_frame_alloc();
        if (!decoding->codec || !decoding->frame || avcodec_parameters_to_context(decoding->codec, stream->codecpar) < 0)
            return NS_E_INVALID_OUTPUT_FORMAT;
        decoding->codec->pkt_timebase = stream->time_base;
        decoding->codec->thread_count = 1;
        if (avcodec_open2(decoding->codec, codec, nullptr) < 0) return NS_E_INVALID_OUTPUT_FORMAT;
        if (out.video) {
            // Read from the reader's own record, not from the caller's block, so it is known to
            // hold a full header.
            const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(format->format.data());
            decoding->width = vih->bmiHeader.biWidth;
            decoding->height = vih->bmiHeader.biHeight;
        } else {
            decoding->channels = reinterpret_cast<const WAVEFORMATEX *>(format->format.data())->nChannels;
        }
        out.decoding = decoding;
        return S_OK;
    }
    // The start is turned into microseconds and counted from the container's start time: 25000000
    // becomes 2500000 plus that start. The duration is ignored, so reading runs on to the end of
    // the file.
    STDMETHOD(SetRange)(QWORD cnsStartTime, LONGLONG) override
    {
        std::lock_guard guard(m_lock);
        if (!m_fmt) return NS_E_INVALID_REQUEST;
        const int64_t target = av_rescale(int64_t(cnsStartTime), AV_TIME_BASE, 10000000)
                               + (m_fmt->start_time != AV_NOPTS_VALUE ? m_fmt->start_time : 0);
        // The target is also the upper bound, so this seek cannot land after it. If it fails, the
        // older call is tried with the backward flag, which asks for the same side of the target.
        if (avformat_seek_file(m_fmt, -1, INT64_MIN, target, target, 0) < 0
            && av_seek_frame(m_fmt, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
            return E_FAIL;
        for (Output &o : m_outputs)
            if (o.decoding) {
                // Frames still held belong to the old position and would come out among the new
                // ones; flushing also makes a drained codec accept packets again.
                avcodec_flush_buffers(o.decoding->codec);
                o.decoding->ready.clear();
                if (o.decoding->resample) swr_free(&o.decoding->resample);
            }
        m_ended = false;
        return S_OK;
    }

    // IWMHeaderInfo: of the attributes, the file's "Duration" (100 ns).
    STDMETHOD(GetAttributeCount)(WORD, WORD *pcAttributes) override
    {
        if (!pcAttributes) return E_POINTER;
        *pcAttributes = 1;
        return S_OK;
    }
    // Only the file as a whole has the attribute, so any stream number but 0 gets ASF_E_NOTFOUND,
    // as does a file whose duration FFmpeg does not know. A null pValue asks just for the length.
    STDMETHOD(GetAttributeByName)(WORD *pwStreamNum, LPCWSTR pszName, WMT_ATTR_DATATYPE *pType, BYTE *pValue,
                                  WORD *pcbLength) override
    {
        if (!pwStreamNum || !pszName || !pType || !pcbLength) return E_POINTER;
        std::lock_guard guard(m_lock);
        if (!m_fmt) return NS_E_INVALID_REQUEST;
        if (*pwStreamNum != 0 || std::wcscmp(pszName, L"Duration") != 0 || m_fmt->duration == AV_NOPTS_VALUE)
            return ASF_E_NOTFOUND;
        *pType = WMT_TYPE_QWORD;
        if (!pValue) {
            *pcbLength = sizeof(QWORD);
            return S_OK;
        }
        if (*pcbLength < sizeof(QWORD)) {
            *pcbLength = sizeof(QWORD);
            return ASF_E_BUFFERTOOSMALL;
        }
        // FFmpeg counts this duration in microseconds, so 3.5 seconds turn from 3500000 into
        // 35000000.
        const QWORD duration = QWORD(std::max<int64_t>(0, m_fmt->duration)) * 10;
        std::memcpy(pValue, &duration, sizeof duration);
        *pcbLength = sizeof(QWORD);
        return S_OK;
    }

private:
    // The stream's own type and the formats it is offered in.
    static bool Describe(const AVStream *s, Output &out)
    {
        const AVCodecParameters *par = s->codecpar;
        if (out.video) {
            if (par->width <= 0 || par->height <= 0 || par->width > 32768 || par->height > 32768) return false;
            const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
            VIDEOINFOHEADER vih {};
            // The rate is turned over into a frame time: 30000/1001 gives 333667, and an unknown
            // rate gives 0.
            vih.AvgTimePerFrame = rate.num > 0 && rate.den > 0 ? av_rescale(10000000, rate.den, rate.num) : 0;
            vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            vih.bmiHeader.biWidth = par->width;
            vih.bmiHeader.biHeight = par->height;
            vih.bmiHeader.biPlanes = 1;
            vih.bmiHeader.biBitCount = 24;
            vih.bmiHeader.biCompression = par->codec_tag;
            out.compressed.major = WMMEDIATYPE_Video;
            // The subtype of a coded format is this GUID with its first part replaced by the
            // FourCC or, for sound below, by the wave format tag.
            out.compressed.subtype = WMMEDIASUBTYPE_PCM;
            out.compressed.subtype.Data1 = par->codec_tag;
            out.compressed.formatType = WMFORMAT_VideoInfo;
            Append(out.compressed.format, vih);
            // The same header is used again for the RGB format: the frame time and size stay those
            // of the stream, and the positive height stands for bottom-up rows.
            TypeRecord rgb;
            rgb.major = WMMEDIATYPE_Video;
            rgb.subtype = WMMEDIASUBTYPE_RGB32;
            rgb.formatType = WMFORMAT_VideoInfo;
            rgb.fixedSize = true;
            vih.bmiHeader.biBitCount = 32;
            vih.bmiHeader.biCompression = BI_RGB;
            vih.bmiHeader.biSizeImage = VnDibImageSize(vih.bmiHeader);
            rgb.sampleSize = vih.bmiHeader.biSizeImage;
            Append(rgb.format, vih);
            out.formats.push_back(std::move(rgb));
            return true;
        }
        if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0 || par->ch_layout.nb_channels > 8) return false;
        WAVEFORMATEX wfx {};
        wfx.wFormatTag = WORD(par->codec_tag ? par->codec_tag : (par->codec_id == AV_CODEC_ID_MP3 ? 0x55 : 0));
        wfx.nChannels = WORD(par->ch_layout.nb_channels);
        wfx.nSamplesPerSec = DWORD(par->sample_rate);
        wfx.nAvgBytesPerSec = DWORD(std::max<int64_t>(0, par->bit_rate / 8));
        wfx.nBlockAlign = WORD(std::max(par->block_align, 1));
        wfx.wBitsPerSample = WORD(par->bits_per_coded_sample);
        out.compressed.major = WMMEDIATYPE_Audio;
        out.compressed.subtype = WMMEDIASUBTYPE_PCM;
        out.compressed.subtype.Data1 = wfx.wFormatTag;
        out.compressed.formatType = WMFORMAT_WaveFormatEx;
        Append(out.compressed.format, wfx);
        TypeRecord pcm;
        pcm.major = WMMEDIATYPE_Audio;
        pcm.subtype = WMMEDIASUBTYPE_PCM;
        pcm.formatType = WMFORMAT_WaveFormatEx;
        pcm.fixedSize = true;
        // From here the same header describes PCM: for 44100 Hz stereo a block is 4 bytes and a
        // second 176400.
        wfx.wFormatTag = 1;
        wfx.wBitsPerSample = 16;
        wfx.nBlockAlign = WORD(wfx.nChannels * 2);
        wfx.nAvgBytesPerSec = wfx.nSamplesPerSec * wfx.nBlockAlign;
        wfx.cbSize = 0;
        pcm.sampleSize = wfx.nBlockAlign;
        Append(pcm.format, wfx);
        out.formats.push_back(std::move(pcm));
        return true;
    }

    // Guards the members below. Drain does not take it, as it runs inside GetNextSample, and
    // Describe touches no members.
    std::recursive_mutex m_lock;
    AVFormatContext *m_fmt { nullptr };
    bool m_ended { false };
    std::vector<Output> m_outputs;
    IWMProfile *m_profile { nullptr };
};

} // namespace
} // namespace wmf

STDAPI WMCreateSyncReader(IUnknown *, DWORD, IWMSyncReader **ppSyncReader)
{
    if (!ppSyncReader) return E_POINTER;
    *ppSyncReader = wmf::NewObject<wmf::SyncReader>();
    return *ppSyncReader ? S_OK : E_OUTOFMEMORY;
}
