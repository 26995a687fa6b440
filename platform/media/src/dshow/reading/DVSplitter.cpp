// The DV splitter: interleaved DV (picture and sound in one stream, its DV
// format block in the type) into a DV picture output and a PCM sound output.
// The picture's system comes from the stream's rate (frames over length,
// else the format block's 50/60 flag), the sound's rate from the block's
// audio source pack. Lengths are the stream's, asked upstream.
#include "dshow/ClassRegistration.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <cmath>

namespace vn::dshow {
namespace {

class DVSplitter;

class DVSplitterInput : public CBaseInputPin {
public:
    DVSplitterInput(DVSplitter *filter, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override
    {
        return *pmt->Type() == MEDIATYPE_Interleaved && *pmt->Subtype() == MEDIASUBTYPE_dvsd
                       && *pmt->FormatType() == FORMAT_DvInfo && pmt->Format() && pmt->FormatLength() >= sizeof(DVINFO)
                   ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT BreakConnect() override;

private:
    DVSplitter *m_splitter;
};

class DVSplitter : public CBaseFilter {
public:
    DVSplitter(LPUNKNOWN, HRESULT *phr) : CBaseFilter(L"DV splitter", nullptr, &m_lock, CLSID_DVSplitter, phr), m_input(this, &m_lock, phr) {}
    ~DVSplitter() override { Close(); }

    int GetPinCount() override { return 1 + int(m_outputs.size()); }
    CBasePin *GetPin(int n) override
    {
        if (n == 0) return &m_input;
        return n > 0 && size_t(n) <= m_outputs.size() ? m_outputs[size_t(n - 1)].get() : nullptr;
    }

    HRESULT Open(IPin *upstream, const CMediaType &type)
    {
        DVINFO info {};
        std::memcpy(&info, type.Format(), sizeof info);
        // The stream's length and frames, from the pin that feeds this one.
        LONGLONG length = -1, frames = -1;
        CComPtr<IMediaSeeking> seeking;
        if (SUCCEEDED(upstream->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seeking)))) {
            seeking->GetDuration(&length);
            if (seeking->SetTimeFormat(&TIME_FORMAT_FRAME) == S_OK) seeking->GetDuration(&frames);
            seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        }
        bool fifty = ((info.dwDVVAuxSrc >> 16) & 0x20) != 0;
        if (length > 0 && frames > 0) fifty = double(frames) * 10000000.0 / double(length) < 27.5;
        const LONG height = fifty ? 576 : 480;
        const REFERENCE_TIME perFrame = fifty ? 400000 : 333667;

        CMediaType video;
        video.SetType(&MEDIATYPE_Video);
        video.SetSubtype(&MEDIASUBTYPE_dvsd);
        video.SetFormatType(&FORMAT_VideoInfo);
        auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(video.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        if (!vih) return E_OUTOFMEMORY;
        vih->AvgTimePerFrame = perFrame;
        vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih->bmiHeader.biWidth = 720;
        vih->bmiHeader.biHeight = height;
        vih->bmiHeader.biPlanes = 1;
        vih->bmiHeader.biBitCount = 24;
        vih->bmiHeader.biCompression = MEDIASUBTYPE_dvsd.Data1;
        vih->bmiHeader.biSizeImage = fifty ? 144000 : 120000;

        // The audio source pack's sampling frequency: 48, 44.1 or 32 kHz.
        static const DWORD rates[] = { 48000, 44100, 32000 };
        const DWORD code = (info.dwDVAAuxSrc >> 27) & 7;
        const DWORD rate = code < 3 ? rates[code] : 48000;
        CMediaType sound;
        MakePCMType(sound, rate, 2, 16);

        HRESULT hr = S_OK;
        auto picture = std::make_unique<StreamOutputPin>(this, &m_lock, &hr, L"DVVidOut0", video, 144000);
        auto audio = std::make_unique<StreamOutputPin>(this, &m_lock, &hr, L"AudOut00", sound, 32768);
        if (FAILED(hr)) return hr;
        picture->SetLengths(length, frames, -1);
        audio->SetLengths(length, -1, length >= 0 ? std::llround(double(length) * rate / 10000000.0) : -1);
        m_outputs.push_back(std::move(picture));
        m_outputs.push_back(std::move(audio));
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
        IncrementPinVersion();
    }

    DVSplitterInput m_input;

private:
    CCritSec m_lock;
    std::vector<std::unique_ptr<StreamOutputPin>> m_outputs;
};

DVSplitterInput::DVSplitterInput(DVSplitter *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"DV splitter input", filter, lock, phr, L"Input"), m_splitter(filter)
{
}

HRESULT DVSplitterInput::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    return FAILED(hr) ? hr : m_splitter->Open(pReceivePin, m_mt);
}

HRESULT DVSplitterInput::BreakConnect()
{
    m_splitter->Close();
    return CBaseInputPin::BreakConnect();
}

HRESULT CreateDVSplitter(REFIID riid, void **ppv) { return CreateUnknown<DVSplitter>(riid, ppv); }

ClassRegistration g_dvSplitter(CLSID_DVSplitter, &CreateDVSplitter);

} // namespace
} // namespace vn::dshow
