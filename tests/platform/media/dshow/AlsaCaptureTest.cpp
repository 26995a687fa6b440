// Sound capture through ALSA: the inputs found among a scripted card's mixer
// elements and driven through the capture filter's input pins, and recording
// through the filter from alsa-lib's "null" PCM (as fast as it is read).
#include "DShowTestSupport.h"
#include <gtest/gtest.h>
#include <vnalsacapture.h>
#include <captureif.h>
#include <dshow.h>
#include <oleauto.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

using vn::devices::AlsaMixerCalls;
using vn::devices::kAlsaCaptureEnum;
using vn::devices::kAlsaCaptureSwitch;
using vn::devices::kAlsaCaptureVolume;

namespace alsacapturetest {

// One mixer element as the backend would see it. items and item matter only to a choice of source,
// on to a recording switch, and minimum, maximum and volume to a level. Tests read and change
// these fields directly to see what the filter did or to feed it new values.
struct ScriptedElement {
    std::string name;
    unsigned caps = 0;
    std::vector<std::string> items;
    unsigned item = 0;
    bool on = false;
    long minimum = 0, maximum = 31, volume = 0;
};

ScriptedElement Element(std::string name, unsigned caps, bool on = false, long minimum = 0, long maximum = 31, long volume = 0)
{
    ScriptedElement e;
    e.name = std::move(name), e.caps = caps, e.on = on, e.minimum = minimum, e.maximum = maximum, e.volume = volume;
    return e;
}

// The name is fixed, so tests can find the choice again with Named("Input Source"). Item 0 is
// chosen at the start.
ScriptedElement Choice(std::vector<std::string> items)
{
    ScriptedElement e = Element("Input Source", kAlsaCaptureEnum);
    e.items = std::move(items);
    return e;
}

// A card's simple mixer elements, answering the backend's calls.
struct ScriptedMixer {
    std::vector<ScriptedElement> elements;

    // The backend's element number is the position in elements. A negative number is ruled out
    // before the cast to size_t, which would turn it into a huge one, and a number past the end
    // gives null as well.
    ScriptedElement *At(int e) { return e >= 0 && size_t(e) < elements.size() ? &elements[size_t(e)] : nullptr; }
    // Returns the first element of that name by reference, so a test can change it in place. A
    // name the card does not have throws, which fails the test instead of passing over a spelling
    // mistake.
    ScriptedElement &Named(const std::string &name)
    {
        for (auto &e : elements)
            if (e.name == name) return e;
        throw std::runtime_error(name);
    }
    // Every call holds a pointer to this mixer, not a copy of it. The mixer must therefore stay
    // where it is and outlive whatever device or filter uses the calls, and in return a change
    // made by the test is seen by the filter at once, and the other way round.
    AlsaMixerCalls Calls()
    {
        AlsaMixerCalls calls;
        calls.elements = [this] {
            std::vector<std::string> names;
            for (auto &e : elements) names.push_back(e.name);
            return names;
        };
        calls.capabilities = [this](int e) { return At(e) ? At(e)->caps : 0u; };
        calls.items = [this](int e) { return At(e) ? At(e)->items : std::vector<std::string>(); };
        // The comma expression stores the value and then yields true. For an unknown element the
        // && stops first, so the call answers false and leaves the output untouched.
        calls.getItem = [this](int e, unsigned *item) { return At(e) && (*item = At(e)->item, true); };
        calls.setItem = [this](int e, unsigned item) {
            // An item past the end of the list is refused. The trailing true matters: without it,
            // choosing item 0 would count as failure.
            return At(e) && item < At(e)->items.size() && (At(e)->item = item, true);
        };
        calls.getSwitch = [this](int e, bool *on) { return At(e) && (*on = At(e)->on, true); };
        calls.setSwitch = [this](int e, bool on) { return At(e) && (At(e)->on = on, true); };
        calls.volumeRange = [this](int e, long *lo, long *hi) {
            return At(e) && (*lo = At(e)->minimum, *hi = At(e)->maximum, true);
        };
        calls.getVolume = [this](int e, long *v) { return At(e) && (*v = At(e)->volume, true); };
        calls.setVolume = [this](int e, long v) { return At(e) && (At(e)->volume = v, true); };
        return calls;
    }
};

// A card with a recording switch for each source (one of Mic, Line, CD).
ScriptedMixer SwitchCard()
{
    // Master cannot record at all, Line has a switch but no level, and CD has a range that starts
    // below zero with its volume in the middle. Each of these is a separate case for the tests
    // below.
    return { { Element("Master", 0), Element("Capture", kAlsaCaptureSwitch | kAlsaCaptureVolume, true),
               Element("Mic", kAlsaCaptureSwitch | kAlsaCaptureVolume, true, 0, 31, 31),
               Element("Line", kAlsaCaptureSwitch),
               Element("CD", kAlsaCaptureSwitch | kAlsaCaptureVolume, false, -10, 10, 0) } };
}

// A card with a choice of source and one recording level.
ScriptedMixer ChoiceCard()
{
    // Mic has its own small range of 0 to 3, while Line and Front Mic have no element and so fall
    // back on Capture's 0 to 63.
    return { { Element("Capture", kAlsaCaptureSwitch | kAlsaCaptureVolume, true, 0, 63, 63),
               Element("Mic", kAlsaCaptureVolume, false, 0, 3, 0), Choice({ "Mic", "Line", "Front Mic" }) } };
}

struct LineSeen {
    std::wstring name;
    bool hasLevel;
    bool operator==(const LineSeen &o) const { return name == o.name && hasLevel == o.hasLevel; }
};

// Opens a device over the mixer and notes its lines in the order given. The mixer comes by
// reference because the calls point back to it. If no device opens, the list is empty, just as for
// a device without lines.
std::vector<LineSeen> LinesOf(ScriptedMixer &mixer)
{
    auto device = vn::devices::OpenAlsaCaptureDevice("null", mixer.Calls());
    std::vector<LineSeen> seen;
    if (device)
        for (const auto &line : device->Lines()) seen.push_back({ line.name, line.hasLevel });
    return seen;
}

TEST(AlsaCapture, InputsAreTheCardsRecordingSwitchesOrItsChoiceOfSource)
{
    // With no other recording element, Capture itself has to serve as the input. On the switch
    // card it is left out, since it governs the whole card.
    ScriptedMixer onlyCapture { { Element("Master", 0), Element("Capture", kAlsaCaptureSwitch | kAlsaCaptureVolume) } };
    ScriptedMixer none;
    // A choice without items, or with more than a card could have, is no choice.
    ScriptedMixer emptyChoice = SwitchCard();
    emptyChoice.elements.push_back(Choice({}));
    ScriptedMixer hugeChoice = SwitchCard();
    // The 65 items are over the limit, so the choice is passed over and the card's switches are
    // used as if it were not there.
    hugeChoice.elements.push_back(Choice(std::vector<std::string>(65, "x")));
    // A level whose range holds nothing is no level.
    ScriptedMixer flat = SwitchCard();
    // Minimum and maximum are now both 0. Mic keeps its switch, so it must still be listed, only
    // without a level.
    flat.Named("Mic").maximum = 0;

    struct Case {
        const char *what;
        ScriptedMixer mixer;
        std::vector<LineSeen> lines;
    };
    const std::vector<LineSeen> switches { { L"Mic", true }, { L"Line", false }, { L"CD", true } };
    std::vector<Case> cases {
        { "switches", SwitchCard(), switches },
        { "choice", ChoiceCard(), { { L"Mic", true }, { L"Line", true }, { L"Front Mic", true } } },
        { "only Capture", onlyCapture, { { L"Capture", true } } },
        { "no mixer", none, {} },
        { "empty choice", emptyChoice, switches },
        { "huge choice", hugeChoice, switches },
        { "flat range", flat, { { L"Mic", false }, { L"Line", false }, { L"CD", true } } },
    };
    // The loop variable is a plain reference because LinesOf needs a mixer it can point to. Each
    // case holds its own copy of a card, and the calls are made from that copy.
    for (Case &c : cases) EXPECT_EQ(LinesOf(c.mixer), c.lines) << c.what;
}

// The filter's pins: the capture pin first, then an input pin for each line.
std::vector<IPin *> PinsOf(IBaseFilter *filter)
{
    // Each pin comes from Next with a reference that now belongs to the caller, who must release
    // it. A filter that cannot list its pins gives an empty vector.
    std::vector<IPin *> pins;
    IEnumPins *list = nullptr;
    if (FAILED(filter->EnumPins(&list))) return pins;
    IPin *pin = nullptr;
    while (list->Next(1, &pin, nullptr) == S_OK) pins.push_back(pin);
    list->Release();
    return pins;
}

std::wstring NameOf(IPin *pin)
{
    PIN_INFO info {};
    pin->QueryPinInfo(&info);
    // QueryPinInfo adds a reference to the owning filter. Without this release the filter would
    // never be destroyed.
    if (info.pFilter) info.pFilter->Release();
    return info.achName;
}

// Builds the capture filter over the given PCM and scripted mixer. It returns a value, so it can
// only use EXPECT, and the caller has to assert that the pointer is not null. The mixer behind
// calls must outlive the filter.
IBaseFilter *FilterOver(const char *pcm, const AlsaMixerCalls &calls)
{
    dshowtest::EnsureCom();
    IBaseFilter *filter = nullptr;
    EXPECT_EQ(vn::dshow::CreateAudioCaptureFilter(vn::devices::OpenAlsaCaptureDevice(pcm, calls), L"Test Card",
                                                 IID_IBaseFilter, reinterpret_cast<void **>(&filter)),
              S_OK);
    return filter;
}

TEST(AlsaCaptureFilter, InputPinsSwitchTheCardsRecordingAndSetItsLevels)
{
    ScriptedMixer card = SwitchCard();
    IBaseFilter *filter = FilterOver("null", card.Calls());
    ASSERT_TRUE(filter);
    std::vector<IPin *> pins = PinsOf(filter);
    ASSERT_EQ(pins.size(), 4u);
    // This is the recording pin's own name and has nothing to do with the mixer element called
    // Capture, which gets no input pin on this card.
    EXPECT_EQ(NameOf(pins[0]), L"Capture");
    std::map<std::wstring, IAMAudioInputMixer *> mixers;
    for (size_t i = 1; i < pins.size(); ++i) {
        PIN_DIRECTION direction {};
        pins[i]->QueryDirection(&direction);
        EXPECT_EQ(direction, PINDIR_INPUT);
        mixers[NameOf(pins[i])] = dshowtest::Query<IAMAudioInputMixer>(pins[i], IID_IAMAudioInputMixer);
    }
    // Looking up a missing name in the map inserts a null pointer, so this check catches a
    // misnamed pin as well as a missing interface before anything is called through it.
    ASSERT_TRUE(mixers[L"Mic"] && mixers[L"Line"] && mixers[L"CD"]);

    BOOL enabled = FALSE;
    EXPECT_EQ(mixers[L"Mic"]->get_Enable(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(mixers[L"Mic"]->put_Enable(FALSE), S_OK);
    EXPECT_EQ(mixers[L"CD"]->put_Enable(TRUE), S_OK);
    EXPECT_FALSE(card.Named("Mic").on);
    EXPECT_TRUE(card.Named("CD").on);
    EXPECT_TRUE(card.Named("Capture").on);  // the card's whole recording is left alone

    // Levels over the element's own range: -10 to 10 for CD.
    double level = -1.0;
    EXPECT_EQ(mixers[L"CD"]->get_MixLevel(&level), S_OK);
    // Volume 0 lies ten steps up a range of twenty, so (0 + 10) / 20 is 0.5.
    EXPECT_DOUBLE_EQ(level, 0.5);
    EXPECT_EQ(mixers[L"CD"]->put_MixLevel(0.75), S_OK);
    // The way back: -10 + 0.75 * 20 is 5.
    EXPECT_EQ(card.Named("CD").volume, 5);
    // Levels run from 0 to 1. A larger one is refused, not cut to 1, and the card keeps its 5.
    EXPECT_EQ(mixers[L"CD"]->put_MixLevel(1.5), E_INVALIDARG);
    EXPECT_EQ(card.Named("CD").volume, 5);
    card.Named("CD").volume = 99;  // out of the range it gave: read as its top
    EXPECT_EQ(mixers[L"CD"]->get_MixLevel(&level), S_OK);
    EXPECT_DOUBLE_EQ(level, 1.0);
    // Line's element has a switch only, so there is no level to read.
    EXPECT_EQ(mixers[L"Line"]->get_MixLevel(&level), E_NOTIMPL);
    EXPECT_EQ(mixers[L"Line"]->put_Pan(0.0), E_NOTIMPL);

    for (auto &[name, mixer] : mixers) mixer->Release();
    for (IPin *pin : pins) pin->Release();
    filter->Release();
}

TEST(AlsaCaptureFilter, OnACardWithAChoiceEnablingAnInputChoosesIt)
{
    ScriptedMixer card = ChoiceCard();
    IBaseFilter *filter = FilterOver("null", card.Calls());
    ASSERT_TRUE(filter);
    std::vector<IPin *> pins = PinsOf(filter);
    // The capture pin and one input pin for each of the three items of the choice.
    ASSERT_EQ(pins.size(), 4u);
    std::vector<IAMAudioInputMixer *> mixers;
    // The pins follow the order of the items, so index 0 is Mic, 1 is Line and 2 is Front Mic, the
    // same numbers that the choice's item takes.
    for (size_t i = 1; i < pins.size(); ++i) mixers.push_back(dshowtest::Query<IAMAudioInputMixer>(pins[i], IID_IAMAudioInputMixer));
    ASSERT_TRUE(mixers[0] && mixers[1] && mixers[2]);

    // As the engine enables one input by name: every other one is disabled first.
    EXPECT_EQ(mixers[0]->put_Enable(FALSE), S_OK);
    EXPECT_EQ(mixers[2]->put_Enable(FALSE), S_OK);
    EXPECT_EQ(card.Named("Input Source").item, 0u);  // the card still records from something
    EXPECT_EQ(mixers[1]->put_Enable(TRUE), S_OK);
    EXPECT_EQ(card.Named("Input Source").item, 1u);
    BOOL enabled[3] = {};
    // Only one item can be chosen, so enabling Line must make Mic read as disabled without another
    // call to it.
    for (int i = 0; i < 3; ++i) mixers[size_t(i)]->get_Enable(&enabled[i]);
    EXPECT_FALSE(enabled[0]);
    EXPECT_TRUE(enabled[1]);
    EXPECT_FALSE(enabled[2]);

    // Mic has a level of its own; the others share the card's.
    EXPECT_EQ(mixers[0]->put_MixLevel(1.0), S_OK);
    // Full level on Mic's own range of 0 to 3, so Capture's level plays no part.
    EXPECT_EQ(card.Named("Mic").volume, 3);
    EXPECT_EQ(mixers[1]->put_MixLevel(0.5), S_OK);
    // Line has no element, so the level lands on Capture: half of 63 is 31.5, and the filter
    // rounds it up to 32.
    EXPECT_EQ(card.Named("Capture").volume, 32);

    for (auto *mixer : mixers) mixer->Release();
    for (IPin *pin : pins) pin->Release();
    filter->Release();
}

// --- recording from the null PCM ---------------------------------------------

class SoundSinkPin : public CBaseInputPin {
public:
    SoundSinkPin(CBaseFilter *filter, CCritSec *lock, HRESULT *hr) : CBaseInputPin(L"sink", filter, lock, hr, L"in") {}
    HRESULT CheckMediaType(const CMediaType *pmt) override { return *pmt->Type() == MEDIATYPE_Audio ? S_OK : S_FALSE; }
    // Called while the graph runs, as the capture filter delivers each sample. The bytes and both
    // pairs of times are copied out here because the sample goes back to its allocator for reuse
    // once the call is over.
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *sample) override
    {
        HRESULT hr = CBaseInputPin::Receive(sample);
        // The base class turns samples away while the pin is flushing or stopped. Anything but
        // S_OK is handed back and nothing is stored.
        if (hr != S_OK) return hr;
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        Buffer b;
        b.bytes.assign(data, data + sample->GetActualDataLength());
        sample->GetTime(&b.start, &b.stop);
        sample->GetMediaTime(&b.first, &b.last);
        // The mutex is held only for the push, since the copying above touches nothing shared.
        // Within the class, lock means this mutex and not the filter's critical section that the
        // constructor takes under the same name.
        std::lock_guard<std::mutex> guard(lock);
        buffers.push_back(std::move(b));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return buffers.size();
    }
    struct Buffer {
        std::vector<BYTE> bytes;
        REFERENCE_TIME start = 0, stop = 0;
        LONGLONG first = 0, last = 0;
    };
    // Guards buffers while the graph runs: Receive adds to it as the test thread polls Count.
    std::mutex lock;
    std::vector<Buffer> buffers;
};

class SoundSink : public CBaseFilter {
public:
    explicit SoundSink(HRESULT *hr) : CBaseFilter(L"sink", nullptr, &m_lock, GUID_NULL, hr), pin(this, &m_lock, hr) {}
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &pin : nullptr; }
    // Declared before pin so that it is built first and destroyed last, as the pin keeps a pointer
    // to it.
    CCritSec m_lock;
    SoundSinkPin pin;
};

// Makes a media type that the caller frees with DeleteMediaType. That function frees the format
// block and the struct with CoTaskMemFree, so both have to come from CoTaskMemAlloc.
AM_MEDIA_TYPE *Pcm(WORD channels, WORD bits, DWORD rate)
{
    auto *mt = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    *mt = AM_MEDIA_TYPE {};
    mt->majortype = MEDIATYPE_Audio;
    mt->subtype = MEDIASUBTYPE_PCM;
    mt->formattype = FORMAT_WaveFormatEx;
    mt->cbFormat = sizeof(WAVEFORMATEX);
    mt->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    // Bytes in one frame: 2 channels of 16 bits give 4, and at 48000 frames a second that makes
    // 192000 bytes a second in the format below.
    const WORD align = WORD(channels * bits / 8);
    *reinterpret_cast<WAVEFORMATEX *>(mt->pbFormat) = WAVEFORMATEX { WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0 };
    return mt;
}

// A graph of the capture filter and a sink, not yet connected.
struct SinkGraph {
    IGraphBuilder *graph = nullptr;
    SoundSink *sink = nullptr;
    IBaseFilter *filter;

    // The capture filter is borrowed: only the graph takes a reference to it, so the caller's own
    // must last as long as this object.
    explicit SinkGraph(IBaseFilter *capture) : filter(capture)
    {
        HRESULT hr = S_OK;
        sink = new SoundSink(&hr);
        // An object of the DirectShow base classes starts with a count of zero. This first
        // reference keeps the sink alive until the destructor releases it, whatever the graph does
        // with its own.
        sink->AddRef();
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void **>(&graph)),
                  S_OK);
        graph->AddFilter(filter, L"capture");
        graph->AddFilter(sink, L"sink");
    }
    // Taking both filters out ends their connection, so the same capture filter can be given a new
    // format and join another graph afterwards. The sink is released last because the graph may
    // still refer to it.
    ~SinkGraph()
    {
        graph->RemoveFilter(filter);
        graph->RemoveFilter(sink);
        graph->Release();
        sink->Release();
    }
};

// Records `buffers` buffers of `bytes` from filter's capture pin in the format given.
std::vector<SoundSinkPin::Buffer> Record(IBaseFilter *filter, AM_MEDIA_TYPE *format, LONG bytes, size_t buffers)
{
    std::vector<IPin *> pins = PinsOf(filter);
    EXPECT_FALSE(pins.empty());
    if (pins.empty()) return {};
    IPin *out = pins[0];
    auto *config = dshowtest::Query<IAMStreamConfig>(out, IID_IAMStreamConfig);
    auto *negotiation = dshowtest::Query<IAMBufferNegotiation>(out, IID_IAMBufferNegotiation);
    EXPECT_TRUE(config && negotiation);
    // Format and buffer size must both be set before the connection, as the pin refuses either one
    // afterwards.
    EXPECT_EQ(config->SetFormat(format), S_OK);
    // Four buffers of the size asked for. The -1 values state no preference for alignment and
    // prefix.
    ALLOCATOR_PROPERTIES suggested { 4, bytes, -1, -1 };
    EXPECT_EQ(negotiation->SuggestAllocatorProperties(&suggested), S_OK);

    std::vector<SoundSinkPin::Buffer> recorded;
    {
        SinkGraph g(filter);
        EXPECT_EQ(g.graph->ConnectDirect(out, &g.sink->pin, nullptr), S_OK);
        auto *control = dshowtest::Query<IMediaControl>(g.graph, IID_IMediaControl);
        EXPECT_TRUE(SUCCEEDED(control->Run()));
        // Polls every 2 ms for up to 2500 turns, about five seconds at least, so a filter that
        // delivers nothing fails the test and does not hang it.
        for (int i = 0; i < 2500 && g.sink->pin.Count() < buffers; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Delivery has to end first, because the buffers are then moved out without taking the
        // mutex.
        control->Stop();
        control->Release();
        recorded = std::move(g.sink->pin.buffers);
    }
    negotiation->Release();
    config->Release();
    for (IPin *pin : pins) pin->Release();
    // The null PCM is so quick that more buffers can arrive between the last count and the stop.
    // Only the first ones are kept, which makes the result the same on each run.
    if (recorded.size() > buffers) recorded.resize(buffers);
    return recorded;
}

TEST(AlsaCaptureFilter, RecordsTheNullPcmInTheFormatAndBuffersAskedFor)
{
    ScriptedMixer card = SwitchCard();
    IBaseFilter *filter = FilterOver("null", card.Calls());
    ASSERT_TRUE(filter);
    {
        std::vector<IPin *> pins = PinsOf(filter);
        auto *config = dshowtest::Query<IAMStreamConfig>(pins[0], IID_IAMStreamConfig);
        ASSERT_TRUE(config);
        int count = 0, size = 0;
        ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
        EXPECT_EQ(count, 2);  // 8 and 16 bits
        AM_MEDIA_TYPE *mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps {};
        // Capabilities are counted from 0, with 8 bits first, so index 1 is the 16-bit one. The
        // media type it returns belongs to the caller.
        ASSERT_EQ(config->GetStreamCaps(1, &mt, reinterpret_cast<BYTE *>(&caps)), S_OK);
        EXPECT_EQ(caps.MinimumBitsPerSample, 16u);
        EXPECT_EQ(caps.MaximumChannels, 2u);
        EXPECT_EQ(reinterpret_cast<WAVEFORMATEX *>(mt->pbFormat)->nSamplesPerSec, 44100u);
        DeleteMediaType(mt);
        mt = Pcm(3, 16, 44100);  // more channels than the pin records
        EXPECT_EQ(config->SetFormat(mt), VFW_E_INVALIDMEDIATYPE);
        DeleteMediaType(mt);
        // The pin offers 8 and 16 bits only, so 24 is refused although two channels are fine.
        mt = Pcm(2, 24, 44100);
        EXPECT_EQ(config->SetFormat(mt), VFW_E_INVALIDMEDIATYPE);
        DeleteMediaType(mt);
        config->Release();
        for (IPin *pin : pins) pin->Release();
    }

    // 16-bit stereo at 48 kHz in buffers of 40 ms: whole and counted on (the
    // null PCM reads as fast as asked and writes nothing into them).
    AM_MEDIA_TYPE *stereo = Pcm(2, 16, 48000);
    // 40 ms at 48000 frames a second is 1920 frames, and 1920 * 4 bytes is 7680.
    auto recorded = Record(filter, stereo, 7680, 25);
    DeleteMediaType(stereo);
    ASSERT_EQ(recorded.size(), 25u);
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(recorded[i].bytes.size(), 7680u);
        // Media times count frames, not bytes, and each buffer starts where the one before it
        // ended: buffer 2 runs from 3840 to 5760.
        EXPECT_EQ(recorded[i].first, LONGLONG(i) * 1920);
        EXPECT_EQ(recorded[i].last, LONGLONG(i + 1) * 1920);
        // Stream times are in units of 100 ns, so 40 ms is 400000. They come from the frame count
        // and not from a clock, which is why they can be compared exactly however fast the PCM is
        // read.
        EXPECT_EQ(recorded[i].start, REFERENCE_TIME(i) * 400000);
        EXPECT_EQ(recorded[i].stop, REFERENCE_TIME(i + 1) * 400000);
    }

    // Run again as 8-bit mono: the count starts over.
    AM_MEDIA_TYPE *mono = Pcm(1, 8, 11025);
    recorded = Record(filter, mono, 1000, 3);
    DeleteMediaType(mono);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].first, 0);
    // One byte is one frame in 8-bit mono, so three buffers of 1000 bytes end at frame 3000.
    EXPECT_EQ(recorded[2].last, 3000);
    for (const auto &b : recorded) EXPECT_EQ(b.bytes.size(), 1000u);
    filter->Release();
}

// The card's capture pin and the synthetic microphone's are one pin: both
// list a capability per sample size, refuse formats outside their range and
// a buffer smaller than a sample frame, take no format while connected, and
// stamp whole buffers by the count of frames.
TEST(AudioCapturePin, TheCardAndTheSyntheticMicrophoneNegotiateAndStampAlike)
{
    // Outside the loop, so that it outlives the filter made over it.
    ScriptedMixer card = SwitchCard();
    for (bool synthetic : { false, true }) {
        SCOPED_TRACE(synthetic ? "microphone" : "card");
        IBaseFilter *filter = nullptr;
        if (synthetic)
            ASSERT_EQ(CoCreateInstance(CLSID_SyntheticMicrophone, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void **>(&filter)),
                      S_OK);
        else
            filter = FilterOver("null", card.Calls());
        ASSERT_TRUE(filter);
        std::vector<IPin *> pins = PinsOf(filter);
        ASSERT_EQ(pins.size(), 4u);  // the capture pin and three inputs
        auto *config = dshowtest::Query<IAMStreamConfig>(pins[0], IID_IAMStreamConfig);
        auto *negotiation = dshowtest::Query<IAMBufferNegotiation>(pins[0], IID_IAMBufferNegotiation);
        ASSERT_TRUE(config && negotiation);
        int count = 0, size = 0;
        ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(size, int(sizeof(AUDIO_STREAM_CONFIG_CAPS)));
        AM_MEDIA_TYPE *mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps {};
        // Two capabilities have the indexes 0 and 1, so 2 is the first past the end. That answer
        // is S_FALSE, which SUCCEEDED would let through, hence the exact comparison.
        EXPECT_EQ(config->GetStreamCaps(2, &mt, reinterpret_cast<BYTE *>(&caps)), S_FALSE);
        ASSERT_EQ(config->GetFormat(&mt), S_OK);
        EXPECT_EQ(reinterpret_cast<WAVEFORMATEX *>(mt->pbFormat)->nSamplesPerSec, 44100u);
        EXPECT_EQ(reinterpret_cast<WAVEFORMATEX *>(mt->pbFormat)->wBitsPerSample, 16u);
        DeleteMediaType(mt);
        // Everything but the tag is a format the pin takes, so the refusal can only be due to the
        // tag.
        AM_MEDIA_TYPE *floating = Pcm(2, 16, 44100);
        reinterpret_cast<WAVEFORMATEX *>(floating->pbFormat)->wFormatTag = 3;  // IEEE float
        for (AM_MEDIA_TYPE *refused : { Pcm(3, 16, 44100), Pcm(2, 24, 44100), floating }) {
            EXPECT_EQ(config->SetFormat(refused), VFW_E_INVALIDMEDIATYPE);
            DeleteMediaType(refused);
        }

        // Three bytes hold no 16-bit stereo frame: the pin does not connect.
        {
            SinkGraph g(filter);
            ALLOCATOR_PROPERTIES tiny { 4, 3, -1, -1 };
            // The suggestion itself is accepted. The size is judged against the format only when
            // the pins connect, and there it fails.
            EXPECT_EQ(negotiation->SuggestAllocatorProperties(&tiny), S_OK);
            EXPECT_TRUE(FAILED(g.graph->ConnectDirect(pins[0], &g.sink->pin, nullptr)));
            ALLOCATOR_PROPERTIES whole { 4, 4000, -1, -1 };
            EXPECT_EQ(negotiation->SuggestAllocatorProperties(&whole), S_OK);
            // The same two pins connect once the size is workable, so the failed attempt must have
            // left neither of them half connected.
            EXPECT_EQ(g.graph->ConnectDirect(pins[0], &g.sink->pin, nullptr), S_OK);
            AM_MEDIA_TYPE *stereo = Pcm(2, 16, 48000);
            // This format would be taken on an unconnected pin, so the connection alone is the
            // reason for the refusal.
            EXPECT_EQ(config->SetFormat(stereo), VFW_E_NOT_STOPPED);
            EXPECT_EQ(negotiation->SuggestAllocatorProperties(&whole), VFW_E_ALREADY_CONNECTED);
            DeleteMediaType(stereo);
        }

        // 8-bit mono at 8 kHz in buffers of 1,000 bytes (an eighth of a second).
        AM_MEDIA_TYPE *mono = Pcm(1, 8, 8000);
        // The graph above is gone by now, so the pin is free again and Record can set a new format
        // and size.
        auto recorded = Record(filter, mono, 1000, 3);
        DeleteMediaType(mono);
        ASSERT_EQ(recorded.size(), 3u);
        for (size_t i = 0; i < recorded.size(); ++i) {
            EXPECT_EQ(recorded[i].bytes.size(), 1000u);
            EXPECT_EQ(recorded[i].first, LONGLONG(i) * 1000);
            EXPECT_EQ(recorded[i].last, LONGLONG(i + 1) * 1000);
            // 1000 frames at 8000 a second last 0.125 s, which is 1250000 units of 100 ns.
            EXPECT_EQ(recorded[i].start, REFERENCE_TIME(i) * 1250000);
            EXPECT_EQ(recorded[i].stop, REFERENCE_TIME(i + 1) * 1250000);
        }
        negotiation->Release();
        config->Release();
        for (IPin *pin : pins) pin->Release();
        filter->Release();
    }
}

TEST(AlsaCaptureFilter, APcmThatDoesNotOpenMakesNoDeviceAndTheSettingsPcmIsListed)
{
    EXPECT_FALSE(vn::devices::OpenAlsaCaptureDevice("vn_no_such_pcm", {}));
    IBaseFilter *filter = nullptr;
    // A device that did not open arrives here as null, and the filter is refused instead of being
    // made without a source.
    EXPECT_EQ(vn::dshow::CreateAudioCaptureFilter(nullptr, L"None", IID_IBaseFilter, reinterpret_cast<void **>(&filter)), E_FAIL);

    dshowtest::EnsureCom();
    ::setenv("VN_SOUND_CAPTURE_PCM", "null", 1);
    ICreateDevEnum *devices = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void **>(&devices)),
              S_OK);
    IEnumMoniker *monikers = nullptr;
    // The variable is set before the devices are listed. S_OK is asked for exactly, since an empty
    // category answers S_FALSE and gives no enumerator to call.
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0), S_OK);
    IMoniker *first = nullptr;
    // The PCM from the settings has to be the first entry, as only this one is looked at.
    ASSERT_EQ(monikers->Next(1, &first, nullptr), S_OK);
    IPropertyBag *bag = nullptr;
    ASSERT_EQ(first->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag)), S_OK);
    VARIANT name;
    VariantInit(&name);
    ASSERT_EQ(bag->Read(L"FriendlyName", &name, nullptr), S_OK);
    EXPECT_STREQ(name.bstrVal, L"Sound Capture (null)");
    VariantClear(&name);
    IBaseFilter *bound = nullptr;
    // Binding the moniker makes the filter itself, which is then recorded from like one built
    // directly.
    EXPECT_EQ(first->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&bound)), S_OK);
    ASSERT_TRUE(bound);
    AM_MEDIA_TYPE *format = Pcm(2, 16, 44100);
    // 4410 frames of 4 bytes are a tenth of a second at 44100 a second. Two such buffers show that
    // the listed device really records.
    EXPECT_EQ(Record(bound, format, 4410 * 4, 2).size(), 2u);
    DeleteMediaType(format);
    bound->Release();
    bag->Release();
    first->Release();
    monikers->Release();
    devices->Release();
    ::unsetenv("VN_SOUND_CAPTURE_PCM");
}

} // namespace alsacapturetest
