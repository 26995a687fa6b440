// One stream of a file to the readers' renderer, and the allocator whose
// samples lend decoders blocks of the engine's memory.
#include "ReaderMine.h"

#include "readers/dshow/MineAllocator.h"
#include "readers/dshow/StreamGraphBuilder.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/dshow/MinerRenderer.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <atlbase.h>
#include <objbase.h>

#include <cstring>
#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// Connects one stream of a real AVI file to the readers' renderer in a DirectShow graph, and
// checks the allocator that backs media samples with engine memory. A Graph holds the file's
// source filter and an unconnected renderer; CStreamGraphBuilder::BuildGraph then joins them, and
// the tests ask the renderer and the graph what was connected. ffmpeg writes the two files once
// for the suite. COM is initialised before each graph test, because Graph creates its filter graph
// through it. The allocator test needs neither files nor graph.
class StreamGraph : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // The picture becomes stream 0 and the sound stream 1, the numbers the first test asks
        // for.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10", "-f", "lavfi", "-i",
                  "sine=r=8000", "-t", "1", "-c:v", "mjpeg", "-c:a", "pcm_s16le", Path("mjpeg.avi") });
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25", "-frames:v", "3",
                  "-c:v", "dvvideo", "-pix_fmt", "yuv420p", Path("dv.avi") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // dv.avi is the last file made. Path needs the folder here even without ffmpeg, so the
        // suite creates it before looking for the program.
        if (!std::filesystem::exists(Path("dv.avi")))
            GTEST_SKIP() << "ffmpeg is not installed";
        // The graphs are locals of the test bodies, so their interfaces are released before
        // TearDown leaves COM.
        CoInitialize(nullptr);
    }
    void TearDown() override { CoUninitialize(); }

    static std::string Path(const std::string& name) { return folder->Native(name); }

    // Adds both filters to the graph but connects nothing. The constructor does not report
    // failures; a file that could not be opened shows as a null source.
    struct Graph {
        CComPtr<IGraphBuilder> graph;
        CComPtr<IBaseFilter> source;
        CComPtr<IBaseFilter> renderer;
        CComPtr<IMinerRenderer> miner;

        explicit Graph(const std::string& path)
        {
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph));
            const CString name(path.c_str());
            graph->AddSourceFilter(name, L"Source", &source);
            HRESULT hr = S_OK;
            // Held by no smart pointer at first: the query below takes the first reference into
            // renderer, and from then on reference counting owns the filter, so it must not be
            // deleted.
            auto* mine = new CMinerRenderer(nullptr, nullptr, &hr);
            mine->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
            renderer->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
            graph->AddFilter(renderer, L"MinerRenderer");
        }
        // The major type of what reaches the renderer; GUID_NULL when nothing does.
        GUID Connected() const
        {
            CMediaType type;
            return SUCCEEDED(miner->GetConnectedMediaType(&type)) ? *type.Type() : GUID_NULL;
        }
        // The resolution of the graph's DV decoder; 0 without one.
        int DVResolution() const
        {
            CComPtr<IEnumFilters> filters;
            graph->EnumFilters(&filters);
            CComPtr<IBaseFilter> filter;
            // Looks at the filters one at a time and stops at the first that has the decoder's
            // interface and tells its resolution.
            while (filters && filters->Next(1, &filter, nullptr) == S_OK) {
                CComPtr<IIPDVDec> decoder;
                int resolution = 0;
                if (SUCCEEDED(filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&decoder)))
                    && SUCCEEDED(decoder->get_IPDisplay(&resolution)))
                    return resolution;
                // Next writes into the raw pointer, so the previous filter must be let go first or
                // its reference would leak.
                filter.Release();
            }
            return 0;
        }
    };

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* StreamGraph::folder = nullptr;

TEST_F(StreamGraph, OneStreamReachesTheRendererAndTheOthersAreLeftOpen)
{
    // The renderer configured as the readers configure it, for the kind asked for.
    const struct {
        LONG stream;
        bool video;
        HRESULT result;
        GUID major;
    } cases[] = {
        { -1, true, S_OK, MEDIATYPE_Video },  // the first pin met
        { 0, true, S_OK, MEDIATYPE_Video },
        { 1, false, S_OK, MEDIATYPE_Audio },
        { 2, true, E_FAIL, GUID_NULL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        Graph g(Path("mjpeg.avi"));
        ASSERT_TRUE(g.source);
        // The figures repeat those of the generated file: 64 x 48 at 10 frames a second, and 8000
        // Hz, 16 bits, one channel.
        if (c.video)
            g.miner->ConfigureForVideo(0, 32, 64, 48, 1.0, 0, 10.0);
        else
            g.miner->ConfigureForAudio(8000, 16, 1);
        CStreamGraphBuilder builder;
        // Stream 2 does not exist in a file of two streams: the build must fail and leave the
        // renderer unconnected.
        EXPECT_EQ(c.result, builder.BuildGraph(g.graph, g.source, g.renderer, c.stream));
        EXPECT_EQ(c.major, g.Connected());
    }
}

// A filter with no pins at all.
class PinlessFilter : public CBaseFilter
{
public:
    explicit PinlessFilter(HRESULT* phr) : CBaseFilter(L"Pinless", nullptr, &m_lock, GUID_NULL, phr) {}
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

private:
    CCritSec m_lock;
};

TEST_F(StreamGraph, ARendererWithoutPinsFailsBeforeAnyWalk)
{
    Graph g(Path("mjpeg.avi"));
    HRESULT hr = S_OK;
    CComPtr<IBaseFilter> pinless;
    (new PinlessFilter(&hr))->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&pinless));
    g.graph->AddFilter(pinless, L"Pinless");
    CStreamGraphBuilder builder;
    // With -1 the source's first pin would do, as the test above shows, so this failure is due to
    // the renderer.
    EXPECT_EQ(E_FAIL, builder.BuildGraph(g.graph, g.source, pinless, -1));
    // Nothing of the source was connected.
    CComPtr<IEnumPins> pins;
    g.source->EnumPins(&pins);
    CComPtr<IPin> pin, other;
    ASSERT_EQ(S_OK, pins->Next(1, &pin, nullptr));
    // The first output pin of the source is still free, so the builder gave up before connecting
    // it.
    EXPECT_EQ(VFW_E_NOT_CONNECTED, pin->ConnectedTo(&other));
}

TEST_F(StreamGraph, TheDVDecoderTakesTheResolutionOfTheFramesAskedFor)
{
    const struct {
        // The four widths near a decoder size select it; 500 is near none and falls back to full
        // resolution.
        LONG width;
        int resolution;
    } cases[] = { { 720, DVRESOLUTION_FULL }, { 360, DVRESOLUTION_HALF }, { 180, DVRESOLUTION_QUARTER },
                  { 88, DVRESOLUTION_DC }, { 500, DVRESOLUTION_FULL } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Graph g(Path("dv.avi"));
        CVideoStreamInfo info;
        // Four fifths of the width gives PAL's shape: 720 x 576, 360 x 288, and 88 x 70 after
        // integer division.
        CDIBFormat format(CSize(c.width, c.width * 4 / 5));
        info.SetDIBFormat(format);
        const CVideoRequestTarget target(CString(Path("dv.avi").c_str()), 0, info, LONG(0));
        CMineRequest mine(target, true);
        // The builder learns the wanted frame size from this request; the other tests build
        // without one.
        CStreamGraphBuilder builder(&mine);
        ASSERT_EQ(S_OK, builder.BuildGraph(g.graph, g.source, g.renderer, 0));
        EXPECT_EQ(c.resolution, g.DVResolution());
        CMediaType connected;
        ASSERT_EQ(S_OK, g.miner->GetConnectedMediaType(&connected));
        const auto* header = &reinterpret_cast<const VIDEOINFOHEADER2*>(connected.Format())->bmiHeader;
        // The resolution constants follow one another, and each step halves the width: 720, 360,
        // 180, 90. The request for 88 is thus served by frames 90 wide.
        EXPECT_EQ(720 >> (c.resolution - DVRESOLUTION_FULL), header->biWidth);
    }
}

// Samples of the allocator lend a block of engine memory for each use.
TEST(MineAllocator, SamplesLendEngineBlocksThatOutliveTheirUse)
{
    HRESULT hr = S_OK;
    CComPtr<IMemAllocator> allocator;
    (new CMineAllocator(&hr))->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
    ASSERT_TRUE(allocator);

    // The last field asks for 16 bytes in front of each buffer, which this allocator refuses.
    ALLOCATOR_PROPERTIES prefixed { 2, 1024, 1, 16 }, actual {};
    EXPECT_EQ(E_FAIL, allocator->SetProperties(&prefixed, &actual));
    // Two buffers of 512 bytes, each enough for a 16 x 8 picture at 32 bits.
    ALLOCATOR_PROPERTIES wanted { 2, 16 * 8 * 4, 1, 0 };
    ASSERT_EQ(S_OK, allocator->SetProperties(&wanted, &actual));
    EXPECT_EQ(2, actual.cBuffers);
    EXPECT_EQ(16 * 8 * 4, actual.cbBuffer);
    EXPECT_EQ(0, actual.cbPrefix);
    ASSERT_EQ(S_OK, allocator->Commit());

    CComPtr<IMediaSample> sample;
    ASSERT_EQ(S_OK, allocator->GetBuffer(&sample, nullptr, nullptr, 0));
    // The pointer is borrowed. It stays good after the sample is returned because the bitmap made
    // below holds the block.
    CMemBlock* block = CMineAllocator::GetSampleBlock(sample);
    ASSERT_TRUE(block);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    EXPECT_EQ(block->GetData(), data);
    EXPECT_EQ(16 * 8 * 4, sample->GetSize());
    std::memset(data, 0x5A, 16 * 8 * 4);

    // A frame's bitmap made on the block keeps the pixels once the sample is back.
    CBitmapPtr bitmap;
    ASSERT_TRUE(CBitmapAllocator().CreateBitmap(bitmap, 16, 8, Kernel::PixelFormat(4), false, OriginType_TopDown, block));
    // Detach passes the reference on without releasing it, so Release returns the sample to the
    // allocator. The address is kept to recognise the sample later.
    IMediaSample* raw = sample.Detach();
    raw->Release();
    // Byte 100 lies in the second row of 64 bytes, so more than the start of the block was kept.
    EXPECT_EQ(0x5A, bitmap->GetBits()[100]);
    // The one remaining reference is the bitmap's: the returned sample has dropped its own.
    EXPECT_EQ(1, block->GetCount());

    // The same samples after a second commit with the same properties; each use
    // a block of its own.
    allocator->Decommit();
    ASSERT_EQ(S_OK, allocator->Commit());
    CComPtr<IMediaSample> first, second;
    ASSERT_EQ(S_OK, allocator->GetBuffer(&first, nullptr, nullptr, 0));
    ASSERT_EQ(S_OK, allocator->GetBuffer(&second, nullptr, nullptr, 0));
    EXPECT_TRUE(first.p == raw || second.p == raw);
    // The bitmap still holds the old block, so lending it out again would overwrite that picture.
    EXPECT_NE(block, CMineAllocator::GetSampleBlock(first));
    EXPECT_NE(block, CMineAllocator::GetSampleBlock(second));
    // Both buffers are out. Without AM_GBF_NOWAIT this call would wait for a sample that this same
    // thread holds.
    EXPECT_EQ(VFW_E_TIMEOUT, [&] {
        CComPtr<IMediaSample> third;
        return allocator->GetBuffer(&third, nullptr, nullptr, AM_GBF_NOWAIT);
    }());
    first.Release();
    second.Release();
    allocator->Decommit();
}

} // namespace
