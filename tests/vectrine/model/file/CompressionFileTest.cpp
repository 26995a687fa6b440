// Block-compressed streams: the block layout written for each size, reading
// back, raw streams, seeks, and damaged or hostile block headers.
#include "model/file/CompressionFile.h"
#include "model/file/CompressorNone.h"
#include "model/file/CompressorZLib.h"

#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

using TestSupport::Bytes;

namespace {

// Half a mebibyte, 524288 bytes, of uncompressed data per block. The size cases below sit just
// under, on and just over this edge.
constexpr int kBlock = 0x80000;

// One header decoded from a stream. On disk it takes 32 bytes: size at 0, flags at 2, a 16-byte
// identifier at 4, packed at 20, unpacked at 24, kind at 28 and level at 30. dataAt is not stored;
// Blocks works it out as the header's offset plus its size field.
struct BlockHeader
{
    WORD size, flags;
    UINT packed, unpacked;
    WORD kind, level;
    size_t dataAt;
};

// The pattern repeats every 483 bytes and its values stay within 0 to 24, so zlib finds long
// matches in it.
std::vector<BYTE> Compressible(size_t size)
{
    std::vector<BYTE> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<BYTE>((i / 7) % 23 + (i % 3));
    return data;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<BYTE> Random(size_t size, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::vector<BYTE> data(size);
    for (auto& b : data)
        b = static_cast<BYTE>(rng());
    return data;
}

// Leaves the file positioned at its end. An empty file is not read at all, because an empty vector
// has no buffer to offer.
std::vector<BYTE> Contents(CFile& file)
{
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) {
        EXPECT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    }
    return bytes;
}

// The stream bytes of data written through a compression file.
std::vector<BYTE> Pack(const std::vector<BYTE>& data, int blockSize = kBlock, int level = 11)
{
    // mem is declared before the compression file that writes into it, so it is destroyed after
    // it.
    CMemFile mem;
    CCompressionFile file(&mem, false, blockSize);
    file.SetLevel(level);
    // Uneven writes, as an archive's buffer makes them.
    for (size_t at = 0; at < data.size();) {
        // 4109 bytes does not divide the default block size, so some writes straddle a block edge:
        // the 128th covers bytes 521843 to 525951 and crosses 524288.
        const size_t chunk = std::min<size_t>(4096 + 13, data.size() - at);
        file.Write(data.data() + at, static_cast<UINT>(chunk));
        at += chunk;
    }
    // Taken before the flush, so the length has to count uncompressed bytes, including those not
    // yet written to mem.
    EXPECT_EQ(file.GetLength(), data.size());
    // Has to come before mem is read, so that a last block shorter than blockSize is in the
    // returned stream.
    file.Flush();
    return Contents(mem);
}

// Reads until Read returns 0. A block that is refused therefore looks like the end of the data,
// and the caller gets just the bytes decoded before it.
std::vector<BYTE> Unpack(const std::vector<BYTE>& stream, int blockSize = kBlock)
{
    // CMemFile attaches to a writable buffer and does not copy it, so the const input is
    // duplicated and the copy has to outlive mem.
    std::vector<BYTE> copy = stream;
    CMemFile mem(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
    CCompressionFile file(&mem, false, blockSize);
    std::vector<BYTE> out;
    BYTE chunk[5000];
    while (UINT n = file.Read(chunk, sizeof chunk))
        out.insert(out.end(), chunk, chunk + n);
    return out;
}

// Walks the headers from one to the next without expanding anything. It checks only that a whole
// header fits and takes the sizes in it as given, so it suits streams made by Pack, not the
// damaged ones.
std::vector<BlockHeader> Blocks(const std::vector<BYTE>& stream)
{
    std::vector<BlockHeader> blocks;
    // The fields are little-endian: the bytes 00 00 08 00 read through dword as 0x80000.
    auto word = [&](size_t at) { return static_cast<WORD>(stream[at] | (stream[at + 1] << 8)); };
    auto dword = [&](size_t at) { return static_cast<UINT>(word(at) | (word(at + 2) << 16)); };
    for (size_t at = 0; at + 32 <= stream.size();) {
        // The string conversion stops at the zero byte that closes the 16-byte identifier field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[at + 4])), "CompressionFile");
        BlockHeader h { word(at), word(at + 2), dword(at + 20), dword(at + 24), word(at + 28), word(at + 30), 0 };
        h.dataAt = at + h.size;
        blocks.push_back(h);
        at = h.dataAt + h.packed;
    }
    return blocks;
}

// Writes the fields exactly as passed, even when they contradict each other, which is how the
// damaged cases are made. The fixed part is 32 bytes whatever size says; a larger size adds
// filler, so 40 gives eight bytes of 0xEE that a reader has to skip.
Bytes Header(WORD size, WORD flags, UINT packed, UINT unpacked, WORD kind, WORD level)
{
    Bytes b;
    b.Word(size).Word(flags).Ascii("CompressionFile").Byte(0).Dword(packed).Dword(unpacked).Word(kind).Word(level);
    for (int i = 32; i < size; ++i)
        b.Byte(0xEE);
    return b;
}

std::vector<BYTE> ZLib(std::string_view text)
{
    // compressBound gives the worst case for the buffer; compress2 then replaces size with the
    // bytes really used, and the vector is cut to that.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<BYTE> packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9), Z_OK);
    packed.resize(size);
    return packed;
}

std::string Text(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(CompressionFile, WritesOneBlockPerBlockSizeAndReadsThemBack)
{
    // Each case pairs an input size with the unpacked sizes expected in its headers. Empty input
    // gives no block, so the stream is empty too.
    const struct {
        size_t size;
        std::vector<UINT> blocks;
    } cases[] = {
        { 0, {} },
        { 1, { 1 } },
        { 0x7FFFF, { 0x7FFFF } },
        { 0x80000, { 0x80000 } },
        { 0x80001, { 0x80000, 1 } },
        { 3 * 0x80000 + 5, { 0x80000, 0x80000, 0x80000, 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<BYTE> data = Compressible(c.size);
        const std::vector<BYTE> stream = Pack(data);
        const std::vector<BlockHeader> blocks = Blocks(stream);
        ASSERT_EQ(blocks.size(), c.blocks.size());
        // Follows the end of the last block. Comparing it with the stream size shows that nothing
        // comes after the final block; with no blocks both are 0.
        size_t end = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const BlockHeader& h = blocks[i];
            EXPECT_EQ(h.size, 32);
            EXPECT_EQ(h.flags, 0x8000);
            EXPECT_EQ(h.kind, 2);
            EXPECT_EQ(h.level, 11);
            EXPECT_EQ(h.unpacked, c.blocks[i]);
            // Each block is a zlib stream of its own, made at zlib's level 9.
            ASSERT_GE(h.packed, 2u);
            // The top two bits of a zlib stream's second byte give the compression class. Both set
            // means the strongest class, which zlib writes for levels 7 to 9. The length check
            // above makes this index valid.
            EXPECT_EQ(stream[h.dataAt + 1] & 0xC0, 0xC0);
            std::vector<BYTE> out(h.unpacked);
            // In and out: uncompress takes the buffer's capacity here and leaves the number of
            // bytes produced.
            uLongf outSize = h.unpacked;
            EXPECT_EQ(uncompress(out.data(), &outSize, &stream[h.dataAt], h.packed), Z_OK);
            EXPECT_EQ(outSize, h.unpacked);
            end = h.dataAt + h.packed;
        }
        EXPECT_EQ(end, stream.size());
        EXPECT_EQ(Unpack(stream), data);

        // A newly opened file has to report the full uncompressed length before anything has been
        // read from it.
        std::vector<BYTE> copy = stream;
        CMemFile mem(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
        CCompressionFile file(&mem, false, kBlock);
        EXPECT_EQ(file.GetLength(), c.size);
    }
}

TEST(CompressionFile, IncompressibleFullBlockReadsBack)
{
    const std::vector<BYTE> data = Random(kBlock);
    const std::vector<BYTE> stream = Pack(data);
    const auto blocks = Blocks(stream);
    ASSERT_EQ(blocks.size(), 1u);
    // Random bytes do not shrink, and zlib's own framing is added to them. The reader must
    // therefore accept a packed size above the block size.
    EXPECT_GT(blocks[0].packed, static_cast<UINT>(kBlock));
    EXPECT_EQ(Unpack(stream), data);
}

TEST(CompressionFile, StreamWithoutHeaderIsReadRaw)
{
    // At 73 bytes the text is longer than a 32-byte header, so it is its content, not its length,
    // that rules out the block layout.
    const std::string text = "plain bytes of a stream written without compression, longer than a header";
    std::vector<BYTE> raw(text.begin(), text.end());
    CMemFile mem(raw.data(), static_cast<UINT>(raw.size()));
    CCompressionFile file(&mem, false, kBlock);
    EXPECT_FALSE(file.IsBlockLayout());
    EXPECT_EQ(file.GetLength(), text.size());
    char buffer[6] = {};
    // Seeking from the end works on a raw stream, here to 73 - 5 = 68. The block layout refuses
    // it, as the seek test below shows.
    EXPECT_EQ(file.Seek(-5, CFile::end), text.size() - 5);
    EXPECT_EQ(file.Read(buffer, 5), 5u);
    EXPECT_STREQ(buffer, "eader");
    file.SeekToBegin();
    EXPECT_EQ(Text(Unpack(raw)), text);
}

TEST(CompressionFile, HandMadeBlocksReadAsTheirHeadersAllow)
{
    const std::vector<BYTE> hello = ZLib("hello");
    // All these first headers are well formed, so the stream counts as blocks and a refused block
    // yields nothing instead of raw bytes. Stored data needs equal sizes, and zlib data must
    // expand to exactly the unpacked size. The packed size 0xFFFFFFF0 would wrap a 32-bit sum:
    // adding 32 gives 0x10. A bad second block does not take back the first.
    const struct {
        const char* name;
        Bytes stream;
        std::string expected;
    } cases[] = {
        { "stored block", Header(32, 0x8000, 5, 5, 1, 1).Append(Bytes().Ascii("hello")), "hello" },
        { "longer header skipped", Header(40, 0x8000, 5, 5, 1, 1).Append(Bytes().Ascii("hello")), "hello" },
        { "other flag bits ignored", Header(32, 0xC001, 5, 5, 1, 1).Append(Bytes().Ascii("hello")), "hello" },
        { "zlib kind 3", Header(32, 0x8000, UINT(hello.size()), 5, 3, 11).Append(hello), "hello" },
        { "level code 1 is stored", Header(32, 0x8000, 5, 5, 2, 1).Append(Bytes().Ascii("hello")), "hello" },
        { "stored sizes differ", Header(32, 0x8000, 5, 4, 1, 1).Append(Bytes().Ascii("hello")), "" },
        { "unknown kind", Header(32, 0x8000, 5, 5, 4, 1).Append(Bytes().Ascii("hello")), "" },
        { "zlib expands short", Header(32, 0x8000, UINT(hello.size()), 6, 2, 11).Append(hello), "" },
        { "zlib damaged", Header(32, 0x8000, 5, 5, 2, 11).Append(Bytes().Ascii("hello")), "" },
        { "unpacked beyond any expansion", Header(32, 0x8000, UINT(hello.size()), 0x7FFFFFFF, 2, 11).Append(hello), "" },
        { "packed beyond the stream", Header(32, 0x8000, 0xFFFFFFF0, 5, 1, 1).Append(Bytes().Ascii("hello")), "" },
        { "empty block", Header(32, 0x8000, 0, 0, 1, 1), "" },
        { "second block damaged",
          Header(32, 0x8000, 5, 5, 1, 1).Ascii("hello").Append(Header(32, 0x8000, 3, 9, 1, 1)).Ascii("abc"), "hello" },
        { "trailing bytes after a block", Header(32, 0x8000, 5, 5, 1, 1).Ascii("hello").Ascii("junk"), "hello" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(Unpack(c.stream)), c.expected);
    }
}

// Bit 15 of the flags, a header size of at least 32 and the exact identifier are all needed. If
// one fails, the whole stream comes back as data, header bytes included.
TEST(CompressionFile, InvalidHeaderMakesTheStreamRaw)
{
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        { "flag bit 15 clear", Header(32, 0x0000, 5, 5, 1, 1).Ascii("hello") },
        { "header size 0", Header(0, 0x8000, 5, 5, 1, 1).Ascii("hello") },
        { "header size below 32", Header(16, 0x8000, 5, 5, 1, 1).Ascii("hello") },
        { "other identifier", Bytes().Word(32).Word(0x8000).Ascii("CompressionFilf").Byte(0).Dword(5).Dword(5).Word(1).Word(1).Ascii("hello") },
        { "shorter than a header", Bytes().Word(32).Word(0x8000).Ascii("Compression") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast makes both sides plain byte vectors for the comparison.
        EXPECT_EQ(Unpack(c.stream), static_cast<const std::vector<BYTE>&>(c.stream));
    }
}

TEST(CompressionFile, SeeksWithinAndAcrossBlocks)
{
    constexpr int kSmall = 16;
    // 52 bytes in blocks of 16 give four blocks of 16, 16, 16 and 4 bytes.
    const std::vector<BYTE> data = Random(3 * kSmall + 4, 3);
    std::vector<BYTE> stream = Pack(data, kSmall);
    ASSERT_EQ(Blocks(stream).size(), 4u);
    CMemFile mem(stream.data(), static_cast<UINT>(stream.size()));
    CCompressionFile file(&mem, false, kSmall);

    BYTE b = 0;
    // The order matters, since each seek starts from where the previous read stopped. After the
    // byte at 40 is read the position is 41, so -38 from there lands on 3.
    const struct {
        LONGLONG offset;
        UINT from;
        ULONGLONG at;
    } seeks[] = {
        { 5, CFile::begin, 5 },     // within the first block, loaded by the seek
        { kSmall, CFile::begin, kSmall }, // the exact end of the current block
        { 40, CFile::begin, 40 },   // a later block: headers are scanned
        { -38, CFile::current, 3 }, // back to the first block
        { 51, CFile::begin, 51 },   // last byte
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.at);
        EXPECT_EQ(file.Seek(s.offset, s.from), s.at);
        EXPECT_EQ(file.GetPosition(), s.at);
        ASSERT_EQ(file.Read(&b, 1), 1u);
        EXPECT_EQ(b, data[s.at]);
        EXPECT_EQ(file.GetPosition(), s.at + 1);
    }
    // The last byte, 51, has just been read, so the position is 52 and nothing is left.
    EXPECT_EQ(file.Read(&b, 1), 0u);

    // Refused in turn: any seek from the end in the block layout, a position beyond the 52 bytes,
    // and a negative one.
    for (const auto& bad : { std::pair<LONGLONG, UINT>(0, CFile::end), { 60, CFile::begin }, { -1, CFile::begin } }) {
        try {
            file.Seek(bad.first, bad.second);
            ADD_FAILURE() << "seek " << bad.first << " from " << bad.second << " succeeded";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::badSeek);
            // MFC throws exceptions as pointers, so the handler has to release them with Delete.
            e->Delete();
        }
    }
    // A refused seek must leave the file usable.
    EXPECT_EQ(file.Seek(7, CFile::begin), 7u);
    ASSERT_EQ(file.Read(&b, 1), 1u);
    EXPECT_EQ(b, data[7]);
}

TEST(CompressionFile, ArchiveRoundTripsThroughBlocks)
{
    const std::vector<BYTE> big = Compressible(700000);
    std::vector<BYTE> stream;
    {
        CMemFile mem;
        CCompressionFile file(&mem, false, kBlock);
        file.SetLevel(11);
        CArchive ar(&file, CArchive::store);
        ar << CString(L"Spreads") << DWORD(0xC302855D);
        ar.Write(big.data(), static_cast<UINT>(big.size()));
        ar << 25;
        // Close empties the archive's buffer into the compression file, and only then can Flush
        // write out the last block. The other way round, the tail of the data would miss that
        // flush.
        ar.Close();
        file.Flush();
        stream = Contents(mem);
    }
    // The 700000 bytes and the few small values around them exceed one block of 524288 but not
    // two.
    EXPECT_EQ(Blocks(stream).size(), 2u);

    CMemFile mem(stream.data(), static_cast<UINT>(stream.size()));
    CCompressionFile file(&mem, false, kBlock);
    CArchive ar(&file, CArchive::load);
    CString name;
    DWORD magic = 0;
    int version = 0;
    std::vector<BYTE> back(big.size());
    ar >> name >> magic;
    EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), back.size());
    ar >> version;
    EXPECT_EQ(name, CString(L"Spreads"));
    EXPECT_EQ(magic, 0xC302855Du);
    EXPECT_EQ(back, big);
    EXPECT_EQ(version, 25);
}

TEST(CompressionFile, LevelCodesMapToZLibLevels)
{
    // Indexed by level code. Codes 3 to 11 map to zlib levels 1 to 9, code 2 maps to 5, and -1
    // marks codes with no zlib level.
    const int expected[] = { -1, -1, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1 };
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(CCompressorZLib::ZLibLevel(code), expected[code]) << code;

    // Every level code writes a stream that reads back; level code 1 stores.
    const std::vector<BYTE> data = Compressible(3000);
    for (int code = 1; code <= 11; ++code) {
        const std::vector<BYTE> stream = Pack(data, kBlock, code);
        EXPECT_EQ(Unpack(stream), data) << code;
        if (code == 1) {
            EXPECT_EQ(Blocks(stream)[0].packed, data.size());
        }
    }
}

TEST(CompressionFile, WriteWithoutACompressorFails)
{
    CMemFile mem;
    // With blocks of 16 bytes, writing 40 fills a block at once, so Write itself has to fail and
    // not leave the error to Flush.
    CCompressionFile file(&mem, false, 16);
    file.SetLevel(12);
    const std::vector<BYTE> data = Compressible(40);
    // The second pass shows that Flush fails as well after the failed Write. Not even a header may
    // reach mem.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                file.Write(data.data(), 40);
            else
                file.Flush();
            ADD_FAILURE() << "write with level code 12 succeeded";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::genericException);
            e->Delete();
        }
    }
    EXPECT_EQ(mem.GetLength(), 0u);
}

TEST(CompressionFile, CompressorsRefuseImpossibleSizes)
{
    CCompressorNone none;
    CCompressorZLib zlib(11);
    EXPECT_TRUE(none.CanExpand(5, 5));
    EXPECT_FALSE(none.CanExpand(5, 6));
    // Deflate cannot expand beyond about 1032 to 1, so 10 packed bytes allow at most 10320.
    EXPECT_TRUE(zlib.CanExpand(10, 10320));
    EXPECT_FALSE(zlib.CanExpand(10, 10321));
    EXPECT_FALSE(zlib.CanExpand(0, 1));
    int length = 0;
    EXPECT_EQ(zlib.Compress(reinterpret_cast<const BYTE*>("x"), length), nullptr);
    EXPECT_EQ(none.Decompress(nullptr, 1, 1), nullptr);
}
