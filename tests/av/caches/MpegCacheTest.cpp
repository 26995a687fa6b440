// The MPEG index cache: the map file field by field and back, schema 1 maps
// without audio indexes, a damaged map read as empty; the cache starts its
// indexer once per file with an argument vector, reloads the map when the
// named event is signalled, tells its observers, drops entries whose media
// file changed and takes index paths only from its folder.
#include "caches/IndexMap.h"
#include "caches/MpegCache.h"
#include "caches/MpegCacheObserver.h"

#include <TestSupport/CrossProcessLock.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <afxfile.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace QuarnAV;
using TestSupport::Bytes;

namespace {

Bytes MapBytes(int schema, const std::vector<std::array<std::u16string, 3>>& entries)
{
    Bytes bytes;
    bytes.Dword(DWORD(schema)).Dword(DWORD(entries.size()));
    for (const auto& e : entries) {
        bytes.WideString(e[0]).WideString(e[1]);
        if (schema >= 2)
            bytes.WideString(e[2]);
        bytes.Dword(0x01D00000).Dword(0x12345678);
    }
    return bytes;
}

TEST(IndexMap, TheMapFileReadsAndWritesBackByteForByte)
{
    const Bytes file = MapBytes(2, { { u"C:\\a b.mpg", u"C:\\cache\\a.vid", u"C:\\cache\\a.aud" },
                                     { u"C:\\z.mpg", u"C:\\cache\\z.vid", u"C:\\cache\\z.aud" } });
    CIndexMap map;
    TestSupport::LoadArchive(file, [&](CArchive& ar) { map.Serialize(ar); });
    ASSERT_EQ(2u, map.GetCount());
    const CIndexMap::Entry* entry = map.Find(L"C:\\a b.mpg");
    ASSERT_TRUE(entry);
    EXPECT_EQ(CString(L"C:\\cache\\a.aud"), entry->audio);
    EXPECT_EQ(DWORD(0x01D00000), entry->lastUse.dwHighDateTime);
    EXPECT_EQ(DWORD(0x12345678), entry->lastUse.dwLowDateTime);
    EXPECT_TRUE(TestSupport::StoreArchive([&](CArchive& ar) { map.Serialize(ar); }) == file);
    // The path is matched with its letter case.
    EXPECT_EQ(CString(), map.GetIndex(L"c:\\A B.MPG", true));
    EXPECT_EQ(CString(L"C:\\cache\\z.vid"), map.GetIndex(L"C:\\z.mpg", true));
    EXPECT_NE(DWORD(0x12345678), map.Find(L"C:\\z.mpg")->lastUse.dwLowDateTime);
    map.SetIndexes(L"C:\\z.mpg", L"v", L"a");
    EXPECT_EQ(DWORD(0), map.Find(L"C:\\z.mpg")->lastUse.dwLowDateTime);
}

TEST(IndexMap, ASchemaOneMapHasNoAudioIndexes)
{
    CIndexMap map;
    TestSupport::LoadArchive(MapBytes(1, { { u"C:\\x.mpg", u"C:\\cache\\x.vid", u"" } }),
                             [&](CArchive& ar) { map.Serialize(ar); });
    EXPECT_EQ(CString(L"C:\\cache\\x.vid"), map.GetIndex(L"C:\\x.mpg", true));
    EXPECT_EQ(CString(), map.GetIndex(L"C:\\x.mpg", false));
}

class Observer : public CMpegCacheObserver
{
public:
    void OnIndexChanged() override { ++m_changes; }
    bool WaitFor(int count)
    {
        for (int i = 0; i < 500 && m_changes < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_changes >= count;
    }
    std::atomic<int> m_changes { 0 };
};

void Touch(const std::string& path, int secondsAhead)
{
    std::ofstream(path, std::ios::app).put('x');
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now()
                                               + std::chrono::seconds(secondsAhead));
}

void WriteMap(const CString& path, CIndexMap& map)
{
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    map.Serialize(ar);
    ar.Close();
    file.Close();
}

// One test for the process's one cache: initialised, it stays so.
TEST(MpegCache, TheIndexerIsStartedOnceAndItsSignalReloadsTheMap)
{
    const TestSupport::CrossProcessLock only(TestSupport::kMpegCacheEventLock);
    TestSupport::TempFolder temp;
    const std::string folder = temp.Native("cache");
    const std::string log = temp.Native("indexer.log");
    const std::string indexer = temp.Native("indexer.sh");
    std::ofstream(indexer) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '" << log << "'; done\necho >> '"
                           << log << "'\n";
    std::filesystem::permissions(indexer, std::filesystem::perms::owner_all);
    const std::string media = temp.Native("clip one.mpg");
    Touch(media, 0);

    CMpegCache& cache = CMpegCache::Instance();
    CString index;
    EXPECT_FALSE(cache.GetIndex(CString(media.c_str()), true, index, true));
    EXPECT_EQ(0u, cache.GetLaunchCount());
    // A damaged map file is read as no map.
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/MpegIndex.map") << "not a map";
    // The folder without its separator: the map file still lies inside it.
    cache.Initialise(CString(indexer.c_str()), CString(folder.c_str()), 7);
    ASSERT_TRUE(cache.IsInitialised());
    EXPECT_EQ(CString((folder + "\\MpegIndex.map").c_str()), cache.GetMapFilePath());
    Observer observer;
    cache.Register(&observer);

    EXPECT_FALSE(cache.GetIndex(CString(media.c_str()), true, index, true));
    EXPECT_FALSE(cache.GetIndex(CString(media.c_str()), false, index, true));
    EXPECT_EQ(1u, cache.GetLaunchCount());
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string line;
    std::getline(std::ifstream(log), line);
    // The media path reaches the indexer whole, spaces and all, unquoted.
    EXPECT_EQ(media + "|" + folder + "|MpegIndex.map|", line);

    // The indexer's work: index files in the folder, the map, the signal.
    Touch(folder + "/one.vid", 5);
    Touch(folder + "/one.aud", 5);
    Touch(temp.Native("outside.vid"), 5);
    const std::string other = temp.Native("other.mpg");
    Touch(other, 0);
    CIndexMap map;
    map.SetIndexes(CString(media.c_str()), CString((folder + "/one.vid").c_str()),
                   CString((folder + "/one.aud").c_str()));
    map.SetIndexes(CString(other.c_str()), CString(temp.Native("outside.vid").c_str()),
                   CString(temp.Native("outside.vid").c_str()));
    WriteMap(cache.GetMapFilePath(), map);
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, s_MpegCacheEventName);
    ASSERT_TRUE(event);
    ::SetEvent(event);
    ASSERT_TRUE(observer.WaitFor(1));
    EXPECT_TRUE(cache.GetIndex(CString(media.c_str()), true, index, true));
    EXPECT_EQ(CString((folder + "/one.vid").c_str()), index);
    EXPECT_TRUE(cache.GetIndex(CString(media.c_str()), false, index, true));
    EXPECT_EQ(CString((folder + "/one.aud").c_str()), index);
    // An index outside the cache folder is not taken.
    EXPECT_FALSE(cache.GetIndex(CString(other.c_str()), true, index, false));

    // The media file changed after its index was made: the entry is dropped.
    Touch(media, 60);
    ::SetEvent(event);
    ASSERT_TRUE(observer.WaitFor(2));
    EXPECT_FALSE(cache.GetIndex(CString(media.c_str()), true, index, true));
    // Started before in this process: not again.
    EXPECT_EQ(1u, cache.GetLaunchCount());
    cache.Unregister(&observer);
    ::CloseHandle(event);
    cache.ShutDown();
}

} // namespace
