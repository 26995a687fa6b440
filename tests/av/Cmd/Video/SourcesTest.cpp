// Where pictures enter and leave the graph: the file source through the mine
// with a reader whose pixels encode their coordinates, the null source, and the
// format command's pass-through, conversions and row orders.
#include "VideoTestFrames.h"

#include "Cmd/Video/sources/FileSource.h"
#include "Cmd/Video/sources/NullSource.h"
#include "Cmd/Video/sources/VideoFormat.h"

#include "readers/Miner.h"
#include "readers/MinerFactory.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace VideoTest;

namespace {

// A reader whose frames hold Coded pixels at the stream's size.
class CodedMiner : public CMiner
{
public:
    CodedMiner(CMineThread* mine, CBitmapAllocator* allocator) : CMiner(mine, allocator) {}
    // Stopping here, while the derived part still exists, keeps Serve from being called on an
    // object that is already half destroyed.
    ~CodedMiner() override { StopAndWait(); }

protected:
    // Answers with the whole frame at the stream's size and ignores path, frame number and window,
    // so any cutting the tests see was done by the source. The cast relies on this miner being
    // registered for video requests only.
    void Serve(CMineRequest* request) override
    {
        const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
        const CDIBFormat& format = target.GetStreamInfo().GetDIBFormat();
        // Held in a CPtr of its own, because the temporary that CodedFrame returns is gone at the
        // end of this statement, before the frame is delivered.
        Kernel::CPtr<Kernel::CRefCount> frame =
            CodedFrame(CRect(0, 0, format.GetWidth(), format.GetHeight()), Kernel::PixelFormat_32Opaque).Get();
        Deliver(request, S_OK, frame.Get(), CTRange());
    }
};

CMiner* MakeCodedMiner(CMineThread* mine, CBitmapAllocator* allocator)
{
    return new CodedMiner(mine, allocator);
}

// The pipeline's side of a request: counts answers and gives back the reference.
class CAnswers : public Kernel::CRefCount
{
public:
    // Atomic because WaitForAnswers polls it while the mine may be answering on another thread.
    std::atomic<int> answered { 0 };
};

// The user value is the CAnswers pointer that SetUp put into the context. The count goes up before
// Release, since the object must not be touched once the reference is given back.
void OnAnswer(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* answers = reinterpret_cast<CAnswers*>(user);
    ++answers->answered;
    answers->Release();
}

// The height keeps its sign, which lets a test describe a stream with a negative height.
CVideoStreamInfo StreamOf(LONG width, LONG height, double rate = 25.0)
{
    CVideoStreamInfo info;
    info.SetFrameRate(rate);
    info.SetDIBFormat(CDIBFormat(CSize(width, height)));
    return info;
}

class FileSourceThroughMine : public testing::Test
{
protected:
    // The miner is registered before the mine starts, so the first request already finds it. The
    // fixture takes its own reference to the counter, which keeps it alive after an answer has
    // released the one belonging to its request.
    void SetUp() override
    {
        CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, &MakeCodedMiner);
        mine = new CMine;
        mine->AddRef();
        mine->StartUp();
        answers->AddRef();
        context.m_callback = &OnAnswer;
        context.m_user = answers;
    }
    // The mine is shut down before the counter is released, because an answer still uses the
    // counter. Registering null then removes the coded miner, so it does not stay behind for other
    // tests.
    void TearDown() override
    {
        mine->Shutdown();
        mine->Release();
        answers->Release();
        CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, nullptr);
    }
    // The path is only a label here, as CodedMiner never reads it. Frame 12 reappears in the
    // description text checked below.
    Kernel::CPtr<CFileSource> Source(const CVideoStreamInfo& info, const CRect& asked)
    {
        Kernel::CPtr<CFileSource> source(new CFileSource);
        source->SetMine(mine);
        source->SetPath(_T("coded.avi"));
        source->SetFrame(12);
        source->SetStreamInfo(info);
        Ask(*source, asked);
        return source;
    }
    // The count is a total since SetUp, because nothing resets it within a test. The wait gives up
    // after 5000 sleeps of about a millisecond, and the final comparison still accepts an answer
    // that came during the last one.
    bool WaitForAnswers(int count)
    {
        for (int ms = 0; ms < 5000 && answers->answered < count; ++ms)
            ::Sleep(1);
        return answers->answered >= count;
    }

    // A raw pointer counted by hand: whoever replaces it must shut down and release the old mine
    // and take a reference to the new one, which TearDown then gives back.
    CMine* mine { nullptr };
    CAnswers* answers { new CAnswers };
    CRequestContext context;
};

} // namespace

TEST_F(FileSourceThroughMine, WindowCutsTheFetchedFrame)
{
    Kernel::CPtr<CFileSource> source = Source(StreamOf(720, 576), CRect(0, 0, 720, 576));
    // The window is given as fractions of the frame, left and right before top and bottom. From
    // 0.25 to 0.75 of 720 columns is 180 to 540, over the full height.
    source->SetWindow(Q2DDblRect(0.25, 0.75, 0, 1));
    LONG outstanding = 0;
    source->IssueRequests(context, outstanding);
    EXPECT_EQ(outstanding, 1);
    // The id is nonzero while the request is open and returns to zero once Pull has taken the
    // frame.
    ASSERT_NE(source->GetRequestId(), 0);
    ASSERT_TRUE(WaitForAnswers(1));
    ASSERT_EQ(source->Pull(), CmdResult::Done);
    EXPECT_EQ(source->GetRequestId(), 0);
    CVideoFrame* frame = Output(*source);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetLogicalRect(), CRect(180, 0, 540, 576));
    EXPECT_EQ(frame->GetValidRect(), CRect(180, 0, 540, 576));
    // The window's pixels are the decoded frame's own at the same place.
    EXPECT_EQ(FrameAt(*frame, 180, 0), Coded(180, 0));
    // The last pixel inside the window, since the right and bottom edges, 540 and 576, are
    // exclusive.
    EXPECT_EQ(FrameAt(*frame, 539, 575), Coded(539, 575));
    CString text;
    source->GetDescription(text);
    EXPECT_EQ(text, CString(_T("Frame 12")));
}

TEST_F(FileSourceThroughMine, AnswersPendingUntilTheFrameArrives)
{
    Kernel::CPtr<CFileSource> source = Source(StreamOf(64, 48), CRect(0, 0, 64, 48));
    // A mine not yet serving: the request waits in its provider.
    mine->Shutdown();
    mine->Release();
    // Created but not started until after the first Pull, which makes the pending state certain
    // instead of a matter of timing.
    mine = new CMine;
    mine->AddRef();
    // The source was built with the mine just released, so it must be given the new one before it
    // issues a request.
    source->SetMine(mine);
    LONG outstanding = 0;
    source->IssueRequests(context, outstanding);
    const LONG id = source->GetRequestId();
    ASSERT_NE(id, 0);
    // A pull without an answer keeps the request and its id, so the caller can simply pull again
    // later without issuing another.
    EXPECT_EQ(source->Pull(), CmdResult::Pending);
    EXPECT_EQ(source->GetRequestId(), id);
    mine->StartUp();
    ASSERT_TRUE(WaitForAnswers(1));
    EXPECT_EQ(source->Pull(), CmdResult::Done);
}

// With nothing to fetch no request is issued: the outstanding count and the id stay zero, and Pull
// finishes at once without waiting for an answer.
TEST_F(FileSourceThroughMine, NothingAskedOutsideTheStreamGivesAnEmptyPicture)
{
    struct Case {
        CVideoStreamInfo info;
        CRect asked;
    } cases[] = {
        { StreamOf(720, 576), CRect(800, 0, 900, 100) }, // no overlap with the frame
        { StreamOf(720, -576), CRect(0, 0, 720, 576) },  // a negative height has no area
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CFileSource> source = Source(c.info, c.asked);
        LONG outstanding = 0;
        source->IssueRequests(context, outstanding);
        EXPECT_EQ(outstanding, 0);
        EXPECT_EQ(source->GetRequestId(), 0);
        ASSERT_EQ(source->Pull(), CmdResult::Done);
        CVideoFrame* frame = Output(*source);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetBitmap()->Width(), 0);
        EXPECT_EQ(frame->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Transparent);
        EXPECT_TRUE(frame->GetLogicalRect().IsRectEmpty());
    }
}

// Both pulls come before the first check, so if cutting the right window changed a frame shared
// with the left source, the left rectangle would show it. Of 64 columns, the left source keeps 0
// to 32 and the right one 32 to 64.
TEST_F(FileSourceThroughMine, ASecondWindowOfAHeldFrameDoesNotMoveTheFirst)
{
    // Two sources of the same frame with different windows, fetched one after the other.
    Kernel::CPtr<CFileSource> left = Source(StreamOf(64, 48), CRect(0, 0, 64, 48));
    Kernel::CPtr<CFileSource> right = Source(StreamOf(64, 48), CRect(0, 0, 64, 48));
    left->SetWindow(Q2DDblRect(0, 0.5, 0, 1));
    right->SetWindow(Q2DDblRect(0.5, 1, 0, 1));
    LONG outstanding = 0;
    left->IssueRequests(context, outstanding);
    right->IssueRequests(context, outstanding);
    ASSERT_TRUE(WaitForAnswers(2));
    ASSERT_EQ(left->Pull(), CmdResult::Done);
    ASSERT_EQ(right->Pull(), CmdResult::Done);
    EXPECT_EQ(Output(*left)->GetLogicalRect(), CRect(0, 0, 32, 48));
    EXPECT_EQ(Output(*right)->GetLogicalRect(), CRect(32, 0, 64, 48));
    EXPECT_EQ(FrameAt(*Output(*right), 40, 3), Coded(40, 3));
}

// Runs without being asked for an area. The empty picture has the alpha format, unlike the file
// source's empty picture, which is transparent.
TEST(NullSource, MakesAnEmptyPictureWithAlpha)
{
    Kernel::CPtr<CNullSource> source(new CNullSource);
    ASSERT_EQ(source->Pull(), CmdResult::Done);
    CVideoFrame* frame = Output(*source);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetBitmap()->Width(), 0);
    EXPECT_EQ(frame->GetBitmap()->Height(), 0);
    EXPECT_EQ(frame->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Alpha);
    EXPECT_TRUE(frame->GetValidRect().IsRectEmpty());
    EXPECT_EQ(frame->GetFieldInfo(), CFieldInfo(1, 2, 2, 0));
}

// The frame itself passes through only if its format, its place and any row order asked for all
// fit. Each of the other cases breaks one of these and must yield a new frame, always lying at the
// wanted rectangle.
TEST(VideoFormat, PassesThroughOrConverts)
{
    const CRect wanted(0, 0, 8, 6);
    struct Case {
        const char* name;
        std::vector<LONG> formats;
        OriginType origin;
        Kernel::PixelFormat input;
        CRect inputRect;
        bool inputTopDown;
        bool sameFrame;
        LONG made;
    } cases[] = {
        { "listed format, same place", { 4 }, OriginType_Any, Kernel::PixelFormat_32Opaque, wanted, true, true, 4 },
        { "other row order asked", { 4 }, OriginType_BottomUp, Kernel::PixelFormat_32Opaque, wanted, true, false, 4 },
        { "row order as asked", { 4 }, OriginType_BottomUp, Kernel::PixelFormat_32Opaque, wanted, false, true, 4 },
        { "flattened into 24 bits", { 1 }, OriginType_Any, Kernel::PixelFormat_32Alpha, wanted, true, false, 1 },
        { "accepted but moved", { 3, 1 }, OriginType_Any, Kernel::PixelFormat_24, CRect(1, 0, 9, 6), true, false, 1 },
        { "24 to 32 bits", { 4 }, OriginType_Any, Kernel::PixelFormat_24, wanted, true, false, 4 },
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CVideoFormat> format(new CVideoFormat);
        for (LONG f : c.formats)
            format->AddFormat(f);
        format->SetOrigin(c.origin);
        Ask(*format, wanted);
        // The 128 is the alpha of the coded pixels, which the flattening case uses in its expected
        // values.
        Kernel::CPtr<CVideoFrame> in = CodedFrame(c.inputRect, c.input, c.inputTopDown, 128);
        Feed(*format, 0, in);
        ASSERT_EQ(ExecuteNow(*format), CmdResult::Done) << c.name;
        CVideoFrame* out = Output(*format);
        ASSERT_NE(out, nullptr) << c.name;
        EXPECT_EQ(out == in.Get(), c.sameFrame) << c.name;
        EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), c.made) << c.name;
        EXPECT_EQ(out->GetLogicalRect(), wanted) << c.name;
        if (c.origin != OriginType_Any) {
            EXPECT_EQ(out->GetBitmap()->IsBottomUp(), c.origin == OriginType_BottomUp) << c.name;
        }
        // Where the input lies, its pixels; flattened ones scaled by their alpha.
        const Pixel expected = Coded(5, 3);
        // The point (5, 3) lies inside both input rectangles. It is a logical position, so the
        // moved input must show the same coded pixel there as the others.
        const Pixel got = FrameAt(*out, 5, 3);
        if (c.input == Kernel::PixelFormat_32Alpha) {
            // Integer scaling with rounding: a channel of 200 gives (25600 + 127) / 255 = 100.
            EXPECT_EQ(got[0], (expected[0] * 128 + 127) / 255) << c.name;
            EXPECT_EQ(got[2], (expected[2] * 128 + 127) / 255) << c.name;
        } else {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(got[size_t(i)], expected[size_t(i)]) << c.name;
        }
        // The 24-bit input brings no alpha, so the widened pixels must come out opaque.
        if (c.input == Kernel::PixelFormat_24 && c.made == 4) {
            EXPECT_EQ(got[3], 255) << c.name;
        }
        // The moved input starts at column 1, which leaves column 0 uncovered and therefore black.
        // The -1 stands in the alpha place of a format that has none.
        if (c.inputRect.left > 0) {
            EXPECT_EQ(FrameAt(*out, 0, 0), (Pixel { 0, 0, 0, -1 })) << c.name;
        }
    }
}

// The DV frame comes out as the same object although only format 1 was added, because it covers
// the whole area asked for.
TEST(VideoFormat, DVFramesPassWhenTheyCover)
{
    Kernel::CPtr<CVideoFormat> format(new CVideoFormat);
    format->AddFormat(1);
    Ask(*format, CRect(0, 0, 720, 576));
    Kernel::CPtr<CVideoFrame> dv(new CVideoFrame);
    dv->SetBitmap(MakeBitmap(720, 576, Kernel::PixelFormat_DVFrame));
    dv->SetLogicalRect(CRect(0, 0, 720, 576));
    Feed(*format, 0, dv);
    ASSERT_EQ(ExecuteNow(*format), CmdResult::Done);
    EXPECT_EQ(Output(*format), dv.Get());
    CString text;
    format->GetDescription(text);
    EXPECT_EQ(text, CString(_T("Format. Pix 1, origin -1")));
}
