// Shot files written and read back: the layout, shots picked by threshold,
// gap and peak, and the headers and lengths that are refused.
#include "caches/shots/ShotFile.h"

#include "ShotPositions.h"

#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace QuarnAV;

namespace {

// One fill byte throughout makes a key that can be built again after reading and compared with the
// one in the file.
CMediaFileKey ShotKey(BYTE fill)
{
    CMediaFileKey key;
    std::memset(key.bytes, fill, sizeof(key.bytes));
    return key;
}

std::wstring WriteShots(TestSupport::TempFolder& folder, const std::vector<std::pair<LONGLONG, double>>& records)
{
    const std::wstring path = VnFromNativePath(folder.Native("clip.sht"));
    CShotFile file;
    // EXPECT rather than ASSERT, since a fatal gtest assertion needs a function returning void;
    // after a failure the writing simply goes on.
    EXPECT_TRUE(file.Open(path.c_str(), true));
    EXPECT_TRUE(file.WriteHeader(ShotKey(3)));
    for (const auto& [position, value] : records)
        EXPECT_TRUE(file.AppendShot(position, value));
    // The header goes out before the first record and again after the last, once the number of
    // records is known; the first test reads that count back.
    EXPECT_TRUE(file.RewriteHeader());
    file.Close();
    return path;
}

} // namespace

TEST(ShotFile, ShotsPickedByThresholdGapAndPeak)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<LONGLONG, double>> records;
        double threshold;
        LONGLONG gap;
        std::vector<LONGLONG> shots;
    };
    // With a gap of 5, the record at 12 lies 2 past the one at 10 and is higher, so 12 stands for
    // both, while 30 lies 18 further on and is a shot of its own. In the last case position plus
    // gap would exceed the largest LONGLONG, and the shot is still expected.
    const std::vector<Case> cases {
        { "no records", {}, 0.3, 0, {} },
        { "gap 0: each record closes the one before", { { 5, 0.5 }, { 6, 0.6 }, { 7, 0.4 } }, 0.3, 0, { 5, 6 } },
        { "a higher value within the gap replaces", { { 10, 0.5 }, { 12, 0.9 }, { 30, 0.4 } }, 0.3, 5, { 12, 30 } },
        { "a first record at 0 or 1 opens nothing", { { 1, 0.9 } }, 0.3, 0, {} },
        { "under the threshold", { { 10, 0.2 }, { 20, 0.25 } }, 0.3, 0, {} },
        { "positions near the end of the range", { { std::numeric_limits<LONGLONG>::max() - 1, 0.8 } }, 0.3, 100,
          { std::numeric_limits<LONGLONG>::max() - 1 } },
    };
    for (const Case& c : cases) {
        TestSupport::TempFolder folder;
        const std::wstring path = WriteShots(folder, c.records);
        const std::string bytes = TestSupport::ReadFileBytes(folder.Native("clip.sht"));
        // A record takes 16 bytes, a LONGLONG position and a double, so three records add 48 bytes
        // to the header.
        ASSERT_EQ(bytes.size(), CShotFile::kHeaderBytes + 16 * c.records.size()) << c.what;
        CShotFile file;
        ASSERT_TRUE(file.Open(path.c_str(), false)) << c.what;
        EXPECT_EQ(file.GetCount(), c.records.size());
        EXPECT_TRUE(file.GetKey() == ShotKey(3));
        std::vector<CTPos> shots;
        EXPECT_TRUE(file.ReadShots(shots, c.threshold, CTDur(c.gap))) << c.what;
        EXPECT_EQ(ShotPositions(shots), c.shots) << c.what;
    }
    EXPECT_EQ(std::wstring(MakeShotFileName(_T("/shots/"), 0).GetString()), L"/shots/00000000.sht");
    EXPECT_EQ(std::wstring(MakeShotFileName(_T("/shots/"), 0xABCD).GetString()), L"/shots/0000abcd.sht");
}

TEST(ShotFile, RefusedHeadersAndLengths)
{
    TestSupport::TempFolder folder;
    const std::wstring path = WriteShots(folder, { { 5, 0.5 }, { 9, 0.7 } });
    const std::string good = TestSupport::ReadFileBytes(folder.Native("clip.sht"));
    EXPECT_EQ(good.substr(4, 16), "Quarn Shot Index");
    EXPECT_EQ(good[20], 2);
    struct Case
    {
        const char* what;
        size_t at;
        std::vector<BYTE> bytes;
    };
    // Offsets into the header, numbers little-endian: size at 0, identifier at 4, version at 20,
    // record count at 21, record size at 25, key block from 29. A header size of 29 therefore ends
    // just where the key block should begin.
    const std::vector<Case> cases {
        { "header size 0", 0, { 0, 0, 0, 0 } },
        { "header size 3", 0, { 3, 0, 0, 0 } },
        { "header size 29 (no key block)", 0, { 29, 0, 0, 0 } },
        { "header size 2^31", 0, { 0, 0, 0, 0x80 } },
        { "identifier", 4, { 'q' } },
        { "version 3", 20, { 3 } },
        { "record size 8", 25, { 8 } },
        { "key block version 2", 29, { 2 } },
        { "one record fewer than the file holds", 21, { 1 } },
    };
    const std::string native = folder.Native("clip.sht");
    for (const Case& c : cases) {
        // Each case starts again from the good bytes, so a refusal can only come from its own
        // change.
        std::string bytes = good;
        std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        TestSupport::WriteFileBytes(native, bytes);
        CShotFile file;
        EXPECT_FALSE(file.Open(path.c_str(), false)) << c.what;
    }
    // A byte more than the records: refused. Records missing at the end: the
    // header reads, the shots stop short.
    TestSupport::WriteFileBytes(native, good + "x");
    CShotFile longer;
    EXPECT_FALSE(longer.Open(path.c_str(), false));
    // Eight bytes less halves the second record. Only the one at 5 is whole, and with no later
    // record read to close it, no shot is expected.
    TestSupport::WriteFileBytes(native, good.substr(0, good.size() - 8));
    CShotFile shorter;
    ASSERT_TRUE(shorter.Open(path.c_str(), false));
    std::vector<CTPos> shots;
    EXPECT_FALSE(shorter.ReadShots(shots, 0.3, CTDur(0)));
    EXPECT_EQ(ShotPositions(shots), std::vector<LONGLONG> {});
    // A count far past the file is found out by the records, not allocated for.
    std::string huge = good;
    const DWORD many = 0xFFFFFFFF;
    std::memcpy(huge.data() + 21, &many, 4);
    TestSupport::WriteFileBytes(native, huge);
    CShotFile counted;
    ASSERT_TRUE(counted.Open(path.c_str(), false));
    EXPECT_FALSE(counted.ReadShots(shots, 0.3, CTDur(0)));
    // Here both records are read before the third is found missing: 9 has closed 5, but nothing
    // has closed 9.
    EXPECT_EQ(ShotPositions(shots), std::vector<LONGLONG> { 5 }) << "the shots before the missing records are kept";
}
