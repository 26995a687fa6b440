// PCM sound of AVI files read through the engine's own parser: the samples ffmpeg
// decodes from the same file, whatever order the requests come in, and the
// statuses of sound the reader does not read.
#include "ReaderMine.h"
#include "RiffWriter.h"

#include "readers/Miner.h"
#include "readers/MinerTypes.h"

#include "engine/formats/AudioStreamInfoArray.h"

#include <Common/FileName.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;

class AviAudioReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // PAL DV with stereo sound beside it: one chunk of 1,920 samples a frame.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25", "-f", "lavfi", "-i",
                  "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*1234*t):s=48000", "-t", "1", "-c:v", "dvvideo",
                  "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", Path("pal.avi") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    static CString Name(const std::string& name) { return CString(Path(name).c_str()); }

    static CAudioStreamInfo Described(ReaderMine& mine, const std::string& name, LONG stream)
    {
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        EXPECT_EQ(S_OK, mine.Formats(Name(name), info));
        if (!info || !info->GetAudioStream(stream))
            return {};
        return *info->GetAudioStream(stream)->GetAudioFormat(0);
    }

    // A description made by hand, as the file stands now.
    static CAudioStreamInfo Describe(const std::string& name, LONG channels, LONG bits, LONG rate = 8000)
    {
        CAudioStreamInfo audio;
        audio.SetMinerType(Miner_Avi);
        CPCMFormat pcm;
        pcm.SetSampleRate(rate);
        pcm.SetBitsPerSample(bits);
        pcm.SetChannelCount(channels);
        audio.SetPCMFormat(pcm);
        FILETIME created {}, accessed {}, written {};
        EXPECT_TRUE(QCFileName::GetFileTime(Name(name), &created, &accessed, &written));
        audio.SetModifiedTime(written);
        return audio;
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* AviAudioReader::folder = nullptr;

// An AVI of one "auds" stream: its format tag, channels, bits, block alignment
// (the stream header's sample size too) and its chunks, with an "idx1" index.
Bytes SoundAvi(uint16_t tag, uint16_t channels, uint16_t bits, uint16_t align, const std::vector<Bytes>& chunks)
{
    uint32_t length = 0;
    for (const Bytes& c : chunks)
        length += uint32_t(c.size() / align);
    RiffWriter w;
    const size_t riff = w.Begin("RIFF", "AVI ");
    const size_t hdrl = w.Begin("LIST", "hdrl");
    MainHeader(w, 1, 1);
    const size_t strl = w.Begin("LIST", "strl");
    const size_t strh = w.Begin("strh");
    w.Code("auds");
    w.U32(0);
    w.U32(0);
    w.U16(0);
    w.U16(0);
    for (uint32_t value : { 0u, 1u, 8000u, 0u, length, 0u, 0xFFFFFFFFu, uint32_t(align) })
        w.U32(value);
    w.Zeros(8);
    w.End(strh);
    const size_t strf = w.Begin("strf");
    w.U16(tag), w.U16(channels), w.U32(8000), w.U32(8000u * align), w.U16(align), w.U16(bits), w.U16(0);
    w.End(strf);
    w.End(strl);
    w.End(hdrl);
    const size_t movi = w.Begin("LIST", "movi");
    std::vector<std::pair<uint32_t, uint32_t>> index;
    for (const Bytes& chunk : chunks) {
        index.emplace_back(uint32_t(w.Position() - movi - 8), uint32_t(chunk.size()));
        w.Chunk("00wb", chunk);
    }
    w.End(movi);
    const size_t idx1 = w.Begin("idx1");
    for (const auto& [offset, size] : index) {
        w.Code("00wb");
        w.U32(0x10);
        w.U32(offset);
        w.U32(size);
    }
    w.End(idx1);
    w.End(riff);
    return w.Bytes();
}

Bytes Counting(size_t from, size_t count)
{
    Bytes data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = uint8_t(from + i);
    return data;
}

TEST_F(AviAudioReader, RequestsInAnyOrderGiveTheSamplesFfmpegDecodes)
{
    if (!std::filesystem::exists(Path("pal.avi")))
        GTEST_SKIP() << "ffmpeg is not installed";
    std::string raw;
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-i", Path("pal.avi"), "-map", "0:a", "-f", "s16le", "-" }, &raw));
    const Bytes all(raw.begin(), raw.end());
    const LONGLONG total = LONGLONG(all.size() / 4);
    ASSERT_EQ(48000, total);

    ReaderMine mine;
    const CAudioStreamInfo audio = Described(mine, "pal.avi", 1);
    ASSERT_EQ(Miner_Avi, audio.GetMinerType());
    ASSERT_EQ(total, audio.GetSampleCount());
    // The mine asks for blocks of 8,192 samples, each across several chunks of
    // 1,920: the order below makes the reader walk back from the end of the
    // stream, count anew from the start and go on forward.
    const struct {
        LONGLONG start, end;
        const char* what;
    } requests[] = {
        { 41000, 41100, "the last block first" },
        { 25000, 25100, "a block in the second half of what was passed: walks back" },
        { 100, 200, "back near the start: counts anew" },
        { 9000, 17000, "on forward across two blocks" },
        { 1919, 1921, "the last sample of the first chunk and the first of the second" },
        { 0, total, "the whole stream" },
        { total - 100, total + 500, "past the end: only what the stream has" },
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.what);
        Bytes ours;
        ASSERT_EQ(S_OK, mine.Audio(Name("pal.avi"), audio, r.start, r.end, ours, 1));
        const LONGLONG end = std::min(r.end, total);
        const Bytes expected(all.begin() + long(r.start * 4), all.begin() + long(end * 4));
        EXPECT_TRUE(ours == expected) << ours.size() << " bytes, " << expected.size() << " expected";
    }
}

TEST_F(AviAudioReader, SoundItDoesNotReadIsRefused)
{
    const struct {
        const char* name;
        uint16_t tag, channels, bits, align;
        LONG describedBits;
        LONGLONG start, end;
        LONG status;
        size_t samples;  // from start
    } cases[] = {
        { "pcm8.avi", 1, 1, 8, 1, 8, 0, 30, S_OK, 30 },
        { "tail.avi", 1, 1, 8, 1, 8, 25, 50, S_OK, 5 },
        // The mine asks for the block around it: the stream ends before.
        { "beyond.avi", 1, 1, 8, 1, 8, 40, 50, S_OK, 0 },
        { "pcm24.avi", 1, 1, 24, 3, 24, 0, 10, LONG(E_FAIL), 0 },
        { "adpcm.avi", 2, 1, 4, 256, 16, 0, 10, LONG(E_FAIL), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(c.name), SoundAvi(c.tag, c.channels, c.bits, c.align, { Counting(0, 12), Counting(12, 18) }));
        ReaderMine mine;
        Bytes ours;
        EXPECT_EQ(c.status, mine.Audio(Name(c.name), Describe(c.name, c.channels, c.describedBits), c.start, c.end, ours));
        EXPECT_TRUE(ours == Counting(size_t(c.start), c.samples));
    }
}

// A header whose block alignment is smaller than the samples it describes: each
// chunk gives what it holds of whole samples, nothing from beyond it.
TEST_F(AviAudioReader, SamplesLargerThanTheBlockAlignmentStayInsideTheirChunk)
{
    WriteBytes(Path("narrow.avi"), SoundAvi(1, 2, 16, 1, { Counting(0, 12), Counting(12, 18) }));
    ReaderMine mine;
    Bytes ours;
    // 12 "samples" of one byte in the first chunk: 3 of four bytes, then 4 more.
    EXPECT_EQ(S_OK, mine.Audio(Name("narrow.avi"), Describe("narrow.avi", 2, 16), 0, 30, ours));
    Bytes expected = Counting(0, 12);
    const Bytes second = Counting(12, 16);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(ours == expected) << ours.size();
}

TEST_F(AviAudioReader, AFileChangedSinceItsDescriptionIsNotReadAgain)
{
    WriteBytes(Path("changing.avi"), SoundAvi(1, 1, 8, 1, { Counting(0, 12), Counting(12, 18) }));
    const CAudioStreamInfo audio = Describe("changing.avi", 1, 8);
    ReaderMine mine;
    Bytes ours;
    WriteBytes(Path("missing.avi"), {});
    EXPECT_EQ(LONG(OLE_E_ADVF), mine.Audio(Name("missing.avi"), Describe("missing.avi", 1, 8), 0, 5, ours));
    std::filesystem::last_write_time(Path("changing.avi"),
                                     std::filesystem::last_write_time(Path("changing.avi")) + std::chrono::seconds(5));
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), mine.Audio(Name("changing.avi"), audio, 0, 5, ours));
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), mine.Audio(Name("changing.avi"), audio, 5, 10, ours));
}

} // namespace
