// The AVI parser: ffmpeg's files give the frames ffmpeg itself copies out, and
// hand-written files cover the OpenDML and legacy indexes, the chunks that are
// passed over, and damage of every index field.
#include "ReaderMine.h"
#include "RiffWriter.h"

#include "readers/avi/AviFile.h"
#include "readers/avi/AviVideoStream.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;

// Each byte is stream * 50 + n * 17 + i, cut to eight bits, so neighbouring frames already differ
// in their first byte and a read from the wrong place shows up in a comparison. Frame 1 of stream
// 10 starts at 500 + 17 = 517, which is stored as 5.
Bytes FrameBytes(int stream, int n, size_t size)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(stream * 50 + n * 17 + i);
    return data;
}

// Writes the 40 bytes of a BITMAPINFOHEADER for 64x48 at 24 bits, then extra zero bytes that are
// also counted in the size field at its start. An extra of 1 gives a 41-byte chunk, so the parser
// must step over a pad byte to reach what follows.
void BitmapFormat(RiffWriter& w, uint32_t extra = 0)
{
    const size_t at = w.Begin("strf");
    w.U32(40 + extra);
    w.U32(64);
    w.U32(48);
    w.U16(1);
    w.U16(24);
    w.Code("MJPG");
    w.Zeros(20 + extra);
    w.End(at);
}

// Selects what MakeOpenDML puts in "indx": entries that lead to further index chunks, or entries
// that lead straight to the frames.
enum class Index { Super, Direct };

// One video stream of five frames (sizes 7, 10, 13, 16, 19; frames 1 and 4 not key
// frames) with an OpenDML index: a super index over two standard index chunks, or a
// direct index of two-field entries.
struct OpenDMLFile {
    Bytes bytes;
    std::vector<Bytes> frames;
    // This and ix hold positions of chunk headers, so +4 is the chunk's size field and +8 the
    // first byte of its data. The damage cases count their offsets from here.
    size_t indx { 0 };
    // Both stay 0 for a direct index, which writes no "ix00" chunks.
    size_t ix[2] { 0, 0 };
};

// Positions are known only once the chunks have been written, so "indx" is first written with
// zeroed entries and patched at the end. The space reserved there must match the number of entries
// patched later.
OpenDMLFile MakeOpenDML(Index kind)
{
    OpenDMLFile file;
    RiffWriter w;
    const size_t riff = w.Begin("RIFF", "AVI ");
    // An unknown chunk of odd size ahead of the header list: the parser has to pass over its three
    // bytes and the pad byte to find "hdrl".
    w.Chunk("PrmA", { 1, 2, 3 });
    const size_t hdrl = w.Begin("LIST", "hdrl");
    MainHeader(w, 1);
    const size_t strl = w.Begin("LIST", "strl");
    w.Chunk("JUNK", { 1, 2, 3, 4, 5 });
    StreamHeader(w, "vids", "MJPG", 5);
    w.Chunk("JUNQ", { 0, 0 });
    BitmapFormat(w);
    file.indx = w.Begin("indx");
    if (kind == Index::Super) {
        // The index header is 24 bytes: longs per entry, sub-type, type, entries in use, chunk
        // code, then 12 more bytes. Four longs make the 16-byte super index entry.
        w.U16(4);
        w.U8(0);
        w.U8(0);
        w.U32(2);
        w.Code("00dc");
        w.Zeros(12);
        w.Zeros(2 * 16);
    } else {
        // Three longs per entry (position, size, position of the second field) make 12 bytes;
        // sub-type 1 marks the two-field layout and type 1 an index of chunks.
        w.U16(3);
        w.U8(1);
        w.U8(1);
        w.U32(5);
        w.Code("00dc");
        w.Zeros(12);
        w.Zeros(5 * 12);
    }
    w.End(file.indx);
    w.End(strl);
    const size_t odml = w.Begin("LIST", "odml");
    // The first four bytes are the total frame count, little-endian, so setting byte 0 is enough
    // for 5; the rest is reserved.
    Bytes dmlh(248);
    dmlh[0] = 5;
    w.Chunk("dmlh", dmlh);
    w.End(odml);
    w.End(hdrl);

    const size_t movi = w.Begin("LIST", "movi");
    std::vector<size_t> data;
    // Writes an "ix00" chunk for count frames from first on and returns the position of its
    // header. It reads data and file.frames, so those frames must have been written before the
    // call.
    auto standardIndex = [&](int first, int count) {
        const size_t at = w.Begin("ix00");
        w.U16(2);
        w.U8(0);
        w.U8(1);
        w.U32(uint32_t(count));
        w.Code("00dc");
        // The base that the entry offsets are added to: the start of the "LIST" header, which is
        // why movi is subtracted from every frame position below.
        w.U64(movi);
        w.U32(0);
        for (int n = first; n < first + count; ++n) {
            w.U32(uint32_t(data[size_t(n)] - movi));
            // The top bit marks a frame that is not a key frame and the low 31 bits are its size:
            // frame 1, of 10 bytes, is stored as 0x8000000A.
            w.U32(uint32_t(file.frames[size_t(n)].size()) | (n == 1 || n == 4 ? 0x80000000u : 0));
        }
        w.End(at);
        return at;
    };
    for (int n = 0; n < 5; ++n) {
        file.frames.push_back(FrameBytes(0, n, size_t(7 + 3 * n)));
        data.push_back(w.Chunk("00dc", file.frames.back()));
        // The first index lands between frames 2 and 3, inside "movi", so the frame data is not
        // one unbroken run of "00dc" chunks.
        if (kind == Index::Super && n == 2)
            file.ix[0] = standardIndex(0, 3);
    }
    if (kind == Index::Super)
        file.ix[1] = standardIndex(3, 2);
    w.End(movi);
    w.End(riff);

    // Skips the 8-byte chunk header and the 24-byte index header to the first entry. The damage
    // case that patches indx + 32 relies on the same sum.
    const size_t entries = file.indx + 8 + 24;
    if (kind == Index::Super) {
        for (int i = 0; i < 2; ++i) {
            w.Patch64(entries + size_t(i) * 16, file.ix[i]);
            w.Patch32(entries + size_t(i) * 16 + 8, 0x40);
            // The number of frames behind each entry, by which a frame is located: frame 4 is past
            // the 3 of the first entry, so it is entry 4 - 3 = 1 of the second index.
            w.Patch32(entries + size_t(i) * 16 + 12, i == 0 ? 3 : 2);
        }
    } else {
        // A base of zero makes the entry offsets below plain file positions, unlike the standard
        // indexes, which count from the "movi" list.
        w.Patch64(file.indx + 8 + 12, 0);
        for (size_t n = 0; n < 5; ++n) {
            w.Patch32(entries + n * 12, uint32_t(data[n]));
            w.Patch32(entries + n * 12 + 4, uint32_t(file.frames[n].size()) | (n == 1 || n == 4 ? 0x80000000u : 0));
            // The second field starts halfway through the frame, rounded down: 3 bytes in for the
            // 7 bytes of frame 0. The size beside it still covers both fields.
            w.Patch32(entries + n * 12 + 8, uint32_t(data[n] + file.frames[n].size() / 2));
        }
    }
    file.bytes = std::move(w.Bytes());
    return file;
}

// Eleven streams read through "idx1": video stream 0 (with a palette change), nine
// streams of an unknown type with empty formats, and audio stream 10 ("0A"); a LIST
// "INFO" between the header list and "movi"; odd sizes with pad bytes.
struct LegacyFile {
    Bytes bytes;
    std::vector<Bytes> video, audio;
    size_t idx1 { 0 };
    // Position of the "movi" code itself, 8 bytes after the list's header starts. Relative "idx1"
    // offsets count from here, so the first chunk has offset 4.
    size_t moviBase { 0 };
    // Position of the first 16-byte entry: code at +0, flags at +4, offset at +8, size at +12.
    size_t firstEntry { 0 };
};

// With absolute set, the "idx1" offsets are file positions; otherwise they count from moviBase.
// Everything else in the file is the same, so both forms must give the same frames.
LegacyFile MakeLegacy(bool absolute)
{
    LegacyFile file;
    RiffWriter w;
    const size_t riff = w.Begin("RIFF", "AVI ");
    const size_t hdrl = w.Begin("LIST", "hdrl");
    MainHeader(w, 11);
    // Streams 1 to 9 are there to push the sound to number 10, the first whose two-digit chunk
    // code needs a letter.
    for (int s = 0; s < 11; ++s) {
        const size_t strl = w.Begin("LIST", "strl");
        if (s == 0) {
            StreamHeader(w, "vids", "MJPG", 3);
            BitmapFormat(w, 1);
        } else if (s == 10) {
            StreamHeader(w, "auds", "\0\0\0\0", 2);
            // A 16-byte PCM format without the trailing extra-size field: tag 1, one channel,
            // 0x1F40 = 8000 samples and 0x3E80 = 16000 bytes a second, alignment 2, 16 bits.
            w.Chunk("strf", { 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0 });
            w.Chunk("strd", { 9, 8, 7 });
        } else {
            StreamHeader(w, "txts", "none", 0);
            w.Chunk("strf", {});
        }
        w.End(strl);
    }
    w.End(hdrl);
    const size_t info = w.Begin("LIST", "INFO");
    w.Chunk("ISFT", { 't', 'e', 's', 't', 0 });
    w.End(info);

    const size_t movi = w.Begin("LIST", "movi");
    file.moviBase = movi + 8;
    struct Entry {
        std::string id;
        size_t chunk;
        uint32_t size;
    };
    std::vector<Entry> entries;
    // Notes the position before writing, so the entry points at the chunk's header. The OpenDML
    // indexes point at the frame data instead.
    auto add = [&](const std::string& id, const Bytes& data) {
        const size_t at = w.Position();
        w.Chunk(id, data);
        entries.push_back({ id, at, uint32_t(data.size()) });
    };
    file.video = { FrameBytes(0, 0, 7), FrameBytes(0, 1, 8), FrameBytes(0, 2, 9) };
    file.audio = { FrameBytes(10, 0, 11), FrameBytes(10, 1, 4) };
    add("00dc", file.video[0]);
    add("0Awb", file.audio[0]);
    // A palette change between video frames 0 and 1. It must not be counted, or frame 1 would come
    // back as these four bytes.
    add("00pc", { 0, 1, 0, 0 });
    add("00dc", file.video[1]);
    // The same number in a small letter. The test expects sound frame 1 to be the "0Awb" chunk
    // after it, so this one must not count as stream 10.
    add("0awb", FrameBytes(99, 0, 5));
    add("0Awb", file.audio[1]);
    // An uncompressed-frame code, which still counts as video frame 2.
    add("00db", file.video[2]);
    w.End(movi);
    file.idx1 = w.Begin("idx1");
    file.firstEntry = w.Position();
    for (const Entry& e : entries) {
        w.Code(e.id);
        w.U32(0x10);
        w.U32(uint32_t(absolute ? e.chunk : e.chunk - file.moviBase));
        w.U32(e.size);
    }
    w.End(file.idx1);
    w.End(riff);
    file.bytes = std::move(w.Bytes());
    return file;
}

class AviParser : public testing::Test
{
protected:
    // Writing again under the same name replaces the file, so loops that use the default name keep
    // each CAviFile inside one pass.
    std::string Save(const Bytes& bytes, const std::string& name = "fixture.avi")
    {
        const std::string path = folder.Native(name);
        WriteBytes(path, bytes);
        return path;
    }
    // Asks for the size, then reads into a buffer of exactly that size. A failure gives a single
    // marker byte, 0xEE for the size and 0xEF for the read, which cannot equal an expected frame
    // because the shortest has 4 bytes.
    static Bytes Frame(CAviFile& avi, LONG stream, LONG n)
    {
        DWORD size = 0;
        if (!avi.GetFrameSize(stream, n, size))
            return { 0xEE };
        Bytes data(size);
        if (!avi.ReadFrame(stream, n, data.data(), size))
            return { 0xEF };
        return data;
    }

    // gtest builds a new fixture object for each test, so files of one test are not seen by
    // another.
    TestSupport::TempFolder folder;
};

TEST_F(AviParser, OpenDMLSuperIndexOverTwoStandardIndexes)
{
    const OpenDMLFile file = MakeOpenDML(Index::Super);
    CAviFile avi;
    ASSERT_TRUE(avi.Open(CString(Save(file.bytes).c_str())));
    EXPECT_FALSE(avi.IsLegacyIndex());
    EXPECT_EQ(5u, avi.GetTotalFrames());
    ASSERT_EQ(1, avi.GetStreamCount());
    EXPECT_EQ(2, avi.GetStream(0)->GetStreamType());
    // Agrees with the type byte written into "indx": 0 for an index of indexes, 1 for the direct
    // index in the next test.
    EXPECT_EQ(0, avi.GetStream(0)->GetIndexType());
    // Out of order, so that the standard index in use changes back and forth; frames
    // 1 and 4 carry the not-a-key-frame bit, which is not part of their size.
    for (LONG n : { 4, 0, 3, 1, 2 })
        EXPECT_EQ(file.frames[size_t(n)], Frame(avi, 0, n)) << n;
    DWORD size = 0;
    // The first number past the end, a negative one (the parameter is signed) and a stream that
    // does not exist.
    EXPECT_FALSE(avi.GetFrameSize(0, 5, size));
    EXPECT_FALSE(avi.GetFrameSize(0, -1, size));
    EXPECT_FALSE(avi.GetFrameSize(1, 0, size));
    // A buffer one byte short reads nothing.
    Bytes small(file.frames[3].size() - 1);
    EXPECT_FALSE(avi.ReadFrame(0, 3, small.data(), DWORD(small.size())));
}

TEST_F(AviParser, DirectIndexOfTwoFieldEntries)
{
    const OpenDMLFile file = MakeOpenDML(Index::Direct);
    CAviFile avi;
    ASSERT_TRUE(avi.Open(CString(Save(file.bytes).c_str())));
    EXPECT_EQ(1, avi.GetStream(0)->GetIndexType());
    for (LONG n = 0; n < 5; ++n)
        EXPECT_EQ(file.frames[size_t(n)], Frame(avi, 0, n)) << n;
    DWORD size = 0;
    EXPECT_FALSE(avi.GetFrameSize(0, 5, size));
}

TEST_F(AviParser, LegacyIndexFindsStreamTenByCapitalDigitsAndSkipsPaletteChanges)
{
    for (bool absolute : { false, true }) {
        SCOPED_TRACE(absolute ? "file positions" : "offsets from movi");
        const LegacyFile file = MakeLegacy(absolute);
        CAviFile avi;
        ASSERT_TRUE(avi.Open(CString(Save(file.bytes).c_str())));
        EXPECT_TRUE(avi.IsLegacyIndex());
        ASSERT_EQ(11, avi.GetStreamCount());
        // An unknown type such as "txts" gives 0, while "auds" gives 1 and "vids" 2. The stream
        // stays in the list, so later streams keep their numbers.
        EXPECT_EQ(0, avi.GetStream(5)->GetStreamType());
        EXPECT_EQ(0u, avi.GetStream(5)->GetFormatSize());
        EXPECT_EQ(1, avi.GetStream(10)->GetStreamType());
        EXPECT_EQ(Bytes({ 9, 8, 7 }), avi.GetStream(10)->GetStreamData());
        for (LONG n = 0; n < 3; ++n)
            EXPECT_EQ(file.video[size_t(n)], Frame(avi, 0, n)) << n;
        for (LONG n = 0; n < 2; ++n)
            EXPECT_EQ(file.audio[size_t(n)], Frame(avi, 10, n)) << n;
        DWORD size = 0;
        // The index has seven entries, but three belong to video and two to stream 10. Counting
        // the palette change or the "0awb" chunk would make one of these calls succeed.
        EXPECT_FALSE(avi.GetFrameSize(0, 3, size));
        EXPECT_FALSE(avi.GetFrameSize(10, 2, size));
        EXPECT_FALSE(avi.GetFrameSize(1, 0, size));
    }
}

TEST_F(AviParser, DamagedFieldsAreRefusedBeforeUse)
{
    struct Damage {
        const char* what;
        std::function<Bytes()> make;
        // False where the damage must already fail Open, as with a header or "idx1" chunk of
        // impossible size; true where the file still opens and the first frame has to be refused
        // instead.
        bool opens;
    };
    // Turns a patch function into a maker of damaged files. The inner lambda captures damage by
    // value because it runs after this call has returned.
    auto openDML = [](std::function<void(OpenDMLFile&, RiffWriter&)> damage) {
        return [damage] {
            OpenDMLFile file = MakeOpenDML(Index::Super);
            RiffWriter w;
            // The finished file is put into a fresh writer just to use its Patch functions at the
            // positions noted in file.
            w.Bytes() = file.bytes;
            damage(file, w);
            return w.Bytes();
        };
    };
    auto legacy = [](std::function<void(LegacyFile&, RiffWriter&)> damage) {
        return [damage] {
            LegacyFile file = MakeLegacy(false);
            RiffWriter w;
            w.Bytes() = file.bytes;
            damage(file, w);
            return w.Bytes();
        };
    };
    // Offsets follow the layouts above: in an "ix00" chunk, +10 is the sub-type, +12 the entry
    // count, +20 the base, +32 and +36 the first entry's offset and size. Several values are
    // chosen to wrap: 0x10000000 super entries of 16 bytes are 2^32 bytes, which is 0 in 32 bits,
    // and a base of 0xFFFFFFFFFFFFFF00 acts as -256 in a 64-bit sum.
    const Damage cases[] = {
        { "standard index cb below 24", openDML([](auto& f, auto& w) { w.Patch32(f.ix[0] + 4, 16); }), true },
        { "standard index entries beyond its chunk",
          openDML([](auto& f, auto& w) { w.Patch32(f.ix[0] + 12, 1000); }), true },
        { "standard index of another sub-type", openDML([](auto& f, auto& w) { w.Bytes()[f.ix[0] + 10] = 7; }),
          true },
        { "super index entry beyond the file",
          openDML([](auto& f, auto& w) { w.Patch64(f.indx + 32, 0x7FFFFFFFFFull); }), true },
        { "super index entries beyond its chunk",
          openDML([](auto& f, auto& w) { w.Patch32(f.indx + 12, 0x10000000); }), true },
        { "frame offset beyond the file",
          openDML([](auto& f, auto& w) { w.Patch32(f.ix[0] + 32, 0xFFFFFF00); }), true },
        { "frame size beyond the file",
          openDML([](auto& f, auto& w) { w.Patch32(f.ix[0] + 36, 0x7FFFFFF0); }), true },
        { "base offset beyond the file",
          openDML([](auto& f, auto& w) { w.Patch64(f.ix[0] + 20, 0xFFFFFFFFFFFFFF00ull); }), true },
        { "indx smaller than its header", openDML([](auto& f, auto& w) { w.Patch32(f.indx + 4, 8); }), false },
        { "strf larger than the file", openDML([](auto& f, auto& w) {
              // The strf chunk follows the 2-byte JUNQ chunk.
              const Bytes& b = w.Bytes();
              // A plain byte search from behind the 12-byte RIFF header. The file has one stream,
              // so the first match is its format chunk.
              for (size_t i = 12; i + 4 < b.size(); ++i)
                  if (std::equal(b.begin() + long(i), b.begin() + long(i) + 4, "strf")) {
                      // So close to 2^32 that adding the chunk's position in 32 bits would wrap to
                      // a small number and look as if it fitted.
                      w.Patch32(i + 4, 0xFFFFFFF0);
                      break;
                  }
              (void)f;
          }), false },
        { "idx1 larger than the file", legacy([](auto& f, auto& w) { w.Patch32(f.idx1 + 4, 0x7FFFFFF0); }),
          false },
        { "idx1 offset beyond the file",
          legacy([](auto& f, auto& w) { w.Patch32(f.firstEntry + 8, 0xFFFFFF00); }), true },
        { "idx1 entry disagreeing on code and size", legacy([](auto& f, auto& w) {
              // The entry now says "00db" and 5 bytes while the chunk itself says "00dc" and 7.
              w.Patch32(f.firstEntry + 12, 5);
              w.Bytes()[f.firstEntry + 3] = 'b';
          }), true },
        { "audio strf of 12 bytes", [] {
              LegacyFile file = MakeLegacy(false);
              const Bytes& b = file.bytes;
              RiffWriter w;
              w.Bytes() = b;
              // The audio format is the 16-byte strf after "auds"'s strh.
              for (size_t i = 12; i + 8 < b.size(); ++i)
                  if (std::equal(b.begin() + long(i), b.begin() + long(i) + 8, "strf\x10\0\0\0")) {
                      // Matching the size as well as the code picks out the sound format: the
                      // video one has 41 bytes and the others none. The chunk's data is left in
                      // place, so its last four bytes now lie where the next chunk header would
                      // start.
                      w.Patch32(i + 4, 12);
                      break;
                  }
              return w.Bytes();
          }, false },
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        CAviFile avi;
        const bool opened = avi.Open(CString(Save(damage.make()).c_str()));
        EXPECT_EQ(damage.opens, opened);
        if (opened) {
            // The damaged first frame is refused; nothing crashes, nothing is huge.
            DWORD size = 0;
            // Larger than the 7 bytes of the undamaged first frame, so a refusal does not come
            // merely from too small a buffer.
            Bytes buffer(64);
            const bool sized = avi.GetFrameSize(0, 0, size);
            const bool read = avi.ReadFrame(0, 0, buffer.data(), DWORD(buffer.size()));
            // Either call may be the one that refuses: some damage shows when the size is looked
            // up, some only when the data is read.
            EXPECT_FALSE(sized && read);
        }
    }
}

TEST_F(AviParser, TruncatedFilesNeverReadPastTheirEnd)
{
    const OpenDMLFile dml = MakeOpenDML(Index::Super);
    const LegacyFile old = MakeLegacy(true);
    for (const Bytes* whole : { &dml.bytes, &old.bytes }) {
        // Tries every third length from the empty file up, so cuts fall inside headers, index
        // entries and frame data while the size fields still describe the whole file.
        for (size_t cut = 0; cut < whole->size(); cut += 3) {
            const std::string path = Save(Bytes(whole->begin(), whole->begin() + long(cut)), "cut.avi");
            CAviFile avi;
            if (!avi.Open(CString(path.c_str())))
                continue;
            for (LONG s = 0; s < avi.GetStreamCount(); ++s)
                for (LONG n = 0; n < 6; ++n) {
                    Bytes buffer(64);
                    DWORD size = 0;
                    if (avi.GetFrameSize(s, n, size) && avi.ReadFrame(s, n, buffer.data(), 64)) {
                        // A frame that was really read lies inside the file and cannot be longer
                        // than what was kept of it.
                        EXPECT_LE(size, cut);
                    }
                }
        }
    }
}

// ffmpeg's own files: each stream's frames have the sizes and bytes ffmpeg copies
// out of them.
class AviFromFfmpeg : public AviParser
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps gtest from running the test body, so the tests below need no check
        // of their own.
        if (!TestSupport::HasProgram("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    // Packet sizes by stream, as ffmpeg's framemd5 lists them.
    static std::map<int, std::vector<DWORD>> PacketSizes(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-i", path, "-map", "0", "-c", "copy", "-f", "framemd5", "-" },
                        &text));
        std::map<int, std::vector<DWORD>> sizes;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string field[5];
            // The fields are stream, dts, pts, duration, size and hash. Five are read, so field 0
            // is the stream and field 4 the size; stoul ignores the padding blanks before the
            // number.
            for (auto& f : field)
                std::getline(fields, f, ',');
            sizes[std::stoi(field[0])].push_back(DWORD(std::stoul(field[4])));
        }
        return sizes;
    }
    static Bytes StreamBytes(const std::string& path, const std::string& map, const std::string& format)
    {
        std::string raw;
        EXPECT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-i", path, "-map", map, "-c", "copy", "-f", format, "-" }, &raw));
        return Bytes(raw.begin(), raw.end());
    }

    // A failed ASSERT leaves this function but not the test that called it, so the caller's next
    // lines still run.
    void ExpectFramesAsFfmpeg(const std::string& path)
    {
        const auto sizes = PacketSizes(path);
        CAviFile avi;
        ASSERT_TRUE(avi.Open(CString(path.c_str())));
        ASSERT_EQ(2, avi.GetStreamCount());
        ASSERT_EQ(2u, sizes.size());
        const char* maps[] = { "0:v", "0:a" };
        const char* formats[] = { "rawvideo", "s16le" };
        for (LONG s = 0; s < 2; ++s) {
            SCOPED_TRACE(s);
            Bytes ours;
            std::vector<DWORD> ourSizes;
            // Runs to the first frame number the parser refuses. Stopping too early is not an
            // error here but leaves ours shorter than ffmpeg's bytes, and the comparison below
            // then fails.
            for (LONG n = 0;; ++n) {
                DWORD size = 0;
                if (!avi.GetFrameSize(s, n, size))
                    break;
                Bytes frame(size);
                ASSERT_TRUE(avi.ReadFrame(s, n, frame.data(), size));
                ours.insert(ours.end(), frame.begin(), frame.end());
                ourSizes.push_back(size);
            }
            // Video frame by frame; audio as one byte stream.
            if (s == 0) {
                EXPECT_EQ(sizes.at(0), ourSizes);
            }
            EXPECT_TRUE(ours == StreamBytes(path, maps[s], formats[s]));
        }
    }
};

TEST_F(AviFromFfmpeg, MotionJPEGWithPCM)
{
    const std::string path = folder.Native("mjpeg.avi");
    ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10", "-f", "lavfi", "-i",
                      "sine=r=8000", "-t", "2", "-c:v", "mjpeg", "-c:a", "pcm_s16le", path }));
    ExpectFramesAsFfmpeg(path);
}

TEST_F(AviFromFfmpeg, DVInAvi)
{
    const struct {
        const char* name;
        const char* size;
        const char* rate;
        const char* pixels;
    } cases[] = {
        { "pal.avi", "720x576", "25", "yuv420p" },
        { "ntsc.avi", "720x480", "30000/1001", "yuv411p" },
    };
    // The DV encoder chooses its profile from size, rate and pixel format together, so the values
    // of a row belong together.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Native(c.name);
        ASSERT_TRUE(RunTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", std::string("testsrc2=s=") + c.size + ":r=" + c.rate,
                          "-f", "lavfi", "-i", "sine=r=48000", "-t", "0.3", "-c:v", "dvvideo", "-pix_fmt", c.pixels,
                          "-c:a", "pcm_s16le", "-ac", "2", path }));
        ExpectFramesAsFfmpeg(path);
        CAviFile avi;
        ASSERT_TRUE(avi.Open(CString(path.c_str())));
        DWORD size = 0;
        ASSERT_TRUE(avi.GetFrameSize(0, 0, size));
        // DV frames have a fixed size: 12 sequences of 150 blocks of 80 bytes make 144000 for PAL,
        // and 10 sequences make 120000 for NTSC. This checks the size without relying on ffmpeg's
        // listing.
        EXPECT_EQ(std::string(c.name) == "pal.avi" ? 144000u : 120000u, size);
    }
}

} // namespace
