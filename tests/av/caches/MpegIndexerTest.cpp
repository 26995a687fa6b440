// The MPEG indexer program on a file made by ffmpeg: the index lies in the
// cache folder, the map names it for video and audio, the cache's event is
// signalled, and the parser library opens the file with the index and seeks
// to the same pictures as without it. Two indexers at once both enter their
// files.
#include "caches/IndexMap.h"
#include "caches/MpegCache.h"

#include <TestSupport/CrossProcessLock.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <afxfile.h>
#include <mvp5mi.h>
#include <vnpath.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <vector>

using namespace QuarnAV;

namespace {

// Looks up the running test binary through /proc/self/exe, so the indexer is found in the test's
// own directory whatever the working directory is.
std::string Beside(const std::string& name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Each argument is put in single quotes for the shell, which keeps the space in "one clip.mpg"
// inside one argument; the arguments themselves must hold no single quote. The result is the raw
// status of std::system, so callers compare it with 0 and read no exit code out of it.
int RunProgram(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args)
        line += "'" + a + "' ";
    return std::system((line + "2>/dev/null").c_str());
}

void LoadMap(const std::string& path, CIndexMap& map)
{
    CFile file;
    EXPECT_TRUE(file.Open(CString(path.c_str()), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    map.Serialize(ar);
    ar.Close();
}

TEST(MpegIndexer, IndexesEnterTheMapAndOpenTheFile)
{
    // The event below is opened by name, so another process using that name could take the signal
    // this test waits for. The lock is held until the test ends.
    const TestSupport::CrossProcessLock only(TestSupport::kMpegCacheEventLock);
    if (!TestSupport::HasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TestSupport::TempFolder temp;
    const std::string folder = temp.Native("cache");
    std::filesystem::create_directories(folder);
    std::vector<std::string> media;
    for (const char* name : { "one clip.mpg", "two.mpg" }) {
        media.push_back(temp.Native(name));
        ASSERT_EQ(0, RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i",
                           "sine=r=44100:d=2", "-frames:v", "40", "-c:v", "mpeg1video", "-g", "12", "-c:a", "mp2",
                           "-f", "mpeg", media.back() }));
    }
    // Created before the indexers start, so a signal raised while they run stays set until the
    // wait below. The event resets itself, and two signals before a wait leave it set just once,
    // so a single wait is made for both indexers.
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, s_MpegCacheEventName);
    ASSERT_TRUE(event);
    // Two indexers at once: the lock keeps either from losing the other's entry.
    auto first = std::async(std::launch::async, [&] { return RunProgram({ Beside("MpegIndexer"), media[0], folder, "MpegIndex.map" }); });
    auto second = std::async(std::launch::async, [&] { return RunProgram({ Beside("MpegIndexer"), media[1], folder, "MpegIndex.map" }); });
    EXPECT_EQ(0, first.get());
    EXPECT_EQ(0, second.get());
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForSingleObject(event, 5000));
    ::CloseHandle(event);
    // A map name other than MpegIndex.map has to be refused, and so does a source that does not
    // exist. The count of 2 further down also shows that the missing file left no entry.
    EXPECT_NE(0, RunProgram({ Beside("MpegIndexer"), media[0], folder, "Other.map" }));
    EXPECT_NE(0, RunProgram({ Beside("MpegIndexer"), temp.Native("missing.mpg"), folder, "MpegIndex.map" }));

    CIndexMap map;
    LoadMap(folder + "/MpegIndex.map", map);
    ASSERT_EQ(2u, map.GetCount());
    HMODULE library = LoadLibraryW(MVP5MI_LIBRARY);
    ASSERT_TRUE(library);
    // The parser's functions are fetched by ordinal, and MAKEINTRESOURCEA puts the number in the
    // form GetProcAddress expects in place of a name.
    auto get = [&](int ordinal) { return reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))); };
    auto create = reinterpret_cast<MpegParserCreate>(get(MVP5MI_CREATE));
    auto open = reinterpret_cast<MpegParserOpen>(get(MVP5MI_OPEN));
    auto openIndexed = reinterpret_cast<MpegParserOpenIndexed>(get(MVP5MI_OPEN_INDEXED));
    auto seek = reinterpret_cast<MpegParserSeekVideo>(get(MVP5MI_SEEK_VIDEO));
    auto free = reinterpret_cast<MpegParserFree>(get(MVP5MI_FREE));
    for (const std::string& m : media) {
        SCOPED_TRACE(m);
        const CIndexMap::Entry* entry = map.Find(CString(m.c_str()));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->video, entry->audio);
        const std::string index = VnToNativePath(entry->video);
        // A find result of 0 means the index path begins with the cache folder.
        EXPECT_EQ(0u, index.find(folder));
        MpegParserContext* plain = create(nullptr, nullptr);
        MpegParserContext* indexed = create(nullptr, nullptr);
        ASSERT_EQ(0, open(plain, m.c_str()));
        // The indexed open is passed the index path but not the media path, so the media file's
        // name must be in the context before the call.
        indexed->fileName = m.c_str();
        ASSERT_EQ(0, openIndexed(indexed, nullptr, index.c_str(), 1));
        EXPECT_EQ(plain->frameCount, indexed->frameCount);
        EXPECT_EQ(plain->sampleCount, indexed->sampleCount);
        // The seeks go forward, back and forward again, up to 39, the last of the 40 frames. None
        // of the three is a multiple of the group size of 12 given to ffmpeg.
        for (int f : { 30, 5, 39 }) {
            ASSERT_EQ(0, seek(plain, f));
            ASSERT_EQ(0, seek(indexed, f));
            EXPECT_EQ(0, std::memcmp(plain->picture, indexed->picture, 64 * 48 * 4)) << f;
        }
        free(plain);
        free(indexed);
    }
}

} // namespace
