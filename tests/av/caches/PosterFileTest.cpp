// A poster of a real clip file made by the engine's poster service, compared
// with ffmpeg's frame scaled to the same box: both decode to RGB first and
// average the area each poster pixel covers.
#include "caches/posters/PosterServer.h"
#include "engine/RenderEngine.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/module/NotifyWnd.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace QuarnAV;

namespace {

// Atomic because the test thread polls the count while the engine delivers notices from its own
// threads.
std::atomic<int> g_fileNotices { 0 };

// Takes the place of sending a window message: it counts the poster notices and reports success
// for every message, so the engine sees each send as delivered.
BOOL CountNotices(HWND, UINT message, WPARAM, LPARAM, UINT)
{
    if (message == WM_FILEPOSTER_NOTIFY)
        ++g_fileNotices;
    return TRUE;
}

} // namespace

TEST(PosterFile, APosterMatchesFfmpegsScaledFrame)
{
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the clip";
    TestSupport::TempFolder folder;
    const std::string clip = folder.Native("bars.avi"), raw = folder.Native("frame30.raw");
    ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=2",
                                        "-c:v", "mjpeg", "-q:v", "2", clip }),
              0);
    // Selects frame 30, the position ordered from the server below. A 640 x 360 picture fitted to
    // a width of 100 is 56.25 rows high, hence 100 x 56.
    ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-i", clip, "-vf",
                                        "select=eq(n\\,30),format=bgra,scale=100:56:flags=area", "-frames:v", "1", "-f",
                                        "rawvideo", "-pix_fmt", "bgra", raw }),
              0);
    // The replacement is installed before the engine exists, so that no notice can go out through
    // the default services.
    CNotifyWindowServices services;
    services.sendMessageTimeout = &CountNotices;
    SetNotifyWindowServices(services);
    std::unique_ptr<CRenderEngine> engine(new CRenderEngine);
    engine->CreateDefaultObjects();
    engine->Connect();
    engine->StartMine();
    CPosterServer* server = engine->GetPosterServer();
    ASSERT_TRUE(server->Start());

    const std::wstring path = VnFromNativePath(clip);
    // No such window exists; the value merely has to be passed along, since CountNotices ignores
    // it.
    const HWND window = reinterpret_cast<HWND>(intptr_t(0x3000));
    CVideoFrame* frame = nullptr;
    LONG id = -1;
    server->Order(&frame, path.c_str(), CSize(100, 100), CTPos(30), true, window, 1, &id);
    // Waits up to 3000 x 10 ms, or 30 seconds, for the two notices this order is expected to
    // bring.
    for (int i = 0; i < 3000 && g_fileNotices.load() < 2; ++i)
        ::Sleep(10);
    ASSERT_EQ(g_fileNotices.load(), 2);
    // Repeating the same order must now be answered at once with the finished poster, which is the
    // frame compared below.
    ASSERT_EQ(server->Order(&frame, path.c_str(), CSize(100, 100), CTPos(30), true, window, 1, &id),
              CPosterServer::Order_Exact);
    ASSERT_NE(frame, nullptr);
    // The picture may start away from the bitmap's corner, so the pixel reads below add the left
    // and top of this rectangle.
    const CRect valid = frame->GetValidRect();
    ASSERT_EQ(valid.Size(), CSize(100, 56));

    std::ifstream in(raw, std::ios::binary);
    const std::vector<unsigned char> theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(theirs.size(), 100u * 56 * 4);
    const CBitmap* bitmap = frame->GetBitmap();
    const int bytes = bitmap->GetBitsPerPixel() / 8;
    double squared = 0;
    for (LONG y = 0; y < 56; ++y)
        for (LONG x = 0; x < 100; ++x) {
            const BYTE* ours = bitmap->GetBits(CPoint(valid.left + x, valid.top + y));
            const unsigned char* q = &theirs[(size_t(y) * 100 + x) * 4];
            // Compares blue, green and red and leaves out the fourth byte, which carries no
            // picture colour.
            for (int c = 0; c < 3 && c < bytes; ++c)
                squared += double(ours[c] - q[c]) * (ours[c] - q[c]);
        }
    // The mean is taken over 100 x 56 x 3 = 16800 samples. The limit of 40 dB allows a mean
    // squared error of about 6.5, or roughly 2.5 levels per sample. Identical pictures divide by
    // zero, which gives infinity and passes.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (100.0 * 56 * 3)));
    std::printf("poster against ffmpeg's scaled frame: PSNR %.1f dB\n", psnr);
    frame->Release();
    // The server's thread is waited for before the default services return, so that a late notice
    // still reaches CountNotices.
    server->Exit();
    EXPECT_TRUE(server->GetThread().WaitUntilFinished(20000));
    SetNotifyWindowServices(CNotifyWindowServices());
    EXPECT_GT(psnr, 40.0);
}
