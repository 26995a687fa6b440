// The waveform service over a real mine reading WAV files written here:
// orders answered from the cache, requests waiting for the waveform file
// and answered by message, tiles from the file and from decoded sound, and
// cancels.
#include "caches/WaveformServer.h"
#include "caches/waveforms/Waveform.h"
#include "engine/module/NotifyWnd.h"
#include "engine/requests/Notifications.h"
#include "engine/state/EngineServices.h"
#include "readers/mine/Mine.h"

#include "SoundFiles.h"

#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace QuarnAV;

namespace {

// An engine that offers its mine and nothing else.
class MineOnly : public IEngineServices
{
public:
    MineOnly()
    {
        m_mine->AddRef();
        m_mine->StartUp();
    }
    ~MineOnly()
    {
        m_mine->Shutdown();
        m_mine->Release();
    }
    CMine* GetMine() const override { return m_mine; }
    CClock* GetClock() const override { return nullptr; }
    CAudioLevelsCache* GetAudioLevelsCache() const override { return nullptr; }
    CBitmapAllocator* GetBitmapAllocator() override { return nullptr; }
    bool GetFileFormats(CMediaFileStreamsInfo**, LPCWSTR, DWORD) override { return false; }
    void GetPlaybackToTimelineTransform(CTimeXForm&, const CTPos&) override {}
    void NotifyEndOfStream() override {}
    void NotifyDoneExport(long) override {}
    void NotifyObservers(NotifyMsg, LONGLONG) override {}
    void OnVideoDeviceParams(const CRect&, const Q2DLtGeneral&, bool) override {}
    void ForceVideoFormat(LONG, LONG, OriginType, LONG) override {}

private:
    CMine* m_mine { new CMine };
};

// One ready message, with the record's values copied out so that nothing refers to the sender's
// record after the call returns.
struct Told
{
    HWND window;
    DWORD hash;
    LONG id;
    LONGLONG start, count;
    LPARAM user;
};
std::mutex g_toldLock;
std::vector<Told> g_told;

// Takes the place of the timed window send. The record arrives as a pointer in wParam and the
// caller's own value in lParam; other messages get FALSE and leave no trace.
BOOL RecordSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT)
{
    if (message != CWaveformServer::kReadyMessage)
        return FALSE;
    const auto* record = reinterpret_cast<const WAVEFORMNOTIFY*>(wParam);
    Told told { window, 0, 0, 0, 0, lParam };
    // The hash and the id take one slot each, while the start and the count are eight bytes wide
    // and begin at slots 2 and 4. Copying bytes avoids reading a wide value through a pointer of
    // another type.
    std::memcpy(&told.hash, &record->m_values[0], 4);
    std::memcpy(&told.id, &record->m_values[1], 4);
    std::memcpy(&told.start, &record->m_values[2], 8);
    std::memcpy(&told.count, &record->m_values[4], 8);
    std::lock_guard<std::mutex> lock(g_toldLock);
    g_told.push_back(told);
    return TRUE;
}

std::vector<Told> ToldSoFar()
{
    std::lock_guard<std::mutex> lock(g_toldLock);
    return g_told;
}

// Waits up to 3000 times 10 ms, about thirty seconds. It succeeds on at least the given number, so
// a test that needs an exact number must check the size itself.
bool WaitForTold(size_t count)
{
    for (int i = 0; i < 3000 && ToldSoFar().size() < count; ++i)
        ::Sleep(10);
    return ToldSoFar().size() >= count;
}

HWND Window(int n)
{
    return reinterpret_cast<HWND>(intptr_t(0x1000 + n));
}

struct Service : ::testing::Test
{
    // The service is initialised but not started. Each test calls Start itself, which lets one of
    // them place and cancel orders while nothing is being served.
    void SetUp() override
    {
        g_told.clear();
        CNotifyWindowServices services;
        services.sendMessageTimeout = &RecordSend;
        SetNotifyWindowServices(services);
        WaveformTest::WriteWav(folder.Native("tone.wav"), frames);
        media = VnFromNativePath(folder.Native("tone.wav"));
        server->Initialise(CString(VnFromNativePath(folder.Native("waveforms")).c_str()), 0);
    }
    // The order matters: the thread must have finished before the server is let go, and the send
    // hook stays in place until then so that a late answer still reaches RecordSend.
    void TearDown() override
    {
        server->Exit();
        EXPECT_TRUE(server->GetThread().WaitUntilFinished(20000));
        server.Reset();
        SetNotifyWindowServices(CNotifyWindowServices());
    }
    // The peaks of channel 0 over the samples from..to.
    std::pair<int, int> Peaks(LONGLONG from, LONGLONG to) const
    {
        // The range is clipped to the 100,000 frames of the test sound. A range wholly outside it
        // returns the starting values, 32767 and -32768, not silence.
        int low = 32767, high = -32768;
        for (LONGLONG k = std::max<LONGLONG>(from, 0); k < std::min<LONGLONG>(to, 100000); ++k) {
            low = std::min<int>(low, frames[size_t(2 * k)]);
            high = std::max<int>(high, frames[size_t(2 * k)]);
        }
        return { low, high };
    }

    TestSupport::TempFolder folder;
    std::vector<short> frames = WaveformTest::Wave(100000);
    std::wstring media;
    // Declared before the server, which keeps a pointer to it, so that it is destroyed after the
    // server.
    MineOnly engine;
    Kernel::CPtr<CWaveformServer> server { new CWaveformServer(&engine) };
};

} // namespace

TEST_F(Service, RequestsWaitForTheFileThenTilesComeFromTheCache)
{
    ASSERT_TRUE(server->Start());
    std::list<Kernel::CPtr<CWaveform>> tiles;
    LONG first = -1, second = -1;
    // Nothing is cached and no waveform file exists yet, so no tile comes back and the order
    // leaves a request under the id returned in first.
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 512.0, 0, 300, true, Window(1), 11, &first));
    // The same range for another window is not folded into the first request: it gets the next id
    // and its own message.
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 512.0, 0, 300, true, Window(2), 22, &second));
    EXPECT_TRUE(tiles.empty());
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(WaitForTold(2));
    const std::vector<Told> told = ToldSoFar();
    EXPECT_EQ(told[0].window, Window(1));
    EXPECT_EQ(told[0].id, first);
    EXPECT_EQ(told[0].user, 11);
    EXPECT_EQ(told[1].window, Window(2));
    EXPECT_EQ(told[1].id, second);
    EXPECT_EQ(told[0].start, 0);
    // The message repeats the 300 pixels that were ordered, not the 384 columns of the three tiles
    // that cover them.
    EXPECT_EQ(told[0].count, 300);

    // Now all three tiles (0, 1, 2) come from the cache, with no request.
    LONG none = -1;
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 512.0, 0, 300, false, Window(3), 0, &none));
    // The id is left untouched when the cache answers the whole order, so -1 here proves that no
    // request was made.
    EXPECT_EQ(none, -1);
    // Tiles are 128 columns wide: pixels 0 to 299 touch columns 0 to 127, 128 to 255 and 256 to
    // 383.
    ASSERT_EQ(tiles.size(), 3u);
    auto* peaks = dynamic_cast<CPeakWaveform*>(tiles.front().Get());
    ASSERT_TRUE(peaks);
    EXPECT_EQ(peaks->GetFirstPixel(), 0);
    // Column 5 covers samples 2560 to 3072: level-0 entries 10 and 11 exactly.
    EXPECT_EQ(peaks->GetMins(0)[5], Peaks(2560, 3072).first);
    EXPECT_EQ(peaks->GetMaxs(0)[5], Peaks(2560, 3072).second);
    // Tile 2 lies past the sound's 100,000 frames: silence, not a failure.
    auto* past = dynamic_cast<CPeakWaveform*>(tiles.back().Get());
    ASSERT_TRUE(past);
    // Tile 2 starts at column 256, which is sample 256 * 512 = 131,072.
    EXPECT_EQ(past->GetMaxs(1), std::vector<short>(128, 0));
    // 127 and 2 pixels: tiles 0 and 1.
    tiles.clear();
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 512.0, 127, 2, false, Window(3), 0, nullptr));
    EXPECT_EQ(tiles.size(), 2u);

    // Finer scales from decoded sound: peaks at 100 samples a column, the
    // samples themselves at 1.
    LONG fine = -1, samples = -1;
    tiles.clear();
    // The waveform file's finest entries hold 256 frames, so neither 100 samples a column nor 1
    // can be built from them.
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 100.0, 128, 1, true, Window(4), 0, &fine));
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 1.0, 0, 10, true, Window(5), 0, &samples));
    // The messages add up over the whole test: two from the first orders and two from these.
    ASSERT_TRUE(WaitForTold(4));
    tiles.clear();
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 100.0, 128, 1, false, Window(4), 0, nullptr));
    ASSERT_EQ(tiles.size(), 1u);
    peaks = dynamic_cast<CPeakWaveform*>(tiles.front().Get());
    ASSERT_TRUE(peaks);
    // Column 128 + 3 covers samples 13,100 to 13,200.
    EXPECT_EQ(peaks->GetMins(0)[3], Peaks(13100, 13200).first);
    EXPECT_EQ(peaks->GetMaxs(0)[3], Peaks(13100, 13200).second);
    tiles.clear();
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 1.0, 0, 10, false, Window(5), 0, nullptr));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_TRUE(dynamic_cast<CSampleWaveform*>(tiles.front().Get()));
}

TEST_F(Service, CancelledAndUnservableRequestsAreNeverTold)
{
    // Ordered before the service runs, then cancelled: dropped unserved.
    std::list<Kernel::CPtr<CWaveform>> tiles;
    LONG cancelled = -1, kept = -1;
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 512.0, 0, 10, true, Window(1), 0, &cancelled));
    // Cancel returns true because the request is still waiting; the service has not been started.
    EXPECT_TRUE(server->Cancel(cancelled));
    // A file of no sound: its request is dropped.
    TestSupport::WriteFileBytes(folder.Native("text.wav"), std::string(5000, 'x'));
    const std::wstring text = VnFromNativePath(folder.Native("text.wav"));
    LONG silent = -1;
    // The order is accepted because the file exists. That it holds no sound only comes out when
    // the request is served.
    ASSERT_TRUE(server->Order(tiles, text.c_str(), 0, 0, 512.0, 0, 10, true, Window(2), 0, &silent));
    // Ordered last, so its message comes after the service has dealt with the two before it. The
    // pause further down then leaves time for a stray message to arrive.
    ASSERT_TRUE(server->Order(tiles, media.c_str(), 0, 0, 512.0, 0, 10, true, Window(3), 0, &kept));
    ASSERT_TRUE(server->Start());
    ASSERT_TRUE(WaitForTold(1));
    ::Sleep(200);
    const std::vector<Told> told = ToldSoFar();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].id, kept);

    // A missing media file orders nothing.
    EXPECT_FALSE(server->Order(tiles, VnFromNativePath(folder.Native("none.wav")).c_str(), 0, 0, 512.0, 0, 10, true,
                               Window(4), 0, nullptr));
}

TEST(WaveformCache, ScalesCloseTogetherShareAnEntryAndTheCacheTrims)
{
    CMediaFileKey media;
    std::memset(media.bytes, 7, sizeof(media.bytes));
    CWaveformCache cache(CWaveformServer::kCacheBytes, CWaveformServer::kCacheCount);
    Kernel::CPtr<CPeakWaveform> tile(new CPeakWaveform(0, 2));
    // Two channels, each with 128 minima and 128 maxima of two bytes, make the 1024 bytes that the
    // size checks below count on.
    tile->SetChannel(0, std::vector<short>(128), std::vector<short>(128));
    tile->SetChannel(1, std::vector<short>(128), std::vector<short>(128));
    cache.Add(tile.Get(), { media, 3, 300.0 });
    Kernel::CPtr<CWaveform> found;
    // The lookup allows a small difference in scale: 0.00005 away finds the entry and 0.001 away
    // does not. The tile number and the media key have to match.
    EXPECT_TRUE(cache.Get({ media, 3, 300.00005 }, found));
    EXPECT_FALSE(cache.Get({ media, 3, 300.001 }, found));
    EXPECT_FALSE(cache.Get({ media, 4, 300.0 }, found));
    CMediaFileKey other = media;
    // Only the last byte of the key changes, so a lookup that compared the short hash alone would
    // wrongly find the tile.
    other.bytes[31] = 8;
    EXPECT_FALSE(cache.Get({ other, 3, 300.0 }, found)) << "another file sharing the short hash";

    // 1024-byte tiles: the one that passes 10 MiB trims the cache to 7.5 MiB.
    LONG before = cache.GetCount();
    // Adds entries until the count falls, which leaves in before the highest count reached. The
    // 10,241st entry passes the limit of 10,240 and the trim leaves 7,680. One tile object serves
    // every key, yet each entry counts its full 1024 bytes. Numbering from 100 at another scale
    // keeps clear of the entry added above.
    for (LONGLONG i = 0; cache.GetCount() >= before; ++i) {
        before = cache.GetCount();
        cache.Add(tile.Get(), { media, 100 + i, 512.0 });
    }
    EXPECT_EQ(before, CWaveformServer::kCacheBytes / 1024);
    EXPECT_EQ(cache.GetCount(), CWaveformServer::kCacheBytes / 4 * 3 / 1024);
    EXPECT_EQ(cache.GetSize(), CWaveformServer::kCacheBytes / 4 * 3);
}
