// Waveform files written from sound buffers and read back: the layout of
// pages and header, both writing paths, tiles at coarse scales, refused
// headers, and the media file key.
#include "caches/MediaFileKey.h"
#include "caches/waveforms/Waveform.h"
#include "caches/waveforms/WaveformFile.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/frames/AudioBuffer.h"

#include <Kernel/ProcessorFeatures.h>
#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace QuarnAV;

namespace {

// The format is 16-bit whatever the buffers hold; the eight-bit test writes its samples under this
// same stream description.
CAudioStreamInfo Stream(int channels)
{
    CPCMFormat format;
    format.SetChannelCount(channels);
    format.SetSampleRate(48000);
    format.SetBitsPerSample(16);
    return CAudioStreamInfo(format);
}

CMediaFileKey Key(BYTE fill)
{
    CMediaFileKey key;
    std::memset(key.bytes, fill, sizeof(key.bytes));
    return key;
}

// The values are interleaved and their number must be a multiple of the channel count: the frame
// count rounds down, so a value left over would be stored past the last frame. With two channels,
// value 5 goes to frame 2, channel 1.
Kernel::CPtr<CAudioBuffer> Buffer(int channels, AudioSampleDataType type, const std::vector<int>& values)
{
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    const DWORD samples = DWORD(values.size() / size_t(channels));
    EXPECT_TRUE(buffer->Create(samples, channels, type, AudioLayout_Interleaved, false));
    for (size_t i = 0; i < values.size(); ++i) {
        BYTE* frame = buffer->GetInterleavedData(DWORD(i / size_t(channels)));
        if (type == AudioSample_Int16)
            reinterpret_cast<short*>(frame)[i % size_t(channels)] = short(values[i]);
        else
            frame[i % size_t(channels)] = BYTE(values[i]);
    }
    return buffer;
}

// Holds the folder together with the path into it, so the file can be opened again for as long as
// this lives. Writing a second time with the same object uses the same file name and replaces the
// bytes.
struct Written
{
    TestSupport::TempFolder folder;
    std::wstring path;
    std::string bytes;
};

// Writes the buffers (each a vector of interleaved values) to a new file.
void Write(Written& w, int channels, const std::vector<std::vector<int>>& buffers,
           AudioSampleDataType type = AudioSample_Int16)
{
    // A fatal assertion here leaves only this function, not the test that called it, so the
    // caller's next statements still run.
    w.path = VnFromNativePath(w.folder.Native("sound.mwf"));
    CWaveformFile file;
    ASSERT_TRUE(file.Open(w.path.c_str(), true));
    ASSERT_TRUE(file.WriteHeader(Stream(channels), Key(0x5A)));
    for (const auto& values : buffers)
        ASSERT_TRUE(file.AddSamples(*Buffer(channels, type, values)));
    ASSERT_TRUE(file.Finish());
    // Closed before the bytes are read back through a separate handle.
    file.Close();
    w.bytes = TestSupport::ReadFileBytes(w.folder.Native("sound.mwf"));
}

// Copied rather than read through a pointer, because an offset into the file need not be aligned
// for a short. The caller keeps offset + 2 within the bytes.
short ValueAt(const std::string& bytes, size_t offset)
{
    short v;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
}

constexpr size_t kHeader = CWaveformFile::kHeaderBytes;

// Frames of a slow wave of both channels, different in each.
std::vector<int> Wave(LONGLONG frames, LONGLONG from = 0)
{
    // Each value depends only on its frame number, so buffers made with successive starts join
    // into one wave, and a test can make the samples of any stretch again to compare with. Frame 0
    // gives -30000 and -10000, frame 1000 gives 7000 and 1000; both channels stay within a short.
    std::vector<int> values;
    values.reserve(size_t(frames) * 2);
    for (LONGLONG k = from; k < from + frames; ++k) {
        values.push_back(int(k * 37 % 60001) - 30000);
        values.push_back(int(k * 11 % 20001) - 10000);
    }
    return values;
}

} // namespace

TEST(WaveformFile, HundredStereoFramesMakeOnePageOfEachLevel)
{
    std::vector<int> values;
    // The four extremes all differ: channel 0 runs from -32768 (frame 10) to 99, channel 1 from
    // -99 to 32767 (frame 50). Channels exchanged, or minimums taken for maximums, would show.
    for (int k = 0; k < 100; ++k) {
        values.push_back(k == 10 ? -32768 : k);
        values.push_back(k == 50 ? 32767 : -k);
    }
    Written w;
    Write(w, 2, { values });
    // A stereo page is 8192 bytes: for each channel 1024 minimums and then 1024 maximums, two
    // bytes apiece. A hundred frames fill less than one entry at either level, so each level has a
    // single page.
    ASSERT_EQ(w.bytes.size(), kHeader + 8192 + 8192);
    // Header: size, identifier, version, channels, bits, total, complete, levels.
    EXPECT_EQ(w.bytes.substr(4, 16), "Quarn Waveforms ");
    EXPECT_EQ(w.bytes[20], 1);
    // Fields lie at odd offsets such as 21, hence the copy. The total at 29 is eight bytes long,
    // and this reads its lower half.
    const auto u32 = [&](size_t at) {
        DWORD v;
        std::memcpy(&v, w.bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(u32(0), kHeader);
    EXPECT_EQ(u32(21), 2u);
    EXPECT_EQ(u32(25), 16u);
    EXPECT_EQ(u32(29), 100u);
    EXPECT_EQ(u32(37), 1u);
    EXPECT_EQ(u32(41), 256u);
    EXPECT_EQ(u32(45), 65536u);
    EXPECT_EQ(u32(49), 0u);
    // The first entry of both levels covers all 100 frames, so the two pages must agree. The inner
    // loop finds channel 0's unused minimums still zero.
    for (size_t page : { kHeader, kHeader + 8192 }) {
        EXPECT_EQ(ValueAt(w.bytes, page), -32768) << "channel 0 minimum";
        EXPECT_EQ(ValueAt(w.bytes, page + 2048), 99) << "channel 0 maximum";
        EXPECT_EQ(ValueAt(w.bytes, page + 4096), -99) << "channel 1 minimum";
        EXPECT_EQ(ValueAt(w.bytes, page + 4096 + 2048), 32767) << "channel 1 maximum";
        for (size_t e = 1; e < 1024; ++e)
            ASSERT_EQ(ValueAt(w.bytes, page + 2 * e), 0) << e;
    }

    CWaveformFile file;
    ASSERT_TRUE(file.Open(w.path.c_str(), false));
    EXPECT_EQ(file.GetTotalFrames(), 100);
    EXPECT_EQ(file.GetLevelCount(), 2);
    EXPECT_TRUE(file.GetKey() == Key(0x5A));
    // Room for one channel's part of a page: minimums from index 0, maximums from index 1024.
    short block[2048];
    CTRange range;
    // Any frame within a page selects it, and the range returned is that of the whole page, cut
    // off at the total: asking for frame 99 gives 0 to 100, the right end exclusive.
    ASSERT_TRUE(file.ReadPeaks(256, 1, 99, block, range));
    EXPECT_EQ(block[0], -99);
    EXPECT_EQ(block[1024], 32767);
    EXPECT_EQ(range.GetLeft().Ticks(), 0);
    EXPECT_EQ(range.GetRight().Ticks(), 100);
    EXPECT_FALSE(file.ReadPeaks(256, 0, 100, block, range)) << "past the frames";
    EXPECT_FALSE(file.ReadPeaks(256, 0, -1, block, range));
    EXPECT_FALSE(file.ReadPeaks(512, 0, 0, block, range)) << "no such level";
    EXPECT_FALSE(file.ReadPeaks(256, 2, 0, block, range)) << "no such channel";
}

TEST(WaveformFile, FullPagesComeFirstAndBothWritingPathsGiveTheSameFile)
{
    // Exactly one level-0 page: it is written while adding, then at the
    // finish an empty level-0 page and level 1's page, which is page 2.
    constexpr LONGLONG kFrames = 262144;
    std::vector<std::vector<int>> buffers;
    for (LONGLONG at = 0; at < kFrames;) {
        const LONGLONG n = std::min<LONGLONG>(kFrames - at, at % 3 == 0 ? 300 : 4097);
        buffers.push_back(Wave(n, at));
        at += n;
    }
    Written vector, plain;
    // The override outlasts a call, so it is set before each writing and taken back with nullopt
    // afterwards; left in place it would reach the tests that follow.
    Kernel::OverrideSSEAvailable(true);
    Write(vector, 2, buffers);
    Kernel::OverrideSSEAvailable(false);
    Write(plain, 2, buffers);
    Kernel::OverrideSSEAvailable(std::nullopt);
    ASSERT_EQ(vector.bytes.size(), kHeader + 3 * 8192);
    EXPECT_TRUE(vector.bytes == plain.bytes);

    CWaveformFile file;
    ASSERT_TRUE(file.Open(vector.path.c_str(), false));
    short block[2048];
    CTRange range;
    // A level 1 page could span 1024 x 65536 frames, but the range ends with the sound, at 262144.
    // Its channel 0 part is compared with the first half of page 2.
    ASSERT_TRUE(file.ReadPeaks(65536, 0, 0, block, range));
    EXPECT_EQ(std::memcmp(block, vector.bytes.data() + kHeader + 2 * 8192, 4096), 0) << "level 1 is page 2";
    EXPECT_EQ(range.GetRight().Ticks(), kFrames);
    // Frame 262143 is the last that level 0's first page covers (1024 entries of 256), and channel
    // 1 begins 4096 bytes into it.
    ASSERT_TRUE(file.ReadPeaks(256, 1, kFrames - 1, block, range));
    EXPECT_EQ(std::memcmp(block, vector.bytes.data() + kHeader + 4096, 4096), 0) << "level 0 is page 0";
    // Closed because the next writing opens the same path again.
    file.Close();

    // A last fine entry that is not full reaches the coarse level on both paths.
    std::vector<std::vector<int>> partial { Wave(300) };
    // Of 300 frames, 256 fill the first fine entry and 44 are left for the second. The lowest
    // value sits in the very last frame, and the wave itself never goes below -30000, so level 1
    // can only get -32768 from that unfilled entry.
    partial[0][2 * 299] = -32768;
    Kernel::OverrideSSEAvailable(true);
    Write(vector, 2, partial);
    Kernel::OverrideSSEAvailable(false);
    Write(plain, 2, partial);
    Kernel::OverrideSSEAvailable(std::nullopt);
    EXPECT_TRUE(vector.bytes == plain.bytes);
    EXPECT_EQ(ValueAt(vector.bytes, kHeader + 8192), -32768) << "level 1's minimum";

    // Random buffers of random lengths.
    std::mt19937 random(7);
    std::vector<std::vector<int>> noise;
    for (int b = 0; b < 40; ++b) {
        std::vector<int> values(size_t(random() % 3000) * 2);
        for (int& v : values)
            v = int(random() % 65536) - 32768;
        noise.push_back(values);
    }
    Kernel::OverrideSSEAvailable(true);
    Write(vector, 2, noise);
    Kernel::OverrideSSEAvailable(false);
    Write(plain, 2, noise);
    Kernel::OverrideSSEAvailable(std::nullopt);
    EXPECT_TRUE(vector.bytes == plain.bytes);
}

TEST(WaveformFile, EightBitMonoAndRefusedBuffers)
{
    Written w;
    Write(w, 1, { { 0, 255, 128 } }, AudioSample_UInt8);
    ASSERT_EQ(w.bytes.size(), kHeader + 4096 + 4096);
    // Eight-bit samples are centred on 128 and scaled by 256: 0 becomes -32768, and 255 becomes
    // 127 x 256 = 32512. A mono page is half a stereo one, 4096 bytes.
    EXPECT_EQ(ValueAt(w.bytes, kHeader), -32768);
    EXPECT_EQ(ValueAt(w.bytes, kHeader + 2048), 32512);

    CWaveformFile file;
    ASSERT_TRUE(file.Open(VnFromNativePath(w.folder.Native("other.mwf")).c_str(), true));
    ASSERT_TRUE(file.WriteHeader(Stream(2), Key(1)));
    // The header was written for two channels. Neither refused buffer adds frames or spoils the
    // file: it still finishes, with a total of 0.
    EXPECT_FALSE(file.AddSamples(*Buffer(1, AudioSample_Int16, { 1, 2 }))) << "another channel count";
    Kernel::CPtr<CAudioBuffer> floats(new CAudioBuffer);
    ASSERT_TRUE(floats->Create(4, 2, AudioSample_Float32, AudioLayout_Interleaved, true));
    EXPECT_FALSE(file.AddSamples(*floats));
    EXPECT_TRUE(file.Finish());
    EXPECT_EQ(file.GetTotalFrames(), 0);
}

TEST(WaveformFile, HeadersThatAreRefused)
{
    Written w;
    Write(w, 2, { Wave(1000) });
    const std::string good = w.bytes;
    struct Case
    {
        const char* what;
        size_t at;
        std::vector<BYTE> bytes;
    };
    // Byte 36 is the top byte of the eight-byte total at 29, so 0x80 there sets its sign. The
    // bytes 0, 1, 0, 0 at 45 make the second level 256, equal to the first. A header size of 77
    // ends where the key block begins.
    const std::vector<Case> cases {
        { "header size 0", 0, { 0, 0, 0, 0 } },
        { "header size 3", 0, { 3, 0, 0, 0 } },
        { "header size 28", 0, { 28, 0, 0, 0 } },
        { "header size 77 (no key block)", 0, { 77, 0, 0, 0 } },
        { "header size 2^31", 0, { 0, 0, 0, 0x80 } },
        { "identifier", 4, { 'X' } },
        { "version 2", 20, { 2 } },
        { "three channels", 21, { 3 } },
        { "no channels", 21, { 0 } },
        { "8-bit peaks", 25, { 8 } },
        { "negative total", 36, { 0x80 } },
        { "not complete", 37, { 0 } },
        { "no levels", 41, { 0, 0, 0, 0 } },
        { "levels not increasing", 45, { 0, 1, 0, 0 } },
        { "key block version 3", 77, { 3 } },
    };
    const std::string native = w.folder.Native("sound.mwf");
    for (const Case& c : cases) {
        std::string bytes = good;
        std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        TestSupport::WriteFileBytes(native, bytes);
        CWaveformFile file;
        EXPECT_FALSE(file.Open(w.path.c_str(), false)) << c.what;
    }
    // Pages cut short, or fewer than the frames fill.
    for (size_t cut : { kHeader + 8192 + 5000, kHeader + 8192 }) {
        // A thousand frames take one page per level. The first cut ends inside level 1's page, the
        // second leaves that page out altogether.
        TestSupport::WriteFileBytes(native, good.substr(0, cut));
        CWaveformFile file;
        EXPECT_FALSE(file.Open(w.path.c_str(), false)) << cut;
    }
    std::string more = good;
    // The sign bit stays clear, so this is not the negative total of the table; the file still has
    // just two pages.
    const LONGLONG huge = 0x7000000000000000LL;
    std::memcpy(more.data() + 29, &huge, 8);
    TestSupport::WriteFileBytes(native, more);
    CWaveformFile file;
    EXPECT_FALSE(file.Open(w.path.c_str(), false)) << "more frames than the pages hold";
}

TEST(WaveformFile, TilesAtCoarseScales)
{
    // Three million frames: a few pages of level 0 and one of level 1.
    constexpr LONGLONG kFrames = 3000000;
    std::vector<std::vector<int>> buffers;
    for (LONGLONG at = 0; at < kFrames; at += 100000)
        buffers.push_back(Wave(100000, at));
    Written w;
    Write(w, 2, buffers);
    CWaveformFile file;
    ASSERT_TRUE(file.Open(w.path.c_str(), false));
    Kernel::CPtr<CWaveform> tile;
    // The scale must lie above 256 samples a pixel: 256.0 is refused here, 256.5 is accepted
    // below.
    EXPECT_FALSE(file.CreatePeakWaveform(0, 256.0, 0, 10, tile)) << "no level finer than 256";

    // Each column against the samples it covers, read at level 0 (entries of
    // 256) and level 1 (65536): the peaks of whole entries around them.
    for (double scale : { 256.5, 1024.0, 70000.0 }) {
        const LONGLONG first = 7;
        const int pixels = 20;
        ASSERT_TRUE(file.CreatePeakWaveform(0, scale, first, pixels, tile)) << scale;
        auto* peaks = static_cast<CPeakWaveform*>(tile.Get());
        ASSERT_EQ(peaks->GetChannelCount(), 2);
        const LONGLONG entry = scale < 65536 ? 256 : 65536;
        for (int p = 0; p < pixels; ++p) {
            // The first pixel counts in columns, not samples. At 256.5 the first column runs from
            // sample 1795 to 2052; widened to whole entries of 256 that is 1792 to 2304.
            const LONGLONG a = LONGLONG(std::floor((first + p) * scale));
            const LONGLONG b = LONGLONG(std::ceil((first + p + 1) * scale));
            // The entries the column's samples fall in.
            const LONGLONG from = a / entry * entry;
            const LONGLONG to = std::min(kFrames, (b + entry - 1) / entry * entry);
            const std::vector<int> covered = Wave(to - from, from);
            int low = 32767, high = -32768;
            for (size_t i = 0; i < covered.size(); i += 2) {
                low = std::min(low, covered[i]);
                high = std::max(high, covered[i]);
            }
            // The limits are one-sided: a column may miss part of the widened stretch but may not
            // show a peak from outside it. The last check rejects a column left flat.
            EXPECT_GE(peaks->GetMins(0)[size_t(p)], low) << scale << " pixel " << p;
            EXPECT_LE(peaks->GetMaxs(0)[size_t(p)], high) << scale << " pixel " << p;
            EXPECT_LT(peaks->GetMins(0)[size_t(p)], peaks->GetMaxs(0)[size_t(p)]) << scale << " pixel " << p;
        }
    }
}

TEST(MediaFileKey, ChangesWithTheFileItsStreamAndItsEnd)
{
    TestSupport::TempFolder folder;
    std::string header(4096, 'h');
    // Both files have the same length and the same first 4096 bytes, so only what follows can tell
    // their keys apart.
    TestSupport::WriteFileBytes(folder.Native("a.avi"), header + std::string(200000, 'a'));
    TestSupport::WriteFileBytes(folder.Native("b.avi"), header + std::string(200000, 'b'));
    const std::wstring a = VnFromNativePath(folder.Native("a.avi")), b = VnFromNativePath(folder.Native("b.avi"));
    CMediaFileKey keyA, keyA1, keyB, again;
    ASSERT_TRUE(MakeMediaFileKey(a.c_str(), 0, keyA));
    ASSERT_TRUE(MakeMediaFileKey(a.c_str(), 1, keyA1));
    ASSERT_TRUE(MakeMediaFileKey(b.c_str(), 0, keyB));
    ASSERT_TRUE(MakeMediaFileKey(a.c_str(), 0, again));
    EXPECT_TRUE(keyA == again);
    EXPECT_TRUE(keyA != keyA1) << "another stream";
    EXPECT_TRUE(keyA != keyB) << "files sharing their first 4096 bytes";
    EXPECT_NE(keyA.GetShortHash(), keyB.GetShortHash());
    // The length stays the same and only the last byte changes.
    TestSupport::WriteFileBytes(folder.Native("a.avi"), header + std::string(199999, 'a') + "z");
    ASSERT_TRUE(MakeMediaFileKey(a.c_str(), 0, again));
    EXPECT_TRUE(keyA != again) << "a changed end";
    EXPECT_FALSE(MakeMediaFileKey(VnFromNativePath(folder.Native("none.avi")).c_str(), 0, again));

    EXPECT_EQ(std::wstring(MakeWaveformFileName(_T("/cache/"), _T("/media/Holiday clip.avi"), 0xABCD).GetString()),
              L"/cache/Holiday clip.avi0000abcd.mwf");
    // Each of these letters takes two bytes in UTF-8. 121 of them make 242, and with eight hex
    // digits and ".mwf" the name has 254 bytes; one letter more would make 256.
    const CString longName = MakeWaveformFileName(_T("/cache/"), CString(_T("/media/")) + CString(std::wstring(300, L'\u00e9').c_str()), 1);
    EXPECT_EQ(std::wstring(longName.GetString()), L"/cache/" + std::wstring(121, L'\u00e9') + L"00000001.mwf")
        << "shortened to 255 bytes";
}
