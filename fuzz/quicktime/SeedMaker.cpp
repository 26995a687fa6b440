// Writes small movies of each kind the readers meet into the corpus folder,
// made by the media tools.
#include <string>
#include <vector>
#include <vnprocess.h>
#include <vntext.h>

namespace {
// Runs ffmpeg once for each row of a table and waits for it, so the movies are made one after
// another. Each has a generated test picture and tone of half a second, and the rows differ only
// in codecs, pixel format and file name.
bool Run(const std::vector<std::string> &args)
{
    std::vector<std::wstring> argv{L"ffmpeg"};
    for (const auto &a : args)
        argv.push_back(VnUtf8ToWide(a));
    PROCESS_INFORMATION pi{};
    if (!VnCreateProcess(L"ffmpeg", argv, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Starting at 1 makes the run count as failed if no exit code can be fetched.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code == 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    std::string folder = argv[1];
    struct Seed {
        const char *name, *video, *pixels, *audio;
    };
    const Seed seeds[] = {{"png_pcm.mov", "png", "rgb24", "pcm_s16be"}, {"jpeg_ulaw.mov", "mjpeg", "yuvj420p", "pcm_mulaw"},
                          {"rle_ima4.mov", "qtrle", "rgb24", "adpcm_ima_qt"}, {"raw_sowt.mov", "rawvideo", "rgb24", "pcm_s16le"}};
    int failed = 0;
    // A failed movie is counted and the remaining ones are still made.
    for (const Seed &s : seeds)
        failed += !Run({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=16x12:rate=4", "-f", "lavfi", "-i",
                        "sine=sample_rate=8000", "-t", "0.5", "-c:v", s.video, "-pix_fmt", s.pixels, "-c:a", s.audio, "-f", "mov", folder + "/" + s.name});
    return failed ? 1 : 0;
}
