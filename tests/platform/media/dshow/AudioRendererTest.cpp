// The sound renderer over wave-out: what it plays equals what it was given
// (on the null sound device, which keeps a record), it completes on ALSA's
// "null" PCM and is not made where no PCM opens, it takes only what wave-out
// plays, and a paused renderer with a full queue stops.
#include "DShowTestSupport.h"
#include <gtest/gtest.h>
#include <captureif.h>
#include <dshow.h>
#include <vnsound.h>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace audiorenderertest {

// Bytes of the test stream: each sample frame carries its number.
BYTE ToneByte(size_t index) { return BYTE((index * 7 + index / 251) & 0xFF); }

// A source of `buffers` buffers of `bytes` bytes of 16-bit stereo at rate.
class PcmSource : public CSource {
public:
    PcmSource(DWORD rate, LONG bytes, int buffers, HRESULT *phr) : CSource(L"pcm", nullptr, GUID_NULL, phr)
    {
        // The CSourceStream constructor adds the new pin to the filter, and CSource deletes its
        // pins when it is destroyed, so the pointer is not kept here.
        new Stream(this, rate, bytes, buffers, phr);
    }

private:
    class Stream : public CSourceStream {
    public:
        Stream(PcmSource *filter, DWORD rate, LONG bytes, int buffers, HRESULT *phr)
            : CSourceStream(L"pcm", phr, filter, L"Out"), m_rate(rate), m_bytes(bytes), m_buffers(buffers)
        {
        }
        HRESULT GetMediaType(int position, CMediaType *mt) override
        {
            if (position != 0) return VFW_S_NO_MORE_ITEMS;
            mt->SetType(&MEDIATYPE_Audio);
            mt->SetSubtype(&MEDIASUBTYPE_PCM);
            mt->SetFormatType(&FORMAT_WaveFormatEx);
            // The derived fields follow from 2 channels of 16 bits: 4 bytes to a sample frame and
            // rate * 4 bytes a second, so 32000 Hz gives 128000.
            auto *wave = reinterpret_cast<WAVEFORMATEX *>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
            *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, 2, m_rate, m_rate * 4, 4, 16, 0 };
            mt->SetSampleSize(4);
            return S_OK;
        }
        HRESULT CheckMediaType(const CMediaType *mt) override
        {
            // Builds the one type this pin offers and compares the whole of it, format block
            // included, so a type that differs just in its rate is refused as well.
            CMediaType mine;
            GetMediaType(0, &mine);
            return *mt == mine ? S_OK : S_FALSE;
        }
        HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *) override
        {
            ALLOCATOR_PROPERTIES want { 4, m_bytes, 1, 0 }, actual {};
            return allocator->SetProperties(&want, &actual);
        }
        HRESULT FillBuffer(IMediaSample *sample) override
        {
            // S_FALSE makes the base class's streaming loop send end of stream downstream, which
            // is what lets the graph complete.
            if (m_sent == m_buffers) return S_FALSE;
            BYTE *data = nullptr;
            sample->GetPointer(&data);
            // The index runs on across buffers: with 2560-byte buffers, buffer 1 starts at
            // ToneByte(2560), which is 10, where buffer 0 starts at 0. Without the index / 251
            // term every such buffer would hold the same bytes, 2560 being a multiple of 256, and
            // a lost or swapped buffer would not show.
            for (LONG i = 0; i < m_bytes; ++i) data[i] = ToneByte(size_t(m_sent) * size_t(m_bytes) + size_t(i));
            sample->SetActualDataLength(m_bytes);
            ++m_sent;
            return S_OK;
        }

    private:
        DWORD m_rate;
        LONG m_bytes;
        // m_sent is not reset by a stop, so a graph run again goes on from the count it had
        // reached.
        int m_buffers, m_sent = 0;
    };
};

// A filter graph with the PCM source and the sound renderer. It owns one reference to each of its
// three members, beside those the graph takes when the filters are added.
struct Graph {
    IGraphBuilder *graph = nullptr;
    IBaseFilter *renderer = nullptr;
    PcmSource *source = nullptr;

    Graph(DWORD rate, LONG bytes, int buffers)
    {
        dshowtest::EnsureCom();
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot
        // stand in a constructor. A failed creation leaves a null pointer, so the tests check
        // renderer before they use it.
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void **>(&graph)),
                  S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_AudioRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void **>(&renderer)),
                  S_OK);
        HRESULT hr = S_OK;
        source = new PcmSource(rate, bytes, buffers, &hr);
        // A filter made with new starts with a count of zero. Without this reference the graph's
        // release would destroy the source while this struct still points to it.
        source->AddRef();
    }
    HRESULT Connect()
    {
        // Both filters have to be in the graph before their pins can be connected through it.
        // ConnectDirect puts no converter in between, so the renderer gets the source's own format
        // or the call fails.
        graph->AddFilter(source, L"source");
        graph->AddFilter(renderer, L"renderer");
        return graph->ConnectDirect(source->GetPin(0), In(), nullptr);
    }
    // Returns the renderer's first pin as a borrowed pointer: callers must not release it, nor use
    // it after the renderer is gone.
    IPin *In()
    {
        IEnumPins *pins = nullptr;
        IPin *pin = nullptr;
        renderer->EnumPins(&pins);
        pins->Next(1, &pin, nullptr);
        pins->Release();
        pin->Release();  // the renderer holds it
        return pin;
    }
    // Runs to the end; the graph's completion code (0 when none came in time).
    long RunToEnd()
    {
        auto *control = dshowtest::Query<IMediaControl>(graph, IID_IMediaControl);
        auto *events = dshowtest::Query<IMediaEvent>(graph, IID_IMediaEvent);
        long code = 0;
        // Run may return S_FALSE while filters are still getting ready, hence SUCCEEDED. Waiting
        // stops after ten seconds.
        if (SUCCEEDED(control->Run())) events->WaitForCompletion(10000, &code);
        control->Stop();
        events->Release();
        control->Release();
        return code;
    }
    ~Graph()
    {
        // The graph goes first and lets go of its filters; the releases after it then drop this
        // struct's own references.
        if (graph) graph->Release();
        if (renderer) renderer->Release();
        source->Release();
    }
};

// Chooses the sound device through environment variables for as long as it lives. Tests declare it
// before their Graph, so it is destroyed after it. The destructor unsets both variables, whichever
// were set, and does not bring back earlier values.
struct Environment {
    Environment(const char *devices, const char *pcm)
    {
        if (devices) ::setenv("VN_MEDIA_DEVICES", devices, 1);
        if (pcm) ::setenv("VN_SOUND_PCM", pcm, 1);
    }
    ~Environment()
    {
        ::unsetenv("VN_MEDIA_DEVICES");
        ::unsetenv("VN_SOUND_PCM");
    }
};

TEST(AudioRenderer, PlaysWhatItIsGivenByteForByteAndThenCompletes)
{
    Environment synthetic("synthetic", nullptr);
    VnSoundRecordNullOutput(TRUE);
    // 0.4 s at 32 kHz in 20 buffers: more than the renderer queues at once.
    Graph g(32000, 2560, 20);
    ASSERT_TRUE(g.renderer);
    ASSERT_EQ(g.Connect(), S_OK);
    EXPECT_EQ(g.RunToEnd(), EC_COMPLETE);

    // The first call, with no buffer, asks for the size and the second copies the bytes. Both come
    // before recording is turned off.
    const SIZE_T size = VnSoundGetNullOutput(nullptr, 0);
    std::vector<BYTE> played(size);
    VnSoundGetNullOutput(played.data(), size);
    VnSoundRecordNullOutput(FALSE);
    ASSERT_EQ(played.size(), 20u * 2560u);
    // FAIL leaves the test at the first wrong byte, so a shifted stream gives one message and not
    // up to 51200.
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i] != ToneByte(i)) FAIL() << "byte " << i;

    auto *stats = dshowtest::Query<IAMAudioRendererStats>(g.renderer, IID_IAMAudioRendererStats);
    ASSERT_TRUE(stats);
    DWORD first = 0, second = 0;
    EXPECT_EQ(stats->GetStatParam(1, &first, &second), S_OK);
    EXPECT_EQ(stats->GetStatParam(99, &first, &second), E_INVALIDARG);
    stats->Release();
}

TEST(AudioRenderer, CompletesOnAlsasNullPcmAndIsNotMadeWithoutADevice)
{
    {
        // The block ends this environment and its graph before the next one sets the same
        // variable; its ten buffers last 20 ms each.
        Environment alsa(nullptr, "null");
        Graph g(48000, 3840, 10);
        ASSERT_TRUE(g.renderer);
        ASSERT_EQ(g.Connect(), S_OK);
        EXPECT_EQ(g.RunToEnd(), EC_COMPLETE);
    }
    Environment missing(nullptr, "vn_no_such_pcm");
    dshowtest::EnsureCom();
    IBaseFilter *renderer = nullptr;
    // The missing device shows at creation, not later at connection or run, and the out pointer
    // stays null.
    EXPECT_EQ(CoCreateInstance(CLSID_AudioRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void **>(&renderer)),
              VFW_E_NO_AUDIO_HARDWARE);
    EXPECT_EQ(renderer, nullptr);
}

TEST(AudioRenderer, TakesOnlyWhatWaveOutPlays)
{
    Environment synthetic("synthetic", nullptr);
    // Made for its renderer alone: nothing is connected or run, as QueryAccept can be asked of an
    // unconnected pin.
    Graph g(44100, 4410, 1);
    ASSERT_TRUE(g.renderer);
    struct Case {
        const char *what;
        GUID major;
        WAVEFORMATEX wave;
        bool taken;
    };
    const Case cases[] = {
        { "16-bit stereo", MEDIATYPE_Audio, { WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 }, true },
        { "8-bit mono", MEDIATYPE_Audio, { WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0 }, true },
        { "float", MEDIATYPE_Audio, { WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 384000, 8, 32, 0 }, true },
        { "no channels", MEDIATYPE_Audio, { WAVE_FORMAT_PCM, 0, 44100, 0, 0, 16, 0 }, false },
        { "no rate", MEDIATYPE_Audio, { WAVE_FORMAT_PCM, 2, 0, 0, 4, 16, 0 }, false },
        { "12 bits", MEDIATYPE_Audio, { WAVE_FORMAT_PCM, 2, 44100, 0, 3, 12, 0 }, false },
        { "compressed", MEDIATYPE_Audio, { 0x55, 2, 44100, 16000, 1, 0, 0 }, false },
        { "video", MEDIATYPE_Video, { WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 }, false },
    };
    for (const Case &c : cases) {
        CMediaType mt;
        mt.SetType(&c.major);
        // All cases carry the PCM subtype, float and compressed ones too, so it is the major type
        // and the wave format that tell them apart.
        mt.SetSubtype(&MEDIASUBTYPE_PCM);
        mt.SetFormatType(&FORMAT_WaveFormatEx);
        mt.SetFormat(reinterpret_cast<const BYTE *>(&c.wave), sizeof(WAVEFORMATEX));
        EXPECT_EQ(g.In()->QueryAccept(&mt), c.taken ? S_OK : S_FALSE) << c.what;
    }
    CMediaType shortFormat;
    shortFormat.SetType(&MEDIATYPE_Audio);
    shortFormat.SetFormatType(&FORMAT_WaveFormatEx);
    // The first fields read as valid, format tag 1 and 2 channels, but 8 bytes are fewer than a
    // WAVEFORMATEX, so the format has to be refused for its length.
    const BYTE few[8] = { 1, 0, 2, 0 };
    shortFormat.SetFormat(few, sizeof(few));
    EXPECT_EQ(g.In()->QueryAccept(&shortFormat), S_FALSE);
}

TEST(AudioRenderer, APausedRendererHoldsItsQueueAndStops)
{
    Environment synthetic("synthetic", nullptr);
    // Recording has to be on, or the empty record looked for below would prove nothing.
    VnSoundRecordNullOutput(TRUE);
    // Five seconds of sound, of which the renderer queues half a second.
    Graph g(8000, 3200, 50);
    ASSERT_TRUE(g.renderer);
    ASSERT_EQ(g.Connect(), S_OK);
    auto *control = dshowtest::Query<IMediaControl>(g.graph, IID_IMediaControl);
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    // Each buffer lasts 0.1 s (3200 bytes at 32000 a second), but a paused renderer uses none up,
    // so this gives the source time to fill the queue and block.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(VnSoundGetNullOutput(nullptr, 0), 0u);  // nothing heard while paused
    // The source waits in the renderer for room; stopping ends that wait.
    EXPECT_TRUE(SUCCEEDED(control->Stop()));
    control->Release();
    VnSoundRecordNullOutput(FALSE);
}

} // namespace audiorenderertest
