// The animation road: frames in a bitmap list with their delays, exported by
// CExportBitmapListToFile to an AVI file that ffprobe and ffmpeg read back
// with the forced size, 12.5 frames per second, the frames' total length and
// each frame's picture; nothing shown, nothing left behind.
#include "AVUI/ExportBitmapList.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <TestSupport/PrintCString.h>
#include <TestSupport/Programs.h>
#include <TestSupport/Sandbox.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnimaging.h>
#include <windows.h>
#include <vnpath.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV::UI;
namespace fs = std::filesystem;

namespace BitmapListTests {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Frame i: a grey level of its own and a white bar, full height, at its own place.
unsigned char Grey(int frame, int x)
{
    const int bar = 20 + 50 * frame;
    return x >= bar && x < bar + 30 ? 250 : static_cast<unsigned char>(30 + 35 * frame);
}

struct BitmapList
{
    explicit BitmapList(int frames)
    {
        ImgCreateBitmapList(&list);
        for (int f = 0; f < frames; ++f) {
            IMGBITMAPHANDLE bitmap {};
            bitmap.uStructSize = sizeof(bitmap);
            ImgCreateBitmap(&bitmap, kWidth, kHeight, 24);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    std::fill_n(bitmap.Data + y * bitmap.BytesPerLine + 3 * x, 3, Grey(f, x));
            ImgInsertBitmapListItem(list, IMG_APPEND, &bitmap);
        }
    }
    ~BitmapList() { ImgDestroyBitmapList(list); }
    HIMGBITMAPLIST list {};
};

class BitmapListExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No sound card here: the engine's sound goes nowhere.
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        // A temporary folder of this test's own, so the frame folders looked
        // for are never another test process's.
        const char* old = getenv("TMPDIR");
        m_oldTemp = old ? old : "";
        setenv("TMPDIR", m_temp.Root().c_str(), 1);
        ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common",
                                                           L"Vectrine", L"8.0", L"Misc"));
        const CString target =
            QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Install", L"Target");
        ASSERT_TRUE(QCAppUserFile::Instance().InitInstance(target, L"Quarn\\Vectrine\\8.0"));
        CString area;
        ASSERT_TRUE(QCAppUserFile::Instance().GetUserFolder(area, TRUE));
    }
    CString Target(const char* name) const
    {
        return CString(VnFromNativePath((m_out.Root() / name).string()).c_str());
    }
    // What the temporary folder holds of ours: frame folders and their stills.
    static std::vector<fs::path> FrameFolders()
    {
        std::vector<fs::path> found;
        const fs::path temp = VnToNativePath(std::wstring(QCFileName::GetTempPathName().GetString()));
        for (const auto& entry : fs::directory_iterator(temp))
            if (entry.path().filename().string().rfind("vnframes-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    // The process's threads by name, so a thread left behind says whose it is.
    static std::vector<std::string> Threads()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
            std::ifstream comm(entry.path() / "comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A thread whose handle was signalled may take a moment, on a busy machine,
    // before it is gone from the process; one left running never goes.
    static std::vector<std::string> ThreadsOnceSettled(const std::vector<std::string>& expected)
    {
        std::vector<std::string> now = Threads();
        for (int tries = 0; tries < 100 && now != expected; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = Threads();
        }
        return now;
    }

    TestSupport::Sandbox m_sandbox { TestSupport::Sandbox::MachineRegistry::Installed };
    void TearDown() override
    {
        if (m_oldTemp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTemp.c_str(), 1);
    }

    TestSupport::TempFolder m_out;
    TestSupport::TempFolder m_temp;
    std::string m_oldTemp;
};

double Psnr(const unsigned char* a, const unsigned char* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / n;
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(BitmapListExport, AnimationBecomesAnAviOfItsFramesAtTwelveAndAHalfFramesASecond)
{
    if (!TestSupport::HasProgram("ffprobe") || !TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffprobe and ffmpeg read the file back";
    BitmapList frames(5);
    int delays[] = { 100, 200, 50, 0, 500 };
    // The window layer's own threads (its service thread, and the one that
    // answers other programs once a window has shown) live as long as the
    // process: started here, they are not counted as the export's.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::ShowWindow(window, SW_SHOWNA);
    ::SetTimer(window, 1, 10, nullptr);
    ::KillTimer(window, 1);
    ::DestroyWindow(window);
    const std::vector<std::string> threadsBefore = Threads();
    CExportBitmapListToFile exporter(frames.list, delays, L"Export animation");
    exporter.SetForcedSize(CSize(kWidth, kHeight));
    const CString target = Target("clip");
    ASSERT_TRUE(exporter.Export(target));

    // The extension follows the file type; nothing else lies beside it.
    const fs::path file = m_out.Root() / "clip.avi";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_out.Root()), fs::directory_iterator()), 1);
    EXPECT_TRUE(FrameFolders().empty());
    EXPECT_EQ(ThreadsOnceSettled(threadsBefore), threadsBefore);

    std::string probe;
    ASSERT_EQ(TestSupport::RunProgram({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=codec_name,width,height,r_frame_rate,nb_frames",
                                        "-of", "default=nw=1", file.string() }, &probe), 0);
    EXPECT_NE(probe.find("codec_name=mjpeg"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=240"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=25/2"), std::string::npos) << probe;
    // 0.1 + 0.2 + 0.08 + 0.08 + 0.5 s: twelve frames of 0.08 s.
    EXPECT_NE(probe.find("nb_frames=12"), std::string::npos) << probe;

    std::string raw;
    ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt",
                                        "gray", "-" }, &raw), 0);
    const size_t frameBytes = kWidth * kHeight;
    ASSERT_EQ(raw.size(), 12 * frameBytes);
    const double starts[] = { 0, 0.1, 0.3, 0.38, 0.46 };
    double worst = 99;
    for (int k = 0; k < 12; ++k) {
        // Each frame shows what lies at its middle.
        const double t = k * 0.08 + 0.04;
        int still = 0;
        for (int s = 0; s < 5; ++s)
            if (starts[s] <= t)
                still = s;
        std::vector<unsigned char> expected(frameBytes);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected[y * kWidth + x] = Grey(still, x);
        const double psnr =
            Psnr(reinterpret_cast<const unsigned char*>(raw.data()) + k * frameBytes, expected.data(), frameBytes);
        worst = std::min(worst, psnr);
        EXPECT_GT(psnr, 30.0) << "frame " << k << " should show still " << still;
    }
    RecordProperty("worst_psnr_db", std::to_string(worst));
}

TEST_F(BitmapListExport, AnEmptyOrMissingListEndsAtOnceWithoutFiles)
{
    BitmapList none(0);
    CExportBitmapListToFile exporter(none.list, nullptr, L"Export animation");
    exporter.SetForcedSize(CSize(kWidth, kHeight));
    EXPECT_FALSE(exporter.Export(Target("empty")));
    CExportBitmapListToFile nothing(nullptr, nullptr, L"Export animation");
    EXPECT_FALSE(nothing.Export(Target("nothing")));
    EXPECT_TRUE(fs::is_empty(m_out.Root()));
    EXPECT_TRUE(FrameFolders().empty());
}

} // namespace BitmapListTests
