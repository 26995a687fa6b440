// Starting QuickTime leaves FFmpeg's log as the process set it: what FFmpeg
// says inside a QuickTime call is dropped, what it says for others is printed
// at their level.
#include <Movies.h>
#include <QTML.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>
extern "C" {
#include <libavutil/log.h>
}

namespace {

// What the process writes to its standard error while f runs.
template <class F> std::string StandardError(const std::string &file, F f)
{
    std::fflush(stderr);
    int saved = dup(2);
    FILE *capture = std::fopen(file.c_str(), "w");
    dup2(fileno(capture), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(QuickTimeLog, OtherUsersOfFFmpegKeepTheirLevelAndTheirMessages)
{
    TestSupport::TempFolder folder;
    av_log_set_level(AV_LOG_INFO);
    ASSERT_EQ(InitializeQTML(0), noErr);
    ASSERT_EQ(EnterMovies(), noErr);
    EXPECT_EQ(av_log_get_level(), AV_LOG_INFO);

    // A file the container code complains about when it reads it (it has no movie atom).
    const std::string damaged = folder.Native("damaged.mov");
    {
        std::ofstream out(damaged, std::ios::binary);
        const char atoms[] = "\0\0\0\x10" "ftypqt  \0\0\0\0" "\0\0\0\x10" "mdat" "junkjunk";
        out.write(atoms, sizeof(atoms) - 1);
    }
    const std::string text = StandardError(folder.Native("stderr.txt"), [&] {
        av_log(nullptr, AV_LOG_ERROR, "a message of another user\n");
        FSSpec spec;
        ASSERT_EQ(NativePathNameToFSSpec(const_cast<char *>(damaged.c_str()), &spec, 0), noErr);
        SInt16 ref = 0;
        ASSERT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), noErr);
        Movie movie = nullptr;
        EXPECT_NE(NewMovieFromFile(&movie, ref, nullptr, nullptr, 0, nullptr), noErr);
        CloseMovieFile(ref);
        av_log(nullptr, AV_LOG_DEBUG, "below the level\n");
    });
    EXPECT_EQ(text, "a message of another user\n");
    ExitMovies();
    TerminateQTML();
    EXPECT_EQ(av_log_get_level(), AV_LOG_INFO);
}

} // namespace
