// The MPEG parser library by itself: pictures decoded on or reached by a
// seek equal ffmpeg's BGRA frames of the same file, audio read on or from a
// seek equals ffmpeg's 16-bit samples, each picture carries its GOP time
// code, and index files of the wrong form or naming bytes past the end are
// refused.
#include "ReaderMine.h"

#include <mvp5mi.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ReaderTest;

namespace {

// The entry points of the parser library, looked up by ordinal once and shared by the whole
// fixture. Every pointer starts as null and stays null if the library or an ordinal is not found,
// so a failed load shows up in the assertion in SetUp.
struct Library {
    MpegParserCreate create {};
    MpegParserFree free {};
    MpegParserOpen open {};
    MpegParserOpenIndexed openIndexed {};
    MpegParserReadAudio readAudio {};
    MpegParserSeekReadAudio seekReadAudio {};
    MpegParserSeekVideo seekVideo {};
    MpegParserNextPicture nextPicture {};

    Library()
    {
        HMODULE module = LoadLibraryW(MVP5MI_LIBRARY);
        if (!module)
            return;
        auto get = [&](auto& f, int ordinal) {
            // The pointer type is taken from the member passed in, so one lambda serves all the
            // signatures. MAKEINTRESOURCEA puts the ordinal in the place of a name, and the step
            // through void* keeps compilers from warning about a cast between unrelated function
            // types.
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(
                reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
        };
        get(create, MVP5MI_CREATE);
        get(free, MVP5MI_FREE);
        get(open, MVP5MI_OPEN);
        get(openIndexed, MVP5MI_OPEN_INDEXED);
        get(readAudio, MVP5MI_READ_AUDIO);
        get(seekReadAudio, MVP5MI_SEEK_READ_AUDIO);
        get(seekVideo, MVP5MI_SEEK_VIDEO);
        get(nextPicture, MVP5MI_NEXT_PICTURE);
    }
};

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty braces become a default iterator, which marks the end of the stream. A file that
    // cannot be opened gives an empty vector, so callers check the size.
    return { std::istreambuf_iterator<char>(in), {} };
}

class MpegParserLibrary : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made before the check for ffmpeg, because SetUp calls Path, which dereferences the
        // folder, even when the tests are to be skipped.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // 60 frames in GOPs of 12 with B pictures, time code starting at 01:00:00:00.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i",
                  "sine=r=44100:f=440:d=3", "-frames:v", "60", "-c:v", "mpeg2video", "-g", "12", "-bf", "2",
                  "-timecode", "01:00:00:00", "-c:a", "mp2", "-ac", "2", "-f", "vob", Path("clip.vob") });
        // Passthrough writes each decoded frame once, with none repeated or dropped to suit a
        // rate, so frame n starts at byte n * 12288 of the file.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-i", Path("clip.vob"), "-map", "0:v", "-vsync", "passthrough",
                  "-pix_fmt", "bgra", "-f", "rawvideo", Path("clip.bgra") });
        // Two interleaved 16-bit channels: one sample of both takes 4 bytes.
        RunTool({ "ffmpeg", "-v", "error", "-y", "-i", Path("clip.vob"), "-map", "0:a", "-f", "s16le",
                  Path("clip.s16") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The decoded file stands for the whole preparation: without ffmpeg it was never written.
        if (!std::filesystem::exists(Path("clip.bgra")))
            GTEST_SKIP() << "ffmpeg is not installed";
        // These are null when the library did not load; calling through them would crash the run
        // instead of failing the test.
        ASSERT_TRUE(library.create && library.seekVideo && library.nextPicture && library.seekReadAudio);
        frames = ReadAll(Path("clip.bgra"));
        samples = ReadAll(Path("clip.s16"));
        context = library.create(nullptr, nullptr);
        ASSERT_EQ(0, library.open(context, Path("clip.vob").c_str()));
        ASSERT_EQ(64, context->width);
        ASSERT_EQ(48, context->height);
        // 60 frames of 12288 bytes, 737280 in all. PictureIs compares inside this buffer without a
        // bounds check of its own, so frame numbers given to it must lie in 0 to 59.
        ASSERT_EQ(60 * 64 * 48 * 4, long(frames.size()));
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed assertion in SetUp, when no context may have
        // been created.
        if (context)
            library.free(context);
    }
    static std::string Path(const std::string& name) { return folder->Native(name); }

    bool PictureIs(int frame) const
    {
        const size_t size = 64 * 48 * 4;
        // The frame number is compared as well as the pixels, and the null test comes first so
        // that memcmp is not reached without a picture. Frame 2, for example, is compared with the
        // bytes from 24576 on.
        return context->picture && context->pictureFrame == frame
               && std::memcmp(context->picture, frames.data() + size * size_t(frame), size) == 0;
    }

    static TestSupport::TempFolder* folder;
    static Library library;
    std::vector<uint8_t> frames, samples;
    MpegParserContext* context {};
};

TestSupport::TempFolder* MpegParserLibrary::folder = nullptr;
Library MpegParserLibrary::library;

TEST_F(MpegParserLibrary, PicturesDecodedOnEqualFfmpegs)
{
    EXPECT_EQ(60, context->frameCount);
    ASSERT_EQ(0, library.seekVideo(context, 0));
    EXPECT_TRUE(PictureIs(0));
    EXPECT_EQ(0, context->frameOffset);
    for (int f = 1; f < 60; ++f) {
        ASSERT_EQ(0, library.nextPicture(context)) << f;
        EXPECT_TRUE(PictureIs(f)) << f;
    }
    // After frame 59 there is nothing to decode: 1 reports the end, where 0 means a picture was
    // delivered.
    EXPECT_EQ(1, library.nextPicture(context));
}

TEST_F(MpegParserLibrary, SeeksLandOnTheExactFrame)
{
    // Key pictures, B pictures before and after them, backwards and forwards.
    for (int f : { 37, 12, 11, 13, 59, 0, 24, 23, 1, 47, 30 }) {
        ASSERT_EQ(0, library.seekVideo(context, f)) << f;
        EXPECT_TRUE(PictureIs(f)) << f << " gave " << context->pictureFrame;
        // A step on after each seek shows that the seek left the decoder able to continue, not
        // merely holding one right picture. After 59 the step must report the end.
        ASSERT_EQ(f == 59 ? 1 : 0, library.nextPicture(context)) << f;
        if (f < 59) {
            EXPECT_TRUE(PictureIs(f + 1)) << f + 1;
        }
    }
    // Frames run from 0 to 59, so the first number past each end is refused.
    EXPECT_EQ(1, library.seekVideo(context, 60));
    EXPECT_EQ(1, library.seekVideo(context, -1));
}

TEST_F(MpegParserLibrary, EachPictureCarriesItsTimeCode)
{
    ASSERT_EQ(0, library.seekVideo(context, 0));
    for (int f = 0; f < 60; ++f) {
        if (f) {
            ASSERT_EQ(0, library.nextPicture(context));
        }
        // The time code as a count of pictures at 25 a second: 01:00:00:00 is 90000, and frame 29
        // at 01:00:01:04 is 3601 * 25 + 4 = 90029.
        const int number = ((context->timeCodeHours * 60 + context->timeCodeMinutes) * 60 + context->timeCodeSeconds) * 25
                           + context->timeCodePictures;
        EXPECT_EQ(3600 * 25 + f, number) << f;
    }
    // The same code after a direct seek: 29 is 25 + 4, one second and four pictures.
    ASSERT_EQ(0, library.seekVideo(context, 29));
    EXPECT_EQ(1, context->timeCodeSeconds);
    EXPECT_EQ(4, context->timeCodePictures);
}

TEST_F(MpegParserLibrary, AudioReadOnAndFromSeeksEqualsFfmpegs)
{
    ASSERT_TRUE(context->hasAudio && context->stereo);
    const long long total = (long long)samples.size() / 4;
    // The parser's count may differ from ffmpeg's by up to one MPEG audio frame of 1152 samples.
    EXPECT_NEAR(double(total), double(context->sampleCount), 1152);
    // Here start and n count samples of both channels, while i runs over single shorts. With start
    // 5 and i 1 the wanted short lies at byte (5 * 2 + 1) * 2 = 22.
    auto expectSamples = [&](const std::vector<short>& got, long long start, int n) {
        for (int i = 0; i < n * 2; ++i) {
            short want;
            std::memcpy(&want, samples.data() + (size_t(start) * 2 + size_t(i)) * 2, 2);
            // Two decoders may round differently, so a difference of 1 is accepted.
            if (std::abs(got[size_t(i)] - want) > 1) {
                ADD_FAILURE() << "sample " << start + i / 2 << " channel " << i % 2 << ": " << got[size_t(i)]
                              << " for " << want;
                // The first difference ends the comparison; a shifted block would otherwise report
                // thousands.
                return;
            }
        }
    };
    // Spans of blocks, starts inside a block, backwards, then on from the last.
    for (auto [start, count] : std::vector<std::pair<long long, int>> { { 0, 1000 }, { 70000, 3000 }, { 1151, 2 },
                                                                        { 44100, 8192 }, { 5, 1 } }) {
        std::vector<short> got(size_t(count) * 2);
        ASSERT_EQ(count, library.seekReadAudio(context, got.data(), start, count)) << start;
        expectSamples(got, start, count);
        // This read names no position: it must go on where the seeking read stopped. After { 1151,
        // 2 }, which crosses from one 1152-sample frame to the next, it starts at 1153.
        ASSERT_EQ(count, library.readAudio(context, got.data(), count)) << start;
        expectSamples(got, start + count, count);
    }
    // At the end only what is there.
    std::vector<short> tail(20000);
    // 10000 samples are asked for with 100 left, so the call returns 100. The buffer still has
    // room for all 10000 in two channels.
    EXPECT_EQ(total - (total - 100), library.seekReadAudio(context, tail.data(), total - 100, 10000));
}

TEST_F(MpegParserLibrary, IndexFilesOfTheWrongFormAreRefused)
{
    const auto fileSize = (long long)std::filesystem::file_size(Path("clip.vob"));
    // Writes the magic and then each value as 8 bytes, lowest first. The unsigned cast makes -1
    // come out as eight bytes of FF.
    auto write = [&](const std::string& magic, std::vector<long long> values) {
        std::ofstream out(Path("clip.idx"), std::ios::binary | std::ios::trunc);
        out.write(magic.data(), std::streamsize(magic.size()));
        for (long long v : values)
            for (int i = 0; i < 8; ++i)
                out.put(char((unsigned long long)v >> (8 * i)));
    };
    const std::string media = Path("clip.vob");
    struct Case {
        const char* what;
        std::string magic;
        std::vector<long long> values;
        int result;
    };
    // The values are the frame count, a second count, the number of key pictures, and a frame and
    // byte position for each. The limits themselves are already outside: frame 60 of 60 and a
    // position equal to the file size are refused.
    const Case cases[] = {
        { "counts only", "VNMPGIX1", { 60, 1000, 0 }, 0 },
        { "a key picture", "VNMPGIX1", { 60, 1000, 1, 0, 0 }, 0 },
        { "another magic", "VNMPGIX2", { 60, 1000, 0 }, 1 },
        { "short", "VNMPGIX1", { 60, 1000 }, 1 },
        { "a position past the end", "VNMPGIX1", { 60, 1000, 1, 0, fileSize }, 1 },
        { "a frame past the count", "VNMPGIX1", { 60, 1000, 1, 60, 0 }, 1 },
        { "more keys than frames", "VNMPGIX1", { 2, 1000, 1LL << 40 }, 1 },
        { "a negative count", "VNMPGIX1", { -1, 1000, 0 }, 1 },
    };
    for (const Case& c : cases) {
        write(c.magic, c.values);
        MpegParserContext* indexed = library.create(nullptr, nullptr);
        // The index does not name its media file, so the context is told beforehand. It holds a
        // bare pointer here, which is why the string lives outside the loop.
        indexed->fileName = media.c_str();
        EXPECT_EQ(c.result, library.openIndexed(indexed, nullptr, Path("clip.idx").c_str(), 1)) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(c.values[0], indexed->frameCount) << c.what;
            // With one key picture listed, or none, frame 40 must still be reachable.
            ASSERT_EQ(0, library.seekVideo(indexed, 40)) << c.what;
        }
        // The context belongs to the caller whether or not the index was accepted.
        library.free(indexed);
    }
}

} // namespace
