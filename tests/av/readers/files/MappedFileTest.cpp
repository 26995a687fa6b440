// The mapped file reader: one mapping per path shared by its readers, views shared
// and let go, reads across view boundaries and short at the end of the file.
#include "ReaderMine.h"

#include "readers/mapped/FileMapping.h"
#include "readers/mapped/FileMappingCache.h"
#include "readers/mapped/MappedFile.h"

#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

class MappedFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // Two and a half views, each byte telling its position.
        bytes.resize(0x280000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + (i >> 16));
        path = folder.Native("data.bin");
        WriteBytes(path, bytes);
        wide = CString(path.c_str());
    }

    // Reads count bytes at a position: the bytes got, or nothing when the read failed.
    std::vector<uint8_t> ReadAt(CMappedFile& file, LONGLONG position, DWORD count, bool* ok = nullptr)
    {
        std::vector<uint8_t> out(count);
        DWORD got = 0;
        const bool read = file.Seek(position) && file.Read(out.data(), count, got);
        if (ok)
            *ok = read;
        out.resize(got);
        return out;
    }
    std::vector<uint8_t> Expected(size_t position, size_t count)
    {
        count = std::min(count, bytes.size() - position);
        return std::vector<uint8_t>(bytes.begin() + long(position), bytes.begin() + long(position + count));
    }

    TestSupport::TempFolder folder;
    std::vector<uint8_t> bytes;
    std::string path;
    CString wide;
};

TEST_F(MappedFile, ReadersOfOnePathShareItsMappingAndViews)
{
    const size_t before = CFileMappingCache::Instance().GetMappingCount();
    CMappedFile first, second;
    ASSERT_TRUE(first.Open(wide));
    ASSERT_TRUE(second.Open(wide));
    EXPECT_EQ(first.GetMapping(), second.GetMapping());
    EXPECT_EQ(before + 1, CFileMappingCache::Instance().GetMappingCount());
    // Both at position 0: one view.
    EXPECT_EQ(1u, first.GetMapping()->GetViewCount());
    ASSERT_TRUE(second.Seek(0x180000));
    EXPECT_EQ(2u, first.GetMapping()->GetViewCount());

    first.Close();
    EXPECT_EQ(Expected(0x180010, 64), ReadAt(second, 0x180010, 64));
    EXPECT_EQ(Expected(5, 64), ReadAt(second, 5, 64));
    second.Close();
    EXPECT_EQ(before, CFileMappingCache::Instance().GetMappingCount());
}

TEST_F(MappedFile, PathsDifferingInCaseGetMappingsOfTheirOwn)
{
    const std::string upper = folder.Native("DATA.bin");
    WriteBytes(upper, bytes);
    CMappedFile lower, other;
    ASSERT_TRUE(lower.Open(wide));
    ASSERT_TRUE(other.Open(CString(upper.c_str())));
    EXPECT_NE(lower.GetMapping(), other.GetMapping());
}

TEST_F(MappedFile, ReadsCrossViewsAndEndShortAtTheEndOfTheFile)
{
    CMappedFile file;
    ASSERT_TRUE(file.Open(wide));
    const DWORD view = file.GetMapping()->GetViewSize();
    ASSERT_EQ(0u, view % 0x100000);
    const struct {
        LONGLONG position;
        DWORD count;
        size_t got;
    } cases[] = {
        { LONGLONG(view) - 10, 20, 20 },          // 10 bytes from each view
        { 0, DWORD(bytes.size()), bytes.size() },  // the whole file in one read
        { LONGLONG(bytes.size()) - 40, 100, 40 },  // short at the end, and true
        { LONGLONG(bytes.size()) - 1, 1, 1 },
        { 12345, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        bool ok = false;
        const auto got = ReadAt(file, c.position, c.count, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.got, got.size());
        EXPECT_TRUE(got == Expected(size_t(c.position), c.count));
    }
    // Skip and Tell move from the current position.
    ASSERT_TRUE(file.Seek(100));
    ASSERT_TRUE(file.Skip(LONGLONG(view)));
    LONGLONG at = 0;
    ASSERT_TRUE(file.Tell(at));
    EXPECT_EQ(LONGLONG(view) + 100, at);
}

TEST_F(MappedFile, SeekBeyondTheFileLeavesNoCurrentView)
{
    CMappedFile file;
    ASSERT_TRUE(file.Open(wide));
    EXPECT_FALSE(file.Seek(LONGLONG(bytes.size()) + 1));
    LONGLONG at = 0;
    EXPECT_FALSE(file.Tell(at));
    EXPECT_FALSE(file.Skip(1));
    uint8_t byte = 0;
    DWORD got = 1;
    EXPECT_FALSE(file.Read(&byte, 1, got));
    EXPECT_EQ(0u, got);
    // An absolute seek brings it back.
    ASSERT_TRUE(file.Seek(3));
    ASSERT_TRUE(file.Read(&byte, 1, got));
    EXPECT_EQ(bytes[3], byte);
}

TEST_F(MappedFile, NameOutsideTheAnsiCodePageOpens)
{
    // The file is made by its UTF-8 name; the reader is given the wide one.
    std::filesystem::copy_file(path, folder.Root() / std::filesystem::path(u8"\u540d\u524d \u2603.bin"));
    CMappedFile file;
    ASSERT_TRUE(file.Open(CString(folder.Root().c_str()) + L"/\u540d\u524d \u2603.bin"));
    EXPECT_EQ(Expected(100, 8), ReadAt(file, 100, 8));
}

TEST_F(MappedFile, EmptyOrMissingFilesDoNotOpen)
{
    const std::string empty = folder.Native("empty.bin");
    WriteBytes(empty, {});
    const size_t before = CFileMappingCache::Instance().GetMappingCount();
    for (const std::string& name : { empty, folder.Native("missing.bin") }) {
        CMappedFile file;
        EXPECT_FALSE(file.Open(CString(name.c_str())));
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(before, CFileMappingCache::Instance().GetMappingCount());
}

} // namespace
