// The outputs between the engine's video warehouse and the screen: the tee's
// pacing and non-pacing outputs, display-mode switches, borders and DV frames
// on the way to the window device.
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/RenderEngine.h"
#include "engine/clock/Clock.h"
#include "engine/devices/VideoMemoryDevice.h"
#include "engine/dispatch/TeeThread.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/AVPreview.h"
#include "engine/preview/VideoPreviewDC.h"
#include "engine/preview/dv/VideoPreviewDV.h"

#include <dvcodec.h>
#include <gtest/gtest.h>
#include <vnsound.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace PreviewOutputTests {

// Polls every millisecond for up to 30 seconds and returns false on timeout, leaving the failure
// to the caller's ASSERT or EXPECT. The condition is tested before the deadline, so one that comes
// true during the last sleep still counts.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Time range of the nth frame at 25 fps. A frame lasts 352800000 ticks, so Frame(1) runs from
// 352800000 to 705600000 and starts where Frame(0) ends.
CTRange Frame(LONGLONG n)
{
    const LONGLONG ticks = 8820000000LL / 25;
    return CTRange(CTPos(n * ticks), CTPos((n + 1) * ticks), true, false);
}

// Items a warehouse holds, in order, taken out.
std::vector<CVideoFrame*> Drain(CVideoWarehouse& warehouse)
{
    std::vector<CVideoFrame*> items;
    Kernel::CPtr<CVideoFrame> frame;
    CTRange range;
    // GetFrame leaves the item in place, so without Remove the loop would read the same one again.
    // It ends when the warehouse has nothing to give.
    while (warehouse.GetFrame(frame, &range)) {
        // Only the address is kept. The caller must hold its own references to the frames for the
        // comparison to mean anything.
        items.push_back(frame.Get());
        warehouse.Remove(frame.Get());
    }
    return items;
}

Kernel::CPtr<CVideoFrame> Picture(LONG width, LONG height, BYTE grey)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    EXPECT_TRUE(bitmap->CreateEx(width, height, Kernel::PixelFormat_32Opaque, false, true));
    // Fills every byte, so blue, green and red all equal grey, as do the fourth byte and any
    // padding.
    std::fill_n(bitmap->GetBits(), bitmap->GetByteCount(), grey);
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    const CRect rect(0, 0, width, height);
    frame->SetLogicalRect(rect);
    frame->SetHighResRect(rect);
    frame->SetValidRect(rect);
    return frame;
}

TEST(Tee, PacingOutputGetsEveryItemAndTheOtherOnlyWhileItHasRoom)
{
    Kernel::CPtr<CVideoWarehouse> input(new CVideoWarehouse), paced(new CVideoWarehouse), free(new CVideoWarehouse);
    // Room for two items and no reader: this output stays full from the second frame on.
    free->SetCapacity(2);
    Kernel::CPtr<CTeeThread> tee(new CTeeThread(nullptr));
    tee->SetInput(input.Get());
    tee->AddOutput(paced.Get(), true);
    tee->AddOutput(free.Get(), false);
    for (CWarehouse* w : { (CWarehouse*)input.Get(), (CWarehouse*)paced.Get(), (CWarehouse*)free.Get() })
        w->Pause();
    ASSERT_TRUE(tee->Pause());

    // Twelve frames and the end marker; the paced output is drained as a
    // consumer would, the other never.
    std::vector<Kernel::CPtr<CVideoFrame>> frames;
    for (int i = 0; i < 12; ++i)
        frames.emplace_back(new CVideoFrame);
    std::vector<CVideoFrame*> seen;
    std::thread consumer([&] {
        Kernel::CPtr<CVideoFrame> frame;
        CTRange range;
        // The timeout ends the thread if the tee stops delivering; the size check after the join
        // then fails instead of the test hanging.
        while (paced->GetFrame(frame, &range, 20000)) {
            seen.push_back(frame.Get());
            paced->Remove(frame.Get());
            // Tested after Remove, so the null end marker is also recorded and taken out before
            // the loop ends.
            if (!frame)
                break;
        }
    });
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(input->PushWait(frames[i].Get(), Frame(i), 20000));
    ASSERT_TRUE(input->PushWait(nullptr, Frame(12), 20000));
    // The consumer returns once it has the marker. From then on seen is read by this thread alone
    // and needs no lock.
    consumer.join();

    ASSERT_EQ(seen.size(), 13u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(seen[i], frames[i].Get()) << i;
    EXPECT_EQ(seen[12], nullptr) << "the end marker is passed on";
    // The stalled output kept the first two and lost the rest, the marker too.
    const std::vector<CVideoFrame*> kept = Drain(*free);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], frames[0].Get());
    EXPECT_EQ(kept[1], frames[1].Get());

    tee->Stop();
    EXPECT_TRUE(tee->WaitForState(PlayState_Stop, 10000));
}

// With one slot in the paced output, a goes to both outputs and b is left in the tee's hands. The
// flush must drop b for both, not only for the output that was full, and the tee must go on
// working afterwards.
TEST(Tee, FlushWhileWaitingForRoomSkipsTheItemForEveryOutput)
{
    Kernel::CPtr<CVideoWarehouse> input(new CVideoWarehouse), paced(new CVideoWarehouse), free(new CVideoWarehouse);
    paced->SetCapacity(1);
    Kernel::CPtr<CTeeThread> tee(new CTeeThread(nullptr));
    tee->SetInput(input.Get());
    tee->AddOutput(paced.Get(), true);
    tee->AddOutput(free.Get(), false);
    for (CWarehouse* w : { (CWarehouse*)input.Get(), (CWarehouse*)paced.Get(), (CWarehouse*)free.Get() })
        w->Pause();
    ASSERT_TRUE(tee->Pause());
    Kernel::CPtr<CVideoFrame> a(new CVideoFrame), b(new CVideoFrame), c(new CVideoFrame);
    ASSERT_TRUE(input->Push(a.Get(), Frame(0)));
    ASSERT_TRUE(input->Push(b.Get(), Frame(1)));
    // a fills the paced output; the tee waits with b for room.
    ASSERT_TRUE(Eventually([&] { return input->GetCount() == 0 && free->GetCount() == 1; }));
    tee->StartFlush();
    // Gives the tee time to deliver b by mistake; without the pause the next check could pass
    // before it had the chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(free->GetCount(), 1) << "b went nowhere";
    tee->EndFlush();
    // Back to waiting for input: the next item flows once there is room.
    EXPECT_EQ(Drain(*paced), std::vector<CVideoFrame*>({ a.Get() }));
    ASSERT_TRUE(input->Push(c.Get(), Frame(2)));
    ASSERT_TRUE(Eventually([&] { return paced->GetCount() == 1; }));
    EXPECT_EQ(Drain(*paced), std::vector<CVideoFrame*>({ c.Get() }));
    // The free output had room all along, so the gap between a and c comes from the flush and not
    // from a lack of space.
    EXPECT_EQ(Drain(*free), std::vector<CVideoFrame*>({ a.Get(), c.Get() }));
    tee->Stop();
    EXPECT_TRUE(tee->WaitForState(PlayState_Stop, 10000));
}

// One switch of the display mode and what must hold after it. The rows run in sequence on a single
// preview, so keepsView depends on the row before and the rows cannot be reordered on their own.
struct ModeCase
{
    LONG mode;
    bool window;   // a window preview is made
    bool tee;
    bool keepsView; // the old output had a window and a view to hand on
};

TEST(DisplayModes, SwitchesKeepWindowClockAndViewTransform)
{
    Kernel::CPtr<CAVPreview> preview(new CAVPreview(nullptr));
    Kernel::CPtr<CClock> clock(new CClock(nullptr));
    Kernel::CPtr<CVideoWarehouse> warehouse(new CVideoWarehouse);
    preview->SetClock(clock.Get());
    preview->SetVideoWarehouse(warehouse.Get());
    // Not a real window, only a value to recognise again. The test never starts playback, it just
    // passes the handle from output to output.
    HWND window = reinterpret_cast<HWND>(0x5150);
    CVideoWindowHandler* handler = preview->SetPreviewOptions(CPreviewOptions { 0, 0, 0, 0 });
    ASSERT_NE(handler, nullptr);
    handler->SetDisplayWindow(window);
    // Scales by one half and moves by 10 and 20, which come back below as M11, M13 and M23. None
    // of them equals the identity's 1, 0 and 0, so a lost transform is noticed.
    handler->SetViewTransform(Q2DLtGeneral(0.5, 0, 10, 0, 0.5, 20), false);

    // Window to window keeps all three; the DV output keeps the window only
    // (it has no view), and without any output nothing but the clock is left.
    for (const ModeCase& c : { ModeCase { 4, true, true, true }, ModeCase { 0, true, false, true },
                               ModeCase { 2, false, false, true }, ModeCase { 4, true, true, true },
                               ModeCase { 3, false, false, false }, ModeCase { 1, false, false, false },
                               ModeCase { 0, true, false, false } }) {
        SCOPED_TRACE(c.mode);
        // Each switch returns the handler to use from now on, so the previous pointer is replaced
        // and not called again.
        handler = preview->SetPreviewOptions(CPreviewOptions { c.mode, 0, 0, 0 });
        EXPECT_EQ(preview->GetPreviewOptions().displayMode, c.mode);
        EXPECT_EQ(preview->GetVideoThread() != nullptr, c.window);
        EXPECT_EQ(preview->GetTee() != nullptr, c.tee);
        EXPECT_NE(preview->GetAudioThread(), nullptr) << "the sound card plays the sound";
        EXPECT_EQ(preview->GetClock(), clock.Get()) << "kept also while no output shows video";
        if (c.mode == 3) {
            EXPECT_EQ(handler->GetDisplayWindow(), window);
        }
        if (c.mode == 2) {
            // The renderer's output keeps window and view but has no dispatch thread.
            ASSERT_NE(handler, nullptr);
            Q2DLtGeneral got;
            handler->GetViewTransform(got);
            EXPECT_EQ(handler->GetDisplayWindow(), window);
            EXPECT_EQ(got.GetM13(), 10);
        }
        // Modes 1, 2 and 3 have no video thread, so the checks below would go through a null
        // pointer.
        if (!c.window)
            continue;
        EXPECT_EQ(preview->GetVideoThread()->GetClock(), clock.Get());
        Q2DLtGeneral got;
        handler->GetViewTransform(got);
        EXPECT_EQ(handler->GetDisplayWindow(), c.keepsView ? window : nullptr);
        // Without a view to take over, the new output starts from the identity: M11 is 1, M13 and
        // M23 are 0.
        EXPECT_EQ(got.GetM11(), c.keepsView ? 0.5 : 1.0);
        EXPECT_EQ(got.GetM13(), c.keepsView ? 10 : 0);
        EXPECT_EQ(got.GetM23(), c.keepsView ? 20 : 0);
        // Mode 4 feeds the window from the tee; mode 0 from the engine's warehouse.
        EXPECT_EQ(preview->GetVideoThread()->GetWarehouse(), c.tee ? preview->GetTeeVideoOutput() : warehouse.Get());
        if (c.tee) {
            EXPECT_EQ(preview->GetTee()->GetInput(), warehouse.Get());
            EXPECT_EQ(preview->GetDVPreview()->GetVideoWarehouse(), preview->GetTeeDVOutput());
        }
    }
    // Without an output the warehouse is only stored.
    preview->SetPreviewOptions(CPreviewOptions { 1, 0, 0, 0 });
    Kernel::CPtr<CVideoWarehouse> other(new CVideoWarehouse);
    preview->SetVideoWarehouse(other.Get());
    EXPECT_EQ(preview->GetVideoWarehouse(), other.Get());
    EXPECT_EQ(preview->GetRenderedFrames(), 0);
}

// In mode 4 the tee feeds both the window and the DV output. All 20 frames must reach the window
// while the DV side fills up and stays full, which shows that the DV output does not pace the tee.
TEST(DisplayModes, StalledDVOutputDoesNotStopTheWindowPreview)
{
    Kernel::CPtr<CAVPreview> preview(new CAVPreview(nullptr));
    Kernel::CPtr<CVideoWarehouse> warehouse(new CVideoWarehouse);
    preview->SetVideoWarehouse(warehouse.Get());
    preview->SetPreviewOptions(CPreviewOptions { 4, 0, 0, 0 });
    warehouse->Pause();
    // No clock: each frame is shown as it comes; nobody takes the DV output.
    ASSERT_TRUE(preview->Pause());
    std::vector<Kernel::CPtr<CVideoFrame>> frames;
    for (int i = 0; i < 20; ++i) {
        frames.emplace_back(new CVideoFrame);
        ASSERT_TRUE(warehouse->PushWait(frames.back().Get(), Frame(i), 20000)) << i;
    }
    // Pushing returns before the frames are shown, so the count is polled and not read once.
    ASSERT_TRUE(Eventually([&] { return preview->GetRenderedFrames() == 20; }));
    Kernel::CPtr<CVideoFrame> shown;
    // Attach takes over the reference that the getter hands out; assigning the pointer would add a
    // second one and leak the frame.
    shown.Attach(preview->GetVideoPreviewFrame());
    EXPECT_EQ(shown.Get(), frames.back().Get());
    // Full to capacity means that the tee did offer frames here and that nothing took them out.
    EXPECT_EQ(preview->GetTeeDVOutput()->GetCount(), preview->GetTeeDVOutput()->GetCapacity());
    preview->Stop();
    EXPECT_TRUE(preview->WaitForState(PlayState_Stop, 10000));
    warehouse->Stop();
}

TEST(WindowPreview, TheDeviceItMakesIsHeldByItAndItsThread)
{
    Kernel::CPtr<CVideoPreviewDC> preview(new CVideoPreviewDC(nullptr));
    // Replacing it let go of the preview's share only: the thread's stays.
    EXPECT_EQ(preview->GetVideoDevice()->GetRefCount(), 2);
    Kernel::CPtr<CVideoMemoryDevice> other(new CVideoMemoryDevice);
    preview->SetVideoDevice(other.Get());
    // One reference each for the test, the preview and its thread.
    EXPECT_EQ(other->GetRefCount(), 3);
    preview = nullptr;
    // Only the test's reference is left, so releasing the preview has also released its thread's
    // share.
    EXPECT_EQ(other->GetRefCount(), 1);
}

// Runs a window preview into a memory device, so that a test can read the frame that would be on
// the screen. No clock is set, so frames are shown as they come. GoogleTest builds a new fixture
// for each test, and a failed ASSERT in SetUp skips the test body but not TearDown.
class WindowPreviewPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preview = new CVideoPreviewDC(nullptr);
        m_device = new CVideoMemoryDevice;
        m_preview->SetVideoDevice(m_device.Get());
        m_preview->SetVideoWarehouse(m_warehouse.Get());
        CVideoStreamInfo format;
        format.GetDIBFormat() = CDIBFormat(CSize(720, 576));
        m_preview->SetVideoFormat(format);
        m_warehouse->Pause();
        ASSERT_TRUE(m_preview->Pause());
    }
    void TearDown() override
    {
        // The preview is stopped and waited for first, so its thread is done with the warehouse
        // before that stops as well.
        m_preview->Stop();
        EXPECT_TRUE(m_preview->WaitForState(PlayState_Stop, 10000));
        m_warehouse->Stop();
    }
    // Shows the frame and returns what the device shows.
    Kernel::CPtr<CVideoFrame> Show(CVideoFrame* frame, LONGLONG n)
    {
        // The count is taken before the push, so the check below proves that this call showed
        // exactly one frame.
        const int before = m_device->GetRenderedFrames();
        EXPECT_TRUE(m_warehouse->Push(frame, Frame(n)));
        // An item leaves the warehouse only once it has been shown, so an empty warehouse means
        // that the device already has the frame. If items were removed earlier, the next check
        // would become a race.
        EXPECT_TRUE(Eventually([&] { return m_warehouse->GetCount() == 0; }));
        EXPECT_EQ(m_device->GetRenderedFrames(), before + 1);
        Kernel::CPtr<CVideoFrame> shown;
        shown.Attach(m_device->GetFrame());
        return shown;
    }

    Kernel::CPtr<CVideoWarehouse> m_warehouse { new CVideoWarehouse };
    Kernel::CPtr<CVideoPreviewDC> m_preview;
    Kernel::CPtr<CVideoMemoryDevice> m_device;
};

// Returns the blue byte of a pixel, with green and red at 1 and 2. It assumes four bytes a pixel
// and does not check x and y; the pointer is good only while the frame keeps its bitmap.
const BYTE* PixelOf(const CVideoFrame& frame, LONG x, LONG y)
{
    const CBitmap* bitmap = frame.GetBitmap();
    return bitmap->GetBits() + size_t(y) * (bitmap->Width() * 4 + bitmap->GetScanlinePadding()) + size_t(x) * 4;
}

TEST_F(WindowPreviewPath, BordersAreDrawnOnACopyFromTheNextFrameOn)
{
    Kernel::CPtr<CVideoFrame> plain = Picture(720, 576, 200);
    EXPECT_EQ(Show(plain.Get(), 0).Get(), plain.Get()) << "no border: shown unchanged";

    // A tenth of each side, half-transparent red.
    m_preview->SetPreviewBorders(Q2DDblRect(0.1, 0.9, 0.1, 0.9), 0x80FF0000);
    Q2DDblRect rect;
    DWORD colour = 0;
    m_preview->GetPreviewBorders(rect, colour);
    EXPECT_EQ(colour, 0x80FF0000u);
    Kernel::CPtr<CVideoFrame> next = Picture(720, 576, 200);
    Kernel::CPtr<CVideoFrame> shown = Show(next.Get(), 1);
    ASSERT_NE(shown.Get(), next.Get());
    EXPECT_EQ(*PixelOf(*next, 5, 5), 200) << "the warehouse frame is not changed";
    const BYTE* band = PixelOf(*shown, 5, 5);
    const BYTE* inside = PixelOf(*shown, 360, 288);
    // Red goes halfway from 200 to 255, about 227, and green halfway from 200 to 0, about 100. The
    // tolerance of 2 covers rounding, as 128 / 255 is not exactly one half.
    EXPECT_NEAR(band[2], (200 + 255) / 2, 2);
    EXPECT_NEAR(band[1], 100, 2);
    EXPECT_EQ(inside[1], 200);
    EXPECT_EQ(shown->GetHighResRect(), next->GetHighResRect());
}

TEST_F(WindowPreviewPath, DVFramesAreDecodedAndTheirItemsRemovedWhenShown)
{
    // A mid-grey 625/50 frame through our own encoder.
    std::vector<BYTE> rgb(720 * 576 * 3, 128);
    Kernel::CPtr<CBitmap> dv(new CBitmap);
    ASSERT_TRUE(dv->CreateEx(720, 576, Kernel::PixelFormat_DVFrame, false, true));
    // On success the encoder returns the size of the frame it wrote, so comparing with the 625
    // size checks both the result and the system chosen.
    ASSERT_EQ(DVCodecEncode(rgb.data(), 720 * 3, 720, 576, DVCODEC_FOURCC_BGR3, 0, dv->GetBits(), dv->GetByteCount()),
              int(DVCODEC_FRAME_BYTES_625));
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(dv.Get());
    frame->SetLogicalRect(CRect(0, 0, 720, 576));
    frame->SetHighResRect(CRect(0, 0, 720, 576));
    frame->SetValidRect(CRect(0, 0, 720, 576));

    // Set before the first frame, so a single Show covers both the decoding and the border drawn
    // over its result.
    m_preview->SetPreviewBorders(Q2DDblRect(0.1, 0.9, 0.1, 0.9), 0xFF0000FF);
    Kernel::CPtr<CVideoFrame> shown = Show(frame.Get(), 0);
    ASSERT_TRUE(shown);
    // An ASSERT, because PixelOf below reads four bytes a pixel and would misread another format.
    ASSERT_EQ(shown->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Opaque);
    // DV compression and the colour conversion both lose precision, so the grey may be off by a
    // few steps. The border is drawn after decoding with alpha 255, so its blue must be exactly
    // 255.
    EXPECT_NEAR(PixelOf(*shown, 360, 288)[1], 128, 6) << "decoded grey";
    EXPECT_EQ(PixelOf(*shown, 4, 4)[0], 255) << "opaque blue border";
    EXPECT_EQ(m_warehouse->GetCount(), 0) << "the DV item left the warehouse";
}

} // namespace PreviewOutputTests
