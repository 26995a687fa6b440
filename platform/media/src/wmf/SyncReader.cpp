// The synchronous reader over libavformat: Windows Media (ASF) and MP3
// files, their outputs (each audio or video stream, in file order) offered
// as 32-bit RGB or 16-bit PCM, the "Duration" attribute, the file's streams
// as a profile, and the samples of the selected streams as the file holds
// them (compressed; their times and durations in 100 ns).
#include "wmf/Profile.h"
#include "wmf/StreamConfig.h"
#include "wmf/WmObject.h"

#include <amvideo.h>
#include <mmreg.h>
#include <vnpath.h>
#include <wmsdk.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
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
    bool fixedSize { false };
    ULONG sampleSize { 0 };
    std::vector<BYTE> format;
};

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
    type->pbFormat = t.format.empty() ? nullptr : reinterpret_cast<BYTE *>(type + 1);
    if (!t.format.empty()) std::memcpy(type->pbFormat, t.format.data(), t.format.size());
    *size = needed;
    return S_OK;
}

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
    DWORD m_length { DWORD(m_bytes.size()) };
};

struct Output {
    int stream { -1 };  // index in the container
    WORD number { 0 };  // the file's stream number
    bool video { false };
    std::vector<TypeRecord> formats;
    TypeRecord compressed;
    bool selected { true };
};

template <class T> void Append(std::vector<BYTE> &bytes, const T &value)
{
    const BYTE *p = reinterpret_cast<const BYTE *>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

class SyncReader : public ObjectRoot, public IWMSyncReader, public IWMHeaderInfo
{
public:
    SyncReader() = default;
    ~SyncReader() { Close(); }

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
        if (avformat_open_input(&m_fmt, name.c_str(), nullptr, nullptr) < 0) {
            m_fmt = nullptr;
            return NS_E_FILE_OPEN_FAILED;
        }
        const std::string format = m_fmt->iformat->name;
        if ((format != "asf" && format != "mp3") || avformat_find_stream_info(m_fmt, nullptr) < 0) {
            avformat_close_input(&m_fmt);
            return NS_E_FILE_OPEN_FAILED;
        }
        IWMProfile *profile = NewObject<Profile>(WMT_VER_9_0);
        if (!profile) return E_OUTOFMEMORY;
        for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
            const AVStream *s = m_fmt->streams[i];
            const AVCodecParameters *par = s->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            Output out;
            out.stream = int(i);
            out.number = WORD(s->id > 0 && s->id < 128 ? s->id : i + 1);
            out.video = par->codec_type == AVMEDIA_TYPE_VIDEO;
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
    STDMETHOD(Close)() override
    {
        std::lock_guard guard(m_lock);
        if (m_fmt) avformat_close_input(&m_fmt);
        m_outputs.clear();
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
    STDMETHOD(GetNextSample)(WORD wStreamNum, INSSBuffer **ppSample, QWORD *pcnsSampleTime, QWORD *pcnsDuration,
                             DWORD *pdwFlags, DWORD *pdwOutputNum, WORD *pwStreamNum) override
    {
        if (!ppSample || !pcnsSampleTime || !pcnsDuration) return E_POINTER;
        *ppSample = nullptr;
        std::lock_guard guard(m_lock);
        if (!m_fmt) return NS_E_INVALID_REQUEST;
        AVPacket *packet = av_packet_alloc();
        if (!packet) return E_OUTOFMEMORY;
        HRESULT hr = NS_E_NO_MORE_SAMPLES;
        while (av_read_frame(m_fmt, packet) >= 0) {
            const Output *out = nullptr;
            size_t index = 0;
            for (; index < m_outputs.size(); ++index)
                if (m_outputs[index].stream == packet->stream_index) {
                    out = &m_outputs[index];
                    break;
                }
            if (out && out->selected && (wStreamNum == 0 || wStreamNum == out->number)) {
                const AVRational tb = m_fmt->streams[packet->stream_index]->time_base;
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
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return hr;
    }

    // IWMHeaderInfo: of the attributes, the file's "Duration" (100 ns).
    STDMETHOD(GetAttributeCount)(WORD, WORD *pcAttributes) override
    {
        if (!pcAttributes) return E_POINTER;
        *pcAttributes = 1;
        return S_OK;
    }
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
            vih.AvgTimePerFrame = rate.num > 0 && rate.den > 0 ? av_rescale(10000000, rate.den, rate.num) : 0;
            vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            vih.bmiHeader.biWidth = par->width;
            vih.bmiHeader.biHeight = par->height;
            vih.bmiHeader.biPlanes = 1;
            vih.bmiHeader.biBitCount = 24;
            vih.bmiHeader.biCompression = par->codec_tag;
            out.compressed.major = WMMEDIATYPE_Video;
            out.compressed.subtype = WMMEDIASUBTYPE_PCM;
            out.compressed.subtype.Data1 = par->codec_tag;
            out.compressed.formatType = WMFORMAT_VideoInfo;
            Append(out.compressed.format, vih);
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

    std::recursive_mutex m_lock;
    AVFormatContext *m_fmt { nullptr };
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
