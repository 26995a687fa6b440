// Media types and format blocks as capture devices give them: one made from
// the bytes (major type, subtype and format type from short lists, then a
// format block of any length) is offered to the level meter (which measures
// the rest of the bytes as a sample when it takes the type), to the engine's
// renderer in each of its modes, to the capture stage's scene measure (which
// measures the rest as pictures), and as the capability of a capture pin to
// the stream-format visitors.
#include "caches/shots/ShotDetect.h"
#include "engine/dshow/MinerRenderer.h"
#include "export/capture/DXStreamConfigVisitor.h"
#include "export/graph/LevelMeterFilter.h"

#include <streams.h>
#include <dshow.h>
#include <dvdmedia.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace {

// Turns the input into one media type and shows it to four receivers in turn. The entry point
// reads the bytes in a fixed order: three picks from these lists, a format length, the format
// block, a capability record, and whatever is left as sample data. Bytes is the cursor that does
// the reading. The meter and the scene measure get type and sample data, the renderer gets the
// type alone, and the visitors get type and record through OneCapability, a stand-alone COM
// object. Changing the reading order or the lists gives existing inputs another meaning.
const GUID kMajorTypes[] = { MEDIATYPE_Video, MEDIATYPE_Audio, MEDIATYPE_Interleaved, MEDIATYPE_Stream, GUID_NULL };
const GUID kSubtypes[] = { MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_RGB565, MEDIASUBTYPE_YUY2,
                           MEDIASUBTYPE_PCM,   MEDIASUBTYPE_dvsd,  MEDIASUBTYPE_UYVY,   GUID_NULL };
const GUID kFormatTypes[] = { FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_WaveFormatEx, FORMAT_DvInfo, GUID_NULL };

// A cursor that never passes the end: Byte moves on when something is left, and Take cuts its
// count to what remains, so m_size - m_at cannot wrap. With 5 bytes left, Take(8) returns 5 and
// Rest then returns none. The input is not copied, so it has to outlive the cursor.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Gives 0 once the bytes run out, so a short input still makes a type, from the first entry of
    // each list.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Up to n of the bytes left.
    std::vector<uint8_t> Take(size_t n)
    {
        n = std::min(n, m_size - m_at);
        std::vector<uint8_t> taken(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return taken;
    }
    std::vector<uint8_t> Rest() { return Take(m_size - m_at); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at { 0 };
};

// The scene measure of the capture stage, keeping nothing.
class Measure : public CShotDetect
{
protected:
    void OnFrameDifference(LONGLONG, double) override {}
};

// A capture pin with one capability: the type and a capability record from
// the bytes.
class OneCapability : public CUnknown, public IAMStreamConfig
{
public:
    // m_record starts as zeros. A short record leaves the tail zero, and a long one is cut to the
    // size of the structure.
    OneCapability(const CMediaType& type, const std::vector<uint8_t>& record)
        : CUnknown(L"capability", nullptr), m_type(type)
    {
        if (!record.empty())
            std::memcpy(m_record, record.data(), std::min(record.size(), sizeof(m_record)));
    }
    // Supplies the IUnknown methods, which pass to the owner. With no outer object given, that is
    // this object itself.
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IAMStreamConfig)
            return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE*) override { return S_OK; }
    // The caller gets an allocated copy of the type with its format block and has to free it.
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE** type) override
    {
        *type = CreateMediaType(&m_type);
        return *type ? S_OK : E_OUTOFMEMORY;
    }
    // Any major type other than audio reports the video record size, even the null type.
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int* count, int* size) override
    {
        *count = 1;
        *size = m_type.majortype == MEDIATYPE_Audio ? sizeof(AUDIO_STREAM_CONFIG_CAPS) : sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* record) override
    {
        // There is one capability, so any index but 0 answers that there are no more.
        if (index != 0)
            return S_FALSE;
        int count = 0, size = 0;
        // Asks for the same size that the caller was told, so the copy fits the caller's buffer.
        // The source is large enough either way, as the video record is the larger of the two.
        GetNumberOfCapabilities(&count, &size);
        std::memcpy(record, m_record, size_t(size));
        *type = CreateMediaType(&m_type);
        return *type ? S_OK : E_OUTOFMEMORY;
    }

private:
    CMediaType m_type;
    BYTE m_record[sizeof(VIDEO_STREAM_CONFIG_CAPS)] {};
};

// Goes through the steps a graph would: check the type, announce it, then pass a sample. A refused
// type or an empty rest stops after the check.
void OfferToMeter(const CMediaType& type, const std::vector<uint8_t>& samples)
{
    HRESULT hr = S_OK;
    CUnknown* made = CLevelMeterFilter::CreateInstance(nullptr, &hr);
    if (!made)
        return;
    // Base-class objects start with a count of zero, so one reference is taken by hand here and
    // given back at the end. The allocator below is handled the same way.
    made->NonDelegatingAddRef();
    auto* meter = static_cast<CLevelMeterFilter*>(made);
    if (meter->CheckInputType(&type) == S_OK && !samples.empty()) {
        meter->OnInputTypeChanged(&type);
        auto* memory = new ::CMemAllocator(L"samples", nullptr, &hr);
        memory->NonDelegatingAddRef();
        // One buffer of exactly the sample's length, without prefix. The properties have to be set
        // before Commit, and GetBuffer needs the commit.
        ALLOCATOR_PROPERTIES want { 1, LONG(samples.size()), 1, 0 }, got {};
        memory->SetProperties(&want, &got);
        memory->Commit();
        IMediaSample* sample = nullptr;
        if (SUCCEEDED(memory->GetBuffer(&sample, nullptr, nullptr, 0)) && sample) {
            // A sample of the rest of the bytes.
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            std::memcpy(data, samples.data(), samples.size());
            sample->SetActualDataLength(LONG(samples.size()));
            // Times are in units of 100 ns, so the sample lasts 40 ms.
            REFERENCE_TIME start = 0, stop = 400000;
            sample->SetTime(&start, &stop);
            meter->Transform(sample);
            WORD channels = 0;
            meter->GetChannelCount(&channels);
            // The channel count may come from the fuzzed format, so the loop stops at 16 whatever
            // is claimed.
            for (WORD c = 0; c < channels && c < 16; ++c) {
                int level = 0;
                REFERENCE_TIME window = 0;
                meter->GetLevel(c, &level, &window);
            }
            // The sample goes back before Decommit, so the allocator has no buffer outstanding
            // when it is released.
            sample->Release();
        }
        memory->Decommit();
        memory->NonDelegatingRelease();
    }
    made->NonDelegatingRelease();
}

// Makes a new renderer for each mode, so no configuration carries over to the next. The interface
// query takes the first reference, and the final Release gives it back.
void OfferToRenderer(const CMediaType& type)
{
    HRESULT hr = S_OK;
    for (int mode = 0; mode < 4; ++mode) {
        IMinerRenderer* renderer = nullptr;
        (new CMinerRenderer(nullptr, nullptr, &hr))
            ->NonDelegatingQueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&renderer));
        if (!renderer)
            return;
        if (mode == 0)
            renderer->ConfigureForCapture();
        else if (mode == 1)
            renderer->ConfigureForShotDetection();
        else if (mode == 2)
            renderer->ConfigureForVideo(BI_RGB, 24, 320, 240, 1.0, 0, 25.0);
        else
            renderer->ConfigureForAudio(48000, 16, 2);
        IBaseFilter* filter = nullptr;
        renderer->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        IEnumPins* pins = nullptr;
        if (filter && SUCCEEDED(filter->EnumPins(&pins)) && pins) {
            IPin* pin = nullptr;
            while (pins->Next(1, &pin, nullptr) == S_OK) {
                // The answer is ignored: accepting and refusing are both fine, and the call is
                // made for the reading of the format block.
                pin->QueryAccept(&type);
                pin->Release();
            }
            pins->Release();
        }
        if (filter)
            filter->Release();
        renderer->Release();
    }
}

// The same bytes go in at positions 0, 1 and 2, so the later calls have an earlier picture to be
// measured against. The true byte count goes with them, however large a picture the type claims.
void OfferToMeasure(const CMediaType& type, const std::vector<uint8_t>& pictures)
{
    Measure measure;
    measure.Reset();
    if (!measure.ConfigureFromMediaType(type))
        return;
    const LONG size = LONG(pictures.size());
    for (LONGLONG position = 0; position < 3; ++position)
        measure.AnalyseFrame(position, pictures.data(), size);
}

// The query takes the one reference, so the closing Release destroys the object. The visitors run
// one after another on the same pin, covering both the listing and the setting of formats, for
// video and for audio.
void OfferToVisitors(const CMediaType& type, const std::vector<uint8_t>& record)
{
    auto* object = new OneCapability(type, record);
    IAMStreamConfig* config = nullptr;
    object->NonDelegatingQueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
    const SIZE size { 352, 288 };
    std::list<CFourCC> fourccs;
    CDXStreamConfigVisitorGetFourCCList::StaticGet(config, size, AnalogVideo_PAL_B, fourccs);
    std::list<SIZE> sizes;  // YUY2 pictures
    CDXStreamConfigVisitorGetFrameSizeList::StaticGet(config, CFourCC(0x32595559, 16),
                                                      AnalogVideo_PAL_B, sizes);
    CFourCC preferred;
    CDXStreamConfigVisitorGetPreferredFourCC().Get(config, AnalogVideo_PAL_B, size, preferred);
    CDXStreamConfigVisitorSetVideoFormat().Set(config, CFourCC(BI_RGB, 24), QuarnAnalogVideoStandardOutput(0), size);
    CDXSetAudioFormat::StaticSet(config, 2, 16, 48000);
    config->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, size);
    CMediaType type;
    // The remainder keeps any byte inside the list: 7 % 5 = 2 picks the interleaved type. The
    // three picks are independent, so contradictory types such as audio with a video format arise
    // too.
    type.SetType(&kMajorTypes[bytes.Byte() % std::size(kMajorTypes)]);
    type.SetSubtype(&kSubtypes[bytes.Byte() % std::size(kSubtypes)]);
    type.SetFormatType(&kFormatTypes[bytes.Byte() % std::size(kFormatTypes)]);
    // Two bytes give a length up to 65535, and Take shortens it to what is left.
    const size_t formatLength = size_t(bytes.Byte()) | size_t(bytes.Byte()) << 8;
    const std::vector<uint8_t> format = bytes.Take(formatLength);
    // SetFormat copies the block. With no bytes the type keeps its format type but has no block, a
    // case the receivers have to cope with.
    if (!format.empty())
        type.SetFormat(const_cast<BYTE*>(format.data()), ULONG(format.size()));
    // Taken for every major type, so the sample data starts at the same place whether or not the
    // record is used in full.
    const std::vector<uint8_t> record = bytes.Take(sizeof(VIDEO_STREAM_CONFIG_CAPS));
    const std::vector<uint8_t> rest = bytes.Rest();

    OfferToMeter(type, rest);
    OfferToRenderer(type);
    OfferToMeasure(type, rest);
    OfferToVisitors(type, record);
    return 0;
}
