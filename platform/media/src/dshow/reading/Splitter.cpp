// The container splitters: one class under the identifier of each splitter
// the reading graphs name, each taking the byte-stream subtypes of its
// containers. Connected to a file source, it opens the file and offers one
// output per audio or video stream, with the stream's compressed type and
// its length, frames and samples through IMediaSeeking.
#include "dshow/ClassRegistration.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <com/ComInternal.h>
#include <string>

namespace vn::dshow {
namespace {

class Splitter;

class SplitterInput : public CBaseInputPin {
public:
    SplitterInput(Splitter *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT BreakConnect() override;

private:
    Splitter *m_splitter;
};

class Splitter : public CBaseFilter {
public:
    Splitter(const CLSID &clsid, HRESULT *phr)
        : CBaseFilter(L"Splitter", nullptr, &m_lock, clsid, phr), m_input(this, &m_lock, phr)
    {
    }
    ~Splitter() override { Close(); }

    int GetPinCount() override { return 1 + int(m_outputs.size()); }
    CBasePin *GetPin(int n) override
    {
        if (n == 0) return &m_input;
        return n > 0 && size_t(n) <= m_outputs.size() ? m_outputs[size_t(n - 1)].get() : nullptr;
    }

    bool Takes(const GUID &subtype) const
    {
        if (m_clsid == CLSID_AviSplitter) return subtype == MEDIASUBTYPE_Avi || subtype == MEDIASUBTYPE_dvsd;
        if (m_clsid == CLSID_MPEG1Splitter)
            return subtype == MEDIASUBTYPE_MPEG1System || subtype == MEDIASUBTYPE_MPEG1VideoCD
                   || subtype == MEDIASUBTYPE_MPEG1Video || subtype == MEDIASUBTYPE_MPEG1Audio;
        if (m_clsid == CLSID_MCMpegSplitter)
            return subtype == MEDIASUBTYPE_MPEG1System || subtype == MEDIASUBTYPE_MPEG1VideoCD
                   || subtype == MEDIASUBTYPE_MPEG2_PROGRAM;
        if (m_clsid == CLSID_QuickTimeParser) return subtype == MEDIASUBTYPE_QTMovie;
        if (m_clsid == CLSID_WAVEParser)
            return subtype == MEDIASUBTYPE_WAVE || subtype == MEDIASUBTYPE_AIFF || subtype == MEDIASUBTYPE_AU;
        return false;
    }

    HRESULT OpenFrom(IPin *upstream)
    {
        PIN_INFO info {};
        HRESULT hr = upstream->QueryPinInfo(&info);
        if (FAILED(hr)) return hr;
        CComPtr<IBaseFilter> source;
        source.Attach(info.pFilter);
        CComPtr<IFileSourceFilter> file;
        if (!source || FAILED(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&file))))
            return VFW_E_TYPE_NOT_ACCEPTED;
        LPOLESTR name = nullptr;
        hr = file->GetCurFile(&name, nullptr);
        if (FAILED(hr)) return hr;
        std::wstring path(name);
        CoTaskMemFree(name);
        hr = m_container.Open(path.c_str());
        if (FAILED(hr)) return hr;
        AVFormatContext *fmt = m_container.fmt;
        std::vector<BYTE> dvinfo;
        if (m_clsid == CLSID_AviSplitter && ReadInterleavedDVInfo(path.c_str(), dvinfo)) {
            // Interleaved DV stays one stream, picture and sound together,
            // for the DV splitter.
            for (unsigned i = 0; i < fmt->nb_streams; ++i) {
                const AVStream *stream = fmt->streams[i];
                if (stream->codecpar->codec_id != AV_CODEC_ID_DVVIDEO) continue;
                CMediaType type;
                type.SetType(&MEDIATYPE_Interleaved);
                type.SetSubtype(&MEDIASUBTYPE_dvsd);
                type.SetFormatType(&FORMAT_DvInfo);
                type.SetFormat(dvinfo.data(), ULONG(dvinfo.size()));
                HRESULT hrPin = S_OK;
                auto pin = std::make_unique<StreamOutputPin>(this, &m_lock, &hrPin, L"DV A/V Out", type, 1 << 20);
                if (FAILED(hrPin)) break;
                pin->SetLengths(StreamLength(fmt, stream), StreamFrames(fmt, stream), -1);
                m_outputs.push_back(std::move(pin));
                break;
            }
            IncrementPinVersion();
            return S_OK;
        }
        std::vector<PacketCount> counted;
        if (NeedsPacketCount(fmt)) counted = CountPackets(fmt);
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream *stream = fmt->streams[i];
            CMediaType type;
            if (!StreamMediaType(stream, type)) continue;
            const bool video = *type.Type() == MEDIATYPE_Video;
            const std::wstring pinName = (video ? L"Video " : L"Audio ") + std::to_wstring(i);
            HRESULT hrPin = S_OK;
            auto pin = std::make_unique<StreamOutputPin>(this, &m_lock, &hrPin, pinName.c_str(), type, 1 << 20);
            if (FAILED(hrPin)) continue;
            if (i < counted.size()) {
                // Frames by their packets, sound by its packets' durations.
                const PacketCount &c = counted[i];
                const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
                const int sampleRate = stream->codecpar->sample_rate;
                const LONGLONG length = video ? (rate.num > 0 && rate.den > 0
                                                     ? av_rescale(c.packets, 10000000LL * rate.den, rate.num) : -1)
                                              : av_rescale_q(c.ticks, stream->time_base, AVRational { 1, 10000000 });
                pin->SetLengths(length, video ? c.packets : -1,
                                video || sampleRate <= 0 ? -1
                                                         : av_rescale_q(c.ticks, stream->time_base, AVRational { 1, sampleRate }));
            } else {
                pin->SetLengths(StreamLength(fmt, stream), video ? StreamFrames(fmt, stream) : -1,
                                video ? -1 : StreamSamples(fmt, stream));
            }
            m_outputs.push_back(std::move(pin));
        }
        IncrementPinVersion();
        return S_OK;
    }

    void Close()
    {
        for (auto &pin : m_outputs) {
            if (IPin *other = pin->GetConnected()) {
                other->Disconnect();
                pin->Disconnect();
            }
        }
        m_outputs.clear();
        if (m_container.fmt) avformat_close_input(&m_container.fmt);
        IncrementPinVersion();
    }

private:
    CCritSec m_lock;
    SplitterInput m_input;
    std::vector<std::unique_ptr<StreamOutputPin>> m_outputs;
    Container m_container;
};

SplitterInput::SplitterInput(Splitter *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Splitter input", filter, lock, phr, L"Input"), m_splitter(filter)
{
}

HRESULT SplitterInput::CheckMediaType(const CMediaType *pmt)
{
    return *pmt->Type() == MEDIATYPE_Stream && m_splitter->Takes(*pmt->Subtype()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SplitterInput::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    return FAILED(hr) ? hr : m_splitter->OpenFrom(pReceivePin);
}

HRESULT SplitterInput::BreakConnect()
{
    m_splitter->Close();
    return CBaseInputPin::BreakConnect();
}

template <const CLSID &Class> HRESULT CreateSplitter(REFIID riid, void **ppv)
{
    return CreateFilterOfClass<Splitter>(Class, riid, ppv);
}

ClassRegistration g_aviSplitter(CLSID_AviSplitter, &CreateSplitter<CLSID_AviSplitter>);
ClassRegistration g_mpeg1Splitter(CLSID_MPEG1Splitter, &CreateSplitter<CLSID_MPEG1Splitter>);
ClassRegistration g_mcMpegSplitter(CLSID_MCMpegSplitter, &CreateSplitter<CLSID_MCMpegSplitter>);
ClassRegistration g_quickTimeParser(CLSID_QuickTimeParser, &CreateSplitter<CLSID_QuickTimeParser>);
ClassRegistration g_waveParser(CLSID_WAVEParser, &CreateSplitter<CLSID_WAVEParser>);

} // namespace
} // namespace vn::dshow
