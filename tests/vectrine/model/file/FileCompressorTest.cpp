/*
 * Checks the expansion of imploded streams and a plain file copy, working on real files in a
 * temporary folder. The input is given as hex or put together bit by bit, written to disk, and
 * then handed to the compressor by path. Results are judged twice: by the return value, which is
 * the number of bytes produced or -1, and by the file found afterwards. A failed call must leave
 * no output file behind, which is why the failure cases test for existence and not only for the
 * return value.
 */
#include "model/file/FileCompressor.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>
#include <vnpath.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using TestSupport::Bytes;

namespace {

// Bits packed first bit lowest, as the imploded stream holds them.
class BitPacker
{
public:
    // Starts a new byte whenever the bit count reaches a multiple of 8, so values may cross byte
    // edges. On a byte edge, Literal('H') puts a 0 bit and then 0x48, giving 0x90 and one zero bit
    // in the next byte.
    BitPacker& Put(unsigned value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if (m_count % 8 == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() |= static_cast<BYTE>(1 << (m_count % 8));
            ++m_count;
        }
        return *this;
    }
    // A 0 bit followed by eight plain bits, which is valid only when the stream's first byte is 0;
    // text-coded streams use codes of varying length.
    BitPacker& Literal(char c) { return Put(0, 1).Put(static_cast<unsigned char>(c), 8); }
    // The end code: a reference of length 519 (the last length code, sent as
    // seven zero bits, with all eight extra bits set).
    BitPacker& End() { return Put(1, 1).Put(0, 7).Put(0xFF, 8); }
    Bytes Take() const { return Bytes(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<BYTE> m_bytes;
    int m_count { 0 };
};

class FileCompressorTest : public testing::Test
{
protected:
    CString Path(const char* name) const { return CString(VnFromNativePath(m_folder.Native(name)).c_str()); }
    void Write(const char* name, const std::vector<BYTE>& bytes) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the compressor opens it.
        std::ofstream(m_folder.Native(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A missing file reads as an empty string, so Exists is needed to tell the two apart.
    std::string Read(const char* name) const
    {
        std::ifstream in(m_folder.Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const char* name) const { return std::filesystem::exists(m_folder.Native(name)); }

    // GoogleTest builds a new fixture for each test, so files do not carry over between tests,
    // though they do between the cases of one loop.
    TestSupport::TempFolder m_folder;
};

TEST_F(FileCompressorTest, ExpandsImplodedStreams)
{
    BitPacker literals;
    // The first byte selects uncoded literals and the second, 4, a 1 KB dictionary.
    literals.Put(0, 8).Put(4, 8).Literal('H').Literal('i').Literal('!').End();
    // In the back reference the length, 11, exceeds the distance, 2, so the copy has to read bytes
    // it has just written: "AI" grows to 13 characters. The last expected string gives its length,
    // 14, because it holds a zero byte.
    const struct {
        const char* name;
        Bytes packed;
        std::string expanded;
    } cases[] = {
        { "literals only", literals.Take(), "Hi!" },
        // Two literals and a reference of length 11 at distance 2.
        { "back reference", TestSupport::FromHex("00 04 82 24 25 8f 80 7f"), "AIAIAIAIAIAIA" },
        // Text-coded literals "the " (codes of 5, 6, 5 and 4 bits), a reference
        // of length 8 at distance 4, then bytes 0 and 255 (codes of 11 and 13
        // bits, the longest).
        { "text-coded literals", TestSupport::FromHex("01 04 0a c5 f6 f9 01 49 00 20 e0 1f"),
          std::string("the the the \x00\xff", 14) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("packed", c.packed);
        CFileCompressor compressor;
        EXPECT_EQ(compressor.Expand(Path("plain"), Path("packed")), int(c.expanded.size()));
        EXPECT_EQ(Read("plain"), c.expanded);
    }
}

TEST_F(FileCompressorTest, ExpansionPastTheBoundFailsAndLeavesNoFile)
{
    BitPacker packed;
    packed.Put(0, 8).Put(4, 8).Literal('H').Literal('i').Literal('!').End();
    Write("packed", packed.Take());
    CFileCompressor compressor;
    // The bound is inclusive: three bytes fit in 3 but not in 2. The larger bound runs first and
    // leaves a file, so the failing pass must also see to it that this older output is gone.
    for (int bound : { 3, 2 }) {
        SCOPED_TRACE(bound);
        const int expected = bound >= 3 ? 3 : -1;
        EXPECT_EQ(compressor.Expand(Path("plain"), Path("packed"), bound), expected);
        EXPECT_EQ(Exists("plain"), expected > 0);
    }
}

TEST_F(FileCompressorTest, DamagedInputFailsAndLeavesNoFile)
{
    const Bytes good = TestSupport::FromHex("00 04 82 24 25 8f 80 7f");
    // Codes a length of 3 at distance 1 while the output is still empty.
    BitPacker before;
    // A reference before anything was written.
    before.Put(0, 8).Put(4, 8).Put(1, 1).Put(3, 2).Put(3, 2).Put(0, 4);
    // The good stream's end code reaches into its last byte, so dropping that one byte is enough
    // to make it incomplete.
    const struct {
        const char* name;
        Bytes packed;
    } cases[] = {
        { "empty", Bytes() },
        { "cut short", Bytes(good.begin(), good.end() - 2) },
        { "no end code", Bytes(good.begin(), good.end() - 1) },
        { "dictionary of 8 KB", TestSupport::FromHex("00 07 82 24 25 8f 80 7f") },
        { "unknown literal coding", TestSupport::FromHex("02 04 82 24 25 8f 80 7f") },
        { "text-coded, cut inside a code", TestSupport::FromHex("01 04 0a c5 f6 f9 01 49 00 20") },
        { "reference before the start", before.Take() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("packed", c.packed);
        CFileCompressor compressor;
        EXPECT_EQ(compressor.Expand(Path("plain"), Path("packed")), -1);
        EXPECT_FALSE(Exists("plain"));
    }
}

TEST_F(FileCompressorTest, CopiesOrLeavesNothing)
{
    std::vector<BYTE> bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    Write("source", bytes);
    CFileCompressor compressor;
    EXPECT_EQ(compressor.Copy(Path("copy"), Path("source")), 100000);
    EXPECT_EQ(Read("copy"), Read("source"));
    // The source is missing, so the destination must not be created either.
    EXPECT_EQ(compressor.Copy(Path("none"), Path("missing")), -1);
    EXPECT_FALSE(Exists("none"));
}

} // namespace
