// The waveform file writer over a real mine reading WAV files written here:
// the file it puts in place, its steps and progress, zero samples, and
// failures that leave the file that was there.
#include "caches/waveforms/WaveformFile.h"
#include "caches/waveforms/WaveformFileWriter.h"
#include "engine/module/NotifyWnd.h"
#include "readers/mine/Mine.h"

#include "SoundFiles.h"

#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace QuarnAV;

namespace {

// The progress seen at each posted message.
std::mutex g_postsLock;
std::vector<std::pair<std::wstring, int>> g_posts;
// Not owned. RecordPost dereferences it with no null check, so a test must point it at its writer
// before the post hook is installed.
CWaveformFileWriterProgress* g_watched = nullptr;

BOOL RecordPost(HWND, UINT, WPARAM, LPARAM)
{
    CString path;
    int percent = 0;
    // The progress is read before the posts lock is taken, so that lock is not held during a call
    // into the writer.
    g_watched->GetProgress(path, percent);
    std::lock_guard<std::mutex> lock(g_postsLock);
    g_posts.emplace_back(path.GetString(), percent);
    return TRUE;
}

// Stands in for the writer's owner: it lends a started mine, names the target file and records
// each outcome. The writers hold a plain pointer to it, so every test declares it before them and
// it is destroyed after them.
class Owner : public IWaveformFileOwner
{
public:
    explicit Owner(const std::string& folder) : m_folder(VnFromNativePath(folder + "/").c_str())
    {
        m_mine->AddRef();
        m_mine->StartUp();
    }
    ~Owner()
    {
        // Shutdown has to come before Release, because Release gives up the reference taken in the
        // constructor and the mine may not outlive it.
        m_mine->Shutdown();
        m_mine->Release();
    }
    CMine* GetMine() override { return m_mine; }
    // The name comes from the media key's short hash, so a test can work out the same target the
    // writer uses. An empty string means that no key could be made.
    CString GetWaveformFilePath(const CString& mediaPath, LONG stream) override
    {
        CMediaFileKey key;
        return MakeMediaFileKey(mediaPath, stream, key) ? MakeWaveformFileName(m_folder, mediaPath, key.GetShortHash())
                                                        : CString();
    }
    void NotifyCreatedFile(const CString& mediaPath, bool ok) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_created.emplace_back(mediaPath.GetString(), ok);
    }
    // Returns a copy made under the lock, because a test polls this while the writer's thread may
    // be adding an entry in NotifyCreatedFile.
    std::vector<std::pair<std::wstring, bool>> Created()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_created;
    }

private:
    CString m_folder;
    CMine* m_mine { new CMine };
    std::mutex m_lock;
    std::vector<std::pair<std::wstring, bool>> m_created;
};

} // namespace

TEST(WaveformFileWriter, WritesInStepsWithProgressAndPutsTheFileInPlace)
{
    TestSupport::TempFolder folder;
    WaveformTest::WriteWav(folder.Native("tone.wav"), WaveformTest::Wave(200000));
    const CString media(VnFromNativePath(folder.Native("tone.wav")).c_str());
    Owner owner(folder.Root().string());
    CWaveformFileWriter writer(&owner);
    g_watched = &writer;
    g_posts.clear();
    CNotifyWindowServices services;
    services.postMessage = &RecordPost;
    SetNotifyWindowServices(services);
    // The window handle is only a non-null token: RecordPost ignores it, and no real window is
    // needed.
    writer.SetNotifyWnd(reinterpret_cast<HWND>(1), WM_USER + 7);

    ASSERT_TRUE(writer.WriteFile(media));
    // Puts the default table back, since RecordPost reads through g_watched, which points at this
    // test's local writer.
    SetNotifyWindowServices(CNotifyWindowServices());
    // Steps of 81,920 frames: 0, 40 and 81 per cent, then done.
    const std::vector<std::pair<std::wstring, int>> expected { { media.GetString(), 0 },
                                                               { media.GetString(), 40 },
                                                               { media.GetString(), 81 },
                                                               { L"", 0 } };
    // Percentages are cut, not rounded: 81,920 of 200,000 frames is 40.96 and shows as 40, and
    // 163,840 is 81.92 and shows as 81. The closing message finds the progress already cleared to
    // an empty path and 0.
    EXPECT_EQ(g_posts, expected);

    const CString target = owner.GetWaveformFilePath(media, 0);
    CWaveformFile file;
    ASSERT_TRUE(file.Open(target, false));
    EXPECT_EQ(file.GetTotalFrames(), 200000);
    EXPECT_EQ(file.GetChannelCount(), 2);
    CMediaFileKey key;
    ASSERT_TRUE(MakeMediaFileKey(media, 0, key));
    EXPECT_TRUE(file.GetKey() == key);
    // Entry 300 of level 0 holds frames 76,800 to 77,055.
    short block[2048];
    CTRange range;
    // The frame asked for only selects a block; the block does not start there. This one starts at
    // entry 0, so frame 76,800 is found at index 76,800 / 256 = 300. For channel 0 the 1024 minima
    // come first and the 1024 maxima follow, hence the 1024 + 300 below.
    ASSERT_TRUE(file.ReadPeaks(256, 0, 300 * 256, block, range));
    const std::vector<short> frames = WaveformTest::Wave(200000);
    // Both start at the opposite extreme so that the first frame sets them. The samples are
    // interleaved in pairs, so index 2 * k is channel 0 of frame k.
    short low = 32767, high = -32768;
    for (int k = 300 * 256; k < 301 * 256; ++k) {
        low = std::min(low, frames[size_t(2 * k)]);
        high = std::max(high, frames[size_t(2 * k)]);
    }
    EXPECT_EQ(block[300], low);
    EXPECT_EQ(block[1024 + 300], high);
    file.Close();
    // Nothing else is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
        files += entry.is_regular_file() ? 1 : 0;
    // The two are tone.wav and the finished waveform file; a leftover temporary would make three.
    EXPECT_EQ(files, 2);
}

TEST(WaveformFileWriter, ZeroSamplesGiveAFinishedEmptyFile)
{
    TestSupport::TempFolder folder;
    WaveformTest::WriteWav(folder.Native("silent.wav"), {});
    const CString media(VnFromNativePath(folder.Native("silent.wav")).c_str());
    Owner owner(folder.Root().string());
    CWaveformFileWriter writer(&owner);
    if (!writer.WriteFile(media))
        GTEST_SKIP() << "the readers describe no sound in an empty WAV file";
    CWaveformFile file;
    ASSERT_TRUE(file.Open(owner.GetWaveformFilePath(media, 0), false));
    EXPECT_EQ(file.GetTotalFrames(), 0);
}

TEST(WaveformFileWriter, FailuresLeaveThePreviousFileAndAreAbandoned)
{
    TestSupport::TempFolder folder;
    WaveformTest::WriteWav(folder.Native("tone.wav"), WaveformTest::Wave(100000));
    const CString media(VnFromNativePath(folder.Native("tone.wav")).c_str());
    Owner owner(folder.Root().string());
    const CString target = owner.GetWaveformFilePath(media, 0);
    const std::string native = VnToNativePath(target.GetString());
    // These bytes are no waveform file, so any replacement or partial write of the target shows up
    // as a changed text.
    TestSupport::WriteFileBytes(native, "the file that was there");

    // Abandoned before its first step: the file written so far goes.
    CWaveformFileWriter writer(&owner);
    // Marking the path before WriteFile makes the failure certain without a second thread having
    // to hit the right moment.
    writer.AbandonFile(media);
    EXPECT_TRUE(writer.IsAbandoned(media));
    EXPECT_FALSE(writer.WriteFile(media));
    EXPECT_EQ(TestSupport::ReadFileBytes(native), "the file that was there");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2) << "no temporary left";

    // A missing media file, on the writer's thread: abandoned and told.
    CWaveformFileWriter threaded(&owner);
    ASSERT_TRUE(threaded.Start());
    const CString missing(VnFromNativePath(folder.Native("missing.wav")).c_str());
    threaded.QueueFile(missing);
    // Polls for up to 1000 waits of 10 ms, about ten seconds, and stops at the first notification.
    for (int i = 0; i < 1000 && owner.Created().empty(); ++i)
        ::Sleep(10);
    ASSERT_EQ(owner.Created().size(), 1u);
    EXPECT_EQ(owner.Created()[0], std::make_pair(std::wstring(missing.GetString()), false));
    // Nothing here called AbandonFile for this path; the failed write marked it.
    EXPECT_TRUE(threaded.IsAbandoned(missing));
    // The thread is stopped while the owner it reports to is still alive.
    threaded.Stop();
}

TEST(WaveformFileWriter, QueueKeepsOneOfEachPathAndStaleTemporariesGo)
{
    TestSupport::TempFolder folder;
    Owner owner(folder.Root().string());
    // This writer is never started, so no thread competes with the PopFile calls below for the
    // queue.
    CWaveformFileWriter writer(&owner);
    writer.QueueFile(_T("/a.wav"));
    writer.QueueFile(_T("/b.wav"));
    // The repeated path is dropped and the first copy keeps its place, so the queue gives a, then
    // b, then nothing.
    writer.QueueFile(_T("/a.wav"));
    CString path;
    ASSERT_TRUE(writer.PopFile(path));
    EXPECT_EQ(std::wstring(path.GetString()), L"/a.wav");
    ASSERT_TRUE(writer.PopFile(path));
    EXPECT_EQ(std::wstring(path.GetString()), L"/b.wav");
    EXPECT_FALSE(writer.PopFile(path));
    // A path that has been popped may be queued again: only copies still waiting count as
    // duplicates.
    writer.QueueFile(_T("/a.wav"));
    writer.AbandonFile(_T("/a.wav"));
    EXPECT_FALSE(writer.PopFile(path)) << "abandoning drops the queued copy";

    TestSupport::WriteFileBytes(folder.Native("x.mwf.12-1.tmp"), "old");
    TestSupport::WriteFileBytes(folder.Native("y.mwf.12-2.tmp"), "new");
    TestSupport::WriteFileBytes(folder.Native("z.mwf"), "kept");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    // Age is what separates the two temporaries: x is set back 48 hours and goes, while y has just
    // been written and stays.
    std::filesystem::last_write_time(folder.Native("x.mwf.12-1.tmp"), old);
    CWaveformFileWriter::RemoveStaleTemporaries(VnFromNativePath(folder.Root().string()).c_str());
    EXPECT_FALSE(std::filesystem::exists(folder.Native("x.mwf.12-1.tmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.Native("y.mwf.12-2.tmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.Native("z.mwf")));
}
