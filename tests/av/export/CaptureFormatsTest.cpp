// A capture pin's formats listed and set through its capabilities; crossbar
// routes found, shown and switched along one and two crossbars; stepped
// ranges; and the drive walk.
#include "ExportTestSupport.h"
#include "export/capture/DXCaptureOptions.h"
#include "export/capture/DXCrossbar.h"
#include "export/capture/DXDeviceSelector.h"
#include "export/capture/DXStreamConfigVisitor.h"
#include "export/capture/DiscreteRange.h"
#include "export/cd/DriveVisitor.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <streams.h>
#include <dshow.h>
#include <atlbase.h>
#include <vnsysdevices.h>

#include <memory>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace CaptureFormatsTests {

// Packs four characters with the first in the lowest byte, as a FOURCC is stored: YUY2 gives
// 0x32595559. The BYTE casts keep a negative char from spreading its sign over the higher bytes,
// and the array length of 5 admits only four characters and their terminator.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// Two standards in one mask. It serves as what a capability supports, and also as a query, where
// the preferred-format search refuses it and the list searches accept it.
constexpr LONG kPal = AnalogVideo_PAL_B | AnalogVideo_PAL_I;
constexpr LONG kNtsc = AnalogVideo_NTSC_M;

// One capability of a capture pin: a video format (or a sound format when
// bits is 0) and its ranges.
struct Capability
{
    DWORD fourcc;
    WORD bits;
    // A mask of AnalogVideo bits; unused for a sound format.
    ULONG standards;
    // Sizes go up from min by granularity as far as max. A granularity of zero leaves min alone.
    SIZE min, max, granularity;
};

// A capture pin's stream configuration over a list of capabilities; it keeps
// the last format set and the buffers suggested.
class StreamConfig : public CUnknown, public IAMStreamConfig, public IAMBufferNegotiation
{
public:
    explicit StreamConfig(std::vector<Capability> caps) : CUnknown(L"config", nullptr), m_caps(std::move(caps)) {}
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // GetInterface adds the reference the caller receives. With m_negotiates cleared the
        // object no longer admits to IAMBufferNegotiation, like a pin that takes no buffer
        // suggestions.
        if (riid == IID_IAMStreamConfig)
            return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
        if (riid == IID_IAMBufferNegotiation && m_negotiates)
            return GetInterface(static_cast<IAMBufferNegotiation*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE* type) override
    {
        // The assignment copies the format block too, so the test can read m_set after the caller
        // has freed its own type.
        m_set = *type;
        ++m_sets;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE**) override { return E_NOTIMPL; }
    // The video record's size is reported for sound formats as well. It is the larger of the two
    // records, so a buffer of that size holds either.
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int* count, int* size) override
    {
        *count = int(m_caps.size());
        *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    // Builds the type afresh on each call and hands over a copy that the caller must free with
    // DeleteMediaType. An index outside the list throws from at() instead of returning an error
    // code.
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* record) override
    {
        const Capability& c = m_caps.at(index);
        CMediaType mt;
        // Zero bits choose the sound branch, so an uncompressed video format has to state its
        // depth, as { 0, 24 } does for RGB24.
        if (c.bits == 0) {
            mt.SetType(&MEDIATYPE_Audio);
            mt.SetSubtype(&MEDIASUBTYPE_PCM);
            mt.SetFormatType(&FORMAT_WaveFormatEx);
            auto* wave = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
            *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 };
            *reinterpret_cast<AUDIO_STREAM_CONFIG_CAPS*>(record) = AUDIO_STREAM_CONFIG_CAPS { MEDIATYPE_Audio };
        } else {
            mt.SetType(&MEDIATYPE_Video);
            mt.SetFormatType(&FORMAT_VideoInfo);
            auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
            // The header offers the smallest size and leaves biSizeImage at zero, so the tests can
            // tell that the setter filled in width, height and image size. No subtype is set: the
            // pixel format is known from bit count and compression code alone.
            vih->bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), c.min.cx, c.min.cy, 1, c.bits, c.fourcc };
            VIDEO_STREAM_CONFIG_CAPS caps {};
            caps.guid = FORMAT_VideoInfo;
            caps.VideoStandard = c.standards;
            caps.MinOutputSize = c.min;
            caps.MaxOutputSize = c.max;
            caps.OutputGranularityX = c.granularity.cx;
            caps.OutputGranularityY = c.granularity.cy;
            *reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(record) = caps;
        }
        *type = CreateMediaType(&mt);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* props) override
    {
        // Copied by value, so the suggestion outlives the caller's structure.
        m_suggested = *props;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllocatorProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }

    std::vector<Capability> m_caps;
    CMediaType m_set;
    // Counts SetFormat calls; the tests use it to show that a format is set once even when several
    // capabilities are listed.
    int m_sets = 0;
    bool m_negotiates = true;
    ALLOCATOR_PROPERTIES m_suggested {};
};

// The query gives the new object its first reference, and the returned pointer owns it. The raw
// pointer passed back through object is valid only as long as that owner lives.
CComPtr<IAMStreamConfig> NewConfig(std::vector<Capability> caps, StreamConfig** object = nullptr)
{
    auto* config = new StreamConfig(std::move(caps));
    if (object)
        *object = config;
    CComPtr<IAMStreamConfig> result;
    config->NonDelegatingQueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&result));
    return result;
}

// Steps count from the minimum, not from zero: 352x288 fits because 352 - 160 = 24 * 8 and 288 -
// 120 = 21 * 8.
const SIZE kMin { 160, 120 }, kMax { 720, 576 }, kStep8 { 8, 8 };

TEST(CaptureFormats, FrameSizesFitRangeAndGranularity)
{
    CDXStreamConfigVisitor visitor;
    struct Case { SIZE granularity; SIZE size; bool fits; };
    // 350 - 160 = 190 is no multiple of 8. 728 is on the step (568 = 71 * 8) but above the
    // maximum. With steps of zero only the minimum itself fits, even though 352x288 lies inside
    // the range.
    const Case cases[] = {
        { kStep8, { 352, 288 }, true },    { kStep8, { 350, 288 }, false }, { kStep8, { 720, 576 }, true },
        { kStep8, { 728, 576 }, false },   { { 0, 0 }, { 160, 120 }, true }, { { 0, 0 }, { 352, 288 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(visitor.IsFrameSizeMatch(kMin, kMax, c.granularity, c.size), c.fits)
            << c.size.cx << "x" << c.size.cy << " step " << c.granularity.cx;
    // A driver's range over the whole of a LONG, with steps either way.
    const SIZE lowest { LONG(0x80000000), LONG(0x80000000) }, highest { 0x7FFFFFFF, 0x7FFFFFFF };
    // The distance from the lowest LONG to 0 is 2,147,483,648, which a LONG cannot hold, so the
    // check has to work in something wider. It is a multiple of 8, hence the match.
    EXPECT_TRUE(visitor.IsFrameSizeMatch(lowest, highest, { 8, 8 }, { 0, 0 }));
    // From the lowest LONG to 2 is 2,147,483,650, which leaves 1 when divided by 3, so the size is
    // off the step whatever the sign of the step.
    EXPECT_FALSE(visitor.IsFrameSizeMatch(lowest, highest, { -3, -3 }, { 2, 2 }));

    EXPECT_TRUE((CDiscreteRange<long>(0, 10, 0).Contains(0)));
    EXPECT_FALSE((CDiscreteRange<long>(0, 10, 0).Contains(5)));
    // From 2 in steps of 4 the range holds 2, 6 and 10. So 10 belongs to it, 8 falls between
    // steps, and 14 is on the step but past the end.
    EXPECT_TRUE((CDiscreteRange<long>(2, 10, 4).Contains(10)));
    EXPECT_FALSE((CDiscreteRange<long>(2, 10, 4).Contains(8)));
    EXPECT_FALSE((CDiscreteRange<long>(2, 10, 4).Contains(14)));
}

TEST(CaptureFormats, PreferredFourCCRanksYuvBeforeRgbAndDeeperRgbFirst)
{
    const SIZE cif { 352, 288 };
    CFourCC chosen;
    // RGB24 is listed first on purpose: YUY2 has to win by rank and not by its place in the list.
    auto rgbAndYuy2 = NewConfig({ { 0, 24, kPal, kMin, kMax, kStep8 }, { Code("YUY2"), 16, kPal, kMin, kMax, kStep8 } });
    EXPECT_EQ(CDXStreamConfigVisitorGetPreferredFourCC().Get(rgbAndYuy2, AnalogVideo_PAL_B, cif, chosen), S_OK);
    EXPECT_EQ(chosen, CFourCC(Code("YUY2"), 16));

    // Again the expected winner comes last, so taking the first match would give 24 bits and fail.
    auto rgbOnly = NewConfig({ { 0, 24, kPal, kMin, kMax, kStep8 }, { 0, 32, kPal, kMin, kMax, kStep8 } });
    EXPECT_EQ(CDXStreamConfigVisitorGetPreferredFourCC().Get(rgbOnly, AnalogVideo_PAL_B, cif, chosen), S_OK);
    EXPECT_EQ(chosen, CFourCC(0, 32));

    // Nothing for NTSC, nothing at a size off the step, nothing for a mask of
    // several standards (no single standard the engine knows).
    for (auto [standard, size] : { std::pair { kNtsc, cif }, std::pair { LONG(AnalogVideo_PAL_B), SIZE { 350, 288 } },
                                   std::pair { kPal, cif } }) {
        EXPECT_EQ(CDXStreamConfigVisitorGetPreferredFourCC().Get(rgbAndYuy2, standard, size, chosen),
                  HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
        // A failed search overwrites the caller's value with DWORD(-1); the RGB32 choice from the
        // call above must not survive.
        EXPECT_EQ(chosen.GetFourCC(), DWORD(-1));
    }
    EXPECT_EQ(CDXStreamConfigVisitorGetPreferredFourCC().Get(nullptr, AnalogVideo_PAL_B, cif, chosen), E_INVALIDARG);

    // Here one exact format is asked for instead of the best one. The device has YUY2 for PAL B at
    // this size, but UYVY at none.
    EXPECT_TRUE(CDXStreamConfigVisitorGetPreferredFourCC::IsFourCCAvailable(rgbAndYuy2, AnalogVideo_PAL_B, cif,
                                                                            CFourCC(Code("YUY2"), 16)));
    EXPECT_FALSE(CDXStreamConfigVisitorGetPreferredFourCC::IsFourCCAvailable(rgbAndYuy2, AnalogVideo_PAL_B, cif,
                                                                             CFourCC(Code("UYVY"), 16)));
}

TEST(CaptureFormats, ListsKeepTheCandidatesADeviceOffers)
{
    // The middle entry steps by its own minimum, so it offers exactly 320x240 and 640x480.
    auto config = NewConfig({ { Code("YUY2"), 16, kPal, kMin, kMax, kStep8 },
                              { 0, 24, kPal | kNtsc, { 320, 240 }, { 640, 480 }, { 320, 240 } },
                              { Code("UYVY"), 16, kNtsc, kMin, kMax, kStep8 } });
    // The list goes in as candidates and comes back holding only those the device offers. It is
    // given in another order than the device's, so the order of the result shows which of the two
    // is kept.
    std::list<CFourCC> fourccs { CFourCC(Code("UYVY"), 16), CFourCC(0, 24), CFourCC(Code("YUY2"), 16),
                                 CFourCC(0, 32) };
    ASSERT_EQ(CDXStreamConfigVisitorGetFourCCList::StaticGet(config, SIZE { 320, 240 }, kPal, fourccs), S_OK);
    // In the order the device offers them; UYVY is NTSC only, RGB32 absent.
    EXPECT_EQ(fourccs, (std::list<CFourCC> { CFourCC(Code("YUY2"), 16), CFourCC(0, 24) }));

    std::list<SIZE> sizes { { 352, 288 }, { 350, 288 }, { 640, 480 }, { 720, 576 } };
    // Only 640x480 remains: 640 - 320 and 480 - 240 are one step each. 352x288 and 350x288 are off
    // the step and 720x576 is above the maximum.
    ASSERT_EQ(CDXStreamConfigVisitorGetFrameSizeList::StaticGet(config, CFourCC(0, 24), kNtsc, sizes), S_OK);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes.front().cx, 640);
    // The list is refilled because the call before cut it down to one size. The survivors are
    // 352x288 and 720x576, as 350 is off the 8-pixel step.
    sizes = { { 352, 288 }, { 350, 288 }, { 720, 576 } };
    ASSERT_EQ(CDXStreamConfigVisitorGetFrameSizeList::StaticGet(config, CFourCC(Code("YUY2"), 16), kPal, sizes), S_OK);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes.front().cx, 352);
    EXPECT_EQ(sizes.back().cx, 720);
}

TEST(CaptureFormats, SetVideoFormatSizesTheFirstFittingCapability)
{
    // Points at the configuration made last, so after the second NewConfig it is the RGB24 one
    // whose format is read.
    StreamConfig* object = nullptr;
    auto config = NewConfig({ { Code("YUY2"), 16, kNtsc, kMin, kMax, kStep8 },
                              { 0, 24, kPal, kMin, kMax, kStep8 }, { Code("YUY2"), 16, kPal, kMin, kMax, kStep8 } },
                            &object);
    CDXStreamConfigVisitorSetVideoFormat set;
    // The first entry has the right pixel format but the wrong standard, and the second the
    // reverse. Only the third meets all the conditions, and SetFormat must be called once.
    ASSERT_EQ(set.Set(config, CFourCC(Code("YUY2"), 16), AnalogVideoStandard_PAL, SIZE { 352, 288 }), S_OK);
    ASSERT_EQ(object->m_sets, 1);
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(object->m_set.Format());
    EXPECT_EQ(vih->bmiHeader.biWidth, 352);
    EXPECT_EQ(vih->bmiHeader.biHeight, 288);
    // YUY2 takes two bytes a pixel: 352 * 2 * 288 = 202,752 bytes.
    EXPECT_EQ(vih->bmiHeader.biSizeImage, 352u * 2 * 288);

    // RGB24 rows are padded to four bytes: 161 pixels take 484 bytes.
    auto odd = NewConfig({ { 0, 24, kPal, kMin, kMax, { 1, 1 } } }, &object);
    ASSERT_EQ(CDXStreamConfigVisitorSetVideoFormat().Set(odd, CFourCC(0, 24), AnalogVideoStandard_PAL,
                                                         SIZE { 161, 120 }),
              S_OK);
    // 161 * 3 = 483 bytes round up to 484, so the image takes 58,080 bytes where unpadded rows
    // would give 57,960.
    EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(object->m_set.Format())->bmiHeader.biSizeImage, 484u * 120);

    // No capability fits: nothing is set.
    CDXStreamConfigVisitorSetVideoFormat none;
    // IsFound is what tells that no capability matched; the call's own result is not looked at
    // here.
    none.Set(config, CFourCC(Code("UYVY"), 16), AnalogVideoStandard_PAL, SIZE { 352, 288 });
    EXPECT_FALSE(none.IsFound());
}

TEST(CaptureFormats, SetAudioFormatWritesTheWaveFieldsAndSuggestsBuffers)
{
    StreamConfig* object = nullptr;
    // Two sound capabilities, both 44.1 kHz stereo with 16 bits, so every field checked below must
    // have been changed by the setter.
    auto config = NewConfig({ { 0, 0 }, { 0, 0 } }, &object);
    // The answer is 2 with two capabilities listed, although the format is set only once.
    ASSERT_EQ(CDXSetAudioFormat::StaticSet(config, 1, 8, 22050), 2);
    ASSERT_EQ(object->m_sets, 1);
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(object->m_set.Format());
    EXPECT_EQ(wave->nChannels, 1);
    EXPECT_EQ(wave->wBitsPerSample, 8);
    EXPECT_EQ(wave->nSamplesPerSec, 22050u);
    // The dependent fields have to follow the new ones: 1 channel * 8 bits / 8 = 1 byte a block,
    // and 22050 * 1 = 22,050 bytes a second. The offered values were 4 and 176,400.
    EXPECT_EQ(wave->nBlockAlign, 1);
    EXPECT_EQ(wave->nAvgBytesPerSec, 22050u);
    // The suggestion starts out as all zeros, so a positive buffer count shows that one was made.
    EXPECT_GT(object->m_suggested.cBuffers, 0);
    EXPECT_EQ(CDXSetAudioFormat::StaticSet(nullptr), E_INVALIDARG);
}

// --- crossbars ---------------------------------------------------------------

class AnyInput : public CBaseInputPin
{
public:
    AnyInput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name) : CBaseInputPin(L"in", filter, lock, &m_hr, name) {}
    // Accepts every type, so whether two pins connect never depends on the format. Audio pins can
    // go by the same class.
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT m_hr = S_OK;
};

class AnyOutput : public CBaseOutputPin
{
public:
    AnyOutput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name) : CBaseOutputPin(L"out", filter, lock, &m_hr, name) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    // Offers a single type at position 0 and then ends the enumeration. Without that end a
    // connecting pin would never run out of types to try.
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        type->InitMediaType();
        type->SetType(&MEDIATYPE_Video);
        return S_OK;
    }
    // No samples flow in these tests, so there are no buffers to size. The override is needed
    // because the base class leaves it pure, and its success lets the connection complete.
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT m_hr = S_OK;
};

DEFINE_GUID(CLSID_TestCrossbar, 0x2b7e1c44, 0x0d5f, 0x4a1e, 0x8c, 0x3a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66);

struct Connector
{
    LONG type;
    // The index, on the same side of the crossbar, of the pin that belongs with this one, such as
    // the sound that goes with a picture input; -1 for none.
    LONG related;
};

// A crossbar of the given inputs and outputs (pins inputs first); an output
// takes the inputs of its own kind (video below 0x1000, audio above).
class Crossbar : public CBaseFilter, public IAMCrossbar
{
public:
    // m_routed takes its length from m_outputs, so m_outputs must stay declared before it. Each
    // output starts at -1, with no input routed to it.
    Crossbar(std::vector<Connector> inputs, std::vector<Connector> outputs)
        : CBaseFilter(L"crossbar", nullptr, &m_lock, CLSID_TestCrossbar), m_inputs(std::move(inputs)),
          m_outputs(std::move(outputs)), m_routed(m_outputs.size(), -1)
    {
        // Inputs are added first. Output() relies on this when it skips m_inputs.size() pins, and
        // so does anyone who walks the pins by crossbar index.
        for (size_t i = 0; i < m_inputs.size(); ++i)
            m_pins.push_back(std::make_unique<AnyInput>(this, &m_lock, L"In"));
        for (size_t i = 0; i < m_outputs.size(); ++i)
            m_pins.push_back(std::make_unique<AnyOutput>(this, &m_lock, L"Out"));
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IAMCrossbar)
            return GetInterface(static_cast<IAMCrossbar*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return int(m_pins.size()); }
    // Returns null outside the range, which is how the base class's pin enumeration learns that
    // there are no more pins.
    CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? m_pins[n].get() : nullptr; }
    IPin* Input(int i) { return m_pins[i].get(); }
    IPin* Output(int o) { return m_pins[m_inputs.size() + o].get(); }

    // The outputs come first in the parameter list, the reverse of the constructor's order.
    HRESULT STDMETHODCALLTYPE get_PinCounts(LONG* outputs, LONG* inputs) override
    {
        *outputs = LONG(m_outputs.size());
        *inputs = LONG(m_inputs.size());
        return S_OK;
    }
    // Tells three cases apart: E_INVALIDARG for an index out of range, S_OK for two connectors of
    // the same kind, and S_FALSE for video against audio.
    HRESULT STDMETHODCALLTYPE CanRoute(LONG output, LONG input) override
    {
        if (output < 0 || input < 0 || size_t(output) >= m_outputs.size() || size_t(input) >= m_inputs.size())
            return E_INVALIDARG;
        return (m_inputs[input].type >= 0x1000) == (m_outputs[output].type >= 0x1000) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Route(LONG output, LONG input) override
    {
        // Compared with S_OK and not tested by SUCCEEDED, because S_FALSE is a success code and
        // would let a picture be routed to a sound output.
        if (CanRoute(output, input) != S_OK)
            return E_FAIL;
        m_routed[output] = input;
        // Only routes that were made are logged, as pairs of output and input in the order of the
        // calls. The tests compare the whole log, so a superfluous route fails them too.
        m_log.push_back({ output, input });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsRoutedTo(LONG output, LONG* input) override
    {
        *input = m_routed.at(output);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CrossbarPinInfo(BOOL isInput, LONG index, LONG* related, LONG* type) override
    {
        const Connector& c = isInput ? m_inputs.at(index) : m_outputs.at(index);
        *related = c.related;
        *type = c.type;
        return S_OK;
    }

    std::vector<Connector> m_inputs, m_outputs;
    // The input now feeding each output. The tests write to it directly to set up a starting state
    // without adding to m_log.
    std::vector<LONG> m_routed;
    std::vector<std::pair<LONG, LONG>> m_log;

private:
    CCritSec m_lock;
    // Declared after the lock so that the pins, which hold its address, are destroyed before it.
    // The pins pass their reference counting on to the filter and are deleted only with this
    // vector.
    std::vector<std::unique_ptr<CBasePin>> m_pins;
};

DEFINE_GUID(CLSID_TestCapture, 0x2b7e1c45, 0x0d5f, 0x4a1e, 0x8c, 0x3a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x67);

class CaptureFilter : public CBaseFilter
{
public:
    CaptureFilter() : CBaseFilter(L"capture", nullptr, &m_lock, CLSID_TestCapture), m_in(this, &m_lock, L"Video In") {}
    int GetPinCount() override { return 1; }
    // The pin is a plain member, so the pointer is good for as long as the filter is.
    CBasePin* GetPin(int n) override { return n == 0 ? &m_in : nullptr; }
    AnyInput m_in;

private:
    CCritSec m_lock;
};

// A new filter has a count of zero, and this query gives it the first reference. When the held
// pointer goes, the filter deletes itself, so it must be created with new and not touched
// afterwards.
template <typename T> CComPtr<IBaseFilter> Hold(T* filter)
{
    CComPtr<IBaseFilter> held;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&held));
    return held;
}

// Tuner, Composite and S-Video with their audio, into a decoder's video and
// audio outputs.
Crossbar* CardCrossbar()
{
    // Video inputs are 0 to 2 and audio inputs 3 and 4. The tuner goes with audio input 3, while
    // Composite and S-Video share line input 4. Output 0 is the picture and output 1 its sound.
    return new Crossbar({ { PhysConn_Video_Tuner, 3 },
                          { PhysConn_Video_Composite, 4 },
                          { PhysConn_Video_SVideo, 4 },
                          { PhysConn_Audio_Tuner, 0 },
                          { PhysConn_Audio_Line, 1 } },
                        { { PhysConn_Video_VideoDecoder, 1 }, { PhysConn_Audio_AudioDecoder, 0 } });
}

TEST(Crossbars, OneCrossbarGivesARouteForEachVideoInput)
{
    exporttest::EnsureCom();
    auto* capture = new CaptureFilter;
    auto* crossbar = CardCrossbar();
    auto holdCapture = Hold(capture);
    auto holdCrossbar = Hold(crossbar);
    ASSERT_EQ(crossbar->Output(0)->Connect(&capture->m_in, nullptr), S_OK);
    // Composite with the line input is active, so the current index should be 1.
    crossbar->m_routed = { 1, 4 };
    {
        CDXCrossbar routes(&capture->m_in);
        LONG count = 0, index = -1, type = 0;
        routes.GetInputCount(&count);
        // The card has five inputs, but only the three for video count as choices; sound follows
        // the picture.
        ASSERT_EQ(count, 3);
        routes.GetInputIndex(&index);
        EXPECT_EQ(index, 1);
        const LONG types[] = { PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_SVideo };
        for (LONG i = 0; i < 3; ++i) {
            ASSERT_EQ(routes.GetInputType(i, &type), S_OK);
            EXPECT_EQ(type, types[i]);
        }
        // Indices run from 0 to 2, so the count itself is already out of range for reading and for
        // setting.
        EXPECT_EQ(routes.GetInputType(3, &type), E_FAIL);
        EXPECT_EQ(routes.SetInputIndex(3), E_FAIL);

        // S-Video: video to its input and the related audio line to the audio output.
        crossbar->m_log.clear();
        EXPECT_EQ(routes.SetInputIndex(2), S_OK);
        EXPECT_EQ(crossbar->m_log, (std::vector<std::pair<LONG, LONG>> { { 0, 2 }, { 1, 4 } }));
        routes.GetInputIndex(&index);
        EXPECT_EQ(index, 2);
    }
    // No active route: the index is the route count.
    crossbar->m_routed = { -1, -1 };
    // A new object is made after the routing has been changed behind the first one's back. With
    // nothing routed it answers 3, one past the last valid index, so callers must compare the
    // index with the count before using it.
    CDXCrossbar idle(&capture->m_in);
    LONG index = 0;
    idle.GetInputIndex(&index);
    EXPECT_EQ(index, 3);
    // Both ends are disconnected, since Disconnect works on one pin only. Connected pins hold
    // references to each other, which would keep both filters alive after the test's pointers have
    // gone.
    crossbar->Output(0)->Disconnect();
    capture->m_in.Disconnect();
}

TEST(Crossbars, TwoCrossbarsGiveTwoRecordRoutesFarthestFirst)
{
    exporttest::EnsureCom();
    auto* capture = new CaptureFilter;
    // One input and one output without related pins: this crossbar passes the picture on and has
    // no sound to switch.
    auto* nearBar = new Crossbar({ { PhysConn_Video_VideoDecoder, -1 } }, { { PhysConn_Video_VideoDecoder, -1 } });
    auto* farBar = CardCrossbar();
    auto h1 = Hold(capture), h2 = Hold(nearBar), h3 = Hold(farBar);
    ASSERT_EQ(nearBar->Output(0)->Connect(&capture->m_in, nullptr), S_OK);
    ASSERT_EQ(farBar->Output(0)->Connect(nearBar->Input(0), nullptr), S_OK);
    // The tuner is routed all the way through, from input 0 of the far crossbar over input 0 of
    // the near one, so the current index is 0.
    nearBar->m_routed = { 0 };
    farBar->m_routed = { 0, 3 };
    {
        CDXCrossbar routes(&capture->m_in);
        LONG count = 0, index = -1;
        routes.GetInputCount(&count);
        EXPECT_EQ(count, 3);
        routes.GetInputIndex(&index);
        EXPECT_EQ(index, 0);
        farBar->m_log.clear();
        nearBar->m_log.clear();
        ASSERT_EQ(routes.SetInputIndex(1), S_OK);
        // Choosing Composite switches picture and sound on the far crossbar. The near one gets its
        // single picture route, made again although it was already in place, and no sound route.
        EXPECT_EQ(farBar->m_log, (std::vector<std::pair<LONG, LONG>> { { 0, 1 }, { 1, 4 } }));
        EXPECT_EQ(nearBar->m_log, (std::vector<std::pair<LONG, LONG>> { { 0, 0 } }));
    }
    // Without a crossbar upstream there are no routes.
    farBar->Output(0)->Disconnect();
    nearBar->Input(0)->Disconnect();
    nearBar->Output(0)->Disconnect();
    capture->m_in.Disconnect();
    // All four connected pins have been released by now, so the search finds nothing upstream. The
    // count starts at -1 so that the 0 has to be written by the call.
    CDXCrossbar none(&capture->m_in);
    LONG count = -1, type = 0;
    none.GetInputCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none.GetInputType(0, &type), E_FAIL);
}

// --- drives ------------------------------------------------------------------

struct Recorder : CDriveVisitor
{
    std::vector<std::wstring> roots;
    std::vector<unsigned> types;
    // What each root visit returns, which steers the walk: 0 goes on to the drive's type, 1 skips
    // the type, and 2 ends the walk and becomes its result.
    long answer = 0;
    long VisitDriveRoot(const wchar_t* root) override
    {
        roots.push_back(root);
        return answer;
    }
    long VisitDriveType(unsigned type) override
    {
        types.push_back(type);
        return 0;
    }
};

TEST(Drives, RootsAndTheWalk)
{
    CString root;
    // Drive numbers count from A = 0, so 2 is C and 25 is Z, each with its colon and backslash.
    EXPECT_EQ(CDriveVisitor::DriveNumberToString(2, root), 0);
    EXPECT_EQ(std::wstring(root), L"C:\\");
    CDriveVisitor::DriveNumberToString(25, root);
    EXPECT_EQ(std::wstring(root), L"Z:\\");

    Recorder all;
    EXPECT_EQ(all.TraverseDrives(), 0);
    ASSERT_FALSE(all.roots.empty());
    // Needs a machine whose first visited drive is C: and a fixed disk.
    EXPECT_EQ(all.roots.front(), L"C:\\");
    EXPECT_EQ(all.types.front(), unsigned(DRIVE_FIXED));

    Recorder stop;
    stop.answer = 2;
    EXPECT_EQ(stop.TraverseDrives(), 2);
    // The walk ends at the first root, before that drive's type is asked for.
    EXPECT_EQ(stop.roots.size(), 1u);
    EXPECT_TRUE(stop.types.empty());
    Recorder skip;
    skip.answer = 1;
    skip.TraverseDrives();
    EXPECT_TRUE(skip.types.empty());
}

// --- capture options -----------------------------------------------------------

struct ChangeCounter : CGraphOptionsEvents
{
    int notified = 0;
    long OnOptionChanged(bool send, bool) override
    {
        // Adds 1 when send is true and 0 otherwise, so changes reported without it are not
        // counted.
        notified += send;
        return 0;
    }
};

TEST(CaptureOptions, SetsCountTheirChangesAndPreviewFromCaptureOnlyForAvi)
{
    Kernel::CPtr<CGraphOptions> avi(new CAviCaptureOptions), dv(new CDvCaptureOptions), wav(new CWavCaptureOptions);
    // The sets have these counts right after construction, before the test has changed an option.
    EXPECT_EQ(avi->GetChangeCount(), 5u);
    EXPECT_EQ(dv->GetChangeCount(), 4u);
    EXPECT_EQ(wav->GetChangeCount(), 4u);
    bool preview = false;
    ASSERT_EQ(avi->Get(GO_PreviewFromCapture, preview), S_OK);
    EXPECT_TRUE(preview);
    // The variable is still true from the AVI set, so the false has to come from this call.
    ASSERT_EQ(dv->Get(GO_PreviewFromCapture, preview), S_OK);
    EXPECT_FALSE(preview);
    double aspect = 0;
    wav->Get(GO_PixelAspectRatio, aspect);
    EXPECT_EQ(aspect, 1.0);

    // The file name of a capture set tells its observers; an export set's does not.
    ChangeCounter captureWatch, exportWatch;
    Kernel::CPtr<CGraphOptions> exportSet(new CAviExportOptions);
    avi->AddObserver(&captureWatch);
    exportSet->AddObserver(&exportWatch);
    avi->Set(GO_FileName, L"a.avi");
    exportSet->Set(GO_FileName, L"a.avi");
    EXPECT_EQ(captureWatch.notified, 1);
    EXPECT_EQ(exportWatch.notified, 0);
    // Observers are taken off by hand because avi was declared before captureWatch and is
    // destroyed after it; it would be left with a pointer to a counter that no longer exists.
    avi->RemoveObserver(&captureWatch);
    exportSet->RemoveObserver(&exportWatch);
}

// A decoder of PAL B and NTSC M.
class Decoder : public CUnknown, public IAMAnalogVideoDecoder
{
public:
    Decoder() : CUnknown(L"decoder", nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IAMAnalogVideoDecoder)
            return GetInterface(static_cast<IAMAnalogVideoDecoder*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE get_AvailableTVFormats(LONG* formats) override
    {
        *formats = AnalogVideo_PAL_B | AnalogVideo_NTSC_M;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TVFormat(LONG format) override
    {
        // Stores any format without checking it against the available ones, so the tests see
        // exactly what the option wrote.
        m_format = format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TVFormat(LONG* format) override
    {
        *format = m_format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HorizontalLocked(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_VCRHorizontalLocking(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_VCRHorizontalLocking(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NumberOfLines(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_OutputEnable(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OutputEnable(LONG*) override { return E_NOTIMPL; }
    // Starts at a standard that is not among the available ones, to show how the option reads a
    // value it cannot translate.
    LONG m_format = AnalogVideo_PAL_G;
};

TEST(CaptureOptions, DeviceOptionsReadAndWriteTheDevice)
{
    exporttest::EnsureCom();
    Kernel::CPtr<CGraphOptions> set(new CAviCaptureOptions);
    CComPtr<IAMAnalogVideoDecoder> decoder;
    (new Decoder)->NonDelegatingQueryInterface(IID_IAMAnalogVideoDecoder, reinterpret_cast<void**>(&decoder));
    CGraphOption* standard = new CDXCaptureOptionVideoStandard(decoder);
    ASSERT_EQ(set->RegisterOption(GO_VideoStandard, true, &standard), S_OK);
    CList<long, long> list;
    ASSERT_EQ(set->GetList(GO_VideoStandard, list), S_OK);
    ASSERT_EQ(list.GetCount(), 2);
    // The decoder's mask is split into its single standards: PAL B (16) comes first, then NTSC M
    // (1).
    EXPECT_EQ(list.GetHead(), 16);
    EXPECT_EQ(list.GetTail(), 1);
    long value = -1;
    // PAL G has no pair in the engine's table: it reads as 0.
    ASSERT_EQ(set->Get(GO_VideoStandard, value), S_OK);
    EXPECT_EQ(value, 0);
    // The value passes through the option to the decoder's put_TVFormat, and the Get after it
    // reads it back from there.
    ASSERT_EQ(set->Set(GO_VideoStandard, 1L), S_OK);
    set->Get(GO_VideoStandard, value);
    EXPECT_EQ(value, 1);

    // The analogue input by connector type, on a card's crossbar.
    auto* capture = new CaptureFilter;
    auto* crossbar = CardCrossbar();
    auto h1 = Hold(capture), h2 = Hold(crossbar);
    ASSERT_EQ(crossbar->Output(0)->Connect(&capture->m_in, nullptr), S_OK);
    crossbar->m_routed = { 1, 4 };
    // This option's value is the connector type, not the position of the input. With video input 1
    // routed it therefore reads as PhysConn_Video_Composite.
    CGraphOption* input = new CDXCaptureOptionCrossbar(&capture->m_in);
    ASSERT_EQ(set->RegisterOption(GO_VideoInput, true, &input), S_OK);
    ASSERT_EQ(set->Get(GO_VideoInput, value), S_OK);
    EXPECT_EQ(value, PhysConn_Video_Composite);
    // The card has no RGB connector. The request has to fail before anything is switched, which
    // the unchanged routing confirms.
    EXPECT_EQ(set->Set(GO_VideoInput, long(PhysConn_Video_RGB)), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(crossbar->m_routed, (std::vector<LONG> { 1, 4 }));
    ASSERT_EQ(set->Set(GO_VideoInput, long(PhysConn_Video_Tuner)), S_OK);
    // Selecting the tuner moves the sound as well: output 0 takes input 0 and output 1 takes the
    // related input 3.
    EXPECT_EQ(crossbar->m_routed, (std::vector<LONG> { 0, 3 }));
    ASSERT_EQ(set->GetList(GO_VideoInput, list), S_OK);
    // The list still held the two standards when it was passed in, so a count of 3 shows that this
    // option replaces the contents instead of adding to them.
    EXPECT_EQ(list.GetCount(), 3);

    // Without a crossbar the option is not offered; torn down, neither is the
    // decoder's standard.
    CGraphOption* none = new CDXCaptureOptionCrossbar(nullptr);
    // Registering under an id already in use puts the new option in place of the old one, so the
    // working crossbar option can no longer be reached.
    set->RegisterOption(GO_VideoInput, true, &none);
    EXPECT_EQ(set->Get(GO_VideoInput, value), E_NOTIMPL);
    ASSERT_EQ(set->DeleteOptions(true), S_OK);
    EXPECT_EQ(set->Get(GO_VideoStandard, value), E_NOTIMPL);
    EXPECT_EQ(set->Get(GO_VideoInput, value), E_NOTIMPL);
    // Undoes the connection so that the two filters do not keep each other alive.
    crossbar->Output(0)->Disconnect();
    capture->m_in.Disconnect();
}

TEST(CaptureOptions, AMediumWithoutThePixelFormatResetsIt)
{
    // The device gives YUY2 at every size and RGB24 only at the DV frame.
    auto config = NewConfig({ { Code("YUY2"), 16, kPal, kMin, kMax, { 1, 1 } },
                              { 0, 24, kPal, { 720, 576 }, { 720, 576 }, { 0, 0 } } });
    Kernel::CPtr<CGraphOptions> set(new CAviCaptureOptions);
    CGraphOption* standard = new CGraphOptionLong;
    set->RegisterOption(GO_VideoStandard, true, &standard);
    set->Set(GO_VideoStandard, long(AnalogVideo_PAL_B));
    // The three options are handed the set as well as the device, because what each can offer
    // depends on values held by others: a pixel format is available only for a certain standard
    // and frame.
    CGraphOption* options[] = { new CDXCaptureOptionVideoOutputStandardDynamic(set, config),
                                new CDXCaptureOptionVideoOutputMediaIdDynamic(set, config),
                                new CDXCaptureOptionVideoFourCCDynamic(set, config) };
    set->RegisterOption(GO_DeviceOutputStandard, true, &options[0]);
    set->RegisterOption(GO_DeviceOutputMediaId, true, &options[1]);
    set->RegisterOption(GO_DeviceFourCC, true, &options[2]);

    // The order matters: standard and medium together decide the frame, and the pixel format is
    // then checked against it. RGB24 can be set only because this device has it at 720x576.
    ASSERT_EQ(set->Set(GO_OutputStandard, long(AnalogVideoStandard_PAL)), S_OK);
    ASSERT_EQ(set->Set(GO_OutputMediaId, long(OutputMedia_DV)), S_OK);
    ASSERT_EQ(set->Set(GO_VideoFourCC, long(QuarnFourCC_RGB24)), S_OK);
    CList<long, long> list;
    ASSERT_EQ(set->GetList(GO_VideoFourCC, list), S_OK);
    // Find returns a position, null when the value is absent. Both formats are possible at the DV
    // frame.
    EXPECT_NE(list.Find(long(QuarnFourCC_RGB24)), nullptr);
    EXPECT_NE(list.Find(long(QuarnFourCC_YUY2)), nullptr);
    // The output standards append to what the caller had.
    list.RemoveAll();
    // The 99 marks what the caller had. It must stay at the head, with two standards added behind
    // it for a total of 3.
    list.AddTail(99);
    ASSERT_EQ(set->GetList(GO_OutputStandard, list), 0);
    EXPECT_EQ(list.GetHead(), 99);
    EXPECT_EQ(list.GetCount(), 3);

    // The VCD picture has no RGB24 on this device: the pixel format goes.
    ASSERT_EQ(set->Set(GO_OutputMediaId, long(OutputMedia_VCD)), S_OK);
    // Starts at 0, so the -1 must come from the option set. It means that no pixel format is
    // chosen any longer, and a caller has to pick a new one after changing the medium.
    long fourcc = 0;
    set->Get(GO_VideoFourCC, fourcc);
    EXPECT_EQ(fourcc, -1);
    // A standard and medium without a standard frame are refused.
    EXPECT_EQ(set->Set(GO_OutputMediaId, 42L), E_NOTIMPL);
    // The options go while the set and the device configuration they were given still exist.
    set->DeleteOptions(false);
}

class CaptureFactory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        // Only the two interfaces a class factory needs are granted. No reference is counted,
        // since the factory lives on the test's stack.
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** object) override
    {
        // Each request makes a new filter, whose first reference is the one handed to the caller;
        // it lives until the caller releases it.
        return (new CaptureFilter)->NonDelegatingQueryInterface(riid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(CaptureOptions, AStaleDeviceNameIsReplacedByAUsableDevice)
{
    exporttest::EnsureCom();
    CaptureFactory factory;
    DWORD registration = 0;
    // The class object is registered before the device that names it, as a listed device is of use
    // only if its filter can be created. REGCLS_MULTIPLEUSE lets one registration serve several
    // creations.
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestCapture, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &registration),
              S_OK);
    const DWORD camera = VnRegisterSystemDevice(CLSID_VideoInputDeviceCategory, L"Test Camera", L"test:cam",
                                                CLSID_TestCapture);
    // Both flags start true so that the false results must have been written. The filter has a
    // single video input and nothing for sound or DV.
    bool hasAudio = true, isDV = true;
    EXPECT_TRUE(CDXDeviceSelector::IsVideoFilterValid(L"Test Camera", hasAudio, isDV));
    EXPECT_FALSE(hasAudio);
    EXPECT_FALSE(isDV);
    CString name = L"Unplugged Camera";
    // The name is both input and output: an unknown device goes in and a usable one comes back.
    // The test does not insist on Test Camera, because the machine may have a camera of its own
    // that is chosen instead.
    ASSERT_EQ(CDXDeviceSelector::ValidateVideoCaptureDevice(name, hasAudio, isDV), 0);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_NE(std::wstring(name), L"Unplugged Camera");
    EXPECT_FALSE(CDXDeviceSelector::IsAudioFilterValid(L"Unplugged Microphone"));
    // Taken down in reverse order, so that no listed device is left without its class. The factory
    // must be revoked before the function returns, as COM holds a pointer to this stack object
    // until then.
    VnRevokeSystemDevice(camera);
    CoRevokeClassObject(registration);
}

} // namespace CaptureFormatsTests
